/*
 * Switches the primary screen's display mode through a private X connection and RandR 1.3
 * requests. Every public call reads the configuration anew through scene(), which picks the
 * primary output or else the first connected output with a CRTC. plan() checks the depth, maps the
 * record onto one of that output's modes and works out the screen size all lit CRTCs need.
 * configure() applies a plan under an ErrorTrap, growing the screen before the CRTC changes and
 * shrinking it after. The first switchTo stores the prior CRTC state and screen size in Saved, and
 * restore, also run by the destructor, puts it back and forgets it.
 */
#include "display/XrandrDisplayModes.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Xlib's headers define macros (None, Bool, Status) that clash with Qt's;
// they come after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

struct ResourcesDeleter {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputDeleter {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcDeleter {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesDeleter>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputDeleter>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcDeleter>;

// Catches the X errors of the requests made while it lives, instead of
// letting Xlib's default handler end the program over a refused mode.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display)
    {
        // The flag is static because the Xlib handler is a plain function; each trap clears it, so
        // only errors raised while this trap lives count.
        s_failed = false;
        m_previous = XSetErrorHandler(&record);
    }
    ~ErrorTrap()
    {
        // Syncing first makes the server deliver the errors of this scope's requests to record
        // before the previous handler returns.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed()
    {
        // Requests are asynchronous, so without the round trip an error for a request already sent
        // could still be on its way.
        XSync(m_display, False);
        return s_failed;
    }

private:
    static int record(Display*, XErrorEvent*)
    {
        s_failed = true;
        return 0;
    }

    static inline bool s_failed = false;
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

bool isInterlaced(const XRRModeInfo& mode)
{
    return (mode.modeFlags & RR_Interlace) != 0;
}

// Rate = dotClock / (hTotal * vTotal). For example, 148500000 / (2200 * 1125) = 60 Hz. Double scan
// doubles the lines per frame, while interlacing halves them to give the field rate. A zero total
// yields 0 rather than a division by zero.
int refreshRate(const XRRModeInfo& mode)
{
    double vTotal = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan)
        vTotal *= 2;
    if (isInterlaced(mode))
        vTotal /= 2;
    if (mode.hTotal == 0 || vTotal == 0)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(mode.dotClock) /
                                        (static_cast<double>(mode.hTotal) * vTotal)));
}

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A mode's size on the screen, turned with the CRTC.
Size shownSize(const XRRModeInfo& mode, Rotation rotation)
{
    // A CRTC turned by 90 or 270 degrees shows the mode with width and height swapped: 1920x1080
    // becomes 1080x1920.
    const int w = static_cast<int>(mode.width);
    const int h = static_cast<int>(mode.height);
    if (rotation & (RR_Rotate_90 | RR_Rotate_270))
        return {h, w};
    return {w, h};
}

// Linear search of the resources' mode table by id; nullptr when the id is not in it.
const XRRModeInfo* findMode(const XRRScreenResources& res, RRMode id)
{
    for (int i = 0; i < res.nmode; ++i) {
        if (res.modes[i].id == id)
            return &res.modes[i];
    }
    return nullptr;
}

// What the first switch found, to be given back.
struct Saved {
    // The CRTC, its mode, position, rotation and outputs as they were before the first switch,
    // plus the screen size at that time.
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    Size screen;
};

// A switch of one CRTC to one mode, with the screen size it needs.
struct Plan {
    RRCrtc crtc = 0;
    // Owned CRTC info; switchTo reads the current mode, position, rotation and outputs from it.
    CrtcInfo crtcInfo;
    RRMode mode = 0;
    Size screen;
};

} // namespace

struct XrandrDisplayModes::Private {
    Display* display = nullptr;
    Window root = 0;
    // Stored bits per pixel of the default depth; every enumerated mode carries it, and plan
    // rejects any other value.
    int bitsPerPixel = 0;
    // Millimetres per pixel at start-up; setScreenSize keeps the physical size in proportion to
    // them.
    double mmPerPixelX = 0;
    double mmPerPixelY = 0;
    bool usable = false;
    // Engaged from the first switchTo until a restore succeeds.
    std::optional<Saved> saved;

    Resources resources(bool probe) const
    {
        // With probe set the server re-probes the outputs, which is slower; otherwise it returns
        // the configuration it already knows.
        return Resources(probe ? XRRGetScreenResources(display, root)
                               : XRRGetScreenResourcesCurrent(display, root));
    }

    OutputInfo outputInfo(XRRScreenResources* res, RROutput output) const
    {
        return OutputInfo(XRRGetOutputInfo(display, res, output));
    }

