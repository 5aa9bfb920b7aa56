#pragma once

#include "platform/Wait.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <climits>

// A tick counter that moves only when a wait blocks: each block advances it
// by the time asked for (at most `stepLimit`) and is recorded, so the waits
// of an action can be counted and measured without real time passing.
class FakeClock : public WaitClock {
public:
    std::uint32_t now = 1000;
    int stepLimit = INT_MAX;
    bool active = true;
    QList<int> blocks;

    std::uint32_t Ticks() override { return now; }
    void BlockFor(int ms) override
    {
        blocks << ms;
        now += static_cast<std::uint32_t>(std::min(ms, stepLimit));
        QCoreApplication::processEvents();
    }
    void BlockForEvents() override
    {
        blocks << -1;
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
