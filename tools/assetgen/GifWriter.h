#pragma once

#include <QRgb>
#include <QString>

#include <vector>

struct Animation;

// A GIF colour table: index 0 is the transparent colour, the others are opaque.
struct GifPalette {
    std::vector<QRgb> colours;
};

// Builds a palette of at most 256 entries from the opaque pixels (alpha of
// half or more) of the given animations. Flat colours are kept exactly;
// antialiasing blends are covered as closely as the room allows.
GifPalette buildPalette(const std::vector<const Animation*>& animations);

// Writes the animation with that palette: every frame full size, mapped to the
// nearest colour without dithering, alpha below half becomes index 0. Each
// frame carries a graphic control extension with the animation's delay and
// "restore to background" disposal, so that viewers show every frame alone.
// Returns an empty string on success, otherwise the error.
QString writeGif(const QString& path, const Animation& animation, const GifPalette& palette);
