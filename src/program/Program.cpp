#include "program/Program.h"

#include <algorithm>

namespace {

int balanceStep(CommandCode code)
{
    if (isOpening(code))
        return 1;
    if (isClosing(code))
        return -1;
    return 0;
}

} // namespace

std::vector<ProgramLine> Program::emptyLines()
{
    return {{Command::Header, 0}, {Command::Begin, 0}, {Command::End, 0}};
}

bool Program::closedBefore(const Structure& s, int a, int n)
{
    if (a < 0 || a > n - 2)
        return false;
    return s.minAfter[static_cast<std::size_t>(a) + 1] <=
           s.balance[static_cast<std::size_t>(a)] - 1;
}

void Program::assign(std::vector<ProgramLine> lines)
{
    m_lines = std::move(lines);
    changed();
}

void Program::insert(int pos, ProgramLine line)
{
    m_lines.insert(m_lines.begin() + pos, line);
    changed();
}

void Program::erase(int pos)
{
    m_lines.erase(m_lines.begin() + pos);
    changed();
}

const Program::Structure& Program::structure() const
{
    if (!m_stale)
        return m_structure;

    const int n = size();
    Structure& s = m_structure;
    s.level.assign(static_cast<std::size_t>(n), 0);
    s.balance.assign(static_cast<std::size_t>(n) + 1, 0);
    s.minAfter.assign(static_cast<std::size_t>(n) + 1, 0);
    s.faulty.assign(static_cast<std::size_t>(n), false);
    s.firstFaulty = -1;

    // Levels: an opening line stands at the level of its block and deepens
    // the lines after it; a closing line leaves its own level, but never
    // below 1. `running` is the level after line k with its full effect.
    int running = 0;
    for (int k = 0; k < n; ++k) {
        const CommandCode code = (*this)[k].code;
        int level = running;
        if (isClosing(code) && running > 1)
            level = running - 1;
        s.level[k] = level;
        running = isOpening(code) ? running + 1 : level;
        s.balance[k + 1] = s.balance[k] + balanceStep(code);
    }
    s.levelAfterLast = running;

    // A loop opened before line a is closed before the last line exactly when
    // the balance drops below its value at a somewhere in a+1 .. n-1.
    if (n > 0) {
        s.minAfter[n - 1] = s.balance[n - 1];
        for (int x = n - 2; x >= 0; --x)
            s.minAfter[x] = std::min(s.balance[x], s.minAfter[x + 1]);
    }

    for (int i = 0; i < n; ++i) {
        const CommandCode code = (*this)[i].code;
        bool faulty = false;
        if (code == Command::Repeat) {
            faulty = !closedBefore(s, i + 1, n);
        } else if (code == Command::UntilEdge || code == Command::Times) {
            // A line before the first one is neither "повтори" nor "початок",
            // and its level is 0.
            const bool afterRepeat = i > 0 && (*this)[i - 1].code == Command::Repeat;
            const bool afterBegin = i > 0 && (*this)[i - 1].code == Command::Begin;
            const int levelBefore = i > 0 ? s.level[i - 1] : 0;
            faulty = (!afterRepeat && levelBefore == 1) || afterBegin;
        }
        s.faulty[i] = faulty;
        if (faulty && s.firstFaulty < 0)
            s.firstFaulty = i;
    }
    m_stale = false;
    return s;
}

int Program::nestLevel(int k) const
{
    if (k < 0)
        return 0;
    // Past the last line every line has been visited with its full effect.
    if (k >= size())
        return structure().levelAfterLast;
    return structure().level[static_cast<std::size_t>(k)];
}

bool Program::hasClosingLine(int a) const
{
    return closedBefore(structure(), a, size());
}

bool Program::lineIsFaulty(int i) const
{
    return contains(i) && structure().faulty[static_cast<std::size_t>(i)];
}

int Program::firstFaultyLine() const
{
    return structure().firstFaulty;
}
