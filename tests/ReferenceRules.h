#pragma once

// The literal, quadratic rules for nesting and loop checking, written exactly
// as they read, kept as the reference the program's one-pass version is
// compared against. Like the program, they read no line outside the Script.

#include "program/Script.h"

namespace reference {

inline int NestLevel(int k)
{
    if (k < 0)
        return 0;
    int level = 0;
    for (int i = 0; i <= k && i < Script.size(); ++i) {
        const CommandCode c = Script[i].Code;
        if (IsOpening(c) && i < k)
            ++level;
        else if (IsClosing(c) && level > 1)
            --level;
    }
    return level;
}

inline bool HasClosingLine(int a)
{
    const int n = Script.size();
    if (a < 0 || a > n - 2)
        return false;
    int depth = 1;
    for (int i = a; i <= n - 2; ++i) {
        const CommandCode c = Script[i].Code;
        if (IsOpening(c)) {
            ++depth;
        } else if (IsClosing(c)) {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

inline bool LineIsFaulty(int i)
{
    if (i < 0 || i >= Script.size())
        return false;
    const CommandCode c = Script[i].Code;
    if (c == cmdRepeat)
        return !HasClosingLine(i + 1);
    if (c == cmdUntilEdge || c == cmdTimes) {
        const CommandCode before = i > 0 ? Script[i - 1].Code : CommandCode(0xFF);
        return (before != cmdRepeat && NestLevel(i - 1) == 1) || before == cmdBegin;
    }
    return false;
}

inline int FirstFaultyLine()
{
    for (int i = 0; i < Script.size(); ++i)
        if (LineIsFaulty(i))
            return i;
    return -1;
}

} // namespace reference
