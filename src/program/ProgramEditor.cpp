/*
 * Edits the program at the list's selection and mirrors each edit in the list view, then refreshes
 * the run state. Every edit ends in programChanged, which sets `ready` from the check and clears
 * `finished` and `logicError`. Views may be null: newProgram and rebuildList then change only the
 * program, while insertCommand and deleteSelected do nothing.
 */
#include "program/ProgramEditor.h"

#include "program/Program.h"
#include "program/ProgramTexts.h"
#include "program/RunState.h"

#include <algorithm>

void ProgramEditor::setViews(ProgramListView* list, ControlsView* controls)
{
    m_list = list;
    m_controls = controls;
}

void ProgramEditor::newProgram()
{
    m_program.assign(Program::emptyLines());
    if (m_list) {
        m_list->replaceItems(
            {commandName(Command::Header), commandName(Command::Begin), commandName(Command::End)});
        m_list->layoutList();
        m_list->showLine(0);
    }
    programChanged();
}

void ProgramEditor::insertCommand(CommandCode code, std::uint8_t count)
{
    // The panel never inserts without a selection; a program loaded with too
    // few lines must still not send p outside the program.
    const int s = m_list ? m_list->selectedItem() : -1;
    if (s < 0)
        return;
    // Selection 0 (the heading) inserts at 2, after "початок"; otherwise after the selection. A
    // position at size (selection on "кінець") steps back one, so with 3 lines and s = 2, p = 3
    // becomes 2, before "кінець".
    int p = s == 0 ? 2 : s + 1;
    p = std::min(p, m_program.size());
    if (p == m_program.size())
        p = std::max(p - 1, 0);

    m_program.insert(p, {code, count});
    m_list->setScrollBoxVisible(false);
    m_list->insertItem(p, commandName(code));
    m_list->layoutList();
    m_list->setScrollBoxVisible(true);
    m_list->focusList();
    m_list->showLine(p);
    programChanged();
}

void ProgramEditor::deleteSelected()
{
    const int s = m_list ? m_list->selectedItem() : -1;
    // Indices 0 and 1 (heading, "початок") and the last line ("кінець") are never deleted.
    if (s < 2 || s >= m_program.size() - 1)
        return;

    m_program.erase(s);
    m_list->setScrollBoxVisible(false);
    m_list->deleteItem(s);
    m_list->layoutList();
    m_list->setScrollBoxVisible(true);
    m_list->focusList();
    // After deleting line s, the line before it is shown.
    m_list->showLine(s - 1);
    programChanged();
}

void ProgramEditor::rebuildList()
{
    if (m_list) {
        QStringList texts;
        texts.reserve(m_program.size());
        for (const ProgramLine& line : m_program.lines())
            texts.append(lineText(line));
        m_list->replaceItems(texts);
        m_list->layoutList();
        m_list->showLine(0);
    }
    programChanged();
}

void ProgramEditor::programChanged()
{
    // A program with only the three fixed lines is never ready, even though it passes the check.
    m_run.ready = !m_program.isEmptyProgram() && m_program.passesCheck();
    m_run.finished = false;
    m_run.logicError = false;
    if (m_controls)
        m_controls->updateControls();
}
