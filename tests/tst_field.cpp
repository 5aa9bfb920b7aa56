/*
 * Tests the actor's logic on the field against a FieldFixture whose fakes record each screen call
 * as a string in f.log. Each test sets the actor's column, row and direction and the run state
 * (running, finished, busyDepth, logicError), calls one Field method, then compares the log and
 * the state that follows. The fixture's screen hook runs at each recorded call, so a test can
 * watch busyDepth, change the run state or throw SilentAbort in the middle of an action. The
 * tables in the _data slots feed their paired slots through QFETCH by column name.
 */
#include "fakes/Fakes.h"
#include "field/Field.h"
#include "platform/SilentAbort.h"

#include <QTest>

// Each private slot ending in _data fills the table that the slot of the same name without the
// suffix reads row by row.
class FieldTest : public QObject {
    Q_OBJECT

private slots:
    void nodesLieTwentyPixelsApart_data();
    void nodesLieTwentyPixelsApart();
    void resetPutsActorAtStart();
    void resetDoesNothingWhileBusy();
    void turnsGoRoundTheCompass_data();
    void turnsGoRoundTheCompass();
    void canMoveStopsAtEveryEdge_data();
    void canMoveStopsAtEveryEdge();
    void performCommandActsAndPauses_data();
    void performCommandActsAndPauses();
    void refusalLeavesTheNodeAndTheMark_data();
    void refusalLeavesTheNodeAndTheMark();
    void directCommandEndsStanding();
    void stopDuringAFlightDropsThePause();
    void busyDepthCoversEveryAction();
    void silentAbortUnwindsWithBusyDepthRestored_data();
    void silentAbortUnwindsWithBusyDepthRestored();
};

void FieldTest::nodesLieTwentyPixelsApart_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("point");
    // Every row fits point = (70 + 20·col, 104 + 20·row): column 21 gives 70 + 420 = 490 and row
    // 17 gives 104 + 340 = 444.
    QTest::newRow("start") << 0 << 0 << QPoint(70, 104);
    QTest::newRow("last") << 21 << 17 << QPoint(490, 444);
    // Indices off the grid are not clamped: column −1 gives 70 − 20 = 50 and row 18 gives 104 +
    // 360 = 464.
    QTest::newRow("outside") << -1 << 18 << QPoint(50, 464);
}

void FieldTest::nodesLieTwentyPixelsApart()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QPoint, point);
    QCOMPARE(nodePoint(col, row), point);
}

void FieldTest::resetPutsActorAtStart()
{
    FieldFixture f;
    f.field.actorColumn = 7;
    f.field.actorRow = 9;
    f.field.actorDirection = Direction::Left;
    f.run.running = true;
    f.run.finished = true;

    // Starts from an actor away from the start node, facing left, with the run flags set, so each
    // value that reset changes is seen to change.
    f.field.reset();

    // The expected log fixes the order: the field is marked untouched and reloaded before the
    // actor turns, is placed and stands.
    QCOMPARE(f.log, (QStringList{u"touched 0"_qs, u"reload"_qs, u"face right"_qs,
                                 u"place"_qs, u"standing"_qs}));
    QCOMPARE(f.field.actorColumn, 0);
    QCOMPARE(f.field.actorRow, 0);
    QCOMPARE(f.field.actorDirection, Direction::Right);
    // Facing right on node (0, 0), the way ahead lies inside the grid.
    QVERIFY(f.field.canMove());
    QVERIFY(f.run.running); // left alone, like the rest of the run state
    QVERIFY(f.run.finished);
    // busyDepth is back to zero after reset, so any depth taken for the action has been released.
    QCOMPARE(f.run.busyDepth, 0);
}

void FieldTest::resetDoesNothingWhileBusy()
{
    FieldFixture f;
    f.field.actorColumn = 5;
    // A nonzero busyDepth stands for an action already under way; reset must then leave both the
    // log and the actor alone.
    f.run.busyDepth = 1;
    f.field.reset();
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.field.actorColumn, 5);
    QCOMPARE(f.run.busyDepth, 1);
}

