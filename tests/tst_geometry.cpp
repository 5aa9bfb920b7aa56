/*
 * Checks the field's drawing geometry: trail segments drawn into a square bitmap, the copy of that
 * bitmap onto the field picture, the side and position of speech bubbles, and the refusal sprite
 * for each facing. Each trail test turns an image into a set of labelled pixels with marks() and
 * compares it with runs built by run(), so one missing or one extra pixel fails the comparison.
 * drawStep() starts from a fresh white bitmap at TrailOrigin on every call, which keeps the data
 * rows independent of one another.
 */
#include "field/Bubble.h"
#include "field/FieldGeometry.h"
#include "field/Sprites.h"
#include "field/Trail.h"

#include <QImage>
#include <QTest>

namespace {

// White is one of the colours marks() skips, so a fresh bitmap gives an empty set and only drawn
// pixels are reported.
QImage whiteTrail()
{
    QImage trail(TrailSize, TrailSize, QImage::Format_RGB32);
    trail.fill(Qt::white);
    return trail;
}

// Every non-white pixel as "x,y:black" or "x,y:grey".
QSet<QString> marks(const QImage& image, QPoint offset = {})
{
    QSet<QString> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Masking drops the alpha byte, so the comparisons below look only at red, green and
            // blue.
            const QRgb p = image.pixel(x, y) & RGB_MASK;
            if (p == (qRgb(0, 0, 0) & RGB_MASK))
                result << QStringLiteral("%1,%2:black").arg(x - offset.x()).arg(y - offset.y());
            else if (p == (qRgb(128, 128, 128) & RGB_MASK))
                result << QStringLiteral("%1,%2:grey").arg(x - offset.x()).arg(y - offset.y());
            else if (p != (qRgb(255, 255, 255) & RGB_MASK) && p != (qRgb(250, 240, 210) & RGB_MASK))
                result << QStringLiteral("%1,%2:other").arg(x).arg(y);
        }
    return result;
}

// A horizontal or vertical run of marks, both ends included.
QSet<QString> run(QPoint from, QPoint to, const char* colour)
{
    QSet<QString> result;
    // Each component is -1, 0 or 1. From (40, 20) to (20, 20) the step is (-1, 0). Equal ends give
    // (0, 0), so the loop adds that one point and stops.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    for (QPoint p = from;; p += step) {
        result << QStringLiteral("%1,%2:%3").arg(p.x()).arg(p.y()).arg(QLatin1String(colour));
        if (p == to)
            break;
    }
    return result;
}

QImage drawStep(Direction d, QList<QPoint>* points = nullptr)
{
    QImage trail = whiteTrail();
    QPoint p(TrailOrigin, TrailOrigin);
    // Seven segments are drawn, each starting where the previous call returned. For Right, the
    // returned x values are expected to run 23, 26, up to 41.
    for (int i = 1; i < 8; ++i) {
        p = drawTrailSegment(trail, p, directionDelta(d), 8);
        if (points)
            *points << p;
    }
    return trail;
}

} // namespace

class GeometryTest : public QObject {
    Q_OBJECT

private slots:
    void trailCoversOneNodeExactly_data();
    void trailCoversOneNodeExactly();
    void trailPointsAdvanceThreePixelsAFrame();
    void trailLandsOnTheFieldAtTheNode();
    void bubblePlacement_data();
    void bubblePlacement();
    void refusalPosesByFacing();
};

void GeometryTest::trailCoversOneNodeExactly_data()
{
    QTest::addColumn<int>("dir");
    QTest::addColumn<QPoint>("blackFrom");
    QTest::addColumn<QPoint>("blackTo");
    QTest::addColumn<QPoint>("greyFrom");
    QTest::addColumn<QPoint>("greyTo");
    // Each row expects a black line of 21 pixels from the start point (20, 20) along the
    // direction. A grey line runs beside it: one pixel above for horizontal moves, one pixel left
    // for vertical ones.
    QTest::newRow("right") << int(Direction::Right) << QPoint(20, 20) << QPoint(40, 20) << QPoint(20, 19)
                           << QPoint(40, 19);
    QTest::newRow("left") << int(Direction::Left) << QPoint(0, 20) << QPoint(20, 20) << QPoint(0, 19)
                          << QPoint(20, 19);
    QTest::newRow("down") << int(Direction::Down) << QPoint(20, 20) << QPoint(20, 40) << QPoint(19, 20)
                          << QPoint(19, 40);
    QTest::newRow("up") << int(Direction::Up) << QPoint(20, 0) << QPoint(20, 20) << QPoint(19, 0)
                        << QPoint(19, 20);
}

void GeometryTest::trailCoversOneNodeExactly()
{
    QFETCH(int, dir);
    QFETCH(QPoint, blackFrom);
    QFETCH(QPoint, blackTo);
    QFETCH(QPoint, greyFrom);
    QFETCH(QPoint, greyTo);
    QCOMPARE(marks(drawStep(Direction(dir))),
             run(blackFrom, blackTo, "black") + run(greyFrom, greyTo, "grey"));
}

