/*
 * Chooses an 800 × 600 display mode and switches to it through the backend from
 * ActiveDisplayModes. PrepareVideoMode first fills a mode with the current format and marks it
 * disarmed (dmFields 0). It then asks FindBestMode for a match and arms the mode by setting
 * dmFields. ApplyVideoMode switches only to an armed mode, and RestoreVideoMode undoes the switch.
 */
#include "startup/CheckVideo.h"

#include "startup/MessageBox.h"

DisplayMode VideoMode;

bool FindBestMode(DisplayMode& mode, std::int32_t width, std::int32_t height, std::int32_t depth)
{
    DisplayModes& modes = ActiveDisplayModes();
    int best = -1;
    DisplayMode candidate;
    // Enumerate answers false past the last index, which ends the loop.
    for (int i = 0; modes.Enumerate(i, candidate); ++i) {
        if (candidate.dmPelsWidth != static_cast<std::uint32_t>(width) ||
            candidate.dmPelsHeight != static_cast<std::uint32_t>(height))
            continue;
        // Only a flags value that equals the interlaced flag exactly is skipped.
        if (candidate.dmDisplayFlags == DisplayFlagInterlaced)
            continue;
        if (depth != 0 && candidate.dmBitsPerPel != static_cast<std::uint32_t>(depth))
            continue;
        // Strictly lower, so of equal rates the first enumerated stays.
        if (best < 0 || mode.dmDisplayFrequency < candidate.dmDisplayFrequency) {
            mode.dmDisplayFrequency = candidate.dmDisplayFrequency;
            best = i;
        }
    }
    if (best < 0)
        return false;
    // The chosen index is read again so that mode takes every field of that entry, not just its
    // rate.
    return modes.Enumerate(best, mode);
}

bool PrepareVideoMode(DisplayMode& mode)
{
    DisplayModes& modes = ActiveDisplayModes();
    const DisplayFormat current = modes.Current();
    // Every early return below leaves mode holding the current format and disarmed.
    mode.dmPelsWidth = static_cast<std::uint32_t>(current.width);
    mode.dmPelsHeight = static_cast<std::uint32_t>(current.height);
    mode.dmBitsPerPel = static_cast<std::uint32_t>(current.bitsPerPixel);
    mode.dmFields = 0;

    if (current.width == 800 && current.height == 600 &&
        (current.bitsPerPixel == 16 || current.bitsPerPixel == 32))
        return true;

    // 32 bits per pixel are tried first, and 16 only when no 32-bit mode exists.
    if (!FindBestMode(mode, 800, 600, 32) && !FindBestMode(mode, 800, 600, 16))
        return false;
    // Stay within what any monitor that shows 800 × 600 can follow.
    if (mode.dmDisplayFrequency > 100)
        mode.dmDisplayFrequency = 100;
    mode.dmFields = DisplayModeFields;

    if (modes.Test(mode))
        return true;
    // dmFields stays set here, so the mode remains armed after the failed test.
    ShowMessageBox(MsgVideoModeFailed, MessageIcon::Error);
    return false;
}

bool ApplyVideoMode(const DisplayMode& mode)
{
    if (mode.dmFields == 0)
        return true;
    return ActiveDisplayModes().Switch(mode);
}

bool RestoreVideoMode()
{
    return ActiveDisplayModes().Restore();
}