    CrtcInfo crtcInfo(XRRScreenResources* res, RRCrtc crtc) const
    {
        return CrtcInfo(XRRGetCrtcInfo(display, res, crtc));
    }

    static bool drives(const XRROutputInfo* info)
    {
        return info && info->connection == RR_Connected && info->crtc != 0;
    }

    // The primary output if it shows something, else the first connected
    // output with a CRTC; 0 when there is none.
    RROutput pickOutput(XRRScreenResources* res) const
    {
        // XRRGetOutputPrimary can return 0 when no primary is set. The loop also checks that the
        // primary is among this resource's outputs. Each OutputInfo temporary is freed at the end
        // of its expression.
        const RROutput primary = XRRGetOutputPrimary(display, root);
        for (int i = 0; i < res->noutput; ++i) {
            if (res->outputs[i] == primary && drives(outputInfo(res, primary).get()))
                return primary;
        }
        for (int i = 0; i < res->noutput; ++i) {
            if (drives(outputInfo(res, res->outputs[i]).get()))
                return res->outputs[i];
        }
        return 0;
    }

    // The current configuration and its output; asks the server to probe the
    // outputs only when it reports none without probing.
    struct Scene {
        Resources res;
        RROutput output = 0;
        OutputInfo info;
    };
    std::optional<Scene> scene() const
    {
        Scene s;
        // The unprobed query comes first. Each new assignment to s.res frees the previous
        // resources, and the result is nullopt when neither pass finds a driving output.
        for (bool probe : {false, true}) {
            s.res = resources(probe);
            if (!s.res)
                continue;
            s.output = pickOutput(s.res.get());
            if (s.output != 0) {
                s.info = outputInfo(s.res.get(), s.output);
                return s;
            }
        }
        return std::nullopt;
    }

    Size screenSize() const
    {
        Window rootReturn = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        // The root window's geometry is the screen size in pixels.
        XGetGeometry(display, root, &rootReturn, &x, &y, &width, &height, &border, &depth);
        return {static_cast<int>(width), static_cast<int>(height)};
    }

    // The output's mode that `mode` stands for: its own RandR mode while that
    // still has the record's rate, else the output's mode of the record's
    // size with the highest rate not above the record's (the record's rate
    // may have been lowered to stay within what the monitor can follow).
    RRMode resolve(const Scene& s, Rotation rotation, const DisplayMode& mode) const
    {
        // Candidates are compared by their rotated size, the size enumerate reports. With a record
        // of 1920x1080 at 60 Hz and candidates at 75, 60, 59 and 50 Hz, 75 is skipped and the
        // first 60 Hz mode wins. The strict > keeps the earliest mode among equal rates. 0 means
        // no mode fits.
        const bool interlaced = mode.interlaced();
        const Size wanted{static_cast<int>(mode.width), static_cast<int>(mode.height)};
        const int rate = static_cast<int>(mode.refreshHz);
        RRMode best = 0;
        int bestRate = -1;
        for (int i = 0; i < s.info->nmode; ++i) {
            const XRRModeInfo* info = findMode(*s.res, s.info->modes[i]);
            if (!info || shownSize(*info, rotation) != wanted || isInterlaced(*info) != interlaced)
                continue;
            const int r = refreshRate(*info);
            if (r == rate && info->id == mode.backendMode && s.output == mode.backendOutput)
                return info->id;
            if (r <= rate && r > bestRate) {
                best = info->id;
                bestRate = r;
            }
        }
        return best;
    }

    // The screen that holds every lit CRTC, with `crtc` showing `size`.
    Size neededScreen(const Scene& s, RRCrtc crtc, const XRRCrtcInfo& ours, Size size) const
    {
        // Only right and bottom edges matter. For example, ours at (1920,0) showing 1280x1024
        // needs at least 3200x1024, and every other CRTC with a mode can widen that. CRTCs with
        // mode 0 are off and are skipped.
        Size screen{ours.x + size.width, ours.y + size.height};
        for (int i = 0; i < s.res->ncrtc; ++i) {
            if (s.res->crtcs[i] == crtc)
                continue;
            CrtcInfo other = crtcInfo(s.res.get(), s.res->crtcs[i]);
            if (!other || other->mode == 0)
                continue;
            screen.width = std::max(screen.width, other->x + static_cast<int>(other->width));
            screen.height = std::max(screen.height, other->y + static_cast<int>(other->height));
        }
        return screen;
    }

