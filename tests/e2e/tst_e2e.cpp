// Зіббо as a pupil meets it: the built program on a virtual X screen under a
// window manager, driven by real pointer and key events, judged by what the
// screen shows and what the program leaves on disk.

#include "XSession.h"
#include "ZibboWindow.h"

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

// Speed 6 and "Програма:", "початок", "повтори", "Зроби крок", "4 рази",
// "кінець"; a count byte only on the "4 рази" line.
const QByteArray LoopFile = QByteArray::fromHex("06000000 06000000 0700 0800 0400 0100 0604 0900");

} // namespace

// One session under a window manager is shared by all test functions and started once; each test
// makes its own temporary folder, so saved states never mix between tests.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordedLoopRunsAndComesBackAfterARestart();
    void installedProgramRunsFromAnotherFolder();
    void anotherWindowMinimisesTheProgramUntilItIsActivated();

private:
    // Its destructor ends the server and window manager when the test object goes.
    XSession m_x;
};

// Starts with the window manager and the system's own configuration, since no configuration is
// passed; if this fails, QtTest skips every other test function.
void EndToEndTest::initTestCase()
{
    QString error;
    QVERIFY2(m_x.start(true, &error), qPrintable(error));
}

// Two runs in one folder: the first sets the speed, records a loop and runs it, and the file it
// leaves must bring back the same program and speed in the second.
void EndToEndTest::recordedLoopRunsAndComesBackAfterARestart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = QStringLiteral(ZIBBO_PROGRAM);
    // Taken in the first run and compared pixel for pixel after the restart.
    QImage sliderAtFast;
    QImage panelAfterRun;

    {
        // The inner block destroys the first run before its file is read and the second run
        // starts.
        ProgramRun first(m_x, program, folder.path());
        QVERIFY2(first.start(), qPrintable(first.error()));
        const QImage started = first.settled();
        QVERIFY(!started.isNull());
        keepShot(QStringLiteral("1-started"), started);
        QVERIFY2(trailRowAll(started, nodeX(0) + 2, nodeX(1) - 1, false), "a trail at the start");

        // The speed: open the panel, drag the slider to its fast end, close it.
        QVERIFY(first.click(settingsButton));
        const QImage slow = first.waitFor([](const QImage& s) { return speedShown(s) == 1; });
        QVERIFY2(!slow.isNull(), "the speed panel does not show speed 1");
        // speedShown answered 1 only after it found six ticks and a handle, so both exist in
        // `slow`.
        const QPoint handle(*sliderHandle(slow), SliderHandleRow);
        const QPoint fastEnd(sliderTicks(slow).last(), SliderHandleRow);
        QVERIFY(first.drag(handle, fastEnd));
        const QImage fast = first.waitFor([](const QImage& s) { return speedShown(s) == 6; });
        QVERIFY2(!fast.isNull(), "the slider did not follow the drag to speed 6");
        keepShot(QStringLiteral("2-speed-6"), fast);
        // The second run takes the same crop for its comparison.
        sliderAtFast = fast.copy(speedSlider.adjusted(0, 0, 0, -8));
        QVERIFY(first.click(settingsButton));
        QVERIFY2(!first.waitFor([](const QImage& s) { return !speedPanelShown(s); }).isNull(),
                 "the speed panel stays");

        // A direct step leaves its trail from node 0 to node 1.
        QVERIFY(first.click(stepButton));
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
        QVERIFY(first.click(recordButton));
        QVERIFY2(!first.waitFor([](const QImage& s) { return bubbleShown(s, bubbleLabelAt(1)); })
                      .isNull(),
                 "no recording bubble");
        // Each click waits until the panel changes from a settled picture taken before it, so the
        // next button is pressed only after the last one has shown in the list.
        for (const QRect& button : {repeatButton, stepButton, timesButton}) {
            const QImage before = first.settled().copy(programPanel);
            QVERIFY(first.click(button));
            QVERIFY2(!first.waitFor([&](const QImage& s) { return s.copy(programPanel) != before; })
                          .isNull(),
                     "the program panel did not change");
        }
        keepShot(QStringLiteral("4-recorded"), first.settled());

        // The run: four more steps, then the success bubble and a green button.
        QVERIFY(first.click(runButton));
        // The bubble at node 5 follows one direct step plus the loop's four steps.
        const QImage done = first.waitFor(
            [](const QImage& s) { return runButtonGreen(s) && bubbleShown(s, bubbleLabelAt(5)); });
        QVERIFY2(!done.isNull(), "the run did not end with the success bubble");
        keepShot(QStringLiteral("5-run-done"), done);
        QVERIFY2(trailRowAll(done, nodeX(0), nodeX(5) - 1, true), "the trail has gaps");
        // Beyond node 5 the row must stay clear, so a fifth loop step would fail here.
        QVERIFY2(trailRowAll(done, nodeX(5) + 2, nodeX(6) - 2, false), "more than 4 steps");

        // A click on the field takes the bubble away.
        QVERIFY(first.click(somewhereOnTheField));
        QVERIFY2(
            !first.waitFor([](const QImage& s) { return noWhiteIn(s, bubbleLabelAt(5)); }).isNull(),
            "the bubble stays");
        const QImage after = first.settled();
        keepShot(QStringLiteral("6-bubble-gone"), after);
        // The panel after the bubble has gone is what the restarted program must show.
        panelAfterRun = after.copy(programPanel);

        QVERIFY(m_x.key(QStringLiteral("Escape")));
        // Escape closes the program here because no panel is open; the state is written on that
        // exit.
        QCOMPARE(first.exitCode(), 0);
    }
    // Bytes are compared as hex text so a failure message shows both sequences.
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             LoopFile.toHex(' '));

    // The second start shows the same program, the speed it had, and a
    // fresh field.
    ProgramRun second(m_x, program, folder.path());
    QVERIFY2(second.start(), qPrintable(second.error()));
    const QImage restarted = second.settled();
    QVERIFY(!restarted.isNull());
    keepShot(QStringLiteral("7-restarted"), restarted);
    QVERIFY2(restarted.copy(programPanel) == panelAfterRun, "the program panel differs");
    QVERIFY2(trailRowAll(restarted, nodeX(0) + 2, nodeX(1) - 1, false), "the old trail is back");

    QVERIFY(second.click(settingsButton));
    // Waits for any clear speed and then compares it, so a wrong speed fails with its value rather
    // than by timeout.
    const QImage speed = second.waitFor([](const QImage& s) { return speedShown(s) != 0; });
    QVERIFY(!speed.isNull());
    keepShot(QStringLiteral("8-speed-again"), speed);
    QCOMPARE(speedShown(speed), 6);
    QVERIFY2(speed.copy(speedSlider.adjusted(0, 0, 0, -8)) == sliderAtFast,
             "the slider looks different");

    // Esc hides the speed panel first, then closes the program.
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QVERIFY(!second.waitFor([](const QImage& s) { return !speedPanelShown(s); }).isNull());
    // The second Escape reaches the program only after the panel has gone.
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             LoopFile.toHex(' '));
}

