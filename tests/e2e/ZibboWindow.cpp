/*
 * Reads screenshots of the program's main window and drives one run of the program. The pixel
 * helpers look only at the fixed rows and rectangles the header declares: the trail row for step
 * lines, a bubble label for speech, the speed panel's top edge, and the slider's tick and handle
 * rows, which speedShown combines into a speed of 1 to 6. validStateFile checks a saved state byte
 * by byte. ProgramRun launches the program through the session, finds its window, and grabs that
 * window again and again so that waitFor and settled can poll for a picture; exitCode uses the
 * process that start creates.
 */
#include "ZibboWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>

// Because this is the window manager's whole configuration, keys and buttons not bound here are
// not taken by it: only Super+Q closes a window, and a left press in a client focuses and raises
// it.
const QByteArray ProgramKeysWindowManagerConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
    "  <keyboard>\n"
    "    <keybind key=\"W-q\"><action name=\"Close\"/></keybind>\n"
    "  </keyboard>\n"
    "  <mouse>\n"
    "    <context name=\"Client\">\n"
    "      <mousebind button=\"Left\" action=\"Press\">\n"
    "        <action name=\"Focus\"/><action name=\"Raise\"/>\n"
    "      </mousebind>\n"
    "    </context>\n"
    "  </mouse>\n"
    "</openbox_config>\n";

// The alpha byte is masked off, so only an exact 0, 0, 0 counts; a near-black pixel does not.
bool isBlack(QRgb c)
{
    return (c & 0xffffff) == 0;
}

// Only an exact 255, 255, 255 counts, whatever the alpha byte holds.
bool isWhite(QRgb c)
{
    return (c & 0xffffff) == 0xffffff;
}

// With `black` false, a single black pixel fails the check, so callers start two pixels past a
// node to miss the actor's tail, e.g. nodeX(0) + 2 to nodeX(1) - 1 is 72 to 89.
bool trailRowAll(const QImage& shot, int x0, int x1, bool black)
{
    for (int x = x0; x <= x1; ++x) {
        if (isBlack(shot.pixel(x, TrailRow)) != black)
            return false;
    }
    return true;
}

// Passes when more than half of the label's pixels are pure white and more than 100 are dark (grey
// below 80). The dark count keeps a blank white area from passing. For the 230 × 57 label that is
// at least 6556 white pixels out of 13110.
bool bubbleShown(const QImage& shot, QRect label)
{
    int white = 0;
    int dark = 0;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            white += isWhite(c);
            dark += qGray(c) < 80;
        }
    }
    return white * 2 > label.width() * label.height() && dark > 100;
}

// Stops at the first pure white pixel; for an area with no pixels the loops do not run and the
// answer is true.
bool noWhiteIn(const QImage& shot, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isWhite(shot.pixel(x, y)))
                return false;
        }
    }
    return true;
}

// A pixel counts as green when green is at least 100 and red and blue are below 64; more than 50
// such pixels are needed, so a few stray pixels do not pass.
bool runButtonGreen(const QImage& shot)
{
    int green = 0;
    for (int y = runButton.top(); y <= runButton.bottom(); ++y) {
        for (int x = runButton.left(); x <= runButton.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            green += qGreen(c) >= 100 && qRed(c) < 64 && qBlue(c) < 64;
        }
    }
    return green > 50;
}

// Only the panel's top edge is read, and every pixel of it must be black.
bool speedPanelShown(const QImage& shot)
{
    for (int x = speedPanel.left(); x <= speedPanel.right(); ++x) {
        if (!isBlack(shot.pixel(x, speedPanel.top())))
            return false;
    }
    return true;
}

// Finds runs of dark pixels (every channel below 200) on the tick row and records each run's
// midpoint. The loop goes one column past the right edge, where `mark` is forced false, so a run
// that reaches the edge is still closed. For example, a run from 60 to 62 gives the centre (60 +
// 62) / 2 = 61.
QList<int> sliderTicks(const QImage& shot)
{
    QList<int> centres;
    int runStart = -1;
    for (int x = speedSlider.left(); x <= speedSlider.right() + 1; ++x) {
        const QRgb c = shot.pixel(x, SliderTickRow);
        const bool mark =
            x <= speedSlider.right() && std::max({qRed(c), qGreen(c), qBlue(c)}) < 200;
        if (mark && runStart < 0)
            runStart = x;
        if (!mark && runStart >= 0) {
            centres.append((runStart + x - 1) / 2);
            runStart = -1;
        }
    }
    return centres;
}

