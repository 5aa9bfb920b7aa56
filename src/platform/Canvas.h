#pragma once

#include "platform/Colors.h"

#include <QRect>

#include <vector>

class QPainter;

// Outline attributes of a drawn shape. Qt::NoPen draws no outline; every
// other style draws a solid one.
struct CanvasPen {
    Color color{Qt::black};
    int width = 1;
    Qt::PenStyle style = Qt::SolidLine;

    friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};

// Fill attributes of a drawn shape. Qt::NoBrush leaves the inside untouched.
struct CanvasBrush {
    Color color{Qt::white};
    Qt::BrushStyle style = Qt::SolidPattern;

    friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};

// The covered columns left..right (inclusive) of one pixel row; empty when
// left > right.
struct RowSpan {
    int left = 0;
    int right = -1;

    bool isEmpty() const { return left > right; }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The pixels of a rectangle covering `area` whose corners are cut by quarter
// ellipses of width w and height h: one span per row of `area`, top to bottom.
// A pixel is covered when its centre lies inside the shape; w or h of 0 gives
// square corners, and a corner ellipse never exceeds the rectangle.
std::vector<RowSpan> roundedSpans(const QRect& area, int w, int h);

// Rounded rectangle (x1, y1, x2, y2) with corner ellipses w × h, drawn without
// antialiasing so that every pixel is fixed:
// - with an outline, outline and fill together cover columns x1..x2 − 1 and
//   rows y1..y2 − 1; the outline is the pen's width thick, inside that area;
// - with Qt::NoPen, the fill covers one column and one row less:
//   columns x1..x2 − 2, rows y1..y2 − 2.
void drawRoundRect(QPainter& painter, const CanvasPen& pen, const CanvasBrush& brush, int x1,
                   int y1, int x2, int y2, int w, int h);
