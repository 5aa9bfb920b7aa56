/*
 * Paints a caption-less tool button on top of LatchButton's press and latch logic: a one-pixel
 * frame from the desktop light and shadow colours, then one cell of the glyph strip, centred. The
 * frame is raised while the enabled button has the pointer, and sunken while the button is pressed
 * or latched.
 */
#include "platform/FlatGlyphButton.h"

#include "platform/SeeThrough.h"

#include <QPainter>

FlatGlyphButton::FlatGlyphButton(QWidget* parent) : LatchButton(parent)
{
    // Flat makes LatchButton repaint when the pointer enters or leaves, which the hover frame
    // depends on.
    setFlat(true);
}

void FlatGlyphButton::paint(QPainter& canvas)
{
    const bool held = state() == ButtonState::Down || state() == ButtonState::Latched;
    const QColor light = systemColorValue(SystemColor::BtnHighlight);
    const QColor shadow = systemColorValue(SystemColor::BtnShadow);
    if (held || (mouseInside() && isEnabled())) {
        const QColor topLeft = held ? shadow : light;
        const QColor bottomRight = held ? light : shadow;
        canvas.fillRect(0, 0, width(), 1, topLeft);
        canvas.fillRect(0, 0, 1, height(), topLeft);
        canvas.fillRect(0, height() - 1, width(), 1, bottomRight);
        canvas.fillRect(width() - 1, 0, 1, height(), bottomRight);
    }
    if (glyph().isNull())
        return;
    // Cell 1 is the disabled look, used only when the strip has more than one cell. For example, a
    // 32-pixel strip of 2 glyphs gives cellWidth 16, and a disabled button copies columns 16..31.
    const int cell = !isEnabled() && numGlyphs() > 1 ? 1 : 0;
    const int cellWidth = glyph().width() / numGlyphs();
    // The see-through colour comes from the bottom-left pixel of the whole strip and is applied to
    // the cut cell.
    const QImage image = withSeeThrough(
        glyph().copy(cell * cellWidth, 0, cellWidth, glyph().height()), bottomLeftColor(glyph()));
    // Integer centring: a 23-pixel button with a 16-pixel glyph puts it at x = 7 / 2 = 3.
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    if (held)
        at += QPoint(1, 1);
    canvas.drawImage(at, image);
}
