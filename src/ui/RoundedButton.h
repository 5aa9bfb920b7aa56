#pragma once

#include "platform/Canvas.h"
#include "platform/LatchButton.h"

// The rounded shadow button of the main window: a face with rounded corners
// over a shadow of the same shape shifted right and down, or one cell of its
// glyph strip instead, with the caption on one line over either. Held or
// latched down, the face (and caption) moves onto the shadow's place.
//
// Setters request a repaint only when the value changes.
class RoundedButton : public LatchButton {
    Q_OBJECT

public:
    explicit RoundedButton(QWidget* owner = nullptr);

    // Fill of the face.
    const CanvasBrush& Brush() const { return m_brush; }
    void SetBrush(const CanvasBrush& brush);

    // Outline of the face.
    const CanvasPen& Pen() const { return m_pen; }
    void SetPen(const CanvasPen& pen);

    // Width and height of the ellipse that rounds each corner.
    int RoundX() const { return m_roundX; }
    void SetRoundX(int value);
    int RoundY() const { return m_roundY; }
    void SetRoundY(int value);

    const Color& ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(const Color& color);

    // How far the shadow lies, and the pressed face and caption move, to the
    // right and downwards.
    int ShadowOffsX() const { return m_shadowOffsX; }
    void SetShadowOffsX(int value);
    int ShadowOffsY() const { return m_shadowOffsY; }
    void SetShadowOffsY(int value);

    // Horizontal placement of the caption; the vertical is always centred.
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);

protected:
    void Paint(QPainter& canvas) override;
    virtual void DrawShape(QPainter& canvas);
    void DrawGlyph(QPainter& canvas);

private:
    void DrawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const;
    const QImage& SeeThroughGlyph();

    CanvasPen m_pen;
    CanvasBrush m_brush{SystemColor::BtnFace};
    int m_roundX = 10;
    int m_roundY = 10;
    Color m_shadowColor{SystemColor::BtnShadow};
    int m_shadowOffsX = 2;
    int m_shadowOffsY = 2;
    Qt::Alignment m_alignment = Qt::AlignHCenter;

    // Glyph() with its transparent colour made see-through, and the key of the
    // glyph it was made from.
    QImage m_seeThroughGlyph;
    qint64 m_seeThroughKey = 0;
};
