/*
 * Builds a long, well-formed program from a seeded generator; the same n and seed always give the
 * same lines.
 */
#pragma once

// Long programs for the benchmarks.

#include "program/Program.h"

#include <QRandomGenerator>

#include <vector>

// A well-formed program of about `n` lines with loops nested up to 6 deep.
inline std::vector<ProgramLine> LongProgram(int n, quint32 seed = 42)
{
    QRandomGenerator rng(seed);
    std::vector<ProgramLine> lines{{Command::Header, 0}, {Command::Begin, 0}};
    int open = 0;
    // Leaves room for one Times per open loop and for End: n = 10 with two loops open stops at 7
    // lines and ends at 10.
    while (int(lines.size()) < n - 1 - open) {
        const int r = rng.bounded(10);
        if (r < 2 && open < 6) {
            lines.push_back({Command::Repeat, 0});
            ++open;
        } else if (r < 4 && open > 0 && lines.back().code != Command::Repeat) {
            lines.push_back(
                {r == 2 ? Command::UntilEdge : Command::Times, std::uint8_t(rng.bounded(1, 26))});
            --open;
        } else {
            lines.push_back({CommandCode(rng.bounded(4)), 0});
        }
    }
    for (; open > 0; --open)
        lines.push_back({Command::Times, 3});
    lines.push_back({Command::End, 0});
    return lines;
}
