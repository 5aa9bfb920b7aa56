// Зіббо as a pupil meets it: the built program on a virtual X screen under a
// window manager, driven by real pointer and key events, judged by what the
// screen shows and what the program leaves on disk.

#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

#ifndef ZIBBO_PROGRAM
#error "ZIBBO_PROGRAM names the built program"
#endif

namespace {

constexpr int WindowTimeoutMs = 30000;
constexpr int ActionTimeoutMs = 30000;
constexpr int ExitTimeoutMs = 15000;

// The main window's controls, in its client coordinates.
constexpr QRect btCmd01{135, 492, 97, 30};
constexpr QRect btRepeat{280, 536, 89, 41};
constexpr QRect btExecScript{584, 560, 201, 28};
constexpr QRect btMode{584, 528, 201, 28};
constexpr QRect btParams{143, 553, 113, 33};
constexpr QRect btNTimes{433, 560, 117, 28};
constexpr QRect fmScript{575, 20, 217, 496};
constexpr QRect fmParams{15, 443, 241, 108};
constexpr QRect tbSpeed{55, 475, 161, 33};
constexpr QPoint somewhereOnTheField{300, 350};

// The platform's slider draws its groove and handle across row 11 of the
// track bar and its tick marks across row 29.
constexpr int SliderHandleRow = tbSpeed.top() + 11;
constexpr int SliderTickRow = tbSpeed.top() + 29;

// Node (col, 0) is the field picture's pixel (70 + 20 col, 14); the field
// picture starts at client row 90. A step's black line lies on the node row.
constexpr int TrailRow = 104;
constexpr int nodeX(int col)
{
    return 70 + 20 * col;
}

// The bubble's text label for an actor standing on node (col, 0) facing
// right: its sprite's corner is at (nodeX, 15), the bubble goes right of and
// below the mouth point (44, 17) with its corner 15 pixels off, and the
// 230 × 57 label lies at (26, 45) in the bubble.
constexpr QRect bubbleLabelAt(int col)
{
    return {nodeX(col) + 44 + 15 + 26, 15 + 17 + 15 + 45, 230, 57};
}

// Fresh: speed 1 and the three fixed lines.
const QByteArray FreshFile = QByteArray::fromHex("01000000 03000000 0700 0800 0900");
// Speed 6 and "Програма:", "початок", "повтори", "Зроби крок", "4 рази",
// "кінець"; a count byte only on the "4 рази" line.
const QByteArray LoopFile = QByteArray::fromHex("06000000 06000000 0700 0800 0400 0100 0604 0900");

bool isBlack(QRgb c)
{
    return (c & 0xffffff) == 0;
}

bool isWhite(QRgb c)
{
    return (c & 0xffffff) == 0xffffff;
}

// Whether every pixel of the trail row from x0 to x1 (both included) is
// black, or none is.
bool trailRowAll(const QImage& shot, int x0, int x1, bool black)
{
    for (int x = x0; x <= x1; ++x) {
        if (isBlack(shot.pixel(x, TrailRow)) != black)
            return false;
    }
    return true;
}

// A speech bubble is white cloud with black writing on it.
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

// After a run that reached its end without a refusal the run button's
// caption is green (0, 128, 0).
bool runButtonGreen(const QImage& shot)
{
    int green = 0;
    for (int y = btExecScript.top(); y <= btExecScript.bottom(); ++y) {
        for (int x = btExecScript.left(); x <= btExecScript.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            green += qGreen(c) >= 100 && qRed(c) < 64 && qBlue(c) < 64;
        }
    }
    return green > 50;
}

// The speed panel's frame is a black rectangle around it.
bool speedPanelShown(const QImage& shot)
{
    for (int x = fmParams.left(); x <= fmParams.right(); ++x) {
        if (!isBlack(shot.pixel(x, fmParams.top())))
            return false;
    }
    return true;
}

// The centres of the six tick marks under the slider, slow to fast.
QList<int> sliderTicks(const QImage& shot)
{
    QList<int> centres;
    int runStart = -1;
    for (int x = tbSpeed.left(); x <= tbSpeed.right() + 1; ++x) {
        const QRgb c = shot.pixel(x, SliderTickRow);
        const bool mark = x <= tbSpeed.right() && std::max({qRed(c), qGreen(c), qBlue(c)}) < 200;
        if (mark && runStart < 0)
            runStart = x;
        if (!mark && runStart >= 0) {
            centres.append((runStart + x - 1) / 2);
            runStart = -1;
        }
    }
    return centres;
}

// The middle of the slider's handle, the one near-white thing on its row.
std::optional<int> sliderHandle(const QImage& shot)
{
    int sum = 0;
    int count = 0;
    for (int x = tbSpeed.left(); x <= tbSpeed.right(); ++x) {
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

// The speed the slider shows: the tick mark its handle stands over, 1 to 6;
// 0 when the panel is hidden or the picture says nothing clear.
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

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps a picture for a person to look at when ZIBBO_E2E_SHOTS names a folder.
void keepShot(const QString& name, const QImage& shot)
{
    const QString folder = qEnvironmentVariable("ZIBBO_E2E_SHOTS");
    if (!folder.isEmpty() && !shot.isNull()) {
        QDir().mkpath(folder);
        shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

// One run of the program in a folder, seen through its main window.
class ProgramRun {
public:
    ProgramRun(const XSession& x, QString program, QString folder)
        : m_x(x), m_program(std::move(program)), m_folder(std::move(folder))
    {
    }

    ~ProgramRun()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    // Starts the program and waits for its window; false with `error`.
    bool start()
    {
        m_process = m_x.launch(m_program, {}, m_folder);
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

    QString window() const { return m_window; }
    QString error() const { return m_error; }

    QImage grab() const { return m_x.grab(m_window); }

    bool click(QRect control) const { return m_x.click(m_window, control.center()); }
    bool click(QPoint at) const { return m_x.click(m_window, at); }
    bool drag(QPoint from, QPoint to) const { return m_x.drag(m_window, from, to); }

    // The first picture of the window for which `condition` holds; a null
    // picture when none came in time.
    QImage waitFor(const std::function<bool(const QImage&)>& condition,
                   int timeoutMs = ActionTimeoutMs) const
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

    // The picture once two shots in a row agree: nothing moves any more.
    QImage settled() const
    {
        QImage previous;
        return waitFor([&](const QImage& shot) {
            const bool same = shot == previous;
            previous = shot;
            return same;
        });
    }

    // Waits for the program to end by itself; its exit code, or -1 when it
    // did not end in time or crashed.
    int exitCode()
    {
        if (!m_process->waitForFinished(ExitTimeoutMs))
            return -1;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

private:
    const XSession& m_x;
    QString m_program;
    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_window;
    QString m_error;
};

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordedLoopRunsAndComesBackAfterARestart();
    void installedProgramRunsFromAnotherFolder();
    void anotherWindowMinimisesTheProgramUntilItIsActivated();

private:
    XSession m_x;
};

void EndToEndTest::initTestCase()
{
    QString error;
    QVERIFY2(m_x.start(true, &error), qPrintable(error));
}

void EndToEndTest::recordedLoopRunsAndComesBackAfterARestart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = QStringLiteral(ZIBBO_PROGRAM);
    QImage sliderAtFast;
    QImage panelAfterRun;

    {
        ProgramRun first(m_x, program, folder.path());
        QVERIFY2(first.start(), qPrintable(first.error()));
        const QImage started = first.settled();
        QVERIFY(!started.isNull());
        keepShot(QStringLiteral("1-started"), started);
        QVERIFY2(trailRowAll(started, nodeX(0) + 2, nodeX(1) - 1, false), "a trail at the start");

        // The speed: open the panel, drag the slider to its fast end, close it.
        QVERIFY(first.click(btParams));
        const QImage slow = first.waitFor([](const QImage& s) { return speedShown(s) == 1; });
        QVERIFY2(!slow.isNull(), "the speed panel does not show speed 1");
        const QPoint handle(*sliderHandle(slow), SliderHandleRow);
        const QPoint fastEnd(sliderTicks(slow).last(), SliderHandleRow);
        QVERIFY(first.drag(handle, fastEnd));
        const QImage fast = first.waitFor([](const QImage& s) { return speedShown(s) == 6; });
        QVERIFY2(!fast.isNull(), "the slider did not follow the drag to speed 6");
        keepShot(QStringLiteral("2-speed-6"), fast);
        sliderAtFast = fast.copy(tbSpeed.adjusted(0, 0, 0, -8));
        QVERIFY(first.click(btParams));
        QVERIFY2(!first.waitFor([](const QImage& s) { return !speedPanelShown(s); }).isNull(),
                 "the speed panel stays");

        // A direct step leaves its trail from node 0 to node 1.
        QVERIFY(first.click(btCmd01));
        QVERIFY(!first
                     .waitFor([](const QImage& s) {
                         return trailRowAll(s, nodeX(0), nodeX(1) - 1, true);
                     })
                     .isNull());
        const QImage stepped = first.settled();
        keepShot(QStringLiteral("3-direct-step"), stepped);
        // The actor's tail covers the node itself; beyond it the field is clean.
        QVERIFY2(trailRowAll(stepped, nodeX(1) + 2, nodeX(2) - 2, false), "the trail goes on");

        // Recording: "повтори", "Зроби крок", "4 рази", each after the last.
        QVERIFY(first.click(btMode));
        QVERIFY2(!first.waitFor([](const QImage& s) { return bubbleShown(s, bubbleLabelAt(1)); })
                      .isNull(),
                 "no recording bubble");
        for (const QRect& button : {btRepeat, btCmd01, btNTimes}) {
            const QImage before = first.settled().copy(fmScript);
            QVERIFY(first.click(button));
            QVERIFY2(!first.waitFor([&](const QImage& s) { return s.copy(fmScript) != before; })
                          .isNull(),
                     "the program panel did not change");
        }
        keepShot(QStringLiteral("4-recorded"), first.settled());

        // The run: four more steps, then the success bubble and a green button.
        QVERIFY(first.click(btExecScript));
        const QImage done = first.waitFor(
            [](const QImage& s) { return runButtonGreen(s) && bubbleShown(s, bubbleLabelAt(5)); });
        QVERIFY2(!done.isNull(), "the run did not end with the success bubble");
        keepShot(QStringLiteral("5-run-done"), done);
        QVERIFY2(trailRowAll(done, nodeX(0), nodeX(5) - 1, true), "the trail has gaps");
        QVERIFY2(trailRowAll(done, nodeX(5) + 2, nodeX(6) - 2, false), "more than 4 steps");

        // A click on the field takes the bubble away.
        QVERIFY(first.click(somewhereOnTheField));
        QVERIFY2(
            !first.waitFor([](const QImage& s) { return noWhiteIn(s, bubbleLabelAt(5)); }).isNull(),
            "the bubble stays");
        const QImage after = first.settled();
        keepShot(QStringLiteral("6-bubble-gone"), after);
        panelAfterRun = after.copy(fmScript);

        QVERIFY(m_x.key(QStringLiteral("Escape")));
        QCOMPARE(first.exitCode(), 0);
    }
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             LoopFile.toHex(' '));

    // The second start shows the same program, the speed it had, and a
    // fresh field.
    ProgramRun second(m_x, program, folder.path());
    QVERIFY2(second.start(), qPrintable(second.error()));
    const QImage restarted = second.settled();
    QVERIFY(!restarted.isNull());
    keepShot(QStringLiteral("7-restarted"), restarted);
    QVERIFY2(restarted.copy(fmScript) == panelAfterRun, "the program panel differs");
    QVERIFY2(trailRowAll(restarted, nodeX(0) + 2, nodeX(1) - 1, false), "the old trail is back");

    QVERIFY(second.click(btParams));
    const QImage speed = second.waitFor([](const QImage& s) { return speedShown(s) != 0; });
    QVERIFY(!speed.isNull());
    keepShot(QStringLiteral("8-speed-again"), speed);
    QCOMPARE(speedShown(speed), 6);
    QVERIFY2(speed.copy(tbSpeed.adjusted(0, 0, 0, -8)) == sliderAtFast,
             "the slider looks different");

    // Esc hides the speed panel first, then closes the program.
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QVERIFY(!second.waitFor([](const QImage& s) { return !speedPanelShown(s); }).isNull());
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             LoopFile.toHex(' '));
}

void EndToEndTest::installedProgramRunsFromAnotherFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir top(folder.path());
    const QString prefix = top.filePath(QStringLiteral("prefix"));
    const QString elsewhere = top.filePath(QStringLiteral("elsewhere"));
    QVERIFY(top.mkpath(elsewhere));

    const ToolRun install = m_x.tool(QStringLiteral(ZIBBO_CMAKE),
                                     {QStringLiteral("--install"), QStringLiteral(ZIBBO_BUILD_DIR),
                                      QStringLiteral("--prefix"), prefix},
                                     120000);
    QVERIFY2(install.ok, qPrintable(install.what));

    const QDir installed(prefix);
    const QString binary = installed.filePath(QStringLiteral("bin/zibbo"));
    QVERIFY2(QFileInfo(binary).isExecutable(), "no bin/zibbo");
    const QString desktopFile =
        installed.filePath(QStringLiteral("share/applications/zibbo.desktop"));
    const QString entry = QString::fromUtf8(readFile(desktopFile));
    for (const QString& line :
         {QStringLiteral("Type=Application"), QStringLiteral("Exec=zibbo"),
          QStringLiteral("Icon=zibbo"), QStringLiteral("Categories=Education;"),
          QStringLiteral("Name=Зіббо")}) {
        QVERIFY2(entry.split(QLatin1Char('\n')).contains(line), qPrintable(line));
    }
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        const ToolRun valid = m_x.tool(validator, {desktopFile});
        QVERIFY2(valid.ok && valid.out.trimmed().isEmpty(),
                 qPrintable(valid.what + QString::fromUtf8(valid.out)));
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString icon = installed.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/zibbo.png").arg(size));
        QCOMPARE(QImage(icon).size(), QSize(size, size));
    }

    ProgramRun run(m_x, binary, elsewhere);
    QVERIFY2(run.start(), qPrintable(run.error()));
    const QImage shown = run.settled();
    QVERIFY(!shown.isNull());
    keepShot(QStringLiteral("installed"), shown);
    QCOMPARE(QString::fromUtf8(m_x.tool(QStringLiteral("xdotool"),
                                        {QStringLiteral("getwindowname"), run.window()})
                                   .out)
                 .trimmed(),
             QStringLiteral("Тимбрик - Виконавець \"Зіббо\""));
    // The window carries the program's icon; xprop draws the first picture.
    const ToolRun icon = m_x.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), run.window(),
                                                            QStringLiteral("_NET_WM_ICON")});
    QVERIFY2(icon.ok && icon.out.contains("Icon (16 x 16)"), qPrintable(icon.what));
    QVERIFY2(!noWhiteIn(shown, fmScript), "the program panel is not drawn");

    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(readFile(QDir(elsewhere).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             FreshFile.toHex(' '));
    QVERIFY(!QFileInfo::exists(installed.filePath(QStringLiteral("bin/Zibbo.ini"))));
}

