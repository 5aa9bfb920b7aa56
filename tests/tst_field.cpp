#include "fakes/Fakes.h"
#include "field/Field.h"
#include "platform/SilentAbort.h"

#include <QTest>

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
    QTest::newRow("start") << 0 << 0 << QPoint(70, 104);
    QTest::newRow("last") << 21 << 17 << QPoint(490, 444);
    QTest::newRow("outside") << -1 << 18 << QPoint(50, 464);
}

void FieldTest::nodesLieTwentyPixelsApart()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QPoint, point);
    QCOMPARE(CellToPoint(col, row), point);
}

void FieldTest::resetPutsActorAtStart()
{
    FieldFixture f;
    f.field.ActorCol = 7;
    f.field.ActorRow = 9;
    f.field.ActorDir = dirLeft;
    f.run.running = true;
    f.run.finished = true;

    f.field.ResetField();

    QCOMPARE(f.log, (QStringList{u"touched 0"_qs, u"reload"_qs, u"sprite ZStepRight"_qs,
                                 u"place"_qs, u"standing"_qs}));
    QCOMPARE(f.field.ActorCol, 0);
    QCOMPARE(f.field.ActorRow, 0);
    QCOMPARE(f.field.ActorDir, dirRight);
    QVERIFY(f.field.CanMove());
    QVERIFY(f.run.running); // left alone, like the rest of the run state
    QVERIFY(f.run.finished);
    QCOMPARE(f.run.busyDepth, 0);
}

void FieldTest::resetDoesNothingWhileBusy()
{
    FieldFixture f;
    f.field.ActorCol = 5;
    f.run.busyDepth = 1;
    f.field.ResetField();
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.field.ActorCol, 5);
    QCOMPARE(f.run.busyDepth, 1);
}

void FieldTest::turnsGoRoundTheCompass_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("to");
    QTest::newRow("left from up") << int(dirUp) << true << int(dirLeft);
    QTest::newRow("left from right") << int(dirRight) << true << int(dirUp);
    QTest::newRow("left from down") << int(dirDown) << true << int(dirRight);
    QTest::newRow("left from left") << int(dirLeft) << true << int(dirDown);
    QTest::newRow("right from up") << int(dirUp) << false << int(dirRight);
    QTest::newRow("right from down") << int(dirDown) << false << int(dirLeft);
    QTest::newRow("right from left") << int(dirLeft) << false << int(dirUp);
}

void FieldTest::turnsGoRoundTheCompass()
{
    QFETCH(int, from);
    QFETCH(bool, left);
    QFETCH(int, to);
    FieldFixture f;
    f.field.ActorDir = Direction(from);
    f.field.Turn(left);
    QCOMPARE(int(f.field.ActorDir), to);
    QCOMPARE(f.log, QStringList{u"sprite "_qs + StepSprite(Direction(to))});

    for (int i = 0; i < 3; ++i)
        f.field.Turn(left);
    QCOMPARE(int(f.field.ActorDir), from);
}

void FieldTest::canMoveStopsAtEveryEdge_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("dir");
    QTest::addColumn<bool>("canMove");
    QTest::newRow("top facing up") << 5 << 0 << int(dirUp) << false;
    QTest::newRow("row 1 facing up") << 5 << 1 << int(dirUp) << true;
    QTest::newRow("right edge facing right") << 21 << 3 << int(dirRight) << false;
    QTest::newRow("col 20 facing right") << 20 << 3 << int(dirRight) << true;
    QTest::newRow("bottom facing down") << 4 << 17 << int(dirDown) << false;
    QTest::newRow("row 16 facing down") << 4 << 16 << int(dirDown) << true;
    QTest::newRow("left edge facing left") << 0 << 9 << int(dirLeft) << false;
    QTest::newRow("left edge facing right") << 0 << 9 << int(dirRight) << true;
}

void FieldTest::canMoveStopsAtEveryEdge()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, dir);
    QFETCH(bool, canMove);
    FieldFixture f;
    f.field.ActorCol = col;
    f.field.ActorRow = row;
    f.field.ActorDir = Direction(dir);
    QCOMPARE(f.field.CanMove(), canMove);
}

