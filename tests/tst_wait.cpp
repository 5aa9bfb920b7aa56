/*
 * Tests WaitMs, the millisecond wait that keeps dispatching queued events while it waits. Most
 * cases run against the fake clock that FakeClockFixture installs for the test's scope. The
 * expected lists read the fake's blocks as the remaining time asked for at each block, with
 * stepLimit capping how far one block moves now. So a 35 ms wait in steps of 10 asks for 35, 25,
 * 15 and 5. Other cases pin the signed and unsigned wraparound of the 32-bit count, the terminate
 * request that turns a wait into a SilentAbort, and one run on the real tick counter.
 */
#include "fakes/FakeClock.h"
#include "platform/Wait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

class WaitTest : public QObject {
    Q_OBJECT

private slots:
    void zeroOrLessDispatchesOnceWithoutBlocking_data();
    void zeroOrLessDispatchesOnceWithoutBlocking();
    void blocksOnceForTheWholeWait();
    void eventsDuringTheWaitAreDispatched();
    void crossingTheSignedBoundaryEndsEarlyWhenActive_data();
    void crossingTheSignedBoundaryEndsEarlyWhenActive();
    void unsignedWrapIsAnOrdinaryWait();
    void terminateRequestAbortsTheWait();
    void runGuardedStopsTheAbort();
    void systemClockWaitsAtLeastTheTimeAsked();
};

// Each row runs the test once, with ms taken from that row.
void WaitTest::zeroOrLessDispatchesOnceWithoutBlocking_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
}

void WaitTest::zeroOrLessDispatchesOnceWithoutBlocking()
{
    QFETCH(int, ms);
    FakeClockFixture f;
    int calls = 0;
    // Queued, so it runs only if WaitMs dispatches pending events even when it has no time to
    // wait.
    QMetaObject::invokeMethod(
        this, [&] { ++calls; }, Qt::QueuedConnection);
    WaitMs(ms);
    QCOMPARE(calls, 1);
    QVERIFY(f.clock.blocks.isEmpty());
}

void WaitTest::blocksOnceForTheWholeWait()
{
    FakeClockFixture f;
    // The 1080 checked next is the fake's starting count plus the single 80 ms block.
    WaitMs(80);
    QCOMPARE(f.clock.blocks, QList<int>{80});
    QCOMPARE(f.clock.now, 1080u);
}

void WaitTest::eventsDuringTheWaitAreDispatched()
{
    FakeClockFixture f;
    f.clock.stepLimit = 10;
    int calls = 0;
    QMetaObject::invokeMethod(
        this,
        [&] {
            ++calls;
            // Posted from inside the first handler, so the count reaches 2 only if events are
            // dispatched again on a later step of the wait, not just once at its start.
            QMetaObject::invokeMethod(
                this, [&] { ++calls; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    WaitMs(35);
    QCOMPARE(calls, 2);
    QCOMPARE(f.clock.blocks, (QList<int>{35, 25, 15, 5}));
}

void WaitTest::crossingTheSignedBoundaryEndsEarlyWhenActive_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<int>>("blocks");
    // From 16 ms before the boundary, in steps of 10 ms: the second step
    // crosses it.
    QTest::newRow("active: ends at the crossing") << true << QList<int>{100, 90};
    QTest::newRow("inactive: waits it out")
        << false << QList<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
}

void WaitTest::crossingTheSignedBoundaryEndsEarlyWhenActive()
{
    QFETCH(bool, active);
    QFETCH(QList<int>, blocks);
    FakeClockFixture f;
    // 0x7FFFFFF0 is 16 below 0x80000000: the first 10 ms step leaves 6 to go and the second passes
    // it, where a signed reading of the count turns negative.
    f.clock.now = 0x7FFFFFF0u;
    f.clock.stepLimit = 10;
    f.clock.active = active;
    WaitMs(100);
    QCOMPARE(f.clock.blocks, blocks);
}

void WaitTest::unsignedWrapIsAnOrdinaryWait()
{
    // From negative to non-negative as signed numbers: now ≥ start again.
    FakeClockFixture f;
    // 0xFFFFFFF8 is 8 below 2^32, so the first 10 ms step wraps the count to 2.
    f.clock.now = 0xFFFFFFF8u;
    f.clock.stepLimit = 10;
    WaitMs(30);
    QCOMPARE(f.clock.blocks, (QList<int>{30, 20, 10}));
}

void WaitTest::terminateRequestAbortsTheWait()
{
    FakeClockFixture f;
    f.clock.stepLimit = 10;
    bool later = false;
    // A zero timer fires from inside the wait's event dispatch, so the terminate request arrives
    // in the middle of the wait.
    QTimer::singleShot(0, this, [] { RequestTerminate(); });
    QVERIFY_THROWS_EXCEPTION(SilentAbort, WaitMs(1000));
    QVERIFY(f.clock.blocks.size() <= 1);
    // Every later wait aborts at once too, until the process ends.
    QMetaObject::invokeMethod(
        this, [&] { later = true; }, Qt::QueuedConnection);
    // Even a zero wait throws, but only after the queued lambda above has run.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, WaitMs(0));
    QVERIFY(later); // pending events were dispatched before the abort
}

void WaitTest::runGuardedStopsTheAbort()
{
    FakeClockFixture f;
    RequestTerminate();
    bool after = false;
    // Passes only if the SilentAbort from WaitMs ends the body before after is set and does not
    // escape RunGuarded.
    RunGuarded([&] {
        WaitMs(10);
        after = true;
    });
    QVERIFY(!after);
}

void WaitTest::systemClockWaitsAtLeastTheTimeAsked()
{
    // The counter moves on by the time asked; in real time that is at most
    // the part of a tick already gone at the start less.
    const std::uint32_t start = TickCount();
    // QElapsedTimer measures real time apart from TickCount, so both ends of the wait are checked.
    QElapsedTimer timer;
    timer.start();
    WaitMs(30);
    QVERIFY(TickCount() - start >= 30u);
    QVERIFY(timer.nsecsElapsed() > 29'000'000);
}

QTEST_MAIN(WaitTest)
#include "tst_wait.moc"
