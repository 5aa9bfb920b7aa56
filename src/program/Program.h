#pragma once

#include "program/Commands.h"

#include <cstdint>
#include <span>
#include <vector>

// One line of the pupil's program. The saved state file stores these two
// bytes exactly as they lie here, the code first.
struct ProgramLine {
    CommandCode code = 0;
    std::uint8_t count = 0; // passes of an "N разів" line; meaningless elsewhere
};
static_assert(sizeof(ProgramLine) == 2, "ProgramLine is stored byte for byte");

// The pupil's program: lines in order, index = line number from 0, and the
// loop check over them. Lines are read freely; every change goes through the
// few mutators below, so that the structure derived from the lines (levels,
// loop closings, faulty lines) is computed in one pass after a change instead
// of rescanning the program for every question. Loaded files may break every
// invariant of an edited program, so the structure is defined for any
// sequence of codes, and every question is safe for any index.
//
// What the panel draws in red is exactly what stops a run: both ask
// lineIsFaulty.
class Program {
public:
    // The lines of a new program: the heading, "початок" and "кінець".
    static std::vector<ProgramLine> emptyLines();

    int size() const { return static_cast<int>(m_lines.size()); }
    bool contains(int i) const { return i >= 0 && i < size(); }
    const ProgramLine& operator[](int i) const { return m_lines[static_cast<std::size_t>(i)]; }
    std::span<const ProgramLine> lines() const { return m_lines; }
    // Only the three fixed lines: nothing to run.
    bool isEmptyProgram() const { return size() == 3; }

    void assign(std::vector<ProgramLine> lines);
    void insert(int pos, ProgramLine line);
    void erase(int pos);

    // Depth of the blocks around line k; 0 before the first line.
    int nestLevel(int k) const;
    // Whether a loop opened on line a − 1 is closed before the last line.
    bool hasClosingLine(int a) const;
    bool lineIsFaulty(int i) const;
    int firstFaultyLine() const; // -1 when no line is faulty
    bool passesCheck() const { return firstFaultyLine() < 0; }

private:
    struct Structure {
        std::vector<int> level;    // nestLevel of each line
        int levelAfterLast = 0;    // nestLevel of any index past the last line
        std::vector<int> balance;  // openings minus closings of the lines before index x
        std::vector<int> minAfter; // smallest balance from index x up to the last line's index
        std::vector<bool> faulty;
        int firstFaulty = -1;
    };
    const Structure& structure() const;
    static bool closedBefore(const Structure& s, int a, int n);
    void changed() { m_stale = true; }

    std::vector<ProgramLine> m_lines;
    mutable Structure m_structure;
    mutable bool m_stale = true;
};
