#include "ui/MySpeedButton.h"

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

TMySpeedButton::TMySpeedButton(QWidget* owner) : SpeedButton(owner)
{
    resize(75, 25);
}

void TMySpeedButton::SetBrush(const CanvasBrush& brush)
{
    if (Assign(brush_, brush))
        update();
}

void TMySpeedButton::SetPen(const CanvasPen& pen)
{
    if (Assign(pen_, pen))
        update();
}

void TMySpeedButton::SetRoundX(int value)
{
    if (Assign(roundX_, value))
        update();
}

void TMySpeedButton::SetRoundY(int value)
{
    if (Assign(roundY_, value))
        update();
}

void TMySpeedButton::SetShadowColor(const Color& color)
{
    if (Assign(shadowColor_, color))
        update();
}

void TMySpeedButton::SetShadowOffsX(int value)
{
    if (Assign(shadowOffsX_, value))
        update();
}

void TMySpeedButton::SetShadowOffsY(int value)
{
    if (Assign(shadowOffsY_, value))
        update();
}

void TMySpeedButton::SetAlignment(TAlignment alignment)
{
    if (Assign(alignment_, alignment))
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
    if (State() == bstDown || State() == bstExclusive)
        textRect.translate(shadowOffsX_, shadowOffsY_);
    canvas.setFont(font());
    QColor color = FontColor().Resolve();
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
        DrawRoundRect(canvas, CanvasPen{.style = Qt::NoPen}, CanvasBrush{shadowColor_},
                      shadowOffsX_, shadowOffsY_, w + 1, h + 1, roundX_, roundY_);
        DrawRoundRect(canvas, pen_, brush_, pen_.width - 1, pen_.width - 1, w - shadowOffsX_,
                      h - shadowOffsY_, roundX_, roundY_);
        break;
    case bstDown:
    case bstExclusive:
        DrawRoundRect(canvas, pen_, brush_, shadowOffsX_, shadowOffsY_, w, h, roundX_, roundY_);
        break;
    }
}

void TMySpeedButton::DrawGlyph(QPainter& canvas)
{
    const QImage& strip = SeeThroughGlyph();
    const int cellWidth = strip.width() / NumGlyphs();
    const int cellHeight = strip.height();
    const int state = State();
    int cell = state;
    if (cell > NumGlyphs() - 1)
        cell = 0;

    if (cell == state || state == bstUp || state == bstDisabled) {
        canvas.drawImage(QPoint(0, 0), strip, QRect(cell * cellWidth, 0, cellWidth, cellHeight));
        return;
    }
    // Pressed without a cell of its own: cell 0 moves with the face and loses
    // what would stick out of the cell's area.
    const QRect source(0, 0, cellWidth - shadowOffsX_, cellHeight - shadowOffsY_);
    if (source.isValid())
        canvas.drawImage(QPoint(shadowOffsX_, shadowOffsY_), strip, source);
}

void TMySpeedButton::DrawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const
{
    if (Caption().isEmpty())
        return;
    int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;
    switch (alignment_) {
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
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setPen(color);
    canvas.drawText(rect, flags, Caption());
    canvas.restore();
}

// The colour of the strip's bottom-left pixel is see-through in every cell.
const QImage& TMySpeedButton::SeeThroughGlyph()
{
    if (Glyph().cacheKey() == seeThroughKey_)
        return seeThroughGlyph_;
    seeThroughKey_ = Glyph().cacheKey();
    seeThroughGlyph_ = Glyph().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = seeThroughGlyph_.pixel(0, seeThroughGlyph_.height() - 1);
    for (int y = 0; y < seeThroughGlyph_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(seeThroughGlyph_.scanLine(y));
        for (int x = 0; x < seeThroughGlyph_.width(); ++x) {
            if (line[x] == key)
                line[x] = 0;
        }
    }
    return seeThroughGlyph_;
}
