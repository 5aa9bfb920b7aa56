#pragma once

// The literal, quadratic rules for nesting and loop checking, written exactly
// as they read, kept as the reference the program's one-pass version is
// compared against. Like the program, they read no line outside the program.

#include "program/Program.h"

namespace reference {

inline int nestLevel(const Program& program, int k)
{
    if (k < 0)
        return 0;
    int level = 0;
    for (int i = 0; i <= k && i < program.size(); ++i) {
        const CommandCode c = program[i].code;
        if (isOpening(c) && i < k)
            ++level;
        else if (isClosing(c) && level > 1)
            --level;
    }
    return level;
}

inline bool hasClosingLine(const Program& program, int a)
{
    const int n = program.size();
    if (a < 0 || a > n - 2)
        return false;
    int depth = 1;
    for (int i = a; i <= n - 2; ++i) {
        const CommandCode c = program[i].code;
        if (isOpening(c)) {
            ++depth;
        } else if (isClosing(c)) {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

inline bool lineIsFaulty(const Program& program, int i)
{
    if (i < 0 || i >= program.size())
        return false;
    const CommandCode c = program[i].code;
    if (c == Command::Repeat)
        return !hasClosingLine(program, i + 1);
    if (c == Command::UntilEdge || c == Command::Times) {
        const CommandCode before = i > 0 ? program[i - 1].code : CommandCode(0xFF);
        return (before != Command::Repeat && nestLevel(program, i - 1) == 1) ||
               before == Command::Begin;
    }
    return false;
}

inline int firstFaultyLine(const Program& program)
{
    for (int i = 0; i < program.size(); ++i)
        if (lineIsFaulty(program, i))
            return i;
    return -1;
}

} // namespace reference
