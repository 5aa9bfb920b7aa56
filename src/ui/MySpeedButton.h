#pragma once

#include "platform/Canvas.h"
#include "platform/SpeedButton.h"

#include <cstdint>

// Horizontal placement of a caption.
enum TAlignment : std::uint8_t {
    taLeftJustify = 0,
    taRightJustify = 1,
    taCenter = 2,
};

// The rounded shadow button of the main window: a face with rounded corners
// over a shadow of the same shape shifted right and down, or one cell of its
// glyph strip instead, with the caption on one line over either. Held or
// latched down, the face (and caption) moves onto the shadow's place.
//
// Setters request a repaint only when the value changes.
class TMySpeedButton : public SpeedButton {
    Q_OBJECT

public:
    explicit TMySpeedButton(QWidget* owner = nullptr);

    // Fill of the face.
    const CanvasBrush& Brush() const { return brush_; }
    void SetBrush(const CanvasBrush& brush);

    // Outline of the face.
    const CanvasPen& Pen() const { return pen_; }
    void SetPen(const CanvasPen& pen);

    // Width and height of the ellipse that rounds each corner.
    int RoundX() const { return roundX_; }
    void SetRoundX(int value);
    int RoundY() const { return roundY_; }
    void SetRoundY(int value);

    const Color& ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const Color& color);

    // How far the shadow lies, and the pressed face and caption move, to the
    // right and downwards.
    int ShadowOffsX() const { return shadowOffsX_; }
    void SetShadowOffsX(int value);
    int ShadowOffsY() const { return shadowOffsY_; }
    void SetShadowOffsY(int value);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

protected:
    void Paint(QPainter& canvas) override;
    virtual void DrawShape(QPainter& canvas);
    void DrawGlyph(QPainter& canvas);

private:
    void DrawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const;
    const QImage& SeeThroughGlyph();

    CanvasPen pen_;
    CanvasBrush brush_{SystemColor::BtnFace};
    int roundX_ = 10;
    int roundY_ = 10;
    Color shadowColor_{SystemColor::BtnShadow};
    int shadowOffsX_ = 2;
    int shadowOffsY_ = 2;
    TAlignment alignment_ = taCenter;

    // Glyph() with its transparent colour made see-through, and the key of the
    // glyph it was made from.
    QImage seeThroughGlyph_;
    qint64 seeThroughKey_ = 0;
};
