#pragma once

#include "platform/Wait.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <climits>
#include <functional>

// A tick counter that moves only when a wait blocks: each block advances it
// by the time asked for (at most `stepLimit`) and is recorded, so the waits
// of an action can be counted and measured without real time passing.
class FakeClock : public WaitClock {
public:
    std::uint32_t now = 1000;
    int stepLimit = INT_MAX;
    bool active = true;
    QList<int> blocks;
    // Called as each block begins, after it was recorded: what is on the
    // screen then is what the pupil sees during the wait. It may also act
    // (move the speed, ask to terminate) between two frames.
    std::function<void(int ms)> onBlock;

    std::uint32_t Ticks() override { return now; }
    void BlockFor(int ms) override
    {
        // A real block sleeps only once nothing is pending: a widget shown
        // just before the wait, say, asks for its repaint while the wait's
        // first dispatch runs, and the block dispatches that at once.
        QCoreApplication::processEvents();
        blocks << ms;
        if (onBlock)
            onBlock(ms);
        now += static_cast<std::uint32_t>(std::min(ms, stepLimit));
        QCoreApplication::processEvents();
    }
    void BlockForEvents() override
    {
        blocks << -1;
        if (onBlock)
            onBlock(-1);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bool ApplicationActive() override { return active; }
};

struct FakeClockFixture {
    FakeClock clock;
    FakeClockFixture() { SetWaitClock(&clock); }
    ~FakeClockFixture()
    {
        SetWaitClock(nullptr);
        ClearTerminateRequest();
    }
    FakeClockFixture(const FakeClockFixture&) = delete;
    FakeClockFixture& operator=(const FakeClockFixture&) = delete;
};
