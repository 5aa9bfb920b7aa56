// Input in the panels: clicks and keys in the notepad while a program runs
// and keys after the speed panel was hidden must change nothing, and the
// keys of the program list must reach every line of the longest program.
// The built program on a virtual X screen under a window manager, driven by
// real pointer and key events, judged by the screen and the file it saves.

#include "XSession.h"
#include "ZibboWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifndef ZIBBO_PROGRAM
#error "ZIBBO_PROGRAM names the built program"
#endif

namespace {

// Speed 1 and eight turns, right and left by turns: a run of four seconds
// in command pauses that leaves the actor as it was, facing right on node 0.
const QByteArray EightTurnsFile =
    QByteArray::fromHex("01000000 0b000000 0700 0800 0300 0200 0300 0200 0300 0200 0300 0200 0900");

// The field picture, where the actor stands and moves.
constexpr QRect Field{0, 90, 570, 377};
// Below the eleven rows of that program, on the notepad's ruled page.
constexpr QPoint BelowTheRows{programPanel.left() + 100, programPanel.top() + 18 + 19 * 11 + 100};

// The longest program the loader takes, at speed 1: jumps, with a step just
// before the end line.
constexpr int MillionLines = 1000000;
QByteArray MillionLinesFile()
{
    QByteArray bytes = QByteArray::fromHex("01000000 40420f00 0700 0800");
    bytes.append(QByteArray(2 * (MillionLines - 4), '\0'));
    bytes.append(QByteArray::fromHex("0100 0900"));
    return bytes;
}

// A row of the program list that begins `top` pixels below the top of the
// panel's scroll box, without the scroll bar.
constexpr QRect listRowAt(int top)
{
    return {programPanel.left() + 20, programPanel.top() + 18 + top, 181, 19};
}

bool running(const QImage& shot)
{
    return !shot.isNull() && !captionEnabled(shot, jumpButton);
}

bool idle(const QImage& shot)
{
    return !shot.isNull() && captionEnabled(shot, jumpButton);
}

} // namespace

class EndToEndInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void notepadTakesNoInputDuringARun_data();
    void notepadTakesNoInputDuringARun();
    void hiddenSpeedPanelTakesNoKeys_data();
    void hiddenSpeedPanelTakesNoKeys();
    void listKeysReachTheEndOfAMillionLines();

private:
    QImage startWith(const QTemporaryDir& folder, const QByteArray& state, ProgramRun& run,
                     QString* error);

    XSession m_x;
};

void EndToEndInputTest::initTestCase()
{
    QString error;
    QVERIFY2(m_x.start(true, &error), qPrintable(error));
}

// Starts `run` in `folder` with `state` saved there; the window once it has
// settled, or a null picture and the reason in `error`.
QImage EndToEndInputTest::startWith(const QTemporaryDir& folder, const QByteArray& state,
                                    ProgramRun& run, QString* error)
{
    if (!folder.isValid() ||
        !writeFile(QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini")), state)) {
        *error = QStringLiteral("no folder with the saved program");
        return {};
    }
    if (!run.start()) {
        *error = run.error();
        return {};
    }
    const QImage shown = run.settled();
    if (shown.isNull())
        *error = QStringLiteral("the window never settled");
    return shown;
}

void EndToEndInputTest::notepadTakesNoInputDuringARun_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("run finished") << false;
    QTest::newRow("run stopped") << true;
}

void EndToEndInputTest::notepadTakesNoInputDuringARun()
{
    QFETCH(bool, stop);

    QTemporaryDir folder;
    const QString state = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QString error;
    const QImage started = startWith(folder, EightTurnsFile, run, &error);
    QVERIFY2(!started.isNull(), qPrintable(error));
    const QImage directMode = started.copy(recordButton);

    QVERIFY(run.click(runButton));
    const QImage during = run.waitFor(running);
    QVERIFY2(!during.isNull(), "the run did not start");
    const QImage modeDuring = during.copy(recordButton);

    // Clicks on the page, on a row, and the list's keys.
    QVERIFY(run.click(BelowTheRows));
    QVERIFY(run.click(listRow(5)));
    for (const char* key : {"Down", "Delete", "End"})
        QVERIFY(m_x.key(QString::fromLatin1(key)));
    const QImage afterInput = run.grab();
    keepShot(QStringLiteral("input-during-run"), afterInput);
    QVERIFY2(running(afterInput), "the run ended too soon for the test");
    QVERIFY2(afterInput.copy(recordButton) == modeDuring, "the mode button changed during the run");
    QVERIFY2(!bubbleShown(afterInput, bubbleLabelAt(0)), "a bubble during a run of turns");

    if (stop) {
        QVERIFY(run.click(runButton));
        QVERIFY2(!run.waitFor(idle).isNull(), "the run did not stop");
    } else {
        const QImage done = run.waitFor(
            [](const QImage& s) { return runButtonGreen(s) && bubbleShown(s, bubbleLabelAt(0)); });
        QVERIFY2(!done.isNull(), "the run did not end with the success bubble");
        QVERIFY(run.click(somewhereOnTheField));
        QVERIFY2(
            !run.waitFor([](const QImage& s) { return idle(s) && noWhiteIn(s, bubbleLabelAt(0)); })
                 .isNull(),
            "the bubble stays");
    }
    const QImage after = run.settled();
    keepShot(QStringLiteral("after-run"), after);
    QVERIFY2(after.copy(recordButton) == directMode, "not in direct mode after the run");
    QVERIFY2(!bubbleShown(after, bubbleLabelAt(0)), "a bubble after the run");

    // "Стрибни" acts at once: the actor moves and the program stays.
    QVERIFY(run.click(jumpButton));
    QVERIFY2(
        !run.waitFor([&](const QImage& s) { return s.copy(Field) != after.copy(Field); }).isNull(),
        "the actor did not jump");
    const QImage jumped = run.settled();
    keepShot(QStringLiteral("jumped"), jumped);
    QVERIFY2(jumped.copy(programPanel) == after.copy(programPanel), "the program changed");

    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(readFile(state).toHex(' '), EightTurnsFile.toHex(' '));
}

