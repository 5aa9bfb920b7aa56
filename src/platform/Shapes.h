#pragma once

#include "platform/Canvas.h"

#include <QWidget>

// A rectangle filling the widget: outline and fill as a pen and a brush
// give them. With an outline it covers the whole widget; without one, one
// column and one row less. Shapes never take the mouse: a press goes to
// whatever lies below.
class ShapeWidget : public QWidget {
public:
    ShapeWidget(QWidget* parent, const CanvasPen& pen, const CanvasBrush& brush);

    const CanvasPen& pen() const { return m_pen; }
    void setPen(const CanvasPen& pen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CanvasPen m_pen;
    CanvasBrush m_brush;
};

// A lowered box frame: shadow along the top and left, light along the
// bottom and right, one pixel each.
class BevelWidget : public QWidget {
public:
    explicit BevelWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
