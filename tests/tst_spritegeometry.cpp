// The geometry that makes the actions fit: a step carries the figure exactly
// one node, the tail's tip stands on the anchor, and a jump starts and ends
// where the step does.

#include "ImageTestKit.h"
#include "platform/AnimatedImage.h"

#include <QTest>

#include <cmath>

using namespace ImageTestKit;

namespace {

struct Sprite {
    const char* name;
    QPoint anchor;
};

// The anchors the program places its sprites by (pixels from the top-left).
constexpr Sprite Anchors[] = {
    {"ZStepUp", {22, 120}},   {"ZStepDown", {51, 87}},  {"ZStepLeft", {80, 89}},
    {"ZStepRight", {0, 89}},  {"ZJumpUp", {20, 120}},   {"ZJumpDown", {51, 100}},
    {"ZJumpLeft", {80, 96}},  {"ZJumpRight", {0, 96}},  {"ZFaultLeft", {66, 83}},
    {"ZFaultRight", {0, 83}}, {"ZFaultDown", {53, 84}},
};

QPoint anchorOf(const QString& name)
{
    for (const Sprite& s : Anchors)
        if (name == QLatin1String(s.name))
            return s.anchor;
    return {};
}

AnimatedImage load(const QString& name)
{
    AnimatedImage gif;
    if (!gif.loadAsset(name))
        qFatal("%s", qPrintable(gif.errorString()));
    return gif;
}

bool opaqueAt(const QImage& image, int x, int y)
{
    return image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) == 255;
}

// The anchor pixel itself: the left-facing sprites have their anchor one
// pixel past their last column, so the pixel just left of it counts there.
QPoint anchorPixel(QPoint anchor, const QImage& image)
{
    return {std::min(anchor.x(), image.width() - 1), anchor.y()};
}

// The tail's brush tip: a dark opaque pixel at the point or touching it.
bool tipAt(const QImage& image, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = p.x() + dx, y = p.y() + dy;
            if (!opaqueAt(image, x, y))
                continue;
            const QRgb c = image.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 80)
                return true;
        }
    return false;
}

// Pixels that differ between `a` and `b` drawn `shift` further on, over
// the whole of `a` (what falls outside `b` must be transparent in `a`).
int mismatches(const QImage& a, const QImage& b, QPoint shift)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QPoint from(x - shift.x(), y - shift.y());
            const QRgb expected = b.rect().contains(from) ? b.pixel(from) : 0;
            const QRgb actual = a.pixel(x, y);
            if (qAlpha(expected) != qAlpha(actual)) {
                ++count;
                continue;
            }
            if (qAlpha(actual) == 255 && std::abs(qRed(actual) - qRed(expected)) +
                                                 std::abs(qGreen(actual) - qGreen(expected)) +
                                                 std::abs(qBlue(actual) - qBlue(expected)) >
                                             30)
                ++count;
        }
    return count;
}

// "A few pixels of antialiasing": the figures are drawn once and moved whole,
// so hardly anything may differ.
constexpr int Tolerance = 6;

} // namespace

