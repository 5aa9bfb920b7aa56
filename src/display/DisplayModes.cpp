/*
 * Chooses the display-mode backend the program uses. An installed override wins; otherwise a
 * platform backend is built on the first call and kept until program exit. Under the xcb platform
 * that is XRandR when it is usable, and the null backend in every other case.
 */
#include "display/DisplayModes.h"

#include "display/XrandrDisplayModes.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Not owned: whoever calls setDisplayModes keeps the object alive while it stays installed.
DisplayModes* installed = nullptr;

std::unique_ptr<DisplayModes>& platformModes()
{
    // Function-local static, so the platform backend is built lazily and destroyed at exit, when
    // the XRandR destructor restores any switched mode.
    static std::unique_ptr<DisplayModes> instance;
    return instance;
}

} // namespace

DisplayFormat NullDisplayModes::current()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->size().width(), screen->size().height(), screen->depth()};
}

std::unique_ptr<DisplayModes> createPlatformDisplayModes()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto xrandr = std::make_unique<XrandrDisplayModes>();
        if (xrandr->usable())
            return xrandr;
    }
    return std::make_unique<NullDisplayModes>();
}

DisplayModes& activeDisplayModes()
{
    if (installed)
        return *installed;
    if (!platformModes())
        platformModes() = createPlatformDisplayModes();
    return *platformModes();
}

void setDisplayModes(DisplayModes* modes)
{
    installed = modes;
}
