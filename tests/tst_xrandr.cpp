#include "startup/CheckVideo.h"
#include "startup/XrandrDisplayModes.h"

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
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    m_root = DefaultRootWindow(m_display);
    XRRScreenResources* res = XRRGetScreenResources(m_display, m_root);
    QVERIFY(res && res->noutput > 0);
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
    XGetGeometry(m_display, m_root, &root, &x, &y, &w, &h, &border, &depth);
    return {int(w), int(h)};
}

RRMode XrandrTest::addMode(const char* name, unsigned width, unsigned height,
                           unsigned long dotClock, unsigned hTotal, unsigned vTotal,
                           unsigned long flags)
{
    XRRModeInfo info{};
    info.width = width;
    info.height = height;
    info.dotClock = dotClock;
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
    XSync(m_display, False);
    return id;
}

// The refresh rate of the mode the output shows now, in whole Hz.
int XrandrTest::activeRate() const
{
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(m_display, m_root);
    XRROutputInfo* output = XRRGetOutputInfo(m_display, res, m_output);
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(m_display, res, output->crtc);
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
    const std::unique_ptr<DisplayModes> modes = CreatePlatformDisplayModes();
    QVERIFY(dynamic_cast<XrandrDisplayModes*>(modes.get()));
}

void XrandrTest::theServersOwnModeAnswersSensibly()
{
    XrandrDisplayModes modes;
    QVERIFY(modes.Usable());
    const DisplayFormat current = modes.Current();
    QCOMPARE(current.width, 1024);
    QCOMPARE(current.height, 768);
    QCOMPARE(current.bitsPerPixel, 32); // depth 24 is stored in 32 bits

    DisplayMode mode;
    QVERIFY(modes.Enumerate(0, mode));
    QCOMPARE(mode.dmPelsWidth, 1024u);
    QCOMPARE(mode.dmPelsHeight, 768u);
    QCOMPARE(mode.dmBitsPerPel, 32u);
    QVERIFY(modes.Test(mode));
    DisplayMode otherDepth = mode;
    otherDepth.dmBitsPerPel = 16;
    QVERIFY(!modes.Test(otherDepth));
    QVERIFY(!modes.Switch(otherDepth));

    QVERIFY(modes.Restore()); // nothing switched yet
    QVERIFY(modes.Switch(mode));
    QVERIFY(modes.Restore());
    QCOMPARE(rootSize().width, 1024);

    // No 800 × 600 here: nothing armed, nothing said.
    SetDisplayModes(&modes);
    VideoMode = DisplayMode{};
    const bool prepared = PrepareVideoMode(VideoMode);
    SetDisplayModes(nullptr);
    QVERIFY(!prepared);
    QCOMPARE(VideoMode.dmFields, 0u);
}

void XrandrTest::armedModeSwitchesTheScreenAndIsGivenBack()
{
    addMode("800x600_60", 800, 600, 40000000, 1056, 628);
    addMode("800x600_75", 800, 600, 49500000, 1056, 625);
    addMode("800x600_87i", 800, 600, 36000000, 1024, 806, RR_Interlace); // 87 Hz interlaced

    XrandrDisplayModes modes;
    QStringList listed;
    DisplayMode mode;
    for (int i = 0; modes.Enumerate(i, mode); ++i)
        listed << QStringLiteral("%1x%2@%3/%4")
                      .arg(mode.dmPelsWidth)
                      .arg(mode.dmPelsHeight)
                      .arg(mode.dmDisplayFrequency)
                      .arg(mode.dmDisplayFlags);
    QVERIFY2(listed.contains("800x600@75/0"), qPrintable(listed.join(u' ')));
    QVERIFY2(listed.contains("800x600@87/2"), qPrintable(listed.join(u' ')));

    SetDisplayModes(&modes);
    VideoMode = DisplayMode{};
    QVERIFY(PrepareVideoMode(VideoMode));
    QCOMPARE(VideoMode.dmFields, DisplayModeFields);
    QCOMPARE(VideoMode.dmPelsWidth, 800u);
    QCOMPARE(VideoMode.dmDisplayFrequency, 75u);
    QCOMPARE(VideoMode.dmDisplayFlags, 0u);
    QCOMPARE(rootSize().width, 1024); // armed, not switched

    QVERIFY(ApplyVideoMode(VideoMode));
    QCOMPARE(modes.Current().width, 800);
    QCOMPARE(modes.Current().height, 600);
    QCOMPARE(rootSize().width, 800);
    QCOMPARE(rootSize().height, 600);
    QCOMPARE(activeRate(), 75);

    // A resize at 800 × 600 disarms; a second switch on keeps the first
    // remembered mode to give back.
    DisplayMode again;
    QVERIFY(PrepareVideoMode(again));
    QCOMPARE(again.dmFields, 0u);
    QVERIFY(ApplyVideoMode(VideoMode));

    QVERIFY(RestoreVideoMode());
    QCOMPARE(modes.Current().width, 1024);
    QCOMPARE(rootSize().width, 1024);
    QCOMPARE(rootSize().height, 768);
    QVERIFY(RestoreVideoMode());
    SetDisplayModes(nullptr);
}

void XrandrTest::rateAboveTheCapIsNeverSwitchedOn()
{
    addMode("800x600_120", 800, 600, 76000000, 1056, 600); // 120 Hz

    XrandrDisplayModes modes;
    SetDisplayModes(&modes);
    VideoMode = DisplayMode{};
    QVERIFY(PrepareVideoMode(VideoMode));
    QCOMPARE(VideoMode.dmDisplayFrequency, 100u);
    QVERIFY(ApplyVideoMode(VideoMode));
    QCOMPARE(rootSize().width, 800);
    QCOMPARE(activeRate(), 75); // the fastest mode within the cap
    QVERIFY(RestoreVideoMode());
    QCOMPARE(rootSize().width, 1024);
    SetDisplayModes(nullptr);
}

QTEST_MAIN(XrandrTest)
#include "tst_xrandr.moc"