void FieldTest::turnsGoRoundTheCompass_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("to");
    // Turning left goes anticlockwise: up to left, left to down, down to right, right to up.
    QTest::newRow("left from up") << int(Direction::Up) << true << int(Direction::Left);
    QTest::newRow("left from right") << int(Direction::Right) << true << int(Direction::Up);
    QTest::newRow("left from down") << int(Direction::Down) << true << int(Direction::Right);
    QTest::newRow("left from left") << int(Direction::Left) << true << int(Direction::Down);
    // Turning right goes the other way round; the table has no row for a right turn from right.
    QTest::newRow("right from up") << int(Direction::Up) << false << int(Direction::Right);
    QTest::newRow("right from down") << int(Direction::Down) << false << int(Direction::Left);
    QTest::newRow("right from left") << int(Direction::Left) << false << int(Direction::Up);
}

void FieldTest::turnsGoRoundTheCompass()
{
    QFETCH(int, from);
    QFETCH(bool, left);
    QFETCH(int, to);
    FieldFixture f;
    f.field.actorDirection = Direction(from);
    f.field.turn(left);
    QCOMPARE(int(f.field.actorDirection), to);
    // A turn logs a single "face" call naming the new direction and nothing else, so a turn does
    // not mark the field.
    QCOMPARE(f.log, QStringList{u"face "_qs + directionName(Direction(to))});

    // One turn here plus three more makes four quarter turns in the same sense, which must bring
    // the actor back to where it started.
    for (int i = 0; i < 3; ++i)
        f.field.turn(left);
    QCOMPARE(int(f.field.actorDirection), from);
}

void FieldTest::canMoveStopsAtEveryEdge_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("dir");
    QTest::addColumn<bool>("canMove");
    // The grid has columns 0 to 21 and rows 0 to 17. Each edge gets a row where the move is
    // refused and one a node further in where it is allowed.
    QTest::newRow("top facing up") << 5 << 0 << int(Direction::Up) << false;
    QTest::newRow("row 1 facing up") << 5 << 1 << int(Direction::Up) << true;
    QTest::newRow("right edge facing right") << 21 << 3 << int(Direction::Right) << false;
    QTest::newRow("col 20 facing right") << 20 << 3 << int(Direction::Right) << true;
    QTest::newRow("bottom facing down") << 4 << 17 << int(Direction::Down) << false;
    QTest::newRow("row 16 facing down") << 4 << 16 << int(Direction::Down) << true;
    QTest::newRow("left edge facing left") << 0 << 9 << int(Direction::Left) << false;
    // On the left edge only the way out is closed: facing right the move is allowed.
    QTest::newRow("left edge facing right") << 0 << 9 << int(Direction::Right) << true;
}

void FieldTest::canMoveStopsAtEveryEdge()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, dir);
    QFETCH(bool, canMove);
    FieldFixture f;
    f.field.actorColumn = col;
    f.field.actorRow = row;
    f.field.actorDirection = Direction(dir);
    QCOMPARE(f.field.canMove(), canMove);
}

