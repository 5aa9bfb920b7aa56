#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <QPointer>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include <chrono>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

#ifdef Q_OS_LINUX
// Wakes the event loop at an exact moment of the monotonic clock (the one
// steady_clock reads here); Qt's timers only count whole milliseconds from
// the moment they are started.
class Alarm {
public:
    Alarm() = default;
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Arm(steady_clock::time_point at)
    {
        if (!ready())
            return false;
        const auto ns = std::chrono::nanoseconds(at.time_since_epoch()).count();
        itimerspec when{};
        when.it_value.tv_sec = ns / 1'000'000'000;
        when.it_value.tv_nsec = ns % 1'000'000'000;
        return timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
    }

    void Disarm()
    {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
        drain();
    }

private:
    bool ready()
    {
        if (m_notifier)
            return true;
        if (!QCoreApplication::instance())
            return false;
        if (m_fd < 0)
            m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            return false;
        // It belongs to the application's event loop and goes with it.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { drain(); });
        return true;
    }

    void drain()
    {
        std::uint64_t expirations = 0;
        while (::read(m_fd, &expirations, sizeof expirations) > 0) {
        }
    }

    int m_fd = -1;
    QPointer<QSocketNotifier> m_notifier;
};
#endif

class SystemClock : public WaitClock {
public:
    std::uint32_t Ticks() override
    {
        const auto ms =
            std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
        return static_cast<std::uint32_t>(ms.count());
    }

    void BlockFor(int ms) override
    {
        // A wait is over the moment the counter reaches its tick: that is less
        // than `ms` from now, by the part of the current tick already gone.
        // Waking `ms` from now would make each frame of an animation late by
        // that much, and the frames of a step would add it up.
        const auto deadline = steady_clock::time_point(std::chrono::floor<milliseconds>(
                                  steady_clock::now().time_since_epoch())) +
                              milliseconds(ms);
#ifdef Q_OS_LINUX
        if (m_alarm.Arm(deadline)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            m_alarm.Disarm();
            return;
        }
#endif
        // The timer only has to wake the loop at the deadline; any event that
        // arrives earlier wakes it too and is dispatched.
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(ms);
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

private:
#ifdef Q_OS_LINUX
    Alarm m_alarm;
#endif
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
