#include "platform/FlatGlyphButton.h"

#include <QPainter>

namespace {

QImage seeThroughCell(const QImage& strip, int index, int count)
{
    const int width = strip.width() / count;
    QImage cell =
        strip.copy(index * width, 0, width, strip.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = strip.pixel(0, strip.height() - 1) & RGB_MASK;
    for (int y = 0; y < cell.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            if ((row[x] & RGB_MASK) == key)
                row[x] = 0;
    }
    return cell;
}

} // namespace

FlatGlyphButton::FlatGlyphButton(QWidget* parent) : SpeedButton(parent)
{
    SetFlat(true);
}

void FlatGlyphButton::Paint(QPainter& canvas)
{
    const bool held = State() == bstDown || State() == bstExclusive;
    const QColor light = SystemColorValue(SystemColor::BtnHighlight);
    const QColor shadow = SystemColorValue(SystemColor::BtnShadow);
    if (held || (MouseInControl() && isEnabled())) {
        const QColor topLeft = held ? shadow : light;
        const QColor bottomRight = held ? light : shadow;
        canvas.fillRect(0, 0, width(), 1, topLeft);
        canvas.fillRect(0, 0, 1, height(), topLeft);
        canvas.fillRect(0, height() - 1, width(), 1, bottomRight);
        canvas.fillRect(width() - 1, 0, 1, height(), bottomRight);
    }
    if (Glyph().isNull())
        return;
    const int cell = !isEnabled() && NumGlyphs() > 1 ? 1 : 0;
    const QImage image = seeThroughCell(Glyph(), cell, NumGlyphs());
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    if (held)
        at += QPoint(1, 1);
    canvas.drawImage(at, image);
}
