/*
 * Exercises the Xrandr display-mode backend and DisplayModeGuard on a real X server, and reads the
 * results back through Xlib and the RandR extension. initTestCase opens the display and takes its
 * first output. The slots add modelines with addMode, then compare what the backend lists, arms
 * and switches against rootSize and activeRate. Added modes stay on the server and slots run in
 * declaration order, so rateAboveTheCapIsNeverSwitchedOn relies on the 800 × 600 modes added by
 * the slot before it. setDisplayModes hands the guard a backend object on the stack, and each slot
 * that sets it clears it again.
 */
#include "display/DisplayModeGuard.h"
#include "display/XrandrDisplayModes.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>

// Xlib's macros clash with Qt's names; its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// Runs on a virtual X server (xvfb-run), which offers one mode of its
// configured size: the test adds 800 × 600 modes to its output the way a
// user would, and switches the server's screen for real.
class XrandrTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void x11GetsTheXrandrBackend();
    void theServersOwnModeAnswersSensibly();
    void armedModeSwitchesTheScreenAndIsGivenBack();
    void rateAboveTheCapIsNeverSwitchedOn();

private:
    struct Size {
        int width;
        int height;
    };
    Size rootSize() const;
    RRMode addMode(const char* name, unsigned width, unsigned height, unsigned long dotClock,
                   unsigned hTotal, unsigned vTotal, unsigned long flags = 0);
    int activeRate() const;

    Display* m_display = nullptr;
    Window m_root = 0;
    RROutput m_output = 0;
};

void XrandrTest::initTestCase()
{
    // Skipping in initTestCase skips every slot, so none of the X calls below run without an X
    // server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    m_root = DefaultRootWindow(m_display);
    XRRScreenResources* res = XRRGetScreenResources(m_display, m_root);
    QVERIFY(res && res->noutput > 0);
    // Only the first output is used: modes are added to it and activeRate reads its CRTC.
    m_output = res->outputs[0];
    XRRFreeScreenResources(res);
}

void XrandrTest::cleanupTestCase()
{
    if (m_display)
        XCloseDisplay(m_display);
}

XrandrTest::Size XrandrTest::rootSize() const
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // The root window's size follows the screen size, so it shows whether a mode switch really
    // happened.
    XGetGeometry(m_display, m_root, &root, &x, &y, &w, &h, &border, &depth);
    return {int(w), int(h)};
}

RRMode XrandrTest::addMode(const char* name, unsigned width, unsigned height,
                           unsigned long dotClock, unsigned hTotal, unsigned vTotal,
                           unsigned long flags)
{
    // Zero-initialised, so the id and the timing fields not set below start at 0.
    XRRModeInfo info{};
    info.width = width;
    info.height = height;
    info.dotClock = dotClock;
    // Sync positions sit just past the visible area; the refresh rate depends only on dotClock /
    // (hTotal × vTotal).
    info.hSyncStart = width + 40;
    info.hSyncEnd = width + 168;
    info.hTotal = hTotal;
    info.vSyncStart = height + 1;
    info.vSyncEnd = height + 5;
    info.vTotal = vTotal;
    info.name = const_cast<char*>(name);
    info.nameLength = static_cast<unsigned>(qstrlen(name));
    info.modeFlags = flags;
    const RRMode id = XRRCreateMode(m_display, m_root, &info);
    XRRAddOutputMode(m_display, m_output, id);
    // Waits until the server has handled both requests, so a backend created afterwards sees the
    // new mode.
    XSync(m_display, False);
    return id;
}

// The refresh rate of the mode the output shows now, in whole Hz.
int XrandrTest::activeRate() const
{
    // Reads the current configuration without making the server poll the outputs again.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(m_display, m_root);
    XRROutputInfo* output = XRRGetOutputInfo(m_display, res, m_output);
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(m_display, res, output->crtc);
    // Stays -1 if the CRTC's mode is not among the listed modes.
    int rate = -1;
    for (int i = 0; i < res->nmode; ++i) {
        const XRRModeInfo& m = res->modes[i];
        if (m.id == crtc->mode)
            rate = int(double(m.dotClock) / (double(m.hTotal) * m.vTotal) + 0.5);
    }
    XRRFreeCrtcInfo(crtc);
    XRRFreeOutputInfo(output);
    XRRFreeScreenResources(res);
    return rate;
}

void XrandrTest::x11GetsTheXrandrBackend()
{
    // Under the xcb platform the factory must return the Xrandr backend.
    const std::unique_ptr<DisplayModes> modes = createPlatformDisplayModes();
    QVERIFY(dynamic_cast<XrandrDisplayModes*>(modes.get()));
}