void FieldTest::performCommandActsAndPauses_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QStringList>("calls");
    // Starting from node (3, 3) facing right, a jump or a step ends on (4, 3).
    QTest::addColumn<QPoint>("node"); // after the command, from (3, 3) facing right

    const QPoint start(3, 3), ahead(4, 3);
    // Every pause in the table fits 500 divided by the speed, the fraction dropped: 500/3 = 166
    // and 500/6 = 83.
    QTest::newRow("jump, direct") << 0 << false << 1 << QStringList{u"jump"_qs, u"touched 1"_qs}
                                  << ahead;
    // A jump pauses after moving only while a program runs; a direct jump goes straight from the
    // flight to the mark.
    QTest::newRow("jump, running, speed 1")
        << 0 << true << 1 << QStringList{u"jump"_qs, u"wait 500"_qs, u"touched 1"_qs} << ahead;
    QTest::newRow("jump, running, speed 6")
        << 0 << true << 6 << QStringList{u"jump"_qs, u"wait 83"_qs, u"touched 1"_qs} << ahead;
    // A step never pauses, even while running.
    QTest::newRow("step, running: no pause")
        << 1 << true << 1 << QStringList{u"step"_qs, u"touched 1"_qs} << ahead;
    QTest::newRow("turn left, direct")
        << 2 << false << 1 << QStringList{u"face up"_qs, u"touched 1"_qs} << start;
    QTest::newRow("turn right, running, speed 3")
        << 3 << true << 3 << QStringList{u"face down"_qs, u"wait 166"_qs, u"touched 1"_qs}
        << start;
    // Codes 4 to 8 pause even when not running (250 at speed 2) and never log "touched": they
    // neither move the actor nor mark the field.
    QTest::newRow("repeat, direct") << 4 << false << 2 << QStringList{u"wait 250"_qs} << start;
    QTest::newRow("until edge, running") << 5 << true << 4 << QStringList{u"wait 125"_qs} << start;
    QTest::newRow("times") << 6 << true << 5 << QStringList{u"wait 100"_qs} << start;
    QTest::newRow("heading") << 7 << true << 1 << QStringList{u"wait 500"_qs} << start;
    QTest::newRow("begin") << 8 << true << 6 << QStringList{u"wait 83"_qs} << start;
    // End and an unknown code only mark the field; per the check below, only End sets finished.
    QTest::newRow("end: no pause") << 9 << true << 1 << QStringList{u"touched 1"_qs} << start;
    QTest::newRow("unknown code") << 42 << true << 1 << QStringList{u"touched 1"_qs} << start;
}

void FieldTest::performCommandActsAndPauses()
{
    QFETCH(int, code);
    QFETCH(bool, running);
    QFETCH(int, speed);
    QFETCH(QStringList, calls);
    QFETCH(QPoint, node);
    FieldFixture f;
    f.field.actorColumn = 3;
    f.field.actorRow = 3;
    f.field.actorDirection = Direction::Right;
    f.run.running = running;
    f.screen.currentSpeed = speed;

    f.field.performCommand(CommandCode(code));

    QCOMPARE(f.log, calls);
    QCOMPARE(QPoint(f.field.actorColumn, f.field.actorRow), node);
    QCOMPARE(f.run.finished, code == Command::End);
    // logicError stays clear on every row because no command in this table is refused.
    QVERIFY(!f.run.logicError);
    QCOMPARE(f.run.busyDepth, 0);
}

void FieldTest::refusalLeavesTheNodeAndTheMark_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("calls");
    // The actor stands on (21, 17) facing right, so any move would leave the grid.
    QTest::newRow("step, direct") << 1 << false << QStringList{u"say Не можу зробити крок. 0 1"_qs};
    QTest::newRow("jump, direct") << 0 << false << QStringList{u"say Не можу стрибнути. 0 1"_qs};
    // During a run the buttons show the error before the actor speaks.
    QTest::newRow("step, running")
        << 1 << true << QStringList{u"update"_qs, u"say Не можу зробити крок. 0 1"_qs};
    QTest::newRow("jump, running")
        << 0 << true << QStringList{u"update"_qs, u"say Не можу стрибнути. 0 1"_qs};
}

void FieldTest::refusalLeavesTheNodeAndTheMark()
{
    QFETCH(int, code);
    QFETCH(bool, running);
    QFETCH(QStringList, calls);
    FieldFixture f;
    f.field.actorColumn = 21;
    f.field.actorRow = 17;
    f.field.actorDirection = Direction::Right;
    f.run.running = running;
    // The hook checks, as the actor speaks, that logicError is already set during a run and still
    // clear otherwise.
    f.screen.hook = [&](const QString& call) {
        if (call.startsWith(u"say"))
            QCOMPARE(f.run.logicError, running);
    };

    f.field.performCommand(CommandCode(code));

    // The actor keeps both its node and its heading after a refusal.
    QCOMPARE(f.log, calls); // no "touched": a refused move does not mark the field
    QCOMPARE(f.field.actorColumn, 21);
    QCOMPARE(f.field.actorRow, 17);
    QCOMPARE(f.field.actorDirection, Direction::Right);
    QCOMPARE(f.run.logicError, running);
}

