#pragma once

#include "program/Commands.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class Program;
struct RunState;

// What the editor asks of the program panel's list after a change. The list
// holds one item per line, so an item index is a line index.
class ProgramListView {
public:
    virtual ~ProgramListView() = default;
    virtual int selectedItem() const = 0; // the list's selection, -1 for none
    virtual void setScrollBoxVisible(bool visible) = 0;
    virtual void insertItem(int index, const QString& text) = 0;
    virtual void deleteItem(int index) = 0;
    virtual void replaceItems(const QStringList& texts) = 0;
    virtual void layoutList() = 0;
    virtual void focusList() = 0;
    virtual void showLine(int line) = 0;
};

// The main window's reaction to a change of the run state.
class ControlsView {
public:
    virtual ~ControlsView() = default;
    virtual void updateControls() = 0;
};

// Edits the program where the panel's list is selected and keeps the list
// and the run state in step with it. Until the views are installed, edits
// change the program alone; at the selection nothing is inserted or deleted
// without a list.
class ProgramEditor {
public:
    ProgramEditor(Program& program, RunState& run) : m_program(program), m_run(run) {}

    // Either may be null.
    void setViews(ProgramListView* list, ControlsView* controls);

    const Program& program() const { return m_program; }

    // Replaces the program by the empty one.
    void newProgram();
    // Inserts after the selected line, never before "початок" nor after
    // "кінець", and selects the new line.
    void insertCommand(CommandCode code, std::uint8_t count);
    // Deletes the selected line unless it is one of the fixed three, and
    // selects the line before it.
    void deleteSelected();
    // Lists the program anew after its lines were replaced (a load).
    void rebuildList();

private:
    void programChanged();

    Program& m_program;
    RunState& m_run;
    ProgramListView* m_list = nullptr;
    ControlsView* m_controls = nullptr;
};
