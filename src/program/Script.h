#pragma once

#include "program/Commands.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

// One line of the pupil's program. The saved state file stores these two
// bytes exactly as they lie here, Code first.
struct ScriptLine {
    CommandCode Code = 0;
    std::uint8_t Count = 0; // passes of an "N разів" line; meaningless elsewhere
};
static_assert(sizeof(ScriptLine) == 2, "ScriptLine is stored byte for byte");

// The pupil's program: lines in order, index = line number from 0. Lines are
// read freely; every change goes through the few mutators below, so that the
// structure derived from the lines (levels, loop closings, faulty lines) is
// computed in one pass after a change instead of rescanning the program for
// every question. Loaded files may break every invariant of an edited
// program, so the structure is defined for any sequence of codes.
class ScriptLines {
public:
    int size() const { return static_cast<int>(m_lines.size()); }
    bool contains(int i) const { return i >= 0 && i < size(); }
    const ScriptLine& operator[](int i) const { return m_lines[static_cast<std::size_t>(i)]; }
    std::span<const ScriptLine> lines() const { return m_lines; }

    void assign(std::vector<ScriptLine> lines);
    void insert(int pos, ScriptLine line);
    void erase(int pos);

    int nestLevel(int k) const;
    bool hasClosingLine(int a) const;
    bool lineIsFaulty(int i) const;
    int firstFaultyLine() const; // -1 when no line is faulty

private:
    struct Structure {
        std::vector<int> level;    // NestLevel of each line
        int levelAfterLast = 0;    // NestLevel of any index past the last line
        std::vector<int> balance;  // openings minus closings of the lines before index x
        std::vector<int> minAfter; // smallest balance from index x up to the last line's index
        std::vector<bool> faulty;
        int firstFaulty = -1;
    };
    const Structure& structure() const;
    static bool closedBefore(const Structure& s, int a, int n);
    void changed() { m_stale = true; }

    std::vector<ScriptLine> m_lines;
    mutable Structure m_structure;
    mutable bool m_stale = true;
};

extern ScriptLines Script;

// What the store asks of the program panel after a change. The panel's list
// holds one item per line, so an item index is a line index.
class ScriptPanel {
public:
    virtual ~ScriptPanel() = default;
    virtual int SelectedItem() const = 0; // the list's selection, -1 for none
    virtual void SetScrollBoxVisible(bool visible) = 0;
    virtual void InsertItem(int index, const QString& text) = 0;
    virtual void DeleteItem(int index) = 0;
    virtual void ReplaceItems(const QStringList& texts) = 0;
    virtual void LayoutList() = 0;
    virtual void FocusList() = 0;
    virtual void ShowLine(int line) = 0;
};

// The main window's reaction to a change of the run flags.
class ControlsView {
public:
    virtual ~ControlsView() = default;
    virtual void UpdateControls() = 0;
};

// The windows install themselves here; until then edits change the Script
// alone. Either may be null.
void SetScriptViews(ScriptPanel* panel, ControlsView* controls);

QString TimesText(int n);
QString LineText(int i);
int NestLevel(int k);
bool ScriptIsEmpty();

void NewScript();
void InsertCommand(CommandCode code, std::uint8_t count);
void DeleteSelected();
void RebuildList();
void ScriptChanged();
