/*
 * Chooses and holds the 800 × 600 display mode on the active backend. prepare records the current
 * screen and, unless it is 800 × 600 already, arms the best match found by findBestMode. apply
 * switches to that mode only once it is armed.
 */
#include "display/DisplayModeGuard.h"

#include "display/MessageBox.h"

bool findBestMode(DisplayMode& mode, std::int32_t width, std::int32_t height, std::int32_t depth)
{
    DisplayModes& modes = activeDisplayModes();
    int best = -1;
    DisplayMode candidate;
    for (int i = 0; modes.enumerate(i, candidate); ++i) {
        if (candidate.width != static_cast<std::uint32_t>(width) ||
            candidate.height != static_cast<std::uint32_t>(height))
            continue;
        if (candidate.interlaced())
            continue;
        if (depth != 0 && candidate.bitsPerPixel != static_cast<std::uint32_t>(depth))
            continue;
        // Strictly lower, so of equal rates the first enumerated stays.
        if (best < 0 || mode.refreshHz < candidate.refreshHz) {
            // Only the rate goes into mode while scanning, as the best to beat; the first match is
            // taken whatever mode held before.
            mode.refreshHz = candidate.refreshHz;
            best = i;
        }
    }
    if (best < 0)
        return false;
    // Enumerating the winning index again fills every field of mode.
    return modes.enumerate(best, mode);
}

bool DisplayModeGuard::prepare()
{
    DisplayModes& modes = activeDisplayModes();
    const DisplayFormat current = modes.current();
    m_mode.width = static_cast<std::uint32_t>(current.width);
    m_mode.height = static_cast<std::uint32_t>(current.height);
    m_mode.bitsPerPixel = static_cast<std::uint32_t>(current.bitsPerPixel);
    m_mode.armed = false;

    // The screen is already right: the answer is true with the mode unarmed, so apply does
    // nothing.
    if (current.width == 800 && current.height == 600 &&
        (current.bitsPerPixel == 16 || current.bitsPerPixel == 32))
        return true;

    // 16 bits is tried only when no 32-bit 800 × 600 mode exists.
    if (!findBestMode(m_mode, 800, 600, 32) && !findBestMode(m_mode, 800, 600, 16))
        return false;
    // Stay within what any monitor that shows 800 × 600 can follow.
    if (m_mode.refreshHz > 100)
        m_mode.refreshHz = 100;
    m_mode.armed = true;

    if (modes.test(m_mode))
        return true;
    showMessageBox(DisplayModeFailedText, MessageIcon::Error);
    return false;
}

bool DisplayModeGuard::prepareForWindowState(Qt::WindowStates state)
{
    // A minimised window is skipped even when its maximised flag is set.
    if (!state.testFlag(Qt::WindowMaximized) || state.testFlag(Qt::WindowMinimized))
        return false;
    prepare();
    return true;
}

bool DisplayModeGuard::apply() const
{
    if (!m_mode.armed)
        return true;
    return activeDisplayModes().switchTo(m_mode);
}

bool DisplayModeGuard::restore() const
{
    return activeDisplayModes().restore();
}
