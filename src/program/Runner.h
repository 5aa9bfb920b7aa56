#pragma once

#include "program/Commands.h"

class Program;
struct RunState;

// What a run needs of the window: the panel shows each line and the field
// performs it.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual void showLine(int line) = 0;
    virtual void performCommand(CommandCode code) = 0;
    virtual bool canMove() const = 0;
};

// Performs the program from the begin line to the end, steering both kinds
// of loop. Returns when the last line was passed or when `run.running` is
// found false after a line (the stop request); the silent abort passes
// through.
void runProgram(const Program& program, const RunState& run, RunHost& host);
