#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>

namespace {

class SystemClock : public WaitClock {
public:
    std::uint32_t Ticks() override
    {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
        return static_cast<std::uint32_t>(ms.count());
    }

    void BlockFor(int ms) override
    {
        // The timer only has to wake the loop at the deadline; any event that
        // arrives earlier wakes it too and is dispatched.
        QTimer deadline;
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setSingleShot(true);
        deadline.start(ms);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    bool ApplicationActive() override
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
};

SystemClock systemClock;
WaitClock* activeClock = &systemClock;
bool terminateRequested = false;

void checkTerminate()
{
    if (terminateRequested)
        throw SilentAbort();
}

} // namespace

void SetWaitClock(WaitClock* newClock)
{
    activeClock = newClock ? newClock : &systemClock;
}

std::uint32_t TickCount()
{
    return activeClock->Ticks();
}

void RequestTerminate()
{
    terminateRequested = true;
    QCoreApplication::quit();
}

bool TerminateRequested()
{
    return terminateRequested;
}

void ClearTerminateRequest()
{
    terminateRequested = false;
}

void WaitMs(int ms)
{
    const std::uint32_t start = activeClock->Ticks();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        checkTerminate();
        const std::uint32_t now = activeClock->Ticks();
        const auto elapsed = static_cast<std::int32_t>(now - start);
        if (elapsed >= ms)
            return;
        // When the counter has crossed the signed 32-bit boundary since the
        // start, the wait ends early as long as the program is active.
        if (static_cast<std::int32_t>(now) < static_cast<std::int32_t>(start) &&
            activeClock->ApplicationActive())
            return;
        activeClock->BlockFor(ms - elapsed);
    }
}
