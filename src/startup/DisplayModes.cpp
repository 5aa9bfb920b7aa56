#include "startup/DisplayModes.h"

#include "startup/XrandrDisplayModes.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Not owned here: whoever calls SetDisplayModes keeps the object alive.
DisplayModes* installed = nullptr;

std::unique_ptr<DisplayModes>& platformModes()
{
    // Created on the first request and kept for the rest of the program.
    static std::unique_ptr<DisplayModes> instance;
    return instance;
}

} // namespace

// Reports the primary screen's size and depth; without a screen it reports a default-constructed
// format.
DisplayFormat NullDisplayModes::Current()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->size().width(), screen->size().height(), screen->depth()};
}

std::unique_ptr<DisplayModes> CreatePlatformDisplayModes()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto xrandr = std::make_unique<XrandrDisplayModes>();
        if (xrandr->Usable())
            return xrandr;
    }
    return std::make_unique<NullDisplayModes>();
}

DisplayModes& ActiveDisplayModes()
{
    if (installed)
        return *installed;
    if (!platformModes())
        platformModes() = CreatePlatformDisplayModes();
    return *platformModes();
}

// Passing nullptr goes back to the platform backend.
void SetDisplayModes(DisplayModes* modes)
{
    installed = modes;
}
