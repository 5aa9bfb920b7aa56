/*
 * Paints the rounded shadow button. paint either draws the face and shadow as shapes or draws one
 * cell of the glyph strip, then lays the caption over the whole button; when the button is held or
 * latched down, the caption shifts by the shadow offsets. Every setter goes through Assign, so
 * update() is requested only when the stored value really changes. The strip is drawn from a
 * cached copy in which its see-through colour is already applied. That copy is rebuilt only when
 * the glyph's cache key changes.
 */
#include "ui/RoundedButton.h"

#include "platform/SeeThrough.h"
#include "ui/Palette.h"

#include <QPainter>

namespace {

// Stores value only when it differs and reports whether it did. An equal value leaves the field
// untouched and returns false, so the caller skips update().
template <typename T> bool Assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

RoundedButton::RoundedButton(QWidget* owner) : LatchButton(owner)
{
    // Size of a new button until the caller gives it a geometry.
    resize(75, 25);
}

void RoundedButton::setBrush(const CanvasBrush& brush)
{
    if (Assign(m_brush, brush))
        update();
}

void RoundedButton::setPen(const CanvasPen& pen)
{
    if (Assign(m_pen, pen))
        update();
}

void RoundedButton::setRoundX(int value)
{
    if (Assign(m_roundX, value))
        update();
}

void RoundedButton::setRoundY(int value)
{
    if (Assign(m_roundY, value))
        update();
}

void RoundedButton::setShadowColor(const Color& color)
{
    if (Assign(m_shadowColor, color))
        update();
}

void RoundedButton::setShadowOffsX(int value)
{
    if (Assign(m_shadowOffsX, value))
        update();
}

void RoundedButton::setShadowOffsY(int value)
{
    if (Assign(m_shadowOffsY, value))
        update();
}

void RoundedButton::setAlignment(Qt::Alignment alignment)
{
    if (Assign(m_alignment, alignment))
        update();
}

void RoundedButton::paint(QPainter& canvas)
{
    // A null glyph means there is no strip, so the face is drawn from the brush, pen and rounds.
    if (glyph().isNull())
        drawShape(canvas);
    else
        drawGlyph(canvas);

    // The caption is placed in the whole button, not in the face.
    QRect textRect(0, 0, width(), height());
    // Up and Disabled leave the caption in place. Down and Latched move it by the shadow offsets,
    // the same distance the face moves in drawShape.
    if (state() == ButtonState::Down || state() == ButtonState::Latched)
        textRect.translate(m_shadowOffsX, m_shadowOffsY);
    canvas.setFont(font());
    QColor color = fontColor().resolve();
    // A disabled caption is drawn twice: first a white copy one pixel right and down, then the
    // disabled colour over it.
    if (state() == ButtonState::Disabled) {
        drawCaption(canvas, textRect.translated(1, 1), Qt::white);
        color = Palette::DisabledCaption;
    }
    drawCaption(canvas, textRect, color);
}

void RoundedButton::drawShape(QPainter& canvas)
{
    const int w = width();
    const int h = height();
    switch (state()) {
    // Up and Disabled draw the shadow first, with no outline and at the offsets, then the face
    // over it with the offsets taken off its size. The shadow shows only where the face leaves it
    // uncovered.
    case ButtonState::Up:
    case ButtonState::Disabled:
        drawRoundRect(canvas, CanvasPen{.style = Qt::NoPen}, CanvasBrush{m_shadowColor},
                      m_shadowOffsX, m_shadowOffsY, w + 1, h + 1, m_roundX, m_roundY);
        drawRoundRect(canvas, m_pen, m_brush, m_pen.width - 1, m_pen.width - 1, w - m_shadowOffsX,
                      h - m_shadowOffsY, m_roundX, m_roundY);
        break;
    // Pressed buttons draw no shadow. The face alone is drawn starting at the offsets, in the
    // shadow's place.
    case ButtonState::Down:
    case ButtonState::Latched:
        drawRoundRect(canvas, m_pen, m_brush, m_shadowOffsX, m_shadowOffsY, w, h, m_roundX,
                      m_roundY);
        break;
    }
}

void RoundedButton::drawGlyph(QPainter& canvas)
{
    const QImage& strip = seeThroughGlyph();
    // The strip is numGlyphs cells of equal width side by side. For example, an 80-pixel strip
    // with 4 glyphs gives 20-pixel cells, and cell 2 starts at x = 40.
    const int cellWidth = strip.width() / numGlyphs();
    const int cellHeight = strip.height();
    // The state's number is the index of its cell in the strip.
    const int shown = int(state());
    int cell = shown;
    // A state beyond the last cell falls back to cell 0. For example, with a one-cell strip every
    // state uses cell 0.
    if (cell > numGlyphs() - 1)
        cell = 0;

    // The cell is drawn unshifted when the state has its own cell, or when the state is Up or
    // Disabled. Those two never move, even when they fall back to cell 0.
    if (cell == shown || shown == int(ButtonState::Up) || shown == int(ButtonState::Disabled)) {
        canvas.drawImage(QPoint(0, 0), strip, QRect(cell * cellWidth, 0, cellWidth, cellHeight));
        return;
    }
    // Pressed without a cell of its own: cell 0 moves with the face and loses
    // what would stick out of the cell's area.
    const QRect source(0, 0, cellWidth - m_shadowOffsX, cellHeight - m_shadowOffsY);
    // When the offsets reach the cell's size, the source rectangle is empty and nothing is drawn.
    if (source.isValid())
        canvas.drawImage(QPoint(m_shadowOffsX, m_shadowOffsY), strip, source);
}

void RoundedButton::drawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const
{
    if (caption().isEmpty())
        return;
    // Only the horizontal bits of m_alignment are used; any vertical flag is replaced by
    // AlignVCenter.
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter |
                      int(m_alignment & Qt::AlignHorizontal_Mask);
    // The clip is saved and restored, so narrowing it to the caption's rectangle does not affect
    // later painting.
    canvas.save();
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setPen(color);
    canvas.drawText(rect, flags, caption());
    canvas.restore();
}

// The colour of the strip's bottom-left pixel is see-through in every cell.
const QImage& RoundedButton::seeThroughGlyph()
{
    // A different glyph image brings a different cache key, which rebuilds the copy; the same
    // glyph reuses it on every paint.
    if (glyph().cacheKey() == m_seeThroughKey)
        return m_seeThroughGlyph;
    m_seeThroughKey = glyph().cacheKey();
    m_seeThroughGlyph = withSeeThrough(glyph(), bottomLeftColor(glyph()));
    return m_seeThroughGlyph;
}
