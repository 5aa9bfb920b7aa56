#pragma once

#include <QMetaObject>
#include <QtGlobal>

#include <functional>

class DisplayModeGuard;
class QObject;
class QWidget;

// What the activation hook does to the program's windows. Empty members fall
// back to restoreProgram/minimiseProgram.
struct ProgramWindowActions {
    std::function<void()> restore;
    std::function<void()> minimise;
};

// Every visible top-level window of the program leaves or enters the
// minimised state; a maximised window comes back maximised. Hidden windows
// stay hidden.
void restoreProgram();
void minimiseProgram();

// What a task bar does to `mainWindow` when it is chosen: the program comes
// back from the minimised state, and the window is raised and activated. A
// window that is not shown (yet, or any more) stays as it is.
void bringProgramForward(QWidget* mainWindow);

// The activation hook's work for one activation change: becoming active
// switches the guard's armed mode on and then brings the program back; losing
// activation gives the display back and then minimises the program.
void activationChanged(DisplayModeGuard& guard, bool active,
                       const ProgramWindowActions& actions = {});

// Feeds the application's activation changes to activationChanged for as
// long as `owner` lives; the guard must outlive it. Its destruction removes
// the hook; disconnecting the returned connection removes it earlier.
QMetaObject::Connection installActivationHook(QObject* owner, DisplayModeGuard& guard,
                                              ProgramWindowActions actions = {});

// Has `guard` prepare its mode whenever `window` is resized or changes its
// state while maximised, for as long as the window lives; the guard must
// outlive it. Answers the watcher, a child of the window.
QObject* watchWindowState(QWidget* window, DisplayModeGuard& guard);

// What the entry installs on the main window: the activation hook with the
// program's default actions, and the watch of the window's state.
void installDisplayHooks(QWidget* mainWindow, DisplayModeGuard& guard);
