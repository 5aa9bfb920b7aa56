/*
 * Two passive overlay widgets: ShapeWidget paints its pen-and-brush rectangle through
 * drawRoundRect with a zero corner radius, and BevelWidget paints a sunken one-pixel frame in the
 * system button colours.
 */
#include "platform/Shapes.h"

#include <QPainter>

ShapeWidget::ShapeWidget(QWidget* parent, const CanvasPen& pen, const CanvasBrush& brush)
    : QWidget(parent), m_pen(pen), m_brush(brush)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::setPen(const CanvasPen& pen)
{
    if (pen == m_pen)
        return;
    m_pen = pen;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRoundRect(painter, m_pen, m_brush, 0, 0, width(), height(), 0, 0);
}

BevelWidget::BevelWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BevelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int right = width() - 1, bottom = height() - 1;
    const QColor shadow = systemColorValue(SystemColor::BtnShadow);
    const QColor light = systemColorValue(SystemColor::BtnHighlight);
    // Shadow goes first, so the light edges win the top-right and bottom-left corner pixels.
    painter.fillRect(0, 0, width(), 1, shadow);
    painter.fillRect(0, 0, 1, height(), shadow);
    painter.fillRect(0, bottom, width(), 1, light);
    painter.fillRect(right, 0, 1, height(), light);
}
