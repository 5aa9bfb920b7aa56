#pragma once

#include "display/DisplayModes.h"

#include <memory>

// Display modes through the X RandR extension (1.3 or later), on a connection
// of its own to the display named by DISPLAY. The modes are those of the
// primary output, or of the first connected output that drives a CRTC. X
// cannot change the depth, so every mode has the screen's bits per pixel and
// a mode of another depth fails the test. Switching changes the output's CRTC
// and, when needed, the screen size; the first switch remembers what to give
// back.
class XrandrDisplayModes : public DisplayModes {
public:
    XrandrDisplayModes();
    ~XrandrDisplayModes() override;
    XrandrDisplayModes(const XrandrDisplayModes&) = delete;
    XrandrDisplayModes& operator=(const XrandrDisplayModes&) = delete;

    // False when there is no display or it lacks RandR 1.3; such an object
    // behaves like the null backend.
    bool usable() const;

    bool enumerate(int index, DisplayMode& mode) override;
    bool test(const DisplayMode& mode) override;
    bool switchTo(const DisplayMode& mode) override;
    bool restore() override;
    DisplayFormat current() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
