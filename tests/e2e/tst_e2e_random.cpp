// A long random session: thousands of presses, releases, drags and key
// strokes anywhere on the window of the built program at speed 6, with runs
// started and stopped at random and now and then an Esc that may end the
// program (it is started again on the file it saved). At the end the
// program must still answer: "Почни з початку" clears the field and a step
// draws its trail; Esc ends it with exit code 0 and a valid Zibbo.ini.
//
// The session is drawn from a seed, printed at the start; set
// ZIBBO_RANDOM_SEED to that number to send the same events again.
// ZIBBO_RANDOM_EVENTS sets how many (3000), ZIBBO_RANDOM_SECONDS the time
// after which no more are sent (150).

#include "XSession.h"
#include "ZibboWindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <random>

#ifndef ZIBBO_PROGRAM
#error "ZIBBO_PROGRAM names the built program"
#endif

namespace {

// Speed 6 and "повтори", "Зроби крок", "4 рази".
const QByteArray StartFile = QByteArray::fromHex("06000000 06000000 0700 0800 0400 0100 0604 0900");

constexpr int ChunkEvents = 40;

// Places worth pressing more often than chance would: every control.
const QList<QRect> Controls{
    jumpButton,
    stepButton,
    turnLeftButton,
    turnRightButton,
    repeatButton,
    untilEdgeButton,
    timesUpButton,
    timesDownButton,
    timesButton,
    recordButton,
    runButton,
    restartButton,
    settingsButton,
    speedSlider,
    QRect(programPanel.left() + 20, programPanel.top() + 18, 181, 437), // the list
    QRect(programPanel.left() + 24, programPanel.top() + 461, 23, 23),  // deleteButton
    QRect(programPanel.left() + 50, programPanel.top() + 461, 23, 23),  // clearButton
};

// Keys a pupil may strike. Esc is sent on its own (it may end the program);
// Alt+F4 would end it through the list and Super+Q through the window
// manager, so neither is here.
const QStringList Keys{
    QStringLiteral("Delete"),      QStringLiteral("Up"),         QStringLiteral("Down"),
    QStringLiteral("Home"),        QStringLiteral("End"),        QStringLiteral("Left"),
    QStringLiteral("Right"),       QStringLiteral("Prior"),      QStringLiteral("Next"),
    QStringLiteral("space"),       QStringLiteral("Return"),     QStringLiteral("Tab"),
    QStringLiteral("shift+Tab"),   QStringLiteral("BackSpace"),  QStringLiteral("Insert"),
    QStringLiteral("F1"),          QStringLiteral("F4"),         QStringLiteral("ctrl+alt+F4"),
    QStringLiteral("ctrl+F4"),     QStringLiteral("shift+F4"),   QStringLiteral("a"),
    QStringLiteral("z"),           QStringLiteral("1"),          QStringLiteral("Cyrillic_pe"),
    QStringLiteral("Cyrillic_ka"), QStringLiteral("Cyrillic_i"), QStringLiteral("alt+a"),
    QStringLiteral("ctrl+z"),      QStringLiteral("shift"),      QStringLiteral("ctrl"),
};

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Draws the events of the session, chunk by chunk, as xdotool commands.
class EventSource {
public:
    explicit EventSource(quint32 seed) : m_random(seed) {}

    // Up to `count` events for `window`; `drawn` tells how many, `escape`
    // whether the last of them is Esc, after which the chunk ends.
    QStringList chunk(const QString& window, int count, int* drawn, bool* escape)
    {
        m_window = window;
        m_args.clear();
        *escape = false;
        for (*drawn = 1; *drawn <= count; ++*drawn) {
            if (below(600) == 0) {
                m_args << QStringLiteral("key") << QStringLiteral("Escape");
                *escape = true;
                return m_args;
            }
            event();
        }
        *drawn = count;
        return m_args;
    }

private:
    int below(int n) { return int(m_random() % quint32(n)); }

    QPoint point()
    {
        if (below(2) == 0)
            return {below(ClientSize.width()), below(ClientSize.height())};
        const QRect r = Controls.at(below(int(Controls.size())));
        return {r.left() + below(r.width()), r.top() + below(r.height())};
    }

    void moveTo(QPoint at)
    {
        m_args << QStringLiteral("mousemove") << QStringLiteral("--window") << m_window
               << QString::number(at.x()) << QString::number(at.y());
    }

    // xdotool rests 100 ms after each click unless told otherwise.
    void button(const char* what, int button)
    {
        m_args << QLatin1String(what);
        if (qstrcmp(what, "click") == 0)
            m_args << QStringLiteral("--delay") << QStringLiteral("20");
        m_args << QString::number(button);
    }

    void event()
    {
        const int kind = below(100);
        if (kind < 30) {
            moveTo(point());
            button("click", 1);
        } else if (kind < 36) {
            // Runs start and stop at random.
            moveTo(runButton.center());
            button("click", 1);
        } else if (kind < 41) {
            moveTo(point());
            button("mousedown", 1);
        } else if (kind < 46) {
            moveTo(point());
            button("mouseup", 1);
        } else if (kind < 52) {
            moveTo(point());
            button("mousedown", 1);
            for (int steps = 1 + below(3); steps > 0; --steps)
                moveTo(point());
            button("mouseup", 1);
        } else if (kind < 55) {
            moveTo(point());
            button("click", below(2) == 0 ? 2 : 3);
        } else if (kind < 58) {
            moveTo(point());
            button("click", below(2) == 0 ? 4 : 5);
        } else if (kind < 61) {
            moveTo(point());
            m_args << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2")
                   << QStringLiteral("--delay") << QStringLiteral("40") << QStringLiteral("1");
        } else if (kind < 88) {
            m_args << QStringLiteral("key") << Keys.at(below(int(Keys.size())));
        } else {
            m_args << QStringLiteral("sleep") << QString::number(0.01 * (1 + below(15)), 'f', 2);
        }
    }

