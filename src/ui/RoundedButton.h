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
    const CanvasBrush& brush() const { return m_brush; }
    void setBrush(const CanvasBrush& brush);

    // Outline of the face.
    const CanvasPen& pen() const { return m_pen; }
    void setPen(const CanvasPen& pen);

    // Width and height of the ellipse that rounds each corner.
    int roundX() const { return m_roundX; }
    void setRoundX(int value);
    int roundY() const { return m_roundY; }
    void setRoundY(int value);

    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color);

    // How far the shadow lies, and the pressed face and caption move, to the
    // right and downwards.
    int shadowOffsX() const { return m_shadowOffsX; }
    void setShadowOffsX(int value);
    int shadowOffsY() const { return m_shadowOffsY; }
    void setShadowOffsY(int value);

    // Horizontal placement of the caption; the vertical is always centred.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

protected:
    void paint(QPainter& canvas) override;
    virtual void drawShape(QPainter& canvas);
    void drawGlyph(QPainter& canvas);

private:
    void drawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const;
    const QImage& seeThroughGlyph();

    CanvasPen m_pen;
    CanvasBrush m_brush{SystemColor::BtnFace};
    int m_roundX = 10;
    int m_roundY = 10;
    Color m_shadowColor{SystemColor::BtnShadow};
    int m_shadowOffsX = 2;
    int m_shadowOffsY = 2;
    Qt::Alignment m_alignment = Qt::AlignHCenter;

    // glyph() with its transparent colour made see-through, and the key of the
    // glyph it was made from.
    QImage m_seeThroughGlyph;
    qint64 m_seeThroughKey = 0;
};