void GeometryTest::trailPointsAdvanceThreePixelsAFrame()
{
    QList<QPoint> right, up;
    drawStep(Direction::Right, &right);
    drawStep(Direction::Up, &up);
    QList<int> xs, ys;
    for (int i = 0; i < 7; ++i) {
        xs << right[i].x();
        ys << up[i].y();
    }
    QCOMPARE(xs, (QList<int>{23, 26, 29, 32, 35, 38, 41}));
    // Going up, the seventh point is -1, one pixel above the bitmap's top row, so a returned point
    // may lie outside the bitmap.
    QCOMPARE(ys, (QList<int>{17, 14, 11, 8, 5, 2, -1}));
}

void GeometryTest::trailLandsOnTheFieldAtTheNode()
{
    // A step right from node (0, 0): the trail bitmap sits 20 pixels up and
    // left of the node, and the field picture's corner is at (0, 90).
    QImage field(577, 377, QImage::Format_RGB32);
    field.fill(qRgb(250, 240, 210));
    const QPoint node = nodePoint(0, 0);
    // The expected run starts at (70, 14), which is the bitmap's (20, 20) placed on the field. So
    // nodePoint(0, 0) minus (0, 90) is (70, 14).
    copyTrail(drawStep(Direction::Right), field, node - QPoint(20, 20) - QPoint(0, 90));
    QCOMPARE(marks(field), run({70, 14}, {90, 14}, "black") + run({70, 13}, {90, 13}, "grey"));

    // Going back left paints the same pixels again.
    const QImage once = field;
    // The leftward trail covers x 0 to 20 of its own bitmap. Placed from node (1, 0), it lands on
    // field x 70 to 90 only because that node lies 20 pixels right of node (0, 0).
    copyTrail(drawStep(Direction::Left), field, nodePoint(1, 0) - QPoint(20, 20) - QPoint(0, 90));
    QCOMPARE(field, once);
}

void GeometryTest::bubblePlacement_data()
{
    QTest::addColumn<QPoint>("actor");
    QTest::addColumn<int>("dir");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("bubble");
    QTest::addColumn<QPoint>("text");

    // Standing at node (0, 0) facing right: the sprite's corner is (70, 15).
    QTest::newRow("start node") << QPoint(70, 15) << int(Direction::Right) << 0 << 569 << u"response_rd"_qs
                                << QPoint(129, 47) << QPoint(155, 92);
    // The refusal pose's anchor lies 6 pixels higher in its picture.
    QTest::newRow("refusal pose") << QPoint(70, 21) << int(Direction::Right) << 0 << 569
                                  << u"response_rd"_qs << QPoint(129, 53) << QPoint(155, 98);
    // With edge 569, a sprite corner at x 240 keeps the bubble on the right, while 241 flips it
    // left, to x -10. The row names give the mouth as the corner x plus 44. Facing right, the
    // bubble sits 59 right of the corner and 32 below it.
    QTest::newRow("mouth at 284 stays right")
        << QPoint(240, 15) << int(Direction::Right) << 0 << 569 << u"response_rd"_qs << QPoint(299, 47)
        << QPoint(325, 92);
    QTest::newRow("mouth at 285 goes left")
        << QPoint(241, 15) << int(Direction::Right) << 0 << 569 << u"response_ld"_qs << QPoint(-10, 47)
        << QPoint(16, 92);
    // Row 7 keeps the bubble below, at the corner's y of 200 plus 32. Row 8 lifts it above, to 76,
    // which is 124 above the corner.
    QTest::newRow("row 7 below") << QPoint(100, 200) << int(Direction::Down) << 7 << 569
                                 << u"response_rd"_qs << QPoint(138, 232) << QPoint(164, 277);
    QTest::newRow("row 8 above") << QPoint(100, 200) << int(Direction::Down) << 8 << 569
                                 << u"response_ru"_qs << QPoint(138, 76) << QPoint(164, 121);
    QTest::newRow("left and above") << QPoint(400, 300) << int(Direction::Left) << 12 << 569
                                    << u"response_lu"_qs << QPoint(139, 176) << QPoint(165, 221);
    QTest::newRow("facing up") << QPoint(48, 0) << int(Direction::Up) << 0 << 569 << u"response_rd"_qs
                               << QPoint(85, 54) << QPoint(111, 99);
}

void GeometryTest::bubblePlacement()
{
    QFETCH(QPoint, actor);
    QFETCH(int, dir);
    QFETCH(int, row);
    QFETCH(int, edge);
    QFETCH(QString, name);
    QFETCH(QPoint, bubble);
    QFETCH(QPoint, text);
    const BubbleSide side = bubbleSide(actor, Direction(dir), row, edge);
    QCOMPARE(bubbleSprite(side), name);
    // The 280 × 126 size is passed in. In every row, the expected text corner is the bubble corner
    // plus (26, 45).
    const BubblePlacement p = placeBubble(actor, Direction(dir), side, QSize(280, 126));
    QCOMPARE(p.topLeft, bubble);
    QCOMPARE(p.textTopLeft, text);
}

void GeometryTest::refusalPosesByFacing()
{
    QCOMPARE(faultSprite(Direction::Right), u"ZFaultRight"_qs);
    QCOMPARE(faultSprite(Direction::Down), u"ZFaultDown"_qs);
    QCOMPARE(faultSprite(Direction::Left), u"ZFaultLeft"_qs);
    // Facing up has no refusal pose, which is given as an empty name.
    QVERIFY(faultSprite(Direction::Up).isEmpty());
}

QTEST_GUILESS_MAIN(GeometryTest)
#include "tst_geometry.moc"
