#include "Art.h"
#include "platform/Assets.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Glyph strips are opaque; the colour of the strip's bottom-left pixel is
// see-through. Magenta is used nowhere else.
const QColor Key(255, 0, 255);
const QColor LoopFace(206, 202, 176); // the face colour of the loop buttons
const QColor Shadow(128, 128, 128);
const QColor Line(0, 0, 0);

enum Cell { Up, Disabled, Down, Latched };

// A face with square corners on one end and rounded ones on the other, drawn
// the way the rounded buttons draw theirs: no antialiasing, a 1-pixel
// outline, outline and fill together covering columns x1 .. x2 - 1 and rows
// y1 .. y2 - 1.
void drawTab(QPainter& p, QRect area, double radius, bool roundLeft, const QColor& fill,
             const QColor* outline)
{
    const QRectF r = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
    const double d = 2 * radius;
    QPainterPath path;
    if (roundLeft) {
        path.moveTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        path.lineTo(r.left(), r.bottom());
    }
    path.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(fill);
    p.setPen(outline ? QPen(*outline, 1) : QPen(fill, 1));
    p.drawPath(path);
}

// One cell of a loop-button face: shadow and face when up or disabled, the
// face moved onto the shadow's place when pressed or latched.
void drawLoopFace(QPainter& p, QPoint origin, int width, int height, double radius, bool roundLeft,
                  Cell cell)
{
    const QRect face(origin, QSize(width - 2, height - 2));
    if (cell == Up || cell == Disabled) {
        drawTab(p, face.translated(2, 2), radius, roundLeft, Shadow, nullptr);
        drawTab(p, face, radius, roundLeft, LoopFace, &Line);
    } else {
        drawTab(p, face.translated(2, 2), radius, roundLeft, LoopFace, &Line);
    }
}

QImage strip(int cellWidth, int height, int cells)
{
    QImage image(cellWidth * cells, height, QImage::Format_RGB32);
    image.fill(Key);
    return image;
}

// The arrow buttons beside the loop count: a small rounded face with an
// arrowhead, tucked under the count button on their right.
QImage arrowStrip(bool up)
{
    constexpr int W = 20, H = 15;
    QImage image = strip(W, H, 4);
    QPainter p(&image);
    for (int cell = Up; cell <= Latched; ++cell) {
        const QPoint origin(cell * W, 0);
        // Rounded on the left, where it shows; the right end hides under the count button.
        drawLoopFace(p, origin, W, H, 5, true, Cell(cell));
        const bool pressed = cell == Down || cell == Latched;
        // The arrowhead is centred on the part of the face that shows.
        const QPointF c =
            QPointF(origin) + QPointF(pressed ? 9.5 : 8.5, (up ? 6.0 : 6.5) + (pressed ? 2 : 0));
        QPainterPath head;
        const double dy = up ? -1 : 1;
        head.moveTo(c + QPointF(0, 2.6 * dy));
        head.lineTo(c + QPointF(4.2, -1.9 * dy));
        head.lineTo(c + QPointF(-4.2, -1.9 * dy));
        head.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        if (cell == Disabled) { // embossed, like a disabled caption
            p.setBrush(QColor(255, 255, 255));
            p.drawPath(head.translated(1, 1));
            p.setBrush(QColor(128, 128, 128));
        } else {
            p.setBrush(QColor(40, 36, 30));
        }
        p.drawPath(head);
    }
    return image;
}

QImage loopCountStrip()
{
    constexpr int W = 117, H = 27;
    QImage image = strip(W, H, 4);
    QPainter p(&image);
    for (int cell = Up; cell <= Latched; ++cell)
        drawLoopFace(p, QPoint(cell * W, 0), W, H, 10, false, Cell(cell));
    return image;
}

// Small 16 × 16 pictures on the notepad's page: drawn smooth, with their edges
// blended onto the page's white, then the see-through colour put around them.
QImage pageGlyphStrip(void (*draw)(QPainter&, bool enabled))
{
    constexpr int S = 16;
    QImage layer = blankCanvas(2 * S, S);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        for (int cell = 0; cell < 2; ++cell) {
            p.save();
            p.translate(cell * S, 0);
            draw(p, cell == 0);
            p.restore();
        }
    }
    QImage image = strip(S, S, 2);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < 2 * S; ++x) {
            const QRgb c = layer.pixel(x, y);
            const int a = qAlpha(c);
            if (a < 96)
                continue;
            // Blend onto white: c is premultiplied.
            image.setPixel(x, y, qRgb(qRed(c) + 255 - a, qGreen(c) + 255 - a, qBlue(c) + 255 - a));
        }
    return image;
}

void drawCross(QPainter& p, bool enabled)
{
    QPainterPath cross;
    cross.moveTo(4, 4);
    cross.lineTo(12, 12);
    cross.moveTo(12, 4);
    cross.lineTo(4, 12);
    if (!enabled) {
        p.setPen(QPen(QColor(255, 255, 255), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(cross.translated(1, 1));
    }
    p.setPen(QPen(enabled ? QColor(150, 22, 30) : QColor(120, 120, 120), 4.4, Qt::SolidLine,
                  Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(enabled ? QColor(232, 52, 52) : QColor(172, 172, 172), 2.4, Qt::SolidLine,
                  Qt::RoundCap));
    p.drawPath(cross);
}

void drawSheet(QPainter& p, bool enabled)
{
    QPainterPath sheet(QPointF(3.5, 1.5));
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    QPainterPath fold(QPointF(9.5, 1.5));
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    const QColor line = enabled ? QColor(70, 76, 96) : QColor(150, 150, 150);
    p.setPen(QPen(line, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(enabled ? QColor(252, 252, 255) : QColor(236, 236, 236));
    p.drawPath(sheet);
    p.setBrush(enabled ? QColor(206, 214, 232) : QColor(210, 210, 210));
    p.drawPath(fold);
}

} // namespace

std::vector<Still> buttonGlyphs()
{
    return {
        {AssetName::TimesUpGlyph.toString().toUpper(), arrowStrip(true)},
        {AssetName::TimesDownGlyph.toString().toUpper(), arrowStrip(false)},
        {AssetName::TimesGlyph.toString().toUpper(), loopCountStrip()},
        {AssetName::DeleteGlyph.toString().toUpper(), pageGlyphStrip(drawCross)},
        {AssetName::ClearGlyph.toString().toUpper(), pageGlyphStrip(drawSheet)},
    };
}
