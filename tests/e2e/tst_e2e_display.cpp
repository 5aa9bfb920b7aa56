// The window and the display: where the window stands on a desktop larger
// than its layout, how it covers a display the program switched to
// 800 × 600, and the error box of a mode that cannot be set. The built
// program on a virtual X screen of 1024 × 768 under a window manager,
// judged by what the window manager and the server say and driven by real
// pointer and key events.

#include "XSession.h"
#include "ZibboWindow.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#ifndef ZIBBO_PROGRAM
#error "ZIBBO_PROGRAM names the built program"
#endif

namespace {

constexpr QSize Desktop{1024, 768};
constexpr QSize SmallDisplay{800, 600};

// The window manager starts the program maximised, as a shortcut set to
// run maximised would: the display guard then switches to 800 × 600.
const QByteArray MaximisedConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
    "  <applications>\n"
    "    <application class=\"*zibbo*\"><maximized>yes</maximized></application>\n"
    "  </applications>\n"
    "</openbox_config>\n";

QString describe(QRect r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class DisplayEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void windowIsCentredWithItsFrame();
    void switchedDisplayShowsTheWholeWindow();
    void modeErrorBoxStandsAboveTheWindow();
};

void DisplayEndToEndTest::windowIsCentredWithItsFrame()
{
    XSession x;
    QString error;
    QVERIFY2(x.start(true, &error), qPrintable(error));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramRun run(x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QVERIFY2(run.start(), qPrintable(run.error()));
    QVERIFY(!run.settled().isNull());

    // The frame is the window manager's; it may come after the window showed.
    QRect frame;
    const bool centred = WaitUntil(
        [&] {
            const QRect client = x.windowGeometry(run.window());
            const QMargins extents = x.frameExtents(run.window());
            if (client.isEmpty() || extents.top() <= 0)
                return false;
            frame = client.marginsAdded(extents);
            const int top = frame.top();
            const int bottom = Desktop.height() - 1 - frame.bottom();
            const int left = frame.left();
            const int right = Desktop.width() - 1 - frame.right();
            return std::abs(top - bottom) <= 1 && std::abs(left - right) <= 1;
        },
        WindowTimeoutMs);
    qInfo("frame %s: %d px from the top, %d from the bottom", qPrintable(describe(frame)),
          frame.top(), Desktop.height() - 1 - frame.bottom());
    QVERIFY2(centred, qPrintable(QStringLiteral("frame at ") + describe(frame)));
    QCOMPARE(x.windowGeometry(run.window()).size(), ClientSize);

    QVERIFY(x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
}

void DisplayEndToEndTest::switchedDisplayShowsTheWholeWindow()
{
    XSession x;
    QString error;
    QVERIFY2(x.start(true, &error, MaximisedConfig), qPrintable(error));
    QVERIFY(x.addDisplayMode(SmallDisplay, 60));
    QVERIFY(x.addDisplayMode(SmallDisplay, 75));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Another program first, to switch to later.
    QString another;
    const std::unique_ptr<QProcess> other =
        x.launchAnotherWindow(folder.path(), WindowTimeoutMs, &another);
    QVERIFY2(!another.isEmpty(), "xmessage shows no window (package x11-utils)");
    ProgramRun run(x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QVERIFY2(run.start(), qPrintable(run.error()));
    const QString zibbo = run.window();

    for (int round = 1; round <= 2; ++round) {
        if (round > 1)
            QVERIFY(x.activate(zibbo));
        const QString where = QStringLiteral("round %1: ").arg(round);

        // The display is switched and the window covers it, borderless.
        const bool covers = WaitUntil(
            [&] {
                return x.screenSize() == SmallDisplay &&
                       x.windowGeometry(zibbo) == QRect(QPoint(0, 0), SmallDisplay) &&
                       x.frameExtents(zibbo) == QMargins() && x.isViewable(zibbo);
            },
            ActionTimeoutMs);
        QVERIFY2(
            covers,
            qPrintable(where + QStringLiteral("display %1x%2, window %3, frame %4")
                                   .arg(x.screenSize().width())
                                   .arg(x.screenSize().height())
                                   .arg(describe(x.windowGeometry(zibbo)))
                                   .arg(x.property(zibbo, QStringLiteral("_NET_FRAME_EXTENTS")))));
        keepShot(QStringLiteral("switched-%1").arg(round), run.settled());

        // The lowest and rightmost controls are where the layout puts them
        // on the screen: pressed there, they act.
        QVERIFY(x.clickOnScreen(recordButton.center()));
        QVERIFY2(
            !run.waitFor([](const QImage& s) { return bubbleShown(s, bubbleLabelAt(0)); }).isNull(),
            qPrintable(where + "no recording bubble after a press on the mode button"));
        const QImage before = run.settled().copy(programPanel);
        QVERIFY(x.clickOnScreen(timesButton.center()));
        QVERIFY2(
            !run.waitFor([&](const QImage& s) { return s.copy(programPanel) != before; }).isNull(),
            qPrintable(where + "the count button added no line"));
        QVERIFY(x.clickOnScreen(somewhereOnTheField));
        keepShot(QStringLiteral("pressed-%1").arg(round), run.settled());

        // Another program: the display is given back and the program hides.
        QVERIFY(x.activate(another));
        QVERIFY2(WaitUntil([&] { return x.screenSize() == Desktop && x.isHidden(zibbo); },
                           ActionTimeoutMs),
                 qPrintable(where + "the display stays switched or the program stays shown"));
    }

    other->kill();
    other->waitForFinished(5000);
    QVERIFY(x.activate(zibbo));
    QVERIFY(WaitUntil([&] { return x.screenSize() == SmallDisplay && x.isViewable(zibbo); },
                      ActionTimeoutMs));
    QVERIFY(x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(x.screenSize(), Desktop);
}

void DisplayEndToEndTest::modeErrorBoxStandsAboveTheWindow()
{
    XSession x;
    QString error;
    QVERIFY2(x.start(true, &error, MaximisedConfig), qPrintable(error));
    // The only 800 × 600 mode is faster than the guard allows: the mode it
    // arms at 100 Hz fails the test, and the guard shows its error box.
    QVERIFY(x.addDisplayMode(SmallDisplay, 120));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramRun run(x, QStringLiteral(ZIBBO_PROGRAM), folder.path());
    QVERIFY2(run.start(), qPrintable(run.error()));

    // Two windows of the program: the main window of its fixed size, and
    // the box.
    QString main;
    QString box;
    const bool both = WaitUntil(
        [&] {
            const ToolRun r = x.tool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(run.processId())});
            const QStringList windows =
                QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            main.clear();
            box.clear();
            for (const QString& w : windows) {
                if (x.windowGeometry(w).size() == ClientSize)
                    main = w;
                else
                    box = w;
            }
            return !main.isEmpty() && !box.isEmpty() && x.isViewable(box);
        },
        WindowTimeoutMs);
    QVERIFY2(both, "no error box beside the main window");
    QCOMPARE(x.screenSize(), Desktop);

    // Above the main window, which stays on top of everything else.
    QStringList stack;
    const bool above = WaitUntil(
        [&] {
            stack = x.stackingOrder();
            return stack.contains(main) && stack.indexOf(box) > stack.indexOf(main);
        },
        ActionTimeoutMs);
    keepShot(QStringLiteral("mode-error-box"), x.grab(QStringLiteral("root")));
    QVERIFY2(above, qPrintable(QStringLiteral("stacking, bottom first: %1; main %2, box %3")
                                   .arg(stack.join(QLatin1Char(' ')), main, box)));
    QVERIFY(x.property(box, QStringLiteral("_NET_WM_STATE"))
                .contains(QLatin1String("_NET_WM_STATE_ABOVE")));

    // Enter answers the box; the program goes on in the normal mode.
    QVERIFY(x.key(QStringLiteral("Return")));
    QVERIFY2(WaitUntil([&] { return !x.isViewable(box); }, ActionTimeoutMs), "the box stays");
    QVERIFY(x.isViewable(main));
    QCOMPARE(x.screenSize(), Desktop);
    QVERIFY(x.activate(main));
    QVERIFY(WaitUntil([&] { return x.activeWindow() == main; }, ActionTimeoutMs));
    QVERIFY(x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(DisplayEndToEndTest)
#include "tst_e2e_display.moc"
