#pragma once

#include "program/Commands.h"

// What a run needs of the window: the panel shows each line, the field
// performs it, and the stop request arrives through Running.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual void ShowLine(int line) = 0;
    virtual void PerformCommand(CommandCode code) = 0;
    virtual bool CanMove() const = 0;
    virtual bool Running() const = 0;
};

// Performs the Script from the begin line to the end, steering both kinds of
// loop. Returns when the last line was passed or when Running is found false
// after a line; the silent abort passes through.
void RunScript(RunHost& host);
