#pragma once

#include <QImage>

// Still pictures and glyph strips mark their see-through parts with one
// colour: the colour of the picture's bottom-left pixel.
QRgb bottomLeftColor(const QImage& image);

// A copy in which every pixel of the colour `key` is transparent.
QImage withSeeThrough(const QImage& image, QRgb key);
