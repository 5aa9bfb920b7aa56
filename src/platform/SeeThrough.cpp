/*
 * Finds a picture's see-through colour and makes every pixel of it transparent in an ARGB32 copy.
 */
#include "platform/SeeThrough.h"

QRgb bottomLeftColor(const QImage& image)
{
    return image.isNull() ? 0 : image.pixel(0, image.height() - 1);
}

QImage withSeeThrough(const QImage& image, QRgb key)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is ignored on both sides, so any pixel with the key's RGB matches.
    key &= RGB_MASK;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((row[x] & RGB_MASK) == key)
                row[x] = 0;
    }
    return result;
}
