/*
 * Answers pixel questions about a QImage by visiting every pixel, row by row: the bounding box or
 * count of the pixels a predicate accepts, with shortcuts for one exact colour, full opacity and
 * full transparency.
 */
#pragma once

// Pixel questions the widget and picture tests ask of a rendered image.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <functional>

namespace ImageTestKit {

inline QColor At(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// The smallest rectangle holding every pixel `wanted` accepts; empty if none.
inline QRect BoundingBox(const QImage& image, const std::function<bool(QRgb)>& wanted)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A union with the empty starting QRect yields the other rectangle. Matches at (2, 3)
            // and (5, 1) therefore give QRect(2, 1, 4, 3).
            if (wanted(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline QRect BoxOf(const QImage& image, const QColor& color)
{
    // color.rgb() has alpha 255, and the whole QRgb is compared. On an image with alpha, a pixel
    // that is only partly opaque never matches, even if its colour is the same.
    const QRgb rgb = color.rgb();
    return BoundingBox(image, [rgb](QRgb pixel) { return pixel == rgb; });
}

// Where anything other than `color` was painted.
inline QRect BoxNot(const QImage& image, const QColor& color)
{
    const QRgb rgb = color.rgb();
    return BoundingBox(image, [rgb](QRgb pixel) { return pixel != rgb; });
}

inline QRect OpaqueBounds(const QImage& image)
{
    return BoundingBox(image, [](QRgb pixel) { return qAlpha(pixel) == 255; });
}

inline int CountOf(const QImage& image, const std::function<bool(QRgb)>& wanted)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += wanted(image.pixel(x, y));
    }
    return count;
}

inline int CountOf(const QImage& image, const QColor& color)
{
    const QRgb rgb = color.rgb();
    return CountOf(image, [rgb](QRgb pixel) { return pixel == rgb; });
}

inline int OpaqueCount(const QImage& image)
{
    return CountOf(image, [](QRgb pixel) { return qAlpha(pixel) == 255; });
}

inline bool HasTransparentPixel(const QImage& image)
{
    // Only alpha exactly 0 counts. Every pixel is still visited after the first match.
    return CountOf(image, [](QRgb pixel) { return qAlpha(pixel) == 0; }) > 0;
}

} // namespace ImageTestKit
