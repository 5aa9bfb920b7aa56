#pragma once

#include <QImage>

// Still pictures and glyph strips mark their see-through parts with one
// colour: the colour of the picture's bottom-left pixel.
QRgb BottomLeftColor(const QImage& image);

// A copy in which every pixel of the colour `key` is transparent.
QImage WithSeeThrough(const QImage& image, QRgb key);
