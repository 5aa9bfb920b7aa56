/*
 * Runs a private X server (Xvfb), optionally with openbox, and drives it for end-to-end tests.
 * start fills m_environment with DISPLAY, the X platform for Qt and XDG folders inside a temporary
 * home. Every later call passes that environment to a command-line tool (xdotool, xprop, xwininfo,
 * import) through tool(), or opens Xlib on that DISPLAY, so start has to succeed first. stop ends
 * the window manager before the server and runs again from the destructor.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

// Xlib's macros clash with Qt's names; its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// How long the server and the window manager may take to come up.
constexpr int StartTimeoutMs = 15000;

// Xvfb's display number and xdotool's window ids are read from here: the text up to the first
// newline, or all of it, trimmed.
QString firstLine(const QByteArray& text)
{
    const qsizetype end = text.indexOf('\n');
    return QString::fromUtf8(end < 0 ? text : text.left(end)).trimmed();
}

// Ends a process started by the session: politely first, then for good.
void endProcess(QProcess* process)
{
    // A null or finished process needs nothing, so stop may run before start, or twice.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// The number after `label` in a tool's output, as in "Width: 801"; -1 when
// it is not there.
int numberAfter(const QByteArray& text, const char* label)
{
    // The label is escaped so its colon matches literally, and only the first match counts:
    // "Width: 801" gives 801.
    const QRegularExpression pattern(QRegularExpression::escape(QLatin1String(label)) +
                                     QStringLiteral("\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The values of an xprop line such as "NAME(CARDINAL) = 1, 1, 20, 1".
QStringList propertyValues(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    // xprop writes values after "=", and for window properties after "window id #". The later of
    // the two marks where values begin, so "NAME(WINDOW): window id # 0x1" gives ["0x1"].
    const qsizetype start = std::max(equals, hash);
    // Neither sign present, as in a "not found" answer, gives no values.
    if (start < 0)
        return {};
    QStringList values = line.mid(start + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& v : values)
        v = v.trimmed();
    return values;
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int intervalMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The condition is tried before the deadline is checked, so it runs at least once even
        // with a zero timeout. The wait can overrun by one interval plus one try.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(intervalMs);
    }
}

// m_server and m_windowManager start null; stop copes with that.
XSession::XSession() = default;

XSession::~XSession()
{
    stop();
}

void XSession::stop()
{
    endProcess(m_windowManager.get());
    endProcess(m_server.get());
}

bool XSession::start(bool withWindowManager, QString* error, const QByteArray& windowManagerConfig)
{
    // m_home is the session's temporary home; every XDG folder below is created inside it.
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }

    // The server names its display on the descriptor given with -displayfd
    // once it accepts connections: no guessing of free display numbers.
    m_server = std::make_unique<QProcess>();
    // Channels stay separate, so the display number on standard output is not mixed with messages
    // on standard error, which are read only when it fails.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 makes the server write its display number to standard output once it accepts
    // connections. -noreset keeps it from resetting when its last client disconnects.
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                     QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(StartTimeoutMs)) {
        *error = QStringLiteral("Xvfb does not start (package xvfb, scripts/setup.sh)");
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    // The loop waits for a whole line, and stops early if the deadline passes or the server exits.
    while (!m_server->canReadLine() && !deadline.hasExpired() &&
           m_server->state() == QProcess::Running)
        m_server->waitForReadyRead(100);
    // An empty number means the server exited or never wrote; its standard error goes into the
    // message.
    const QString number = firstLine(m_server->readLine());
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb named no display: ") +
                 QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }

    QDir home(m_home.path());
    for (const char* folder : {"runtime", "config", "cache", "data"})
        home.mkpath(QString::fromLatin1(folder));
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR must be.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    // Without WAYLAND_DISPLAY, Qt programs and tools reach only this X server and not a Wayland
    // compositor of the host.
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                         home.filePath(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    // Without a window manager the session is already usable, and m_windowManager stays null.
    if (!withWindowManager)
        return true;
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(m_environment);
    // Merged output, so the failure message below shows everything openbox printed.
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    QStringList options;
    // An empty config leaves openbox on its usual configuration; otherwise the config is written
    // into the home and named on the command line.
    if (!windowManagerConfig.isEmpty()) {
        const QString config = home.filePath(QStringLiteral("openbox-rc.xml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(windowManagerConfig) < 0) {
            *error = QStringLiteral("cannot write ") + config;
            return false;
        }
        options << QStringLiteral("--config-file") << config;
    }
    m_windowManager->start(QStringLiteral("openbox"), options);
    if (!m_windowManager->waitForStarted(StartTimeoutMs)) {
        *error = QStringLiteral("openbox does not start (package openbox, scripts/setup.sh)");
        return false;
    }
    // An EWMH window manager announces itself on the root window.
    const bool ready = WaitUntil(
        [this] {
            const ToolRun r =
                tool(QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            // While the property is absent, xprop prints no "window id", and the check repeats
            // every 100 ms.
            return r.ok && r.out.contains("window id");
        },
        StartTimeoutMs, 100);
    if (!ready) {
        *error = QStringLiteral("openbox did not take over the screen: ") +
                 QString::fromLocal8Bit(m_windowManager->readAll());
        return false;
    }
    return true;
}

// Runs a tool in the session's environment and waits for it. `out` holds standard output only;
// `what` explains any failure.
ToolRun XSession::tool(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    ToolRun run;
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    const QString call = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!process.waitForStarted(5000)) {
        run.what = call + QStringLiteral(": does not start (scripts/setup.sh installs it)");
        return run;
    }
    // Closing standard input lets a tool that reads it see end of file instead of waiting.
    process.closeWriteChannel();
    // A tool still running at the timeout is ended, and its result counts as failed.
    if (!process.waitForFinished(timeoutMs)) {
        endProcess(&process);
        run.what = call + QStringLiteral(": still running after %1 ms").arg(timeoutMs);
        return run;
    }
    run.out = process.readAllStandardOutput();
    // A crash or a non-zero exit code both count as failure.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        run.what = call + QStringLiteral(": exit code %1: ").arg(process.exitCode()) +
                   QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

std::unique_ptr<QProcess> XSession::launch(const QString& program, const QStringList& arguments,
                                           const QString& workingDirectory,
                                           const QProcessEnvironment& environment) const
{
    auto process = std::make_unique<QProcess>();
    // An empty environment means the session's own.
    process->setProcessEnvironment(environment.isEmpty() ? m_environment : environment);
    process->setWorkingDirectory(workingDirectory);
    // The program's output goes straight to the test's output.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    // The result of waitForStarted is not checked; the caller gets the process whatever its state.
    process->waitForStarted(10000);
    return process;
}

QString XSession::waitForWindowOf(qint64 pid, int timeoutMs) const
{
    QString window;
    WaitUntil(
        [&] {
            const ToolRun r = tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid)});
            // A failed search counts as no window. When several windows match, the first line is
            // taken.
            window = r.ok ? firstLine(r.out) : QString();
            return !window.isEmpty();
        },
        timeoutMs, 100);
    // The result is empty if no visible window appeared before the timeout.
    return window;
}

std::unique_ptr<QProcess> XSession::launchAnotherWindow(const QString& workingDirectory,
                                                        int timeoutMs, QString* window) const
{
    // xmessage's -name sets the instance name that xdotool's --classname search finds. The process
    // is returned even if no window appeared, and `window` is empty in that case.
    const QString name = QStringLiteral("zibbo-e2e-other");
    std::unique_ptr<QProcess> other = launch(
        QStringLiteral("xmessage"),
        {QStringLiteral("-name"), name, QStringLiteral("another program")}, workingDirectory);
    *window = waitForWindowOfClass(name, timeoutMs);
    return other;
}

QString XSession::waitForWindowOfClass(const QString& instanceName, int timeoutMs) const
{
    QString window;
    WaitUntil(
        [&] {
            const ToolRun r = tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--classname"), instanceName});
            window = r.ok ? firstLine(r.out) : QString();
            return !window.isEmpty();
        },
        timeoutMs, 100);
    return window;
}

bool XSession::click(const QString& window, QPoint at, int button) const
{
    // One xdotool run moves the pointer to `at`, relative to the window, and then clicks `button`.
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QString::number(button)})
        .ok;
}

bool XSession::drag(const QString& window, QPoint from, QPoint to) const
{
    // A move on the way: widgets start dragging on the first move after the
    // press.
    const QPoint between = (from + to) / 2;
    // Press at `from`, a move to the midpoint, a move to `to`, then release, all in one xdotool
    // run.
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                 QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--window"),
                 window, QString::number(between.x()), QString::number(between.y()),
                 QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
                 QStringLiteral("1")})
        .ok;
}

bool XSession::key(const QString& keyName) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keyName}).ok;
}

bool XSession::activate(const QString& window) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window}).ok;
}

QString XSession::activeWindow() const
{
    // An empty string when xdotool names no active window.
    const ToolRun r = tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    return r.ok ? firstLine(r.out) : QString();
}

QImage XSession::grab(const QString& window) const
{
    // PPM: no compression to spend time on, and Qt reads it without plugins.
    const ToolRun r =
        tool(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"),
                                        window, QStringLiteral("ppm:-")});
    if (!r.ok)
        return {};
    // Data that is not a readable PPM gives a null image, and the conversion keeps it null.
    return QImage::fromData(r.out, "PPM").convertToFormat(QImage::Format_RGB32);
}

bool XSession::isHidden(const QString& window) const
{
    // A substring test on xprop's text. A failed xprop gives an empty string, which reads as not
    // hidden.
    return property(window, QStringLiteral("_NET_WM_STATE"))
        .contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

bool XSession::isViewable(const QString& window) const
{
    const ToolRun r = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // xwininfo reports IsViewable only when the window and all its ancestors are mapped.
    return r.ok && r.out.contains("Map State: IsViewable");
}

QString XSession::property(const QString& window, const QString& name) const
{
    const ToolRun r = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
    // xprop's raw text, or empty on failure.
    return r.ok ? QString::fromUtf8(r.out) : QString();
}

bool XSession::clickOnScreen(QPoint at) const
{
    // Root-window coordinates, left button.
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")})
        .ok;
}

QSize XSession::screenSize() const
{
    const ToolRun r = tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    if (!r.ok)
        return {};
    // A label that is missing gives -1 for that side.
    return {numberAfter(r.out, "Width:"), numberAfter(r.out, "Height:")};
}

bool XSession::addDisplayMode(QSize size, int refreshHz) const
{
    const QByteArray name = m_environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    // A connection of its own to the session's display, closed again before returning.
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* res = XRRGetScreenResources(display, root);
    bool added = false;
    // The mode goes to the first output only, and nothing is added when there is no output.
    if (res && res->noutput > 0) {
        // A plain mode line: blanking around the picture, the pixel clock
        // chosen for the rate.
        QByteArray modeName = QByteArray::number(size.width()) + 'x' +
                              QByteArray::number(size.height()) + '_' +
                              QByteArray::number(refreshHz);
        XRRModeInfo info{};
        info.width = static_cast<unsigned>(size.width());
        info.height = static_cast<unsigned>(size.height());
        // Blanking is fixed, whatever the size, and the pixel clock gives the rate. For 800 × 600
        // at 60 Hz: hTotal 1056, vTotal 628, and dotClock 60 × 1056 × 628 = 39,790,080, under the
        // name "800x600_60".
        info.hSyncStart = info.width + 40;
        info.hSyncEnd = info.width + 168;
        info.hTotal = info.width + 256;
        info.vSyncStart = info.height + 1;
        info.vSyncEnd = info.height + 5;
        info.vTotal = info.height + 28;
        info.dotClock = static_cast<unsigned long>(refreshHz) * info.hTotal * info.vTotal;
        // info.name points into modeName, which lives until the end of this block, beyond the call
        // that uses it.
        info.name = modeName.data();
        info.nameLength = static_cast<unsigned>(modeName.size());
        const RRMode mode = XRRCreateMode(display, root, &info);
        XRRAddOutputMode(display, res->outputs[0], mode);
        // XSync sends the requests to the server and waits before the connection closes. The mode
        // is only added to the output; nothing switches to it.
        XSync(display, False);
        added = mode != 0;
    }
    if (res)
        XRRFreeScreenResources(res);
    XCloseDisplay(display);
    return added;
}

QRect XSession::windowGeometry(const QString& window) const
{
    const ToolRun r = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!r.ok)
        return {};
    // The window's own absolute position and size, not those of its frame.
    return {numberAfter(r.out, "Absolute upper-left X:"),
            numberAfter(r.out, "Absolute upper-left Y:"), numberAfter(r.out, "Width:"),
            numberAfter(r.out, "Height:")};
}

QMargins XSession::frameExtents(const QString& window) const
{
    const QStringList values =
        propertyValues(property(window, QStringLiteral("_NET_FRAME_EXTENTS")));
    if (values.size() != 4)
        return {-1, -1, -1, -1};
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom,
    // hence the reordering. Without the property, all four margins are -1.
    return {values[0].toInt(), values[2].toInt(), values[1].toInt(), values[3].toInt()};
}

QStringList XSession::stackingOrder() const
{
    // The list runs from bottom to top of the stack.
    const ToolRun r = tool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList windows;
    if (!r.ok)
        return windows;
    const QStringList values = propertyValues(QString::fromUtf8(r.out));
    for (const QString& value : values) {
        bool ok = false;
        // Base 0 reads xprop's "0x…" ids as hex, and the ids are returned in decimal, the form
        // xdotool prints. Values that do not parse are skipped.
        const qulonglong id = value.toULongLong(&ok, 0);
        if (ok)
            windows << QString::number(id);
    }
    return windows;
}
