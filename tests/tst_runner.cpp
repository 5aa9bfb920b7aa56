#include "fakes/Fakes.h"
#include "field/Busy.h"
#include "platform/SilentAbort.h"
#include "program/RunFlags.h"
#include "program/Runner.h"

#include <QTest>

namespace {

// Runs the Script against the logical field and records which lines were
// shown and which codes were performed. `stopAfter` clears Running while the
// line shown that many times is being performed, as a press on the run
// button during its animation would.
struct TracingHost : RunHost {
    FieldFixture f;
    QList<int> shown;
    QList<int> performed;
    int stopAfter = -1;
    int abortAfter = -1;

    void ShowLine(int line) override { shown << line; }
    void PerformCommand(CommandCode code) override
    {
        performed << code;
        if (shown.size() == abortAfter)
            throw SilentAbort();
        f.field.performCommand(code);
        if (shown.size() == stopAfter)
            f.field.Running = false;
    }
    bool CanMove() const override { return f.field.canMove(); }
    bool Running() const override { return f.field.Running; }
};

constexpr int H = cmdHeader, B = cmdBegin, E = cmdEnd, R = cmdRepeat, U = cmdUntilEdge,
              T = cmdTimes, J = cmdJump, S = cmdStep;

// A line is its code; "N разів" lines carry their count as 100 + count.
void setProgram(const QList<int>& lines)
{
    std::vector<ScriptLine> script;
    for (int v : lines) {
        if (v >= 100)
            script.push_back({cmdTimes, std::uint8_t(v - 100)});
        else
            script.push_back({CommandCode(v), 0});
    }
    Script.assign(script);
}

} // namespace

class RunnerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void tracesFollowTheLoops_data();
    void tracesFollowTheLoops();
    void untilEdgeStepsToTheEdge_data();
    void untilEdgeStepsToTheEdge();
    void emptyUntilEdgeLoopRunsUntilStopped();
    void stopDuringAJumpEndsAfterIt();
    void refusalDoesNotStopTheRun();
    void abortPassesThrough();
    void uncheckedScriptsNeverReadOutsideTheStack_data();
    void uncheckedScriptsNeverReadOutsideTheStack();
};

void RunnerTest::init()
{
    ScriptFinished = false;
    LogicError = false;
    BusyLevel = 0;
}

void RunnerTest::tracesFollowTheLoops_data()
{
    QTest::addColumn<QList<int>>("program");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("times 3") << QList<int>{H, B, R, J, 103, E}
                             << QList<int>{1, 2, 3, 4, 3, 4, 3, 4, 5};
    QTest::newRow("actions only") << QList<int>{H, B, J, cmdTurnLeft, J, cmdTurnRight, E}
                                  << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("nested 2 in 3")
        << QList<int>{H, B, R, R, J, 102, 103, E}
        << QList<int>{1, 2, 3, 4, 5, 4, 5, 6, 3, 4, 5, 4, 5, 6, 3, 4, 5, 4, 5, 6, 7};
    QTest::newRow("times 1") << QList<int>{H, B, R, J, 101, E} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("times 0 still runs once")
        << QList<int>{H, B, R, J, 100, E} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("empty body, times 5")
        << QList<int>{H, B, R, 105, E} << QList<int>{1, 2, 3, 3, 3, 3, 3, 4};
    QTest::newRow("empty body, times 1") << QList<int>{H, B, R, 101, E} << QList<int>{1, 2, 3, 4};
    QTest::newRow("times 255") << QList<int>{H, B, R, 255 + 100, E} << [] {
        QList<int> s{1, 2};
        s.append(QList<int>(255, 3));
        s << 4;
        return s;
    }();
}

void RunnerTest::tracesFollowTheLoops()
{
    QFETCH(QList<int>, program);
    QFETCH(QList<int>, shown);
    setProgram(program);
    TracingHost host;
    host.f.field.actorDirection = Direction::Down; // jumps never reach the edge here
    host.f.field.Running = true;

    RunScript(host);

    QCOMPARE(host.shown, shown);
    QList<int> codes;
    for (int line : shown)
        codes << Script[line].Code;
    QCOMPARE(host.performed, codes);
    QVERIFY(ScriptFinished);
}

