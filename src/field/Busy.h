#pragma once

#include "program/RunState.h"

// Holds the busy depth raised for its lifetime, so that it is lowered on
// every way out, the silent abort included.
class BusyGuard {
public:
    explicit BusyGuard(RunState& run) : m_run(run) { ++m_run.busyDepth; }
    ~BusyGuard() { --m_run.busyDepth; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    RunState& m_run;
};
