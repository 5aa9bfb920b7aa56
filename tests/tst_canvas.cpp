/*
 * Checks the drawing helpers pixel by pixel. A system Color takes its value from the application
 * palette at the moment resolve() is called. roundedSpans gives one covered column range per row
 * of a rectangle whose corners are cut by ellipses. drawRoundRect paints outline and fill into a
 * Blank() image, and BoxNot then measures how far the non-Paper pixels reach, so Paper, Ink and
 * Fill must all differ for the checks to tell background, outline and fill apart.
 */
#include "ImageTestKit.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <cmath>

using namespace ImageTestKit;

namespace {

const QColor Paper(255, 255, 255);
const QColor Ink(200, 0, 0);
const QColor Fill(0, 0, 200);

// RGB32 has no alpha, so every pixel compares against Paper directly; the default 60 × 40 holds
// every shape drawn here, the largest reaching (49, 29).
QImage Blank(int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

} // namespace

class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    void systemColourIsLookedUpWhenUsed()
    {
        const Color face(SystemColor::BtnFace);
        const QPalette saved = QGuiApplication::palette();
        QPalette changed = saved;
        changed.setColor(QPalette::Button, QColor(1, 2, 3));
        QGuiApplication::setPalette(changed);
        // The saved palette is put back before any QCOMPARE runs, because a failing compare
        // returns at once and would otherwise leave the changed palette in place for later tests.
        const QColor seen = face.resolve();
        QGuiApplication::setPalette(saved);
        QCOMPARE(seen, QColor(1, 2, 3));
        QCOMPARE(face.resolve(), saved.color(QPalette::Button));
        // A system colour stays distinct from a plain Color holding the value it resolves to right
        // now.
        QVERIFY(face != Color(saved.color(QPalette::Button)));
    }

