#pragma once

#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What a helper tool did: ok when it started, ended within its time and
// answered 0. `what` tells a failure in words, for test messages.
struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString what;
};

// Asks `condition` again and again, `intervalMs` apart, until it holds or
// `timeoutMs` have passed. Answers whether it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int intervalMs = 50);

// A private virtual X screen of 1024 × 768 (Xvfb), optionally with a window
// manager (openbox), and the everyday tools that act on it as a person
// would: xdotool moves the pointer, clicks and types through the server's
// input extension, ImageMagick's import takes pictures of windows, xprop and
// xwininfo read what the window manager made of them. Every call is bounded
// in time; the destructor ends everything it started.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server (and the window manager); `error` says why not.
    // `windowManagerConfig`, when given, is the window manager's whole
    // configuration (openbox's rc.xml) instead of the system's.
    bool start(bool withWindowManager, QString* error, const QByteArray& windowManagerConfig = {});

    // The environment for programs on this screen: DISPLAY set, Qt on xcb,
    // caches and settings in a folder of the session's own.
    QProcessEnvironment environment() const { return m_environment; }

    // Runs a tool on this screen to its end, killing it after `timeoutMs`.
    ToolRun tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;

    // Starts a program on this screen in `workingDirectory`; its output goes
    // to the test's own. `environment`, when not empty, replaces the
    // session's. The caller owns the process.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments,
                                     const QString& workingDirectory,
                                     const QProcessEnvironment& environment = {}) const;

    // The first visible top-level window of a process or of a window class
    // instance name, as xdotool's decimal id; empty when none appeared in time.
    QString waitForWindowOf(qint64 pid, int timeoutMs) const;
    QString waitForWindowOfClass(const QString& instanceName, int timeoutMs) const;

    // Another program's window (xmessage) on this screen, to move the focus
    // to: the process, and its window once it appeared in `timeoutMs` (empty
    // when it did not). The caller owns the process.
    std::unique_ptr<QProcess> launchAnotherWindow(const QString& workingDirectory, int timeoutMs,
                                                  QString* window) const;

    // Real input: a click of `button` at `at` in the window's client area, a
    // press-move-release drag, a key by its X name ("Escape").
    bool click(const QString& window, QPoint at, int button = 1) const;
    // A click at a point of the screen, wherever windows are.
    bool clickOnScreen(QPoint at) const;
    bool drag(const QString& window, QPoint from, QPoint to) const;
    bool key(const QString& keyName) const;

    // Asks the window manager to activate a window, as a task bar does.
    bool activate(const QString& window) const;
    QString activeWindow() const;

    // The client area of a window as it is on the screen; null on failure.
    QImage grab(const QString& window) const;

    // What the window manager says: _NET_WM_STATE_HIDDEN set (minimised), the
    // window mapped and viewable, and one property as xprop prints it.
    bool isHidden(const QString& window) const;
    bool isViewable(const QString& window) const;
    QString property(const QString& window, const QString& name) const;

    // The display: its size now, and a mode of `size` at `refreshHz` added to
    // its output as a user would with xrandr, so that a program can switch
    // to it. The server starts with its own size as its only mode.
    QSize screenSize() const;
    bool addDisplayMode(QSize size, int refreshHz) const;

    // Where a window's client area lies on the screen, and the frame the
    // window manager put around it (left, top, right, bottom as margins).
    QRect windowGeometry(const QString& window) const;
    QMargins frameExtents(const QString& window) const;
    // The managed windows from the bottom of the stack to the top, as
    // xdotool's decimal ids.
    QStringList stackingOrder() const;

private:
    void stop();

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
};