class TestSpriteGeometry : public QObject {
    Q_OBJECT

private slots:
    void stepMovesExactlyOneNode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("delta");
        QTest::newRow("up") << QStringLiteral("ZStepUp") << QPoint(0, -1);
        QTest::newRow("down") << QStringLiteral("ZStepDown") << QPoint(0, 1);
        QTest::newRow("left") << QStringLiteral("ZStepLeft") << QPoint(-1, 0);
        QTest::newRow("right") << QStringLiteral("ZStepRight") << QPoint(1, 0);
    }

    void stepMovesExactlyOneNode()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, delta);
        const AnimatedImage step = load(name);
        const QImage first = step.frame(0), last = step.frame(7);
        const int moved = mismatches(last, first, delta * 20);
        QVERIFY2(moved <= Tolerance, qPrintable(QString::number(moved)));
        // And it really moved: the last frame is not the first one in place.
        QVERIFY(mismatches(last, first, QPoint()) > 100);

        // The tip stands on the anchor, then on the next node.
        const QPoint tip = anchorPixel(anchorOf(name), first);
        QVERIFY(tipAt(first, tip));
        QVERIFY(tipAt(last, tip + delta * 20));

        // In between the figure walks: no frame is the standing one slid along.
        for (int i = 1; i < 7; ++i) {
            const QPoint along = delta * int(std::lround(20.0 * i / 7));
            QVERIFY2(mismatches(step.frame(i), first, along) > 60, qPrintable(QString::number(i)));
        }
    }

    void tipDrawsAlongTheStep_data() { stepMovesExactlyOneNode_data(); }

    void tipDrawsAlongTheStep()
    {
        // While the trail grows three pixels a frame, the tip keeps up with it.
        QFETCH(QString, name);
        QFETCH(QPoint, delta);
        const AnimatedImage step = load(name);
        const QPoint tip = anchorPixel(anchorOf(name), step.frame(0));
        for (int i = 0; i < 8; ++i) {
            const QPoint expected = tip + delta * int(std::lround(20.0 * i / 7));
            bool found = false;
            for (int d = -2; d <= 2 && !found; ++d)
                found = tipAt(step.frame(i), expected + delta * d);
            QVERIFY2(found, qPrintable(QString::number(i)));
        }
    }

    void jumpStartsAndEndsWhereTheStepStands_data()
    {
        QTest::addColumn<QString>("jump");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QPoint>("delta");
        QTest::newRow("up") << QStringLiteral("ZJumpUp") << QStringLiteral("ZStepUp")
                            << QPoint(0, -1);
        QTest::newRow("down") << QStringLiteral("ZJumpDown") << QStringLiteral("ZStepDown")
                              << QPoint(0, 1);
        QTest::newRow("left") << QStringLiteral("ZJumpLeft") << QStringLiteral("ZStepLeft")
                              << QPoint(-1, 0);
        QTest::newRow("right") << QStringLiteral("ZJumpRight") << QStringLiteral("ZStepRight")
                               << QPoint(1, 0);
    }

    void jumpStartsAndEndsWhereTheStepStands()
    {
        QFETCH(QString, jump);
        QFETCH(QString, step);
        QFETCH(QPoint, delta);
        const AnimatedImage j = load(jump), s = load(step);
        // Placed by their anchors on the same node, the pictures must agree.
        const QPoint offset = anchorOf(jump) - anchorOf(step);
        int differ = mismatches(j.frame(0), s.frame(0), offset);
        QVERIFY2(differ <= Tolerance, qPrintable(QString::number(differ)));
        differ = mismatches(j.frame(7), s.frame(7), offset);
        QVERIFY2(differ <= Tolerance, qPrintable(QString::number(differ)));
        QVERIFY(tipAt(j.frame(0), anchorPixel(anchorOf(jump), j.frame(0))));
        QVERIFY(tipAt(j.frame(7), anchorPixel(anchorOf(jump), j.frame(0)) + delta * 20));
    }

    void jumpLeavesTheGround_data() { jumpStartsAndEndsWhereTheStepStands_data(); }

    void jumpLeavesTheGround()
    {
        // In the middle of a jump the tip is off the paper (a jump draws
        // nothing), and seen from the side or the front the feet are higher
        // than where the figure stands at either end.
        QFETCH(QString, jump);
        QFETCH(QPoint, delta);
        const AnimatedImage j = load(jump);
        const QPoint tip = anchorPixel(anchorOf(jump), j.frame(0));
        const QImage top = j.frame(4);
        for (int d = -2; d <= 22; ++d)
            QVERIFY2(!tipAt(top, tip + delta * d), qPrintable(QString::number(d)));
        if (delta.y() >= 0) {
            const int standing = OpaqueBounds(j.frame(0)).bottom() + delta.y() * 10;
            QVERIFY(OpaqueBounds(top).bottom() < standing - 2);
        }
        // A crouch before the take-off: the head drops.
        QVERIFY(OpaqueBounds(j.frame(1)).top() > OpaqueBounds(j.frame(0)).top());
    }

    void refusalStandsOnItsNodeWithArmsSpread_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("step");
        QTest::newRow("left") << QStringLiteral("ZFaultLeft") << QStringLiteral("ZStepLeft");
        QTest::newRow("right") << QStringLiteral("ZFaultRight") << QStringLiteral("ZStepRight");
        QTest::newRow("down") << QStringLiteral("ZFaultDown") << QStringLiteral("ZStepDown");
    }

    void refusalStandsOnItsNodeWithArmsSpread()
    {
        QFETCH(QString, fault);
        QFETCH(QString, step);
        const QImage pose = load(fault).frame(0);
        const QImage standing = load(step).frame(0);
        QVERIFY(tipAt(pose, anchorPixel(anchorOf(fault), pose)));
        // Arms spread: the figure spans more of the width than when standing.
        const QRect wide = OpaqueBounds(pose), narrow = OpaqueBounds(standing);
        QVERIFY2(wide.width() > narrow.width(),
                 qPrintable(QStringLiteral("%1 %2").arg(wide.width()).arg(narrow.width())));
        QVERIFY(OpaqueCount(pose) > 1000);
    }

    void leftIsTheMirrorOfRight_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("step") << QStringLiteral("ZStepLeft") << QStringLiteral("ZStepRight");
        QTest::newRow("jump") << QStringLiteral("ZJumpLeft") << QStringLiteral("ZJumpRight");
        QTest::newRow("fault") << QStringLiteral("ZFaultLeft") << QStringLiteral("ZFaultRight");
    }

    void leftIsTheMirrorOfRight()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        const AnimatedImage l = load(left), r = load(right);
        QCOMPARE(l.frameCount(), r.frameCount());
        for (int i = 0; i < l.frameCount(); ++i)
            QCOMPARE(l.frame(i), r.frame(i).mirrored(true, false));
    }
};

QTEST_GUILESS_MAIN(TestSpriteGeometry)
#include "tst_spritegeometry.moc"