// Installs the build into a prefix, checks the desktop entry and icons, and runs the installed
// binary in another working folder; the state file must appear there and not next to the binary.
void EndToEndTest::installedProgramRunsFromAnotherFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir top(folder.path());
    const QString prefix = top.filePath(QStringLiteral("prefix"));
    const QString elsewhere = top.filePath(QStringLiteral("elsewhere"));
    QVERIFY(top.mkpath(elsewhere));

    // Installing gets 120 s, longer than the tools' default.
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
        // Each expected text must be a whole line of the entry, not part of one.
        QVERIFY2(entry.split(QLatin1Char('\n')).contains(line), qPrintable(line));
    }
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator runs only when it is installed; then it must succeed and print nothing.
    if (!validator.isEmpty()) {
        const ToolRun valid = m_x.tool(validator, {desktopFile});
        QVERIFY2(valid.ok && valid.out.trimmed().isEmpty(),
                 qPrintable(valid.what + QString::fromUtf8(valid.out)));
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString icon = installed.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/zibbo.png").arg(size));
        // A missing or unreadable icon gives a null picture of size 0 × 0, so the comparison
        // fails.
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
    // xprop prints a heading for the icon it draws; the 16 × 16 one is looked for in that text.
    QVERIFY2(icon.ok && icon.out.contains("Icon (16 x 16)"), qPrintable(icon.what));
    // Some non-white pixel in the panel shows that it was drawn.
    QVERIFY2(!noWhiteIn(shown, programPanel), "the program panel is not drawn");

    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(readFile(QDir(elsewhere).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             FreshFile.toHex(' '));
    QVERIFY(!QFileInfo::exists(installed.filePath(QStringLiteral("bin/Zibbo.ini"))));
}

// Activating another window must minimise the program, and activating the program must bring it
// back looking the same; two rounds show it repeats.
void EndToEndTest::anotherWindowMinimisesTheProgramUntilItIsActivated()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QVERIFY2(run.start(), qPrintable(run.error()));
    const QImage shown = run.settled();
    QVERIFY(!shown.isNull());
    const QString zibbo = run.window();
    // The program must be active first, or activating the other window would not show a change of
    // focus.
    QVERIFY2(WaitUntil([&] { return m_x.activeWindow() == zibbo; }, WindowTimeoutMs),
             "the program did not become active");

    QString another;
    const std::unique_ptr<QProcess> other =
        m_x.launchAnotherWindow(folder.path(), WindowTimeoutMs, &another);
    QVERIFY2(!another.isEmpty(), "xmessage shows no window (package x11-utils)");

    for (int round = 1; round <= 2; ++round) {
        QVERIFY(m_x.activate(another));
        // Both the hidden state and being unmapped are required, not just one of them.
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
        // Compared with the first settled picture, so any change in the program's drawing after
        // the restore fails.
        QVERIFY2(back == shown, "the program looks different after coming back");
    }

    other->kill();
    other->waitForFinished(5000);
    // Focus must return to the program after the other window ends, so that Escape reaches it.
    QVERIFY(WaitUntil([&] { return m_x.activeWindow() == zibbo; }, ActionTimeoutMs));
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
}

// The test process itself runs a core application; only the program under test shows windows, on
// the virtual screen.
QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_e2e.moc"
