#pragma once

#include "startup/DisplayModes.h"

#include <QString>

#include <cstdint>

// The armed 800 × 600 mode, switched on whenever the program becomes active;
// disarmed (dmFields 0) at start.
extern DisplayMode VideoMode;

inline const QString MsgVideoModeFailed =
    QStringLiteral("Ошибка! Не удается перейти в графический режим 800х600. Установите этот режим "
                   "вручную и повторите запуск программы.");

// Picks the enumerated mode of `width` × `height` (and `depth` bits per
// pixel; 0: any) with the highest refresh rate, skipping interlaced ones; on
// a tie the first enumerated wins. Fills `mode` with it and answers true, or
// answers false leaving `mode` untouched.
bool FindBestMode(DisplayMode& mode, std::int32_t width, std::int32_t height, std::int32_t depth);

// Arms `mode` with the best 800 × 600 mode at 32, else 16, bits per pixel, at
// most 100 Hz, and tests it; a failed test shows the error box and leaves it
// armed. Disarms it when the screen is 800 × 600 at 16 or 32 bits already or
// no such mode exists. Never switches the display.
bool PrepareVideoMode(DisplayMode& mode);

// Switches to `mode` if it is armed; true and nothing done otherwise.
bool ApplyVideoMode(const DisplayMode& mode);

// Gives the display back its normal mode; true when it was never switched.
bool RestoreVideoMode();
