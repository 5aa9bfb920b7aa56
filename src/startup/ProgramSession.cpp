#include "startup/ProgramSession.h"

#include "display/AppActivation.h"
#include "platform/Wait.h"
#include "startup/FolderLock.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

void endProgramWithoutWindow()
{
    RequestTerminate();
    // quit() acts only on the application's own loop, which has not started;
    // exit() ends the fetch's loop too.
    QCoreApplication::exit(0);
}

ProgramSession::ProgramSession(QObject* parent) : QObject(parent)
{
    for (int signalNumber : EndingSignals)
        m_signals.watch(signalNumber);
    m_bringForwardSafe =
        m_signals.watch(BringForwardSignal) || ProcessSignals::isIgnored(BringForwardSignal);
    connect(&m_signals, &ProcessSignals::received, this, &ProgramSession::signalReceived);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (m_save)
            m_save();
    });
}

void ProgramSession::attach(QWidget* mainWindow, std::function<void()> save)
{
    m_window = mainWindow;
    m_save = std::move(save);
}

void ProgramSession::signalReceived(int signalNumber)
{
    if (signalNumber == BringForwardSignal) {
        if (m_window)
            bringProgramForward(m_window);
        return;
    }
    // A second ending signal finds the program ending already.
    if (TerminateRequested())
        return;
    if (m_window)
        m_window->close();
    else
        endProgramWithoutWindow();
}