    // The corner profile of a 10 × 10 ellipse: columns cut off in the first
    // rows, the same at every corner.
    void cornerOfTenByTen()
    {
        const QRect area(0, 0, 73, 23);
        const auto rows = roundedSpans(area, 10, 10);
        QCOMPARE(int(rows.size()), 23);
        // With 10 × 10 corners, row 0 loses three columns on each side, rows 1 and 2 lose one, and
        // rows 3 and 4 lose none; rows 18 to 22 mirror rows 4 to 0, and rows 5 to 17 span the full
        // 0 to 72.
        const int insets[] = {3, 1, 1, 0, 0};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(rows[i].left, insets[i]);
            QCOMPARE(rows[i].right, 72 - insets[i]);
            QCOMPARE(rows[22 - i], rows[i]);
        }
        for (int i = 5; i < 18; ++i)
            QCOMPARE(rows[i], (RowSpan{0, 72}));
    }

    // The rule behind the spans, checked pixel by pixel: a pixel is covered
    // when its centre lies inside the rectangle with its corners cut by
    // ellipses w × h (clamped to the rectangle).
    void spansFollowThePixelCentreRule_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("10x10") << QRect(0, 0, 73, 23) << 10 << 10;
        QTest::newRow("30x30 on a 103x28 face") << QRect(0, 0, 103, 28) << 30 << 30;
        QTest::newRow("10x30, moved") << QRect(2, 2, 199, 26) << 10 << 30;
        QTest::newRow("odd 7x5") << QRect(-3, 4, 18, 9) << 7 << 5;
        QTest::newRow("ellipse wider than the area") << QRect(0, 0, 12, 40) << 50 << 20;
        QTest::newRow("circle") << QRect(0, 0, 21, 21) << 21 << 21;
    }
    void spansFollowThePixelCentreRule()
    {
        QFETCH(QRect, area);
        QFETCH(int, w);
        QFETCH(int, h);
        const auto rows = roundedSpans(area, w, h);
        QCOMPARE(int(rows.size()), area.height());
        // The radii are half of w and h, clamped to the area: the "wider than the area" row has
        // width 12 and w 50, giving a = 6.
        const double a = std::min(w, area.width()) / 2.0;
        const double b = std::min(h, area.height()) / 2.0;
        const double left = area.left(), top = area.top();
        const double right = area.right() + 1.0, bottom = area.bottom() + 1.0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Clamping the pixel centre into the inner rectangle, shrunk by a and b, gives e =
                // 0 beside straight edges, so only corner pixels are tested against the ellipse;
                // the 1e-9 slack counts centres exactly on the ellipse as inside.
                const double cx = px < left + a ? left + a : (px > right - a ? right - a : px);
                const double cy = py < top + b ? top + b : (py > bottom - b ? bottom - b : py);
                const double e = std::pow((px - cx) / a, 2) + std::pow((py - cy) / b, 2);
                const bool inside = e <= 1.0 + 1e-9;
                const RowSpan& span = rows[y - area.top()];
                QVERIFY2(inside == (x >= span.left && x <= span.right),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void circleIsSymmetricUnderTransposition()
    {
        // A circle's coverage must equal its transpose, so the row spans also describe its
        // columns.
        const auto rows = roundedSpans(QRect(0, 0, 16, 16), 16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool a = x >= rows[y].left && x <= rows[y].right;
                const bool b = y >= rows[x].left && y <= rows[x].right;
                QCOMPARE(a, b);
            }
        }
    }

    void squareCornersCoverTheWholeArea()
    {
        const auto rows = roundedSpans(QRect(5, 5, 10, 4), 0, 0);
        for (const RowSpan& span : rows)
            QCOMPARE(span, (RowSpan{5, 14}));
        // A zero corner height gives square corners even with a width of 10, the same spans as 0 ×
        // 0.
        QCOMPARE(roundedSpans(QRect(5, 5, 10, 4), 10, 0), rows);
    }

    void outlineAndFillCoverUpToTheLastColumnAndRowButOne()
    {
        QImage image = Blank();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The arguments are left, top, right and bottom; with a pen the shape covers up to right −
        // 1 and bottom − 1, here 39 and 29.
        drawRoundRect(painter, {Ink, 1}, {Fill}, 3, 4, 40, 30, 10, 10);
        painter.end();
        QCOMPARE(BoxNot(image, Paper), QRect(QPoint(3, 4), QPoint(39, 29)));

        // The outline is exactly the covered pixels with a row or column
        // neighbour outside; everything else covered is fill.
        auto covered = [&](int x, int y) {
            // The bounds test comes first, so neighbours outside the image count as uncovered and
            // are never read.
            return image.rect().contains(x, y) && image.pixel(x, y) != Paper.rgb();
        };
        int inkCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!covered(x, y))
                    continue;
                const bool edge = !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) ||
                                  !covered(x, y + 1);
                QCOMPARE(QColor(image.pixel(x, y)), edge ? Ink : Fill);
                inkCount += edge;
            }
        }
        QVERIFY(inkCount > 0);
        // (3, 4) is the box corner, cut off by the rounding; (20, 4) lies on the top outline and
        // (20, 5) just inside it.
        QCOMPARE(QColor(image.pixel(3, 4)), Paper); // rounded corner
        QCOMPARE(QColor(image.pixel(20, 4)), Ink);
        QCOMPARE(QColor(image.pixel(20, 5)), Fill);
    }

    void clearPenFillsOneColumnAndRowLess()
    {
        QImage image = Blank();
        QPainter painter(&image);
        // Without a pen the fill ends one column and one row earlier, at right − 2 and bottom − 2:
        // 38 and 28.
        drawRoundRect(painter, {.style = Qt::NoPen}, {Fill}, 3, 4, 40, 30, 0, 0);
        painter.end();
        QCOMPARE(BoxNot(image, Paper), QRect(QPoint(3, 4), QPoint(38, 28)));
        for (int y = 4; y <= 28; ++y) {
            for (int x = 3; x <= 38; ++x)
                QCOMPARE(QColor(image.pixel(x, y)), Fill);
        }
    }

    void widePenDrawsItsWidthInside()
    {
        QImage image = Blank();
        QPainter painter(&image);
        // A 3-pixel pen stays inside the box: the three outermost rows and columns on each side
        // are ink, and the fourth one in is fill.
        drawRoundRect(painter, {Ink, 3}, {Fill}, 2, 2, 50, 30, 0, 0);
        painter.end();
        QCOMPARE(BoxNot(image, Paper), QRect(QPoint(2, 2), QPoint(49, 29)));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QColor(image.pixel(25, 2 + i)), Ink);
            QCOMPARE(QColor(image.pixel(25, 29 - i)), Ink);
            QCOMPARE(QColor(image.pixel(2 + i, 15)), Ink);
            QCOMPARE(QColor(image.pixel(49 - i, 15)), Ink);
        }
        QCOMPARE(QColor(image.pixel(25, 5)), Fill);
        QCOMPARE(QColor(image.pixel(5, 15)), Fill);
    }

    void clearBrushLeavesTheInsideUntouched()
    {
        QImage image = Blank();
        QPainter painter(&image);
        // Qt::NoBrush leaves the inside as Paper while the outline is still drawn.
        drawRoundRect(painter, {Ink, 1}, {Fill, Qt::NoBrush}, 0, 0, 20, 20, 4, 4);
        painter.end();
        QCOMPARE(QColor(image.pixel(10, 0)), Ink);
        QCOMPARE(QColor(image.pixel(10, 10)), Paper);
    }

    void emptyRectangleDrawsNothing()
    {
        QImage image = Blank();
        QPainter painter(&image);
        // Equal left and right cover nothing even with a pen; with NoPen, one column of width
        // would fill up to right − 2, left of left, so that call draws nothing either.
        drawRoundRect(painter, {Ink, 1}, {Fill}, 10, 10, 10, 30, 4, 4);
        drawRoundRect(painter, {.style = Qt::NoPen}, {Fill}, 10, 10, 11, 30, 4, 4);
        painter.end();
        QCOMPARE(BoxNot(image, Paper), QRect());
    }
};

// QTEST_MAIN creates a GUI application object, which the palette test needs in order to change
// QGuiApplication's palette.
QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
