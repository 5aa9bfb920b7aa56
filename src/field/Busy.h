#pragma once

// Number of actions in progress (animations, bubbles, commands); 0 when idle.
// Handlers that would start an action or edit the program return at once
// while it is not 0, since they may run nested inside another action's wait.
extern int BusyLevel;

// Holds BusyLevel raised for its lifetime, so that it is lowered on every way
// out, the silent abort included.
class BusyGuard {
public:
    BusyGuard() { ++BusyLevel; }
    ~BusyGuard() { --BusyLevel; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};
