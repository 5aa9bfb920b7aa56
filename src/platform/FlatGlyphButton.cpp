#include "platform/FlatGlyphButton.h"

#include "platform/SeeThrough.h"

#include <QPainter>

FlatGlyphButton::FlatGlyphButton(QWidget* parent) : LatchButton(parent)
{
    SetFlat(true);
}

void FlatGlyphButton::Paint(QPainter& canvas)
{
    const bool held = State() == ButtonState::Down || State() == ButtonState::Latched;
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
    const int cellWidth = Glyph().width() / NumGlyphs();
    const QImage image = WithSeeThrough(
        Glyph().copy(cell * cellWidth, 0, cellWidth, Glyph().height()), BottomLeftColor(Glyph()));
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    if (held)
        at += QPoint(1, 1);
    canvas.drawImage(at, image);
}
