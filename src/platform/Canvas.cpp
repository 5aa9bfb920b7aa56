#include "platform/Canvas.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// Columns cut off at each end of row `row` (0-based) of a rounded rectangle
// `height` rows high, for a corner ellipse w × h (both > 0). Works in doubled
// coordinates so that the test "pixel centre inside the ellipse" is exact.
int CornerInset(int row, int height, int w, int h)
{
    const int fromEdge = std::min(row, height - 1 - row);
    const std::int64_t dy = 2 * fromEdge + 1 - h; // doubled distance to the ellipse centre
    if (dy >= 0)
        return 0;
    const std::int64_t ww = std::int64_t(w) * w;
    const std::int64_t hh = std::int64_t(h) * h;
    int x = 0;
    for (;; ++x) {
        const std::int64_t dx = 2 * x + 1 - w;
        if (dx >= 0 || dx * dx * hh + dy * dy * ww <= ww * hh)
            return x;
    }
}

// Removes every pixel that has a row neighbour or column neighbour outside:
// one pixel of outline thickness.
std::vector<RowSpan> Erode(const std::vector<RowSpan>& rows)
{
    std::vector<RowSpan> inner(rows.size());
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        inner[i].left = std::max({rows[i].left + 1, rows[i - 1].left, rows[i + 1].left});
        inner[i].right = std::min({rows[i].right - 1, rows[i - 1].right, rows[i + 1].right});
    }
    return inner;
}

void FillRow(QPainter& painter, int y, int left, int right, const QBrush& brush)
{
    if (left <= right)
        painter.fillRect(QRect(left, y, right - left + 1, 1), brush);
}

} // namespace

std::vector<RowSpan> roundedSpans(const QRect& area, int w, int h)
{
    if (area.isEmpty())
        return {};
    const int width = area.width();
    const int height = area.height();
    w = std::clamp(w, 0, width);
    h = std::clamp(h, 0, height);
    std::vector<RowSpan> rows(height);
    for (int row = 0; row < height; ++row) {
        const int inset = (w > 0 && h > 0) ? CornerInset(row, height, w, h) : 0;
        rows[row] = {area.left() + inset, area.right() - inset};
    }
    return rows;
}

void drawRoundRect(QPainter& painter, const CanvasPen& pen, const CanvasBrush& brush, int x1,
                   int y1, int x2, int y2, int w, int h)
{
    const bool outlined = pen.style != Qt::NoPen;
    const int last = outlined ? 1 : 2;
    const QRect area(QPoint(x1, y1), QPoint(x2 - last, y2 - last));
    const std::vector<RowSpan> shape = roundedSpans(area, w, h);
    if (shape.empty())
        return;

    std::vector<RowSpan> inside = shape;
    if (outlined) {
        for (int i = 0; i < std::max(pen.width, 1); ++i)
            inside = Erode(inside);
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (brush.style != Qt::NoBrush) {
        const QBrush fill(brush.color.resolve(), brush.style);
        for (std::size_t i = 0; i < inside.size(); ++i)
            FillRow(painter, y1 + int(i), inside[i].left, inside[i].right, fill);
    }
    if (outlined) {
        const QBrush line(pen.color.resolve());
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const int y = y1 + int(i);
            if (inside[i].isEmpty()) {
                FillRow(painter, y, shape[i].left, shape[i].right, line);
            } else {
                FillRow(painter, y, shape[i].left, inside[i].left - 1, line);
                FillRow(painter, y, inside[i].right + 1, shape[i].right, line);
            }
        }
    }
    painter.restore();
}