    std::mt19937 m_random;
    QString m_window;
    QStringList m_args;
};

} // namespace

class RandomSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void longRandomSession();

private:
    // Starts the program in `folder` and waits for its window.
    bool start(std::unique_ptr<ProgramRun>& run, const QString& folder, QString* error);
    // Brings the program to rest: a run stopped, a bubble answered, the
    // speed panel hidden. False when it does not come to rest.
    bool bringToRest(ProgramRun& run);

    XSession m_x;
};

void RandomSessionTest::initTestCase()
{
    QString error;
    QVERIFY2(m_x.start(true, &error, ProgramKeysWindowManagerConfig), qPrintable(error));
}

bool RandomSessionTest::start(std::unique_ptr<ProgramRun>& run, const QString& folder,
                              QString* error)
{
    run = std::make_unique<ProgramRun>(m_x, QStringLiteral(ZIBBO_PROGRAM), folder);
    if (!run->start()) {
        *error = run->error();
        return false;
    }
    if (run->settled().isNull()) {
        *error = QStringLiteral("the window never came to rest after the start");
        return false;
    }
    return true;
}

bool RandomSessionTest::bringToRest(ProgramRun& run)
{
    // During a run every button but the run button is disabled; a press on
    // the run button stops it after the line in progress. Shift answers a
    // bubble that waits and does nothing else.
    QImage previous;
    for (int round = 0; round < 40; ++round) {
        const QImage shot = run.grab();
        if (shot.isNull())
            return false;
        const bool running =
            !captionEnabled(shot, recordButton) || !captionEnabled(shot, restartButton);
        if (!running && shot == previous)
            return true;
        previous = shot;
        if (running)
            run.click(runButton);
        m_x.key(QStringLiteral("shift"));
        QThread::msleep(250);
    }
    return false;
}

void RandomSessionTest::longRandomSession()
{
    const quint32 seed = quint32(
        fromEnvironment("ZIBBO_RANDOM_SEED", int(QRandomGenerator::global()->generate() >> 1)));
    const int events = fromEnvironment("ZIBBO_RANDOM_EVENTS", 3000);
    const int seconds = fromEnvironment("ZIBBO_RANDOM_SECONDS", 150);
    qInfo("seed %u (ZIBBO_RANDOM_SEED=%u sends the same events again)", seed, seed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, StartFile));

    std::unique_ptr<ProgramRun> run;
    QString error;
    QVERIFY2(start(run, folder.path(), &error), qPrintable(error));

    EventSource source(seed);
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    int restarts = 0;
    bool escapeSent = false; // since the last start
    QStringList last;
    while (sent < events && clock.elapsed() < seconds * 1000LL) {
        bool escape = false;
        int drawn = 0;
        last = source.chunk(run->window(), std::min(ChunkEvents, events - sent), &drawn, &escape);
        sent += drawn;
        escapeSent = escapeSent || escape;
        const ToolRun input = m_x.tool(QStringLiteral("xdotool"), last, 60000);
        if (escape) {
            // Esc ends the program unless it hid the speed panel.
            run->exitCode(3000);
        }
        QVERIFY2(input.ok || !run->running(), qPrintable(input.what));
        if (!run->running()) {
            QVERIFY2(escapeSent, qPrintable(QStringLiteral("the program ended by itself after "
                                                           "%1 events; the last ones: %2")
                                                .arg(sent)
                                                .arg(last.join(QLatin1Char(' ')))));
            QCOMPARE(run->exitCode(), 0);
            QString why;
            QVERIFY2(validStateFile(readFile(stateFile), &why), qPrintable(why));
            QVERIFY2(start(run, folder.path(), &error), qPrintable(error));
            escapeSent = false;
            ++restarts;
        }
    }
    qInfo("%d events in %lld s, %d restarts after Esc", sent, clock.elapsed() / 1000, restarts);

    // Still answering: at rest, "Почни з початку" puts the actor on node 0
    // and a direct step draws its trail to node 1; a second restart clears
    // that trail and a second step draws it again.
    QVERIFY2(run->running(), "the program ended");
    QVERIFY2(bringToRest(*run), "the program does not come to rest");
    QVERIFY(run->click(somewhereOnTheField)); // hides the speed panel, leaves recording
    QVERIFY(!run->settled().isNull());
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(run->click(restartButton));
        const QImage cleared = run->waitFor(
            [](const QImage& s) { return trailRowAll(s, nodeX(0) + 2, nodeX(1) - 1, false); });
        keepShot(QStringLiteral("random-cleared-%1").arg(round), run->grab());
        QVERIFY2(!cleared.isNull(), "Почни з початку does not clear the field");
        QVERIFY(!run->settled().isNull());
        QVERIFY(run->click(stepButton));
        const QImage stepped = run->waitFor(
            [](const QImage& s) { return trailRowAll(s, nodeX(0), nodeX(1) - 1, true); });
        keepShot(QStringLiteral("random-stepped-%1").arg(round), run->grab());
        QVERIFY2(!stepped.isNull(), "a step draws no trail");
        QVERIFY(!run->settled().isNull());
    }

    // Esc ends it; a second one is needed when the first hid the speed panel.
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    if (run->exitCode(3000) == -1 && run->running())
        QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run->exitCode(), 0);
    QString why;
    QVERIFY2(validStateFile(readFile(stateFile), &why), qPrintable(why));
}

QTEST_GUILESS_MAIN(RandomSessionTest)
#include "tst_e2e_random.moc"
