/*
 * Paints the main window's rounded shadow buttons, either as a drawn face over a shadow or as one
 * cell of a glyph strip, with a caption on top in both cases. Paint is the single entry point: it
 * picks DrawShape or DrawGlyph and then draws the caption through DrawCaption. The caption and the
 * pressed face both move by the shadow offsets. Each setter goes through Assign, so a repaint is
 * requested only when a value really changes. SeeThroughGlyph keeps a transparent copy of the
 * glyph and rebuilds it only when the glyph itself is replaced.
 */
#include "ui/MySpeedButton.h"

#include "platform/SeeThrough.h"

#include <QPainter>

namespace {

// Stores the value and reports whether it differed from the old one. The setters call update()
// only on a true result. T needs an == operator.
template <typename T> bool Assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

TMySpeedButton::TMySpeedButton(QWidget* owner) : SpeedButton(owner)
{
    resize(75, 25);
}

void TMySpeedButton::SetBrush(const CanvasBrush& brush)
{
    if (Assign(m_brush, brush))
        update();
}

void TMySpeedButton::SetPen(const CanvasPen& pen)
{
    if (Assign(m_pen, pen))
        update();
}

void TMySpeedButton::SetRoundX(int value)
{
    if (Assign(m_roundX, value))
        update();
}

void TMySpeedButton::SetRoundY(int value)
{
    if (Assign(m_roundY, value))
        update();
}

void TMySpeedButton::SetShadowColor(const Color& color)
{
    if (Assign(m_shadowColor, color))
        update();
}

void TMySpeedButton::SetShadowOffsX(int value)
{
    if (Assign(m_shadowOffsX, value))
        update();
}

void TMySpeedButton::SetShadowOffsY(int value)
{
    if (Assign(m_shadowOffsY, value))
        update();
}

void TMySpeedButton::SetAlignment(TAlignment alignment)
{
    if (Assign(m_alignment, alignment))
        update();
}

void TMySpeedButton::Paint(QPainter& canvas)
{
    if (Glyph().isNull())
        DrawShape(canvas);
    else
        DrawGlyph(canvas);

    // The caption is placed in the whole button, not in the face.
    QRect textRect(0, 0, width(), height());
    // A held or latched button shifts its caption by the same offsets as its face, so the text
    // stays on the face.
    if (State() == bstDown || State() == bstExclusive)
        textRect.translate(m_shadowOffsX, m_shadowOffsY);
    canvas.setFont(font());
    QColor color = FontColor().Resolve();
    // A disabled caption is first drawn in white one pixel right and down, then drawn in grey over
    // it, which gives it an engraved look.
    if (State() == bstDisabled) {
        DrawCaption(canvas, textRect.translated(1, 1), Qt::white);
        color = QColor(128, 128, 128);
    }
    DrawCaption(canvas, textRect, color);
}

void TMySpeedButton::DrawShape(QPainter& canvas)
{
    const int w = width();
    const int h = height();
    switch (State()) {
    case bstUp:
    case bstDisabled:
        // In the up and disabled states the shadow is drawn with no outline at the offsets. The
        // face then goes over it with its far edges pulled in by the offsets, so the shadow shows
        // to the right and below.
        DrawRoundRect(canvas, CanvasPen{.style = Qt::NoPen}, CanvasBrush{m_shadowColor},
                      m_shadowOffsX, m_shadowOffsY, w + 1, h + 1, m_roundX, m_roundY);
        DrawRoundRect(canvas, m_pen, m_brush, m_pen.width - 1, m_pen.width - 1, w - m_shadowOffsX,
                      h - m_shadowOffsY, m_roundX, m_roundY);
        break;
    case bstDown:
    case bstExclusive:
        // Pressed, the face alone is drawn at the shadow's offsets, covering the shadow's place.
        DrawRoundRect(canvas, m_pen, m_brush, m_shadowOffsX, m_shadowOffsY, w, h, m_roundX,
                      m_roundY);
        break;
    }
}

void TMySpeedButton::DrawGlyph(QPainter& canvas)
{
    const QImage& strip = SeeThroughGlyph();
    // The strip holds NumGlyphs() cells side by side. A 100-pixel strip with 4 glyphs gives
    // 25-pixel cells. The cell index is the state number, and it falls back to cell 0 when the
    // strip has no cell for that state.
    const int cellWidth = strip.width() / NumGlyphs();
    const int cellHeight = strip.height();
    const int state = State();
    int cell = state;
    if (cell > NumGlyphs() - 1)
        cell = 0;

    // The cell is drawn as it is when the state has a cell of its own, or when the button is up or
    // disabled.
    if (cell == state || state == bstUp || state == bstDisabled) {
        canvas.drawImage(QPoint(0, 0), strip, QRect(cell * cellWidth, 0, cellWidth, cellHeight));
        return;
    }
    // Pressed without a cell of its own: cell 0 moves with the face and loses
    // what would stick out of the cell's area.
    const QRect source(0, 0, cellWidth - m_shadowOffsX, cellHeight - m_shadowOffsY);
    // With offsets as large as the cell, the source rectangle is empty and nothing is drawn.
    if (source.isValid())
        canvas.drawImage(QPoint(m_shadowOffsX, m_shadowOffsY), strip, source);
}

void TMySpeedButton::DrawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const
{
    if (Caption().isEmpty())
        return;
    int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;
    switch (m_alignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    canvas.save();
    // Clipping keeps long text inside the rectangle. save() and restore() keep the clip and the
    // pen from carrying over to later drawing.
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setPen(color);
    canvas.drawText(rect, flags, Caption());
    canvas.restore();
}

// The colour of the strip's bottom-left pixel is see-through in every cell.
const QImage& TMySpeedButton::SeeThroughGlyph()
{
    // The cache key changes whenever the glyph image is replaced, so the see-through copy is
    // rebuilt only then.
    if (Glyph().cacheKey() == m_seeThroughKey)
        return m_seeThroughGlyph;
    m_seeThroughKey = Glyph().cacheKey();
    m_seeThroughGlyph = WithSeeThrough(Glyph(), BottomLeftColor(Glyph()));
    return m_seeThroughGlyph;
}
