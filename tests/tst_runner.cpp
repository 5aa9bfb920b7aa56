/*
 * Tests the program runner against a logical field, comparing the exact sequence of lines it shows
 * with expected traces. `TracingHost` stands in for the window: it records every shown line and
 * performed code, forwards commands to the fixture's field, and can clear `running` or throw
 * `SilentAbort` at a chosen step. Each test builds a program as a list of codes through
 * `setProgram`, sets the actor's starting place and `running`, calls `run()`, then checks the
 * trace together with the field and the run flags. The tables cover counted and until-edge loops,
 * nesting, stops, refusals, aborts and malformed programs.
 */
#include "fakes/Fakes.h"
#include "platform/SilentAbort.h"
#include "program/Program.h"
#include "program/Runner.h"

#include <QTest>

namespace {

// Runs the program against the logical field and records which lines were
// shown and which codes were performed. `stopAfter` clears `running` while
// the line shown that many times is being performed, as a press on the run
// button during its animation would.
struct TracingHost : RunHost {
    FieldFixture f;
    Program program;
    QList<int> shown;
    QList<int> performed;
    // -1 never equals a list size, so both triggers stay off unless a test sets them.
    int stopAfter = -1;
    int abortAfter = -1;

    void showLine(int line) override { shown << line; }
    void performCommand(CommandCode code) override
    {
        performed << code;
        // The throw comes before the field acts, so the aborted line's command never reaches the
        // field.
        if (shown.size() == abortAfter)
            throw SilentAbort();
        f.field.performCommand(code);
        // This is checked only after the field has performed the command, so the line in progress
        // always completes before the runner sees the stop.
        if (shown.size() == stopAfter)
            f.run.running = false;
    }
    bool canMove() const override { return f.field.canMove(); }
    void run() { runProgram(program, f.run, *this); }
};

// One-letter aliases let each table row read as a program listing.
constexpr int H = Command::Header, B = Command::Begin, E = Command::End, R = Command::Repeat,
              U = Command::UntilEdge, T = Command::Times, J = Command::Jump, S = Command::Step;

// A line is its code; "N разів" lines carry their count as 100 + count.
void setProgram(Program& program, const QList<int>& codes)
{
    std::vector<ProgramLine> lines;
    for (int v : codes) {
        // A count is kept in a `std::uint8_t`, so only 100 to 355 map to counts 0 to 255.
        if (v >= 100)
            lines.push_back({Command::Times, std::uint8_t(v - 100)});
        else
            lines.push_back({CommandCode(v), 0});
    }
    program.assign(lines);
}

} // namespace

class RunnerTest : public QObject {
    Q_OBJECT

private slots:
    void tracesFollowTheLoops_data();
    void tracesFollowTheLoops();
    void untilEdgeStepsToTheEdge_data();
    void untilEdgeStepsToTheEdge();
    void emptyUntilEdgeLoopRunsUntilStopped();
    void stopDuringAJumpEndsAfterIt();
    void refusalDoesNotStopTheRun();
    void abortPassesThrough();
    void uncheckedProgramsNeverReadOutsideTheStack_data();
    void uncheckedProgramsNeverReadOutsideTheStack();
};

void RunnerTest::tracesFollowTheLoops_data()
{
    QTest::addColumn<QList<int>>("program");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("times 3") << QList<int>{H, B, R, J, 103, E}
                             << QList<int>{1, 2, 3, 4, 3, 4, 3, 4, 5};
    QTest::newRow("actions only") << QList<int>{H, B, J, Command::TurnLeft, J, Command::TurnRight,
                                                E}
                                  << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("nested 2 in 3")
        << QList<int>{H, B, R, R, J, 102, 103, E}
        << QList<int>{1, 2, 3, 4, 5, 4, 5, 6, 3, 4, 5, 4, 5, 6, 3, 4, 5, 4, 5, 6, 7};
    QTest::newRow("times 1") << QList<int>{H, B, R, J, 101, E} << QList<int>{1, 2, 3, 4, 5};
    // A count of 0 still runs the body once, exactly as a count of 1 does.
    QTest::newRow("times 0 still runs once")
        << QList<int>{H, B, R, J, 100, E} << QList<int>{1, 2, 3, 4, 5};
    // With an empty body only the closing line repeats: it is shown five times, once for each
    // pass.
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
    TracingHost host;
    setProgram(host.program, program);
    host.f.field.actorDirection = Direction::Down; // jumps never reach the edge here
    host.f.run.running = true;

    host.run();

    QCOMPARE(host.shown, shown);
    QList<int> codes;
    // Each shown line must be performed exactly once and in the same order, so the expected codes
    // are read from the program at the shown lines.
    for (int line : shown)
        codes << host.program[line].code;
    QCOMPARE(host.performed, codes);
    QVERIFY(host.f.run.finished);
}

