#pragma once

#include "startup/ProcessSignals.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Ends a program that has no window to close yet (it is still fetching the
// update page): every event loop running now returns, and any started later
// returns at once, so the entry sequence can stop before making a window.
void endProgramWithoutWindow();

// What the program does when the system around it asks something of it:
// - SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed
//   terminal) end it as a close of its window does, so the pupil's program
//   is saved and a run in progress stops at its next wait;
// - the signal of a second start in the same folder brings its window
//   forward;
// - a session manager's request to save saves, without ending anything.
class ProgramSession : public QObject {
    Q_OBJECT

public:
    explicit ProgramSession(QObject* parent = nullptr);

    // Whether the signal of a second start is harmless here: caught, or
    // ignored since the start. Only then may this copy take a folder's
    // lock, since uncaught it would end the program.
    bool safeToBringForward() const { return m_bringForwardSafe; }

    // The window these requests act on, and how to save what it holds.
    // Before it is attached, an ending signal ends the program before any
    // window is made, and the other requests do nothing.
    void attach(QWidget* mainWindow, std::function<void()> save);

private:
    void signalReceived(int signalNumber);

    ProcessSignals m_signals;
    bool m_bringForwardSafe = false;
    QPointer<QWidget> m_window;
    std::function<void()> m_save;
};