void FieldTest::directCommandEndsStanding()
{
    FieldFixture f;
    f.field.actorDirection = Direction::Up;
    // On (0, 0) facing up the step is refused; a direct command still ends with the actor standing
    // after the refusal is spoken.
    f.field.performDirect(Command::Step);
    QCOMPARE(f.log, (QStringList{u"say Не можу зробити крок. 0 1"_qs, u"standing"_qs}));
}

void FieldTest::stopDuringAFlightDropsThePause()
{
    FieldFixture f;
    f.field.actorDirection = Direction::Right;
    f.run.running = true;
    // Clearing running as the jump is logged makes the pause that follows a jump in a run drop
    // out. The move still completes and marks the field.
    f.screen.hook = [&](const QString& call) {
        if (call == u"jump")
            f.run.running = false;
    };
    f.field.performCommand(Command::Jump);
    QCOMPARE(f.log, (QStringList{u"jump"_qs, u"touched 1"_qs}));
    QCOMPARE(f.field.actorColumn, 1);
}

void FieldTest::busyDepthCoversEveryAction()
{
    FieldFixture f;
    f.field.actorDirection = Direction::Right;
    f.run.running = true;
    QList<int> levels;
    // The hook records the depth at every screen call of every action, including the refused
    // step's speech.
    f.screen.hook = [&](const QString&) {
        levels << f.run.busyDepth;
    };
    f.field.performCommand(Command::Jump);
    f.field.performCommand(Command::TurnLeft);
    f.field.performCommand(Command::Step); // refused: facing up on row 0
    QVERIFY(!levels.isEmpty());
    for (int level : levels)
        QCOMPARE(level, 1);
    QCOMPARE(f.run.busyDepth, 0);
}

void FieldTest::silentAbortUnwindsWithBusyDepthRestored_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("abortAt");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("during a jump's flight") << 0 << u"jump"_qs << QStringList{u"jump"_qs};
    QTest::newRow("during a step") << 1 << u"step"_qs << QStringList{u"step"_qs};
    QTest::newRow("during the command pause")
        << 3 << u"wait 500"_qs << QStringList{u"face down"_qs, u"wait 500"_qs};
    QTest::newRow("during a refusal's bubble")
        << 0 << u"say"_qs << QStringList{u"update"_qs, u"say Не можу стрибнути. 0 1"_qs};
}

void FieldTest::silentAbortUnwindsWithBusyDepthRestored()
{
    QFETCH(int, code);
    QFETCH(QString, abortAt);
    QFETCH(QStringList, calls);
    FieldFixture f;
    // Only the refusal row starts on column 21, where a jump facing right is refused. Every other
    // row starts on column 3 with room to move.
    f.field.actorColumn = code == Command::Jump && abortAt == u"say" ? 21 : 3;
    f.field.actorDirection = Direction::Right;
    f.run.running = true;
    const int col = f.field.actorColumn;
    f.screen.hook = [&](const QString& call) {
        if (call.startsWith(abortAt))
            throw SilentAbort();
    };
    // Starting from 2 shows that performCommand restores the depth it found, not zero.
    f.run.busyDepth = 2; // nested inside other actions

    // The hook throws when the log reaches abortAt; the abort must leave performCommand and reach
    // the test.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, f.field.performCommand(CommandCode(code)));

    QCOMPARE(f.run.busyDepth, 2);
    QCOMPARE(f.log, calls); // the mark is never set after an abort
    // Even an abort during the jump or step call leaves the actor on its starting column.
    QCOMPARE(f.field.actorColumn, col);
}

// QTEST_GUILESS_MAIN creates no widget application, since the fixture draws nothing.
QTEST_GUILESS_MAIN(FieldTest)
#include "tst_field.moc"