void RunnerTest::untilEdgeStepsToTheEdge_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("4 nodes from the edge")
        << 17 << 4 << QList<int>{1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 5};
    // Column 21 is already the edge. The body's step runs once, is refused, and the loop then
    // ends.
    QTest::newRow("at the edge: the body runs once") << 21 << 0 << QList<int>{1, 2, 3, 4, 5};
}

void RunnerTest::untilEdgeStepsToTheEdge()
{
    QFETCH(int, col);
    QFETCH(int, steps);
    QFETCH(QList<int>, shown);
    TracingHost host;
    setProgram(host.program, {H, B, R, S, U, E});
    host.f.field.actorColumn = col;
    host.f.field.actorDirection = Direction::Right;
    host.f.run.running = true;

    host.run();

    QCOMPARE(host.shown, shown);
    // The log counts only steps that moved; at the edge the body's step runs but adds nothing to
    // it.
    QCOMPARE(host.f.log.count(u"step"_qs), steps);
    QCOMPARE(host.f.field.actorColumn, 21);
    // A logic error is expected exactly when the step is refused, which happens only in the row
    // that starts at the edge.
    QCOMPARE(host.f.run.logicError, steps == 0);
}

void RunnerTest::emptyUntilEdgeLoopRunsUntilStopped()
{
    TracingHost host;
    setProgram(host.program, {H, B, R, U, E});
    host.f.field.actorDirection = Direction::Right;
    host.f.run.running = true;
    // With no step in the body the edge is never reached, so only the stop on the 50th shown line
    // ends the run.
    host.stopAfter = 50;

    host.run();

    QCOMPARE(host.shown.size(), 50);
    QCOMPARE(host.shown.mid(0, 3), (QList<int>{1, 2, 3}));
    QCOMPARE(host.shown.mid(3), QList<int>(47, 3));
    QCOMPARE(host.f.field.actorColumn, 0);
    QVERIFY(!host.f.run.finished);
}

void RunnerTest::stopDuringAJumpEndsAfterIt()
{
    TracingHost host;
    setProgram(host.program, {H, B, J, J, J, E});
    host.f.field.actorDirection = Direction::Right;
    host.f.run.running = true;
    host.stopAfter = 3; // during the second line after "початок"

    host.run();

    // The third jump is never shown, because the runner checks `running` before it moves on to the
    // next line.
    QCOMPARE(host.shown, (QList<int>{1, 2, 3}));
    QCOMPARE(host.f.field.actorColumn, 2); // that jump finished
    QVERIFY(!host.f.run.finished);
}

void RunnerTest::refusalDoesNotStopTheRun()
{
    TracingHost host;
    setProgram(host.program, {H, B, Command::TurnLeft, S, J, Command::TurnRight, S, E});
    host.f.field.actorDirection = Direction::Right;
    host.f.run.running = true;

    host.run();

    // The turn left leaves the actor facing an edge, so a later move is refused; the run still
    // shows all seven lines and finishes.
    QCOMPARE(host.shown, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(host.f.run.logicError);
    QVERIFY(host.f.run.finished);
    QCOMPARE(host.f.field.actorColumn, 1);
}

void RunnerTest::abortPassesThrough()
{
    TracingHost host;
    setProgram(host.program, {H, B, R, J, 105, E});
    host.f.field.actorDirection = Direction::Down;
    host.f.run.running = true;
    host.abortAfter = 6;
    // The sixth shown line is the second pass of the jump; the exception must leave `runProgram`
    // unchanged.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, host.run());
    QCOMPARE(host.shown.size(), 6);
    // Even when the exception passes through it, the runner leaves the busy depth back at 0.
    QCOMPARE(host.f.run.busyDepth, 0);
}

void RunnerTest::uncheckedProgramsNeverReadOutsideTheStack_data()
{
    QTest::addColumn<QList<int>>("program");
    QTest::addColumn<QList<int>>("shown");
    // Closing lines with no loop open are passed over.
    QTest::newRow("closings only") << QList<int>{H, B, 105, U, 103, E} << QList<int>{1, 2, 3, 4, 5};
    // An empty program and a header on its own both run without showing anything.
    QTest::newRow("no lines") << QList<int>{} << QList<int>{};
    QTest::newRow("one line") << QList<int>{H} << QList<int>{};
    // Unknown codes 77 and 12 are shown and performed like any other line, and the run goes on
    // past them.
    QTest::newRow("unknown codes") << QList<int>{H, 77, 12, E} << QList<int>{1, 2, 3};
}

void RunnerTest::uncheckedProgramsNeverReadOutsideTheStack()
{
    QFETCH(QList<int>, program);
    QFETCH(QList<int>, shown);
    TracingHost host;
    setProgram(host.program, program);
    host.f.field.actorDirection = Direction::Down;
    host.f.run.running = true;
    host.run();
    QCOMPARE(host.shown, shown);
}

QTEST_GUILESS_MAIN(RunnerTest)
#include "tst_runner.moc"