void FieldTest::performCommandActsAndPauses_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QPoint>("node"); // after the command, from (3, 3) facing right

    const QPoint start(3, 3), ahead(4, 3);
    QTest::newRow("jump, direct") << 0 << false << 1 << QStringList{u"jump"_qs, u"touched 1"_qs}
                                  << ahead;
    QTest::newRow("jump, running, speed 1")
        << 0 << true << 1 << QStringList{u"jump"_qs, u"wait 500"_qs, u"touched 1"_qs} << ahead;
    QTest::newRow("jump, running, speed 6")
        << 0 << true << 6 << QStringList{u"jump"_qs, u"wait 83"_qs, u"touched 1"_qs} << ahead;
    QTest::newRow("step, running: no pause")
        << 1 << true << 1 << QStringList{u"step"_qs, u"touched 1"_qs} << ahead;
    QTest::newRow("turn left, direct")
        << 2 << false << 1 << QStringList{u"sprite ZStepUp"_qs, u"touched 1"_qs} << start;
    QTest::newRow("turn right, running, speed 3")
        << 3 << true << 3 << QStringList{u"sprite ZStepDown"_qs, u"wait 166"_qs, u"touched 1"_qs}
        << start;
    QTest::newRow("repeat, direct") << 4 << false << 2 << QStringList{u"wait 250"_qs} << start;
    QTest::newRow("until edge, running") << 5 << true << 4 << QStringList{u"wait 125"_qs} << start;
    QTest::newRow("times") << 6 << true << 5 << QStringList{u"wait 100"_qs} << start;
    QTest::newRow("heading") << 7 << true << 1 << QStringList{u"wait 500"_qs} << start;
    QTest::newRow("begin") << 8 << true << 6 << QStringList{u"wait 83"_qs} << start;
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
    f.field.ActorCol = 3;
    f.field.ActorRow = 3;
    f.field.ActorDir = dirRight;
    f.run.running = running;
    f.screen.speed = speed;

    f.field.PerformCommand(CommandCode(code));

    QCOMPARE(f.log, calls);
    QCOMPARE(QPoint(f.field.ActorCol, f.field.ActorRow), node);
    QCOMPARE(f.run.finished, code == Command::End);
    QVERIFY(!f.run.logicError);
    QCOMPARE(f.run.busyDepth, 0);
}

void FieldTest::refusalLeavesTheNodeAndTheMark_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("calls");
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
    f.field.ActorCol = 21;
    f.field.ActorRow = 17;
    f.field.ActorDir = dirRight;
    f.run.running = running;
    f.screen.hook = [&](const QString& call) {
        if (call.startsWith(u"say"))
            QCOMPARE(f.run.logicError, running);
    };

    f.field.PerformCommand(CommandCode(code));

    QCOMPARE(f.log, calls); // no "touched": a refused move does not mark the field
    QCOMPARE(f.field.ActorCol, 21);
    QCOMPARE(f.field.ActorRow, 17);
    QCOMPARE(f.field.ActorDir, dirRight);
    QCOMPARE(f.run.logicError, running);
}

void FieldTest::directCommandEndsStanding()
{
    FieldFixture f;
    f.field.ActorDir = dirUp;
    f.field.PerformDirect(Command::Step);
    QCOMPARE(f.log, (QStringList{u"say Не можу зробити крок. 0 1"_qs, u"standing"_qs}));
}

void FieldTest::stopDuringAFlightDropsThePause()
{
    FieldFixture f;
    f.field.ActorDir = dirRight;
    f.run.running = true;
    f.screen.hook = [&](const QString& call) {
        if (call == u"jump")
            f.run.running = false;
    };
    f.field.PerformCommand(Command::Jump);
    QCOMPARE(f.log, (QStringList{u"jump"_qs, u"touched 1"_qs}));
    QCOMPARE(f.field.ActorCol, 1);
}

void FieldTest::busyDepthCoversEveryAction()
{
    FieldFixture f;
    f.field.ActorDir = dirRight;
    f.run.running = true;
    QList<int> levels;
    f.screen.hook = [&](const QString&) {
        levels << f.run.busyDepth;
    };
    f.field.PerformCommand(Command::Jump);
    f.field.PerformCommand(Command::TurnLeft);
    f.field.PerformCommand(Command::Step); // refused: facing up on row 0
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
        << 3 << u"wait 500"_qs << QStringList{u"sprite ZStepDown"_qs, u"wait 500"_qs};
    QTest::newRow("during a refusal's bubble")
        << 0 << u"say"_qs << QStringList{u"update"_qs, u"say Не можу стрибнути. 0 1"_qs};
}

void FieldTest::silentAbortUnwindsWithBusyDepthRestored()
{
    QFETCH(int, code);
    QFETCH(QString, abortAt);
    QFETCH(QStringList, calls);
    FieldFixture f;
    f.field.ActorCol = code == Command::Jump && abortAt == u"say" ? 21 : 3;
    f.field.ActorDir = dirRight;
    f.run.running = true;
    const int col = f.field.ActorCol;
    f.screen.hook = [&](const QString& call) {
        if (call.startsWith(abortAt))
            throw SilentAbort();
    };
    f.run.busyDepth = 2; // nested inside other actions

    QVERIFY_THROWS_EXCEPTION(SilentAbort, f.field.PerformCommand(CommandCode(code)));

    QCOMPARE(f.run.busyDepth, 2);
    QCOMPARE(f.log, calls); // the mark is never set after an abort
    QCOMPARE(f.field.ActorCol, col);
}

QTEST_GUILESS_MAIN(FieldTest)
#include "tst_field.moc"