    bool screenSizeAllowed(Size size) const
    {
        int minW = 0;
        int minH = 0;
        int maxW = 0;
        int maxH = 0;
        // A failed range query counts as not allowed.
        if (!XRRGetScreenSizeRange(display, root, &minW, &minH, &maxW, &maxH))
            return false;
        return size.width >= minW && size.width <= maxW && size.height >= minH &&
               size.height <= maxH;
    }

    std::optional<Plan> plan(const Scene& s, const DisplayMode& mode) const
    {
        // X cannot change depth, so a record of another bits-per-pixel cannot be planned.
        if (static_cast<int>(mode.bitsPerPixel) != bitsPerPixel)
            return std::nullopt;
        Plan p;
        // The CRTC that currently drives the chosen output.
        p.crtc = s.info->crtc;
        p.crtcInfo = crtcInfo(s.res.get(), p.crtc);
        if (!p.crtcInfo)
            return std::nullopt;
        p.mode = resolve(s, p.crtcInfo->rotation, mode);
        if (p.mode == 0)
            return std::nullopt;
        const Size size = shownSize(*findMode(*s.res, p.mode), p.crtcInfo->rotation);
        p.screen = neededScreen(s, p.crtc, *p.crtcInfo, size);
        if (!screenSizeAllowed(p.screen))
            return std::nullopt;
        return p;
    }

    void setScreenSize(Size size) const
    {
        // For example, 1920 px at 0.265 mm/px is reported as 509 mm.
        XRRSetScreenSize(display, root, size.width, size.height,
                         static_cast<int>(std::lround(size.width * mmPerPixelX)),
                         static_cast<int>(std::lround(size.height * mmPerPixelY)));
    }

    // Sets one CRTC and then the screen to `screen`. A larger screen comes
    // first so that the CRTC fits it; a smaller one after, once nothing lies
    // outside it.
    bool configure(XRRScreenResources* res, RRCrtc crtc, RRMode mode, int x, int y,
                   Rotation rotation, std::vector<RROutput> outputs, Size screen) const
    {
        // The trap covers every size and CRTC request below until the final check.
        ErrorTrap trap(display);
        const Size before = screenSize();
        // Each dimension is the larger of the current and target sizes, so the CRTC fits both
        // before and after the change.
        const Size roomy{std::max(before.width, screen.width),
                         std::max(before.height, screen.height)};
        if (roomy != before)
            setScreenSize(roomy);
        const Status status =
            XRRSetCrtcConfig(display, res, crtc, CurrentTime, x, y, mode, rotation, outputs.data(),
                             static_cast<int>(outputs.size()));
        // A refused CRTC change takes back any growth, so the screen stays as it was.
        if (status != RRSetConfigSuccess) {
            if (roomy != before)
                setScreenSize(before);
            return false;
        }
        // Shrinking only after the CRTC has its new mode keeps every CRTC inside the screen.
        if (screen != roomy)
            setScreenSize(screen);
        // The sync in failed() also catches asynchronous errors from the size requests.
        return !trap.failed();
    }
};

XrandrDisplayModes::XrandrDisplayModes() : d(std::make_unique<Private>())
{
    // The display Qt talks to, on a connection of our own.
    QByteArray name;
    // Takes the display name from Qt's own connection; when there is none, the empty name lets
    // XOpenDisplay use DISPLAY.
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* qtDisplay = x11->display())
            name = XDisplayString(qtDisplay);
    }
    d->display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    // Without a display the object stays unusable and the destructor does nothing.
    if (!d->display)
        return;
    const int screen = DefaultScreen(d->display);
    d->root = RootWindow(d->display, screen);
    // max(1, …) keeps a zero pixel count from dividing by zero.
    d->mmPerPixelX = static_cast<double>(DisplayWidthMM(d->display, screen)) /
                     std::max(1, DisplayWidth(d->display, screen));
    d->mmPerPixelY = static_cast<double>(DisplayHeightMM(d->display, screen)) /
                     std::max(1, DisplayHeight(d->display, screen));

    // Bits per pixel as stored, which is 32 for the usual depth 24.
    const int depth = DefaultDepth(d->display, screen);
    // The depth is the fallback when no pixmap format lists it; otherwise the last matching entry
    // wins.
    d->bitsPerPixel = depth;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(d->display, &count)) {
        for (int i = 0; i < count; ++i) {
            if (formats[i].depth == depth)
                d->bitsPerPixel = formats[i].bits_per_pixel;
        }
        XFree(formats);
    }

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Short-circuits, so the version is queried only when the extension exists; 1.3 or later is
    // required.
    d->usable = XRRQueryExtension(d->display, &eventBase, &errorBase) &&
                XRRQueryVersion(d->display, &major, &minor) &&
                (major > 1 || (major == 1 && minor >= 3));
}

