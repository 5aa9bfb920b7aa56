#pragma once

#include <cstdint>
#include <memory>

// The one value of DisplayMode::flags that marks an interlaced mode; a mode
// with any other flags set counts as progressive.
inline constexpr std::uint32_t InterlacedModeFlag = 2;

// One display mode as a backend describes it.
struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t refreshHz = 0;
    std::uint32_t flags = 0;
    // Complete and to be switched to: every mode a backend lists is; the
    // guard's own mode only once it was prepared.
    bool armed = false;
    // What the backend needs to find the mode again (on X: the RandR mode
    // and the output that lists it).
    std::uint64_t backendMode = 0;
    std::uint64_t backendOutput = 0;

    bool interlaced() const { return flags == InterlacedModeFlag; }
    bool operator==(const DisplayMode&) const = default;
};

struct DisplayFormat {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// The display as the guard needs it: the modes of the primary screen by
// index, and testing, switching to and giving back a mode.
class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // Fills `mode` with the description of mode `index`; false past the last.
    virtual bool enumerate(int index, DisplayMode& mode) = 0;
    // Whether switchTo could set `mode`; changes nothing.
    virtual bool test(const DisplayMode& mode) = 0;
    virtual bool switchTo(const DisplayMode& mode) = 0;
    // Gives the display back the mode it had before the first switchTo; true
    // when nothing had been switched.
    virtual bool restore() = 0;
    virtual DisplayFormat current() = 0;
};

// Where switching is not possible (Wayland, offscreen): no modes, nothing to
// switch or give back. The current format is the primary screen's.
class NullDisplayModes : public DisplayModes {
public:
    bool enumerate(int, DisplayMode&) override { return false; }
    bool test(const DisplayMode&) override { return false; }
    bool switchTo(const DisplayMode&) override { return true; }
    bool restore() override { return true; }
    DisplayFormat current() override;
};

// The backend for the platform the program runs on: XRandR on X11 when the
// server offers RandR 1.3, otherwise the null backend.
std::unique_ptr<DisplayModes> createPlatformDisplayModes();

// The backend the guard uses, created for the platform on first use. Tests
// install a fake; nullptr goes back to the platform's.
DisplayModes& activeDisplayModes();
void setDisplayModes(DisplayModes* modes);
