#include "ui/RoundedButton.h"

#include "platform/SeeThrough.h"

#include <QPainter>

namespace {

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
    resize(75, 25);
}

void RoundedButton::SetBrush(const CanvasBrush& brush)
{
    if (Assign(m_brush, brush))
        update();
}

void RoundedButton::SetPen(const CanvasPen& pen)
{
    if (Assign(m_pen, pen))
        update();
}

void RoundedButton::SetRoundX(int value)
{
    if (Assign(m_roundX, value))
        update();
}

void RoundedButton::SetRoundY(int value)
{
    if (Assign(m_roundY, value))
        update();
}

void RoundedButton::SetShadowColor(const Color& color)
{
    if (Assign(m_shadowColor, color))
        update();
}

void RoundedButton::SetShadowOffsX(int value)
{
    if (Assign(m_shadowOffsX, value))
        update();
}

void RoundedButton::SetShadowOffsY(int value)
{
    if (Assign(m_shadowOffsY, value))
        update();
}

void RoundedButton::SetAlignment(Qt::Alignment alignment)
{
    if (Assign(m_alignment, alignment))
        update();
}

void RoundedButton::Paint(QPainter& canvas)
{
    if (Glyph().isNull())
        DrawShape(canvas);
    else
        DrawGlyph(canvas);

    // The caption is placed in the whole button, not in the face.
    QRect textRect(0, 0, width(), height());
    if (State() == ButtonState::Down || State() == ButtonState::Latched)
        textRect.translate(m_shadowOffsX, m_shadowOffsY);
    canvas.setFont(font());
    QColor color = FontColor().Resolve();
    if (State() == ButtonState::Disabled) {
        DrawCaption(canvas, textRect.translated(1, 1), Qt::white);
        color = QColor(128, 128, 128);
    }
    DrawCaption(canvas, textRect, color);
}

void RoundedButton::DrawShape(QPainter& canvas)
{
    const int w = width();
    const int h = height();
    switch (State()) {
    case ButtonState::Up:
    case ButtonState::Disabled:
        DrawRoundRect(canvas, CanvasPen{.style = Qt::NoPen}, CanvasBrush{m_shadowColor},
                      m_shadowOffsX, m_shadowOffsY, w + 1, h + 1, m_roundX, m_roundY);
        DrawRoundRect(canvas, m_pen, m_brush, m_pen.width - 1, m_pen.width - 1, w - m_shadowOffsX,
                      h - m_shadowOffsY, m_roundX, m_roundY);
        break;
    case ButtonState::Down:
    case ButtonState::Latched:
        DrawRoundRect(canvas, m_pen, m_brush, m_shadowOffsX, m_shadowOffsY, w, h, m_roundX,
                      m_roundY);
        break;
    }
}

void RoundedButton::DrawGlyph(QPainter& canvas)
{
    const QImage& strip = SeeThroughGlyph();
    const int cellWidth = strip.width() / NumGlyphs();
    const int cellHeight = strip.height();
    const int state = int(State());
    int cell = state;
    if (cell > NumGlyphs() - 1)
        cell = 0;

    if (cell == state || state == int(ButtonState::Up) || state == int(ButtonState::Disabled)) {
        canvas.drawImage(QPoint(0, 0), strip, QRect(cell * cellWidth, 0, cellWidth, cellHeight));
        return;
    }
    // Pressed without a cell of its own: cell 0 moves with the face and loses
    // what would stick out of the cell's area.
    const QRect source(0, 0, cellWidth - m_shadowOffsX, cellHeight - m_shadowOffsY);
    if (source.isValid())
        canvas.drawImage(QPoint(m_shadowOffsX, m_shadowOffsY), strip, source);
}

void RoundedButton::DrawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const
{
    if (Caption().isEmpty())
        return;
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter |
                      int(m_alignment & Qt::AlignHorizontal_Mask);
    canvas.save();
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setPen(color);
    canvas.drawText(rect, flags, Caption());
    canvas.restore();
}

// The colour of the strip's bottom-left pixel is see-through in every cell.
const QImage& RoundedButton::SeeThroughGlyph()
{
    if (Glyph().cacheKey() == m_seeThroughKey)
        return m_seeThroughGlyph;
    m_seeThroughKey = Glyph().cacheKey();
    m_seeThroughGlyph = WithSeeThrough(Glyph(), BottomLeftColor(Glyph()));
    return m_seeThroughGlyph;
}
