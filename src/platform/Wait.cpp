#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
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

    void BlockForEvents() override
    {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    bool ApplicationActive() override
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
};

// Notes whether the pupil answered: a key went down or up, or the left
// button was pressed. Only events addressed to widgets count, so that an
// event is seen once and not again on its way through the window.
class PupilInputFilter : public QObject {
public:
    bool answered = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            answered = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                answered = true;
            break;
        default:
            break;
        }
        return false;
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

void WaitForPupil()
{
    PupilInputFilter filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    struct Remove {
        PupilInputFilter& filter;
        ~Remove() { QCoreApplication::instance()->removeEventFilter(&filter); }
    } remove{filter};

    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        checkTerminate();
        if (filter.answered)
            return;
        activeClock->BlockForEvents();
    }
}
