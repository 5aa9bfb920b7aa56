/*
 * Ties the program's windows to the display-mode guard. Each real change of application activation
 * either switches the guard's mode on and restores every visible top-level program window, or
 * gives the display back and minimises them. An event filter on one window has the guard prepare
 * its mode on each resize or state change. The activation lambda keeps the last state it saw, so
 * only a switch between active and not active reaches activationChanged. Both the lambda and the
 * watcher hold the guard by reference.
 */
#include "display/AppActivation.h"

#include "display/DisplayModeGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Top-level windows that belong to the visible program: popups and tool tips
// manage themselves.
bool isProgramWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// Sees the window's events before the window itself does; it only looks.
class WindowStateWatcher : public QObject {
public:
    WindowStateWatcher(QWidget* window, DisplayModeGuard& guard)
        : QObject(window), m_window(window), m_guard(guard)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window &&
            (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
            m_guard.prepareForWindowState(m_window->windowState());
        // Answers false so the window still receives every event.
        return false;
    }

private:
    QWidget* m_window;
    DisplayModeGuard& m_guard;
};

} // namespace

void restoreProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (isProgramWindow(w) && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
}

void minimiseProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // The active flag is dropped together with minimising, so the requested state never claims
        // the window is active.
        if (isProgramWindow(w) && !w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    }
}

void bringProgramForward(QWidget* mainWindow)
{
    // Stops before restoring anything, so a hidden main window is neither raised nor activated.
    if (!mainWindow->isVisible())
        return;
    restoreProgram();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void activationChanged(DisplayModeGuard& guard, bool active, const ProgramWindowActions& actions)
{
    if (active) {
        guard.apply();
        // An empty std::function tests false, so default actions fall back to the free functions.
        actions.restore ? actions.restore() : restoreProgram();
    } else {
        guard.restore();
        actions.minimise ? actions.minimise() : minimiseProgram();
    }
}

QMetaObject::Connection installActivationHook(QObject* owner, DisplayModeGuard& guard,
                                              ProgramWindowActions actions)
{
    // Only the change between active and not active counts: going on from
    // inactive to hidden or suspended is no new deactivation.
    bool wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    return QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, owner,
        [wasActive, &guard, actions = std::move(actions)](Qt::ApplicationState state) mutable {
            const bool active = state == Qt::ApplicationActive;
            if (active == wasActive)
                return;
            wasActive = active;
            activationChanged(guard, active, actions);
        });
}

QObject* watchWindowState(QWidget* window, DisplayModeGuard& guard)
{
    // Parented to the window, the watcher is deleted with it.
    return new WindowStateWatcher(window, guard);
}

void installDisplayHooks(QWidget* mainWindow, DisplayModeGuard& guard)
{
    installActivationHook(mainWindow, guard);
    watchWindowState(mainWindow, guard);
}
