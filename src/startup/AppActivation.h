#pragma once

#include <QMetaObject>
#include <QtGlobal>

#include <functional>

class QObject;
class QWidget;

// What the activation guard does to the program's windows. The main window
// supplies them; empty members fall back to RestoreProgram/MinimiseProgram.
struct ProgramWindowActions {
    std::function<void()> restore;
    std::function<void()> minimise;
};

// Every visible top-level window of the program leaves or enters the
// minimised state; a maximised window comes back maximised. Hidden windows
// stay hidden.
void RestoreProgram();
void MinimiseProgram();

// What a task bar does to `mainWindow` when it is chosen: the program comes
// back from the minimised state, and the window is raised and activated. A
// window that is not shown (yet, or any more) stays as it is.
void BringProgramForward(QWidget* mainWindow);

// AppMessageHook's work for one activation change: becoming active switches
// the armed VideoMode on and then brings the program back; losing activation
// gives the display back and then minimises the program.
void AppActivationChanged(bool active, const ProgramWindowActions& actions = {});

// Feeds the application's activation changes to AppActivationChanged for as
// long as `owner` lives. Its destruction removes the hook; disconnecting the
// returned connection removes it earlier.
QMetaObject::Connection InstallAppActivationHook(QObject* owner, ProgramWindowActions actions = {});

// FormResize's part: a maximised main window prepares VideoMode; any other
// state does nothing. Answers whether it prepared.
bool PrepareVideoModeOnResize(Qt::WindowStates state);
