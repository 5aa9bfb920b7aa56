/*
 * Draws a step's trail into a small bitmap one frame segment at a time, then copies its non-white
 * pixels onto the field picture. drawTrailSegment returns each segment's end so the caller can
 * pass it back as the next segment's start.
 */
#include "field/Trail.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdlib>

namespace {

const QRgb TrailBlack = qRgb(0, 0, 0);
const QRgb TrailGrey = qRgb(128, 128, 128);
const QRgb TrailWhite = qRgb(255, 255, 255);

void setPixel(QImage& image, QPoint p, QRgb colour)
{
    if (image.rect().contains(p))
        image.setPixel(p, colour);
}

// Every pixel from a towards b, b itself left out.
void drawLine(QImage& image, QPoint a, QPoint b, QRgb colour)
{
    // Integer line walk: err carries the error of both axes together, and each pass moves x, y or
    // both one pixel towards b. The loop stops on reaching b without drawing it.
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    QPoint p = a;
    while (p != b) {
        setPixel(image, p, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.ry() += sy;
        }
    }
}

} // namespace

QPoint drawTrailSegment(QImage& trail, QPoint from, StepDelta delta, int frameCount)
{
    // frameCount must exceed 1 so that steps is not zero. For example, a frameCount of 5 gives 4
    // segments, each a quarter of NodeSpacing long.
    const double steps = frameCount - 1;
    // nearbyint rounds halves to even in the default rounding mode.
    const QPoint to(int(std::nearbyint(from.x() + NodeSpacing * delta.dx / steps)),
                    int(std::nearbyint(from.y() + NodeSpacing * delta.dy / steps)));
    // With dx = 1 and dy = 0, beside is (0, −1), one pixel up; with dx = 0 and dy = 1, it is (−1,
    // 0), one pixel left.
    const QPoint beside(-std::abs(delta.dy), -std::abs(delta.dx));
    drawLine(trail, from + beside, to + beside, TrailGrey);
    drawLine(trail, from, to, TrailBlack);
    return to;
}

void copyTrail(const QImage& trail, QImage& field, QPoint at)
{
    for (int y = 0; y < trail.height(); ++y) {
        for (int x = 0; x < trail.width(); ++x) {
            const QRgb pixel = trail.pixel(x, y);
            // Only the RGB part is compared, so white counts as see-through whatever its alpha.
            if ((pixel & RGB_MASK) != (TrailWhite & RGB_MASK))
                setPixel(field, at + QPoint(x, y), pixel);
        }
    }
}