// Averages the x of near-white pixels (every channel at least 245) on the handle row; the integer
// division rounds down.
std::optional<int> sliderHandle(const QImage& shot)
{
    int sum = 0;
    int count = 0;
    for (int x = speedSlider.left(); x <= speedSlider.right(); ++x) {
        const QRgb c = shot.pixel(x, SliderHandleRow);
        if (std::min({qRed(c), qGreen(c), qBlue(c)}) >= 245) {
            sum += x;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

// Needs exactly six ticks and a handle; the first tick within 3 pixels of the handle gives the
// speed. For example, ticks at 60, 80, 100, 120, 140 and 160 with the handle at 142 give index 4,
// so speed 5.
int speedShown(const QImage& shot)
{
    if (!speedPanelShown(shot))
        return 0;
    const QList<int> ticks = sliderTicks(shot);
    const std::optional<int> handle = sliderHandle(shot);
    if (ticks.size() != 6 || !handle)
        return 0;
    for (int i = 0; i < ticks.size(); ++i) {
        if (std::abs(ticks[i] - *handle) <= 3)
            return i + 1;
    }
    return 0;
}

// A file that cannot be opened reads as empty, so it compares equal to an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does nothing when the variable is unset or empty, or the picture is null; the folder is created
// on demand.
void keepShot(const QString& name, const QImage& shot)
{
    const QString folder = qEnvironmentVariable("ZIBBO_E2E_SHOTS");
    if (!folder.isEmpty() && !shot.isNull()) {
        QDir().mkpath(folder);
        shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

// One pixel with grey below 40 anywhere in the rectangle is enough to count the caption as black.
bool captionEnabled(const QImage& shot, QRect button)
{
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x) {
            if (qGray(shot.pixel(x, y)) < 40)
                return true;
        }
    }
    return false;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The layout is two 32-bit little-endian integers (speed, line count), then two bytes per line: a
// code and a repeat count. It stops at the first problem.
bool validStateFile(const QByteArray& bytes, QString* why)
{
    const auto fail = [why](const QString& text) {
        *why = text;
        return false;
    };
    // Builds the value from byte offset + 3 down to offset, so the first byte is the lowest; for
    // example, bytes 01 02 00 00 give 0x0201, which is 513.
    const auto int32At = [&bytes](int offset) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(bytes[offset + i]);
        return qint32(v);
    };
    // The header check comes first because int32At reads eight bytes without looking at the size.
    if (bytes.size() < 8)
        return fail(QStringLiteral("%1 bytes, no header").arg(bytes.size()));
    const qint32 speed = int32At(0);
    const qint32 n = int32At(4);
    if (speed < 1 || speed > 6)
        return fail(QStringLiteral("speed %1").arg(speed));
    if (n < 3)
        return fail(QStringLiteral("%1 lines").arg(n));
    // The product is taken in qint64 so that 2n cannot overflow for a huge n; for example, n = 6
    // needs 20 bytes.
    if (bytes.size() != 8 + 2 * qint64(n))
        return fail(QStringLiteral("%1 bytes for %2 lines").arg(bytes.size()).arg(n));
    for (int i = 0; i < n; ++i) {
        const int code = quint8(bytes[8 + 2 * i]);
        const int count = quint8(bytes[8 + 2 * i + 1]);
        const int fixed = i == 0 ? 7 : i == 1 ? 8 : i == n - 1 ? 9 : -1;
        if (fixed >= 0 ? code != fixed : code > 6)
            return fail(QStringLiteral("line %1 has the code %2").arg(i).arg(code));
        // The count byte is checked only on lines with code 6.
        if (code == 6 && (count < 1 || count > 25))
            return fail(QStringLiteral("line %1 repeats %2 times").arg(i).arg(count));
    }
    return true;
}

// Keeps a reference to the session, which must outlive this run.
ProgramRun::ProgramRun(const XSession& x, QString program, QString folder)
    : m_x(x), m_program(std::move(program)), m_folder(std::move(folder))
{
}

// Only a process still running is killed, with up to 5 s for it to end.
ProgramRun::~ProgramRun()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

// With a wrapper, its first word is the command and the program's path follows its other words.
// For example, {"env", "A=1"} runs env with A=1 and then the path. The window is then looked up by
// process id.
bool ProgramRun::start(const QStringList& wrapper, const QProcessEnvironment& environment)
{
    m_process = wrapper.isEmpty() ? m_x.launch(m_program, {}, m_folder, environment)
                                  : m_x.launch(wrapper.first(), wrapper.mid(1) << m_program,
                                               m_folder, environment);
    if (m_process->state() != QProcess::Running) {
        m_error = m_program + QStringLiteral(" does not start");
        return false;
    }
    m_window = m_x.waitForWindowOf(m_process->processId(), WindowTimeoutMs);
    if (m_window.isEmpty()) {
        m_error = QStringLiteral("no window appeared");
        return false;
    }
    return true;
}

// 0 before start.
qint64 ProgramRun::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool ProgramRun::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Grabs every 20 ms; a null grab is never handed to `condition`. The result is the shot that met
// the condition.
QImage ProgramRun::waitFor(const std::function<bool(const QImage&)>& condition, int timeoutMs) const
{
    QImage shot;
    const bool seen = WaitUntil(
        [&] {
            shot = grab();
            return !shot.isNull() && condition(shot);
        },
        timeoutMs, 20);
    return seen ? shot : QImage();
}

// The first grab is compared with a null picture and never matches, so at least two grabs about 20
// ms apart must agree.
QImage ProgramRun::settled(int timeoutMs) const
{
    QImage previous;
    return waitFor(
        [&](const QImage& shot) {
            const bool same = shot == previous;
            previous = shot;
            return same;
        },
        timeoutMs);
}

int ProgramRun::exitCode(int timeoutMs)
{
    // Waiting for a process that has already ended fails: ask only once.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
        return -1;
    // A crash also gives -1, the same as a timeout.
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}
