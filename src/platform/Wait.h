#pragma once

#include "platform/SilentAbort.h"

#include <cstdint>
#include <utility>

// Time and blocking as the waits see them. The program uses the system
// clock; tests install a fake to control the tick counter and to see every
// block without waiting for real.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    // Milliseconds from a monotonic clock, wrapping at 2^32.
    virtual std::uint32_t Ticks() = 0;
    // Sleeps until an event arrives or the tick counter has moved `ms` on
    // from its current tick, dispatching what arrives.
    virtual void BlockFor(int ms) = 0;
    // Sleeps until an event arrives, dispatching it.
    virtual void BlockForEvents() = 0;
    virtual bool ApplicationActive() = 0;
};

// nullptr puts the system clock back.
void SetWaitClock(WaitClock* clock);
std::uint32_t TickCount();

// Closing the program asks the waits to abort: the next one throws
// SilentAbort, and the event loop ends when control returns to it.
void RequestTerminate();
bool TerminateRequested();
void ClearTerminateRequest(); // for tests that go on after a terminate request

// Waits at least `ms` milliseconds while dispatching events; blocks in the
// event loop while nothing is pending. Throws SilentAbort once termination
// was requested. 0 or less dispatches once and returns.
void WaitMs(int ms);

// Waits, without a time limit, until a key event (press or release) or a
// left mouse button press has been dispatched; the event itself reaches its
// widget as usual. Blocks while nothing happens. Throws SilentAbort once
// termination was requested.
void WaitForPupil();

// Runs the body of an entry point that Qt calls (a slot, an event handler),
// so that the silent abort ends there and never unwinds through Qt.
template <typename Body> void RunGuarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const SilentAbort&) {
    }
}