void EndToEndTest::anotherWindowMinimisesTheProgramUntilItIsActivated()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QVERIFY2(run.start(), qPrintable(run.error()));
    const QImage shown = run.settled();
    QVERIFY(!shown.isNull());
    const QString zibbo = run.window();
    QVERIFY2(WaitUntil([&] { return m_x.activeWindow() == zibbo; }, WindowTimeoutMs),
             "the program did not become active");

    const std::unique_ptr<QProcess> other =
        m_x.launch(QStringLiteral("xmessage"),
                   {QStringLiteral("-name"), QStringLiteral("zibbo-e2e-other"),
                    QStringLiteral("another program")},
                   folder.path());
    const QString another =
        m_x.waitForWindowOfClass(QStringLiteral("zibbo-e2e-other"), WindowTimeoutMs);
    QVERIFY2(!another.isEmpty(), "xmessage shows no window (package x11-utils)");

    for (int round = 1; round <= 2; ++round) {
        QVERIFY(m_x.activate(another));
        QVERIFY2(
            WaitUntil([&] { return m_x.isHidden(zibbo) && !m_x.isViewable(zibbo); },
                      ActionTimeoutMs),
            qPrintable(QStringLiteral("round %1: the program stays on the screen").arg(round)));
        QVERIFY(m_x.isViewable(another));

        QVERIFY(m_x.activate(zibbo));
        QVERIFY2(WaitUntil(
                     [&] {
                         return m_x.isViewable(zibbo) && !m_x.isHidden(zibbo) &&
                                m_x.activeWindow() == zibbo;
                     },
                     ActionTimeoutMs),
                 qPrintable(QStringLiteral("round %1: the program does not come back").arg(round)));
        const QImage back = run.settled();
        keepShot(QStringLiteral("activation-back-%1").arg(round), back);
        QVERIFY2(back == shown, "the program looks different after coming back");
    }

    other->kill();
    other->waitForFinished(5000);
    QVERIFY(WaitUntil([&] { return m_x.activeWindow() == zibbo; }, ActionTimeoutMs));
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_e2e.moc"