XrandrDisplayModes::~XrandrDisplayModes()
{
    if (!d->display)
        return;
    // The display must not stay switched when the program ends without
    // giving it back.
    if (d->usable)
        restore();
    XCloseDisplay(d->display);
}

bool XrandrDisplayModes::usable() const
{
    return d->usable;
}

bool XrandrDisplayModes::enumerate(int index, DisplayMode& mode)
{
    // Indices refer to the output's mode list as read in this call, so a configuration change
    // between calls can shift them.
    if (!d->usable || index < 0)
        return false;
    const auto s = d->scene();
    if (!s || index >= s->info->nmode)
        return false;
    const XRRModeInfo* info = findMode(*s->res, s->info->modes[index]);
    CrtcInfo crtc = d->crtcInfo(s->res.get(), s->info->crtc);
    if (!info || !crtc)
        return false;
    // Sizes are reported as shown, after the CRTC's rotation.
    const Size size = shownSize(*info, crtc->rotation);
    mode = DisplayMode{};
    mode.width = static_cast<std::uint32_t>(size.width);
    mode.height = static_cast<std::uint32_t>(size.height);
    mode.bitsPerPixel = static_cast<std::uint32_t>(d->bitsPerPixel);
    mode.refreshHz = static_cast<std::uint32_t>(refreshRate(*info));
    // Only InterlacedModeFlag or 0, matching DisplayMode::interlaced.
    mode.flags = isInterlaced(*info) ? InterlacedModeFlag : 0;
    // Enumerated modes are complete and ready to be switched to.
    mode.armed = true;
    // The id and output let resolve find this exact mode again while its rate is unchanged.
    mode.backendMode = info->id;
    mode.backendOutput = s->output;
    return true;
}

bool XrandrDisplayModes::test(const DisplayMode& mode)
{
    if (!d->usable)
        return false;
    const auto s = d->scene();
    return s && d->plan(*s, mode).has_value();
}

bool XrandrDisplayModes::switchTo(const DisplayMode& mode)
{
    // Unusable objects act like the null backend and report success.
    if (!d->usable)
        return true;
    const auto s = d->scene();
    if (!s)
        return false;
    const auto p = d->plan(*s, mode);
    if (!p)
        return false;
    const XRRCrtcInfo& crtc = *p->crtcInfo;
    std::vector<RROutput> outputs(crtc.outputs, crtc.outputs + crtc.noutput);
    // Recorded only on the first switch, so later switches still restore to the original. It is
    // also recorded before the no-op check, so even an unchanged switch arms restore.
    if (!d->saved)
        d->saved =
            Saved{p->crtc, crtc.mode, crtc.x, crtc.y, crtc.rotation, outputs, d->screenSize()};
    // Nothing is sent when both the mode and the screen size already match.
    if (p->mode == crtc.mode && p->screen == d->screenSize())
        return true;
    // Keeps the CRTC's position, rotation and outputs and changes only its mode and the screen
    // size.
    return d->configure(s->res.get(), p->crtc, p->mode, crtc.x, crtc.y, crtc.rotation, outputs,
                        p->screen);
}

bool XrandrDisplayModes::restore()
{
    // True when nothing was switched or when the object is unusable.
    if (!d->usable || !d->saved)
        return true;
    const Resources res = d->resources(false);
    if (!res)
        return false;
    const Saved& saved = *d->saved;
    CrtcInfo crtc = d->crtcInfo(res.get(), saved.crtc);
    if (!crtc)
        return false;
    // Reconfigures only when something differs from what was saved.
    if (crtc->mode != saved.mode || crtc->x != saved.x || crtc->y != saved.y ||
        crtc->rotation != saved.rotation || d->screenSize() != saved.screen) {
        if (!d->configure(res.get(), saved.crtc, saved.mode, saved.x, saved.y, saved.rotation,
                          saved.outputs, saved.screen))
            return false;
    }
    // Cleared only after success, so a failed restore can be tried again, including by the
    // destructor.
    d->saved.reset();
    return true;
}

DisplayFormat XrandrDisplayModes::current()
{
    // Falls back to the root window size when there is no scene or the CRTC is off.
    Size size = d->display ? d->screenSize() : Size{};
    if (d->usable) {
        if (const auto s = d->scene()) {
            CrtcInfo crtc = d->crtcInfo(s->res.get(), s->info->crtc);
            if (crtc && crtc->mode != 0) {
                if (const XRRModeInfo* info = findMode(*s->res, crtc->mode))
                    size = shownSize(*info, crtc->rotation);
            }
        }
    }
    return {size.width, size.height, d->bitsPerPixel};
}