void RunnerTest::untilEdgeStepsToTheEdge_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("4 nodes from the edge")
        << 17 << 4 << QList<int>{1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 5};
    QTest::newRow("at the edge: the body runs once") << 21 << 0 << QList<int>{1, 2, 3, 4, 5};
}

void RunnerTest::untilEdgeStepsToTheEdge()
{
    QFETCH(int, col);
    QFETCH(int, steps);
    QFETCH(QList<int>, shown);
    setProgram({H, B, R, S, U, E});
    TracingHost host;
    host.f.field.actorColumn = col;
    host.f.field.actorDirection = Direction::Right;
    host.f.field.Running = true;

    RunScript(host);

    QCOMPARE(host.shown, shown);
    QCOMPARE(host.f.log.count(u"step"_qs), steps);
    QCOMPARE(host.f.field.actorColumn, 21);
    QCOMPARE(LogicError, steps == 0);
}

void RunnerTest::emptyUntilEdgeLoopRunsUntilStopped()
{
    setProgram({H, B, R, U, E});
    TracingHost host;
    host.f.field.actorDirection = Direction::Right;
    host.f.field.Running = true;
    host.stopAfter = 50;

    RunScript(host);

    QCOMPARE(host.shown.size(), 50);
    QCOMPARE(host.shown.mid(0, 3), (QList<int>{1, 2, 3}));
    QCOMPARE(host.shown.mid(3), QList<int>(47, 3));
    QCOMPARE(host.f.field.actorColumn, 0);
    QVERIFY(!ScriptFinished);
}

void RunnerTest::stopDuringAJumpEndsAfterIt()
{
    setProgram({H, B, J, J, J, E});
    TracingHost host;
    host.f.field.actorDirection = Direction::Right;
    host.f.field.Running = true;
    host.stopAfter = 3; // during the second line after "початок"

    RunScript(host);

    QCOMPARE(host.shown, (QList<int>{1, 2, 3}));
    QCOMPARE(host.f.field.actorColumn, 2); // that jump finished
    QVERIFY(!ScriptFinished);
}

void RunnerTest::refusalDoesNotStopTheRun()
{
    setProgram({H, B, cmdTurnLeft, S, J, cmdTurnRight, S, E});
    TracingHost host;
    host.f.field.actorDirection = Direction::Right;
    host.f.field.Running = true;

    RunScript(host);

    QCOMPARE(host.shown, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(LogicError);
    QVERIFY(ScriptFinished);
    QCOMPARE(host.f.field.actorColumn, 1);
}

void RunnerTest::abortPassesThrough()
{
    setProgram({H, B, R, J, 105, E});
    TracingHost host;
    host.f.field.actorDirection = Direction::Down;
    host.f.field.Running = true;
    host.abortAfter = 6;
    QVERIFY_THROWS_EXCEPTION(SilentAbort, RunScript(host));
    QCOMPARE(host.shown.size(), 6);
    QCOMPARE(BusyLevel, 0);
}

void RunnerTest::uncheckedScriptsNeverReadOutsideTheStack_data()
{
    QTest::addColumn<QList<int>>("program");
    QTest::addColumn<QList<int>>("shown");
    // Closing lines with no loop open are passed over.
    QTest::newRow("closings only") << QList<int>{H, B, 105, U, 103, E} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("no lines") << QList<int>{} << QList<int>{};
    QTest::newRow("one line") << QList<int>{H} << QList<int>{};
    QTest::newRow("unknown codes") << QList<int>{H, 77, 12, E} << QList<int>{1, 2, 3};
}

void RunnerTest::uncheckedScriptsNeverReadOutsideTheStack()
{
    QFETCH(QList<int>, program);
    QFETCH(QList<int>, shown);
    setProgram(program);
    TracingHost host;
    host.f.field.actorDirection = Direction::Down;
    host.f.field.Running = true;
    RunScript(host);
    QCOMPARE(host.shown, shown);
}

QTEST_GUILESS_MAIN(RunnerTest)
#include "tst_runner.moc"
