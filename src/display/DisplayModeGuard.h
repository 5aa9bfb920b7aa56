#pragma once

#include "display/DisplayModes.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

inline const QString DisplayModeFailedText =
    QStringLiteral("Ошибка! Не удается перейти в графический режим 800х600. Установите этот режим "
                   "вручную и повторите запуск программы.");

// Picks the enumerated mode of `width` × `height` (and `depth` bits per
// pixel; 0: any) with the highest refresh rate, skipping interlaced ones; on
// a tie the first enumerated wins. Fills `mode` with it and answers true, or
// answers false leaving `mode` untouched.
bool findBestMode(DisplayMode& mode, std::int32_t width, std::int32_t height, std::int32_t depth);

// Keeps the 800 × 600 mode the program wants while it is maximised: armed
// when the window is maximised, switched on whenever the program becomes
// active and given back when it stops being active. Disarmed at start. Works
// on the active display backend.
class DisplayModeGuard {
public:
    const DisplayMode& mode() const { return m_mode; }
    void setMode(const DisplayMode& mode) { m_mode = mode; }

    // Arms the best 800 × 600 mode at 32, else 16, bits per pixel, at most
    // 100 Hz, and tests it; a failed test shows the error box and leaves it
    // armed. Disarms it when the screen is 800 × 600 at 16 or 32 bits already
    // or no such mode exists. Never switches the display.
    bool prepare();

    // A maximised window prepares the mode; any other state does nothing.
    // Answers whether it prepared.
    bool prepareForWindowState(Qt::WindowStates state);

    // Switches to the mode if it is armed; true and nothing done otherwise.
    bool apply() const;

    // Gives the display back its normal mode; true when it was never switched.
    bool restore() const;

private:
    DisplayMode m_mode;
};