void XrandrTest::theServersOwnModeAnswersSensibly()
{
    XrandrDisplayModes modes;
    QVERIFY(modes.usable());
    const DisplayFormat current = modes.current();
    // 1024 × 768 at depth 24 is the size the virtual server is run with.
    QCOMPARE(current.width, 1024);
    QCOMPARE(current.height, 768);
    QCOMPARE(current.bitsPerPixel, 32); // depth 24 is stored in 32 bits

    DisplayMode mode;
    QVERIFY(modes.enumerate(0, mode));
    QCOMPARE(mode.width, 1024u);
    QCOMPARE(mode.height, 768u);
    QCOMPARE(mode.bitsPerPixel, 32u);
    QVERIFY(modes.test(mode));
    DisplayMode otherDepth = mode;
    otherDepth.bitsPerPixel = 16;
    // The server offers only depth 24 here, so a 16-bit version of the same mode is refused by
    // both test and switchTo.
    QVERIFY(!modes.test(otherDepth));
    QVERIFY(!modes.switchTo(otherDepth));

    // restore succeeds even when no switch was made.
    QVERIFY(modes.restore()); // nothing switched yet
    QVERIFY(modes.switchTo(mode));
    QVERIFY(modes.restore());
    QCOMPARE(rootSize().width, 1024);

    // No 800 × 600 here: nothing armed, nothing said.
    setDisplayModes(&modes);
    DisplayModeGuard guard;
    const bool prepared = guard.prepare();
    // Cleared before the checks, because a failing QVERIFY returns at once and would leave the
    // guard's backend pointing at modes after it goes out of scope.
    setDisplayModes(nullptr);
    QVERIFY(!prepared);
    QVERIFY(!guard.mode().armed);
}

void XrandrTest::armedModeSwitchesTheScreenAndIsGivenBack()
{
    // 40 000 000 / (1056 × 628) ≈ 60.3 Hz and, on the next line, 49 500 000 / (1056 × 625) = 75
    // Hz.
    addMode("800x600_60", 800, 600, 40000000, 1056, 628);
    addMode("800x600_75", 800, 600, 49500000, 1056, 625);
    // 36 000 000 / (1024 × 806) ≈ 43.6 full frames a second; the listing expects 87, twice that,
    // the field rate of an interlaced mode, with flag value 2.
    addMode("800x600_87i", 800, 600, 36000000, 1024, 806, RR_Interlace); // 87 Hz interlaced

    XrandrDisplayModes modes;
    QStringList listed;
    DisplayMode mode;
    // enumerate returns false past the last mode, which ends the loop.
    for (int i = 0; modes.enumerate(i, mode); ++i)
        listed << QStringLiteral("%1x%2@%3/%4")
                      .arg(mode.width)
                      .arg(mode.height)
                      .arg(mode.refreshHz)
                      .arg(mode.flags);
    // On failure the message lists every mode the backend offered.
    QVERIFY2(listed.contains("800x600@75/0"), qPrintable(listed.join(u' ')));
    QVERIFY2(listed.contains("800x600@87/2"), qPrintable(listed.join(u' ')));

    setDisplayModes(&modes);
    DisplayModeGuard guard;
    QVERIFY(guard.prepare());
    // Of the three 800 × 600 modes the guard arms the 75 Hz one with no flags, not the 87 Hz
    // interlaced one.
    QVERIFY(guard.mode().armed);
    QCOMPARE(guard.mode().width, 800u);
    QCOMPARE(guard.mode().refreshHz, 75u);
    QCOMPARE(guard.mode().flags, 0u);
    QCOMPARE(rootSize().width, 1024); // armed, not switched

    QVERIFY(guard.apply());
    QCOMPARE(modes.current().width, 800);
    QCOMPARE(modes.current().height, 600);
    QCOMPARE(rootSize().width, 800);
    QCOMPARE(rootSize().height, 600);
    QCOMPARE(activeRate(), 75);

    // A resize at 800 × 600 disarms; a second switch on keeps the first
    // remembered mode to give back.
    DisplayModeGuard again;
    // Succeeds without arming, because the screen already shows 800 × 600.
    QVERIFY(again.prepare());
    QVERIFY(!again.mode().armed);
    QVERIFY(guard.apply());

    QVERIFY(guard.restore());
    QCOMPARE(modes.current().width, 1024);
    QCOMPARE(rootSize().width, 1024);
    QCOMPARE(rootSize().height, 768);
    // A second restore, with nothing left to give back, still succeeds.
    QVERIFY(guard.restore());
    setDisplayModes(nullptr);
}

void XrandrTest::rateAboveTheCapIsNeverSwitchedOn()
{
    // 76 000 000 / (1056 × 600) ≈ 119.9, which rounds to 120 Hz.
    addMode("800x600_120", 800, 600, 76000000, 1056, 600); // 120 Hz

    XrandrDisplayModes modes;
    setDisplayModes(&modes);
    DisplayModeGuard guard;
    QVERIFY(guard.prepare());
    // The armed mode reports 100 Hz, while the switch below lands on the 75 Hz mode added by the
    // previous slot, not on this 120 Hz one.
    QCOMPARE(guard.mode().refreshHz, 100u);
    QVERIFY(guard.apply());
    QCOMPARE(rootSize().width, 800);
    QCOMPARE(activeRate(), 75); // the fastest mode within the cap
    QVERIFY(guard.restore());
    QCOMPARE(rootSize().width, 1024);
    setDisplayModes(nullptr);
}

QTEST_MAIN(XrandrTest)
#include "tst_xrandr.moc"
