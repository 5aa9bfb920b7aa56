/*
 * Passes the application's activation changes on to the display mode and the windows. The hook
 * installed on the application keeps the last state it saw and hands only real changes between
 * active and not active to AppActivationChanged. That function switches the armed VideoMode
 * (shared with CheckVideo) and then restores the windows, or gives the display back and then
 * minimises them. RestoreProgram and MinimiseProgram walk the top-level widgets that pass
 * isProgramWindow. PrepareVideoModeOnResize arms VideoMode from a maximised main window.
 */
#include "startup/AppActivation.h"

#include "startup/CheckVideo.h"

#include <QApplication>
#include <QWidget>

namespace {

// Top-level windows that belong to the visible program: popups and tool tips
// manage themselves.
bool isProgramWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    // The desktop widget is never a program window either.
    return w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

} // namespace

void RestoreProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // Only the minimised bit is cleared, so Qt::WindowMaximized stays set and the window comes
        // back maximised.
        if (isProgramWindow(w) && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
}

void MinimiseProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // The active bit is dropped together with minimising, so the window is not left marked
        // active.
        if (isProgramWindow(w) && !w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    }
}

void BringProgramForward(QWidget* mainWindow)
{
    if (!mainWindow->isVisible())
        return;
    // The program is restored before the main window is raised and activated.
    RestoreProgram();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void AppActivationChanged(bool active, const ProgramWindowActions& actions)
{
    if (active) {
        // The display is switched before the windows come back, and given back before they are
        // minimised.
        ApplyVideoMode(VideoMode);
        actions.restore ? actions.restore() : RestoreProgram();
    } else {
        RestoreVideoMode();
        actions.minimise ? actions.minimise() : MinimiseProgram();
    }
}

QMetaObject::Connection InstallAppActivationHook(QObject* owner, ProgramWindowActions actions)
{
    // Only the change between active and not active counts: going on from
    // inactive to hidden or suspended is no new deactivation.
    bool wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    return QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, owner,
        [wasActive, actions = std::move(actions)](Qt::ApplicationState state) mutable {
            const bool active = state == Qt::ApplicationActive;
            // Example: Active, then Inactive, then Hidden: the third state is also not active, so
            // it matches wasActive and is dropped.
            if (active == wasActive)
                return;
            wasActive = active;
            AppActivationChanged(active, actions);
        });
}

bool PrepareVideoModeOnResize(Qt::WindowStates state)
{
    // A window whose state holds both the maximised and the minimised bits (maximised, then
    // minimised) prepares nothing.
    if (!state.testFlag(Qt::WindowMaximized) || state.testFlag(Qt::WindowMinimized))
        return false;
    PrepareVideoMode(VideoMode);
    return true;
}