void EndToEndInputTest::hiddenSpeedPanelTakesNoKeys_data()
{
    QTest::addColumn<QString>("hide");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("press on the field") << "field";
    QTest::newRow("start of a run") << "run";
}

void EndToEndInputTest::hiddenSpeedPanelTakesNoKeys()
{
    QFETCH(QString, hide);

    QTemporaryDir folder;
    const QString state = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QString error;
    QVERIFY2(!startWith(folder, EightTurnsFile, run, &error).isNull(), qPrintable(error));

    // A click on the slider's handle gives it the focus and leaves it where
    // it is.
    QVERIFY(run.click(settingsButton));
    const QImage shown = run.waitFor([](const QImage& s) { return speedShown(s) == 1; });
    QVERIFY2(!shown.isNull(), "the speed panel does not show speed 1");
    QVERIFY(run.click(QPoint(*sliderHandle(shown), SliderHandleRow)));
    QTest::qWait(300);
    QCOMPARE(speedShown(run.grab()), 1);

    if (hide == QLatin1String("Esc"))
        QVERIFY(m_x.key(QStringLiteral("Escape")));
    else if (hide == QLatin1String("field"))
        QVERIFY(run.click(somewhereOnTheField));
    else
        QVERIFY(run.click(runButton));
    QVERIFY2(!run.waitFor([](const QImage& s) { return !speedPanelShown(s); }).isNull(),
             "the speed panel stays");

    // The track bar's keys, with nothing on screen to show them.
    for (const char* key : {"Right", "Up", "Prior", "End"})
        QVERIFY(m_x.key(QString::fromLatin1(key)));
    if (hide == QLatin1String("run"))
        QVERIFY2(!run.waitFor(runButtonGreen).isNull(), "the run did not end");
    keepShot(QStringLiteral("keys-after-hiding-") + hide, run.grab());

    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(readFile(state).left(4).toHex(' '), EightTurnsFile.left(4).toHex(' '));
}

void EndToEndInputTest::listKeysReachTheEndOfAMillionLines()
{
    QString error;
    // How the selected "кінець" looks: in a new program, clicked.
    QImage endSelected;
    {
        QTemporaryDir folder;
        ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
        const QImage started = startWith(folder, FreshFile, run, &error);
        QVERIFY2(!started.isNull(), qPrintable(error));
        QVERIFY(run.click(listRow(2)));
        QVERIFY(!run.waitFor([&](const QImage& s) {
                        return s.copy(listRowAt(2 * 19)) != started.copy(listRowAt(2 * 19));
                    })
                     .isNull());
        endSelected = run.settled().copy(listRowAt(2 * 19));
        QVERIFY(m_x.key(QStringLiteral("Escape")));
        QCOMPARE(run.exitCode(), 0);
    }

    QTemporaryDir folder;
    const QString state = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    ProgramRun run(m_x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    const QImage started = startWith(folder, MillionLinesFile(), run, &error);
    QVERIFY2(!started.isNull(), qPrintable(error));
    keepShot(QStringLiteral("million-started"), started);

    // Recording with row 3 selected; End selects "кінець" and shows it at
    // the bottom of the box.
    QVERIFY(run.click(listRow(3)));
    QVERIFY(!run.waitFor([&](const QImage& s) {
                    return s.copy(listRowAt(3 * 19)) != started.copy(listRowAt(3 * 19));
                })
                 .isNull());
    QVERIFY(m_x.key(QStringLiteral("End")));
    const QImage atEnd =
        run.waitFor([&](const QImage& s) { return s.copy(listRowAt(437 - 19)) == endSelected; });
    keepShot(QStringLiteral("million-end"), run.grab());
    QVERIFY2(!atEnd.isNull(), "\"кінець\" is not shown selected at the bottom of the list");

    // Up selects the step in view above it, and Delete deletes that line.
    QVERIFY(m_x.key(QStringLiteral("Up")));
    QVERIFY(
        !run.waitFor([&](const QImage& s) { return s.copy(listRowAt(437 - 19)) != endSelected; })
             .isNull());
    const QImage before = run.settled();
    QVERIFY(m_x.key(QStringLiteral("Delete")));
    QVERIFY(!run.waitFor([&](const QImage& s) {
                    return s.copy(programPanel) != before.copy(programPanel);
                })
                 .isNull());
    keepShot(QStringLiteral("million-deleted"), run.settled());

    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    const QByteArray saved = readFile(state);
    QCOMPARE(saved.size(), 8 + 2 * (MillionLines - 1));
    QCOMPARE(saved.left(8).toHex(' '), QByteArray("01 00 00 00 3f 42 0f 00"));
    QCOMPARE(saved.right(6).toHex(' '), QByteArray("00 00 00 00 09 00"));
}

QTEST_GUILESS_MAIN(EndToEndInputTest)
#include "tst_e2e_input.moc"
