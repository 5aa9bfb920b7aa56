/*
 * Draws a cartoon animal character from a Pose onto a caller's QPainter, in a side view facing +x
 * or in a front or back view, and draws its front face alone for the application icon. drawFigure
 * saves the painter, turns on antialiasing and hands the pose to drawSide or drawFrontOrBack.
 * Those two first derive anchor points for hips, ankles, shoulders, body and head from
 * pose.ground, shifted by bob and crouch. They then paint the parts back to front, so later parts
 * cover earlier ones. Each step sets the pen and brush it needs, so only the order of steps
 * decides what covers what. drawFace repeats the front head in its own coordinates, scaled from a
 * 44-unit square.
 */
#include "Figure.h"

#include "Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace Colours;

// Pen width of part's outline; the stroke is centred on the edge, so half of it falls inside each
// shape.
constexpr double Outline = 2.0; // the bold silhouette line
constexpr double Detail = 1.4;  // lines inside the figure

// Proportions, in pixels from the ground point (y grows downward).
constexpr double HipY = -19;
// Body centre 35 up and head centre 65 up: the torso (ry 17) spans -52 to -18 and the head (r
// 17.5) spans -82.5 to -47.5, overlapping the torso's top by 4.5.
constexpr double BodyY = -35;
constexpr double BodyRx = 14.5, BodyRy = 17;
constexpr double FrontBodyRx = 15.5;
constexpr double HeadY = -65;
constexpr double HeadR = 17.5;
constexpr double LegWidth = 7.5;
// legPoints treats this as the full leg: shorter hip-to-ankle distances bend the knee, longer ones
// stay straight.
constexpr double LegLength = 14; // hip to ankle, standing
constexpr double ArmWidth = 6.5;
constexpr double ArmLength = 11;
constexpr double HandR = 3.9;

double rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPen outlinePen(double width = Outline)
{
    // Round caps and joins keep limb ends and the corners of simplified paths rounded.
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Fill and outline come from one drawPath, so the outline sits on top of its own fill.
void part(QPainter& p, const QPainterPath& shape, const QColor& fill, double width = Outline)
{
    p.setPen(outlinePen(width));
    p.setBrush(fill);
    p.drawPath(shape);
}

// Fills without an outline, for details that lie inside a part already outlined.
void flat(QPainter& p, const QPainterPath& shape, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
}

// A round part with a flat shadow along its lower edge, for a little volume.
void shadedPart(QPainter& p, const QPainterPath& shape, const QColor& fill, const QColor& shade,
                QPointF lit = QPointF(-1.5, -3.5))
{
    flat(p, shape, fill);
    // The shadow is the area the shape covers but a copy shifted up and left by lit does not: a
    // crescent along the lower and right edges. Drawing the outline afterwards hides the seam
    // between fill and shadow.
    flat(p, shape.subtracted(shape.translated(lit)), shade);
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QPainterPath ellipse(QPointF centre, double rx, double ry, double rotation = 0)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    if (rotation == 0)
        return path;
    QTransform t;
    // Translate, rotate and translate back turn the ellipse about its own centre rather than the
    // origin.
    t.translate(centre.x(), centre.y());
    t.rotate(rotation);
    t.translate(-centre.x(), -centre.y());
    return t.map(path);
}

// A limb: a round-ended tube through the given points.
QPainterPath tube(const std::vector<QPointF>& points, double width)
{
    QPainterPath spine(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        spine.lineTo(points[i]);
    // With one point the spine gets a 0.01 px segment, giving the stroker something to cap, so the
    // tube becomes a round dot of the given width.
    if (points.size() == 1)
        spine.lineTo(points.front() + QPointF(0.01, 0));
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified merges the overlapping stroke pieces into one outline, so the pen draws only its
    // outer edge.
    return stroker.createStroke(spine).simplified();
}

// The knee of a leg from hip to ankle: straight when the leg is at full
// length, bent toward kneeDirection when the hip is closer.
std::vector<QPointF> legPoints(QPointF hip, QPointF ankle, QPointF kneeDirection)
{
    const QPointF d = ankle - hip;
    const double length = std::hypot(d.x(), d.y());
    // Half a pixel of tolerance: from 13.5 up the leg is drawn straight, even when the ankle is
    // farther away than LegLength.
    if (length >= LegLength - 0.5)
        return {hip, ankle};
    // The knee sits where two halves of LegLength / 2 = 7 meet. For a hip-to-ankle distance of 10
    // it lies sqrt(49 − 25) ≈ 4.9 from the midpoint along kneeDirection, which every caller passes
    // as a unit vector.
    const double bend = std::sqrt(LegLength * LegLength / 4 - length * length / 4);
    return {hip, (hip + ankle) / 2 + kneeDirection * bend, ankle};
}

QPointF cubic(QPointF a, QPointF b, QPointF c, QPointF d, double t)
{
    const double u = 1 - t;
    // Bernstein form of the cubic Bézier: t = 0 gives a and t = 1 gives d.
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The tail: a tapering tube along a cubic curve, ending in the ink tuft whose
// tip lies exactly on `tip`.
void drawTail(QPainter& p, QPointF root, QPointF c1, QPointF c2, QPointF tip)
{
    constexpr int Samples = 48;
    std::vector<QPointF> points;
    std::vector<double> along{0};
    // Samples the curve at 49 points and keeps in along the arc length up to each point, so the
    // widths below follow distance along the tail, not the curve parameter.
    for (int i = 0; i <= Samples; ++i) {
        points.push_back(cubic(root, c1, c2, tip, double(i) / Samples));
        if (i > 0) {
            const QPointF d = points[size_t(i)] - points[size_t(i) - 1];
            along.push_back(along.back() + std::hypot(d.x(), d.y()));
        }
    }
    const double total = along.back();
    constexpr double TuftLength = 8;

    // Builds a closed band around the samples whose arc length lies between from and to. Each
    // sample is widened along its normal by halfWidth of its position t, which is 0 at from and 1
    // at to.
    auto outlineOf = [&](double from, double to, auto halfWidth) {
        std::vector<QPointF> left, right;
        for (int i = 0; i <= Samples; ++i) {
            const double s = along[size_t(i)];
            if (s < from - 0.01 || s > to + 0.01)
                continue;
            // The tangent comes from the neighbours on both sides, or from the point itself at
            // either end, and the normal is that tangent turned 90 degrees; the 1e-6 floors avoid
            // dividing by zero.
            const QPointF a = points[size_t(std::max(i - 1, 0))];
            const QPointF b = points[size_t(std::min(i + 1, Samples))];
            QPointF n(-(b - a).y(), (b - a).x());
            n /= std::max(1e-6, std::hypot(n.x(), n.y()));
            const double w = halfWidth((s - from) / std::max(1e-6, to - from));
            left.push_back(points[size_t(i)] + n * w);
            right.push_back(points[size_t(i)] - n * w);
        }
        QPainterPath path(left.front());
        for (size_t i = 1; i < left.size(); ++i)
            path.lineTo(left[i]);
        // The right side is added in reverse, so the band runs out along one side and back along
        // the other.
        for (size_t i = right.size(); i-- > 0;)
            path.lineTo(right[i]);
        path.closeSubpath();
        return path;
    };

    const double tuftStart = total - TuftLength;
    // The fur runs 1 px into the tuft so the two overlap with no gap. Its half width tapers from
    // 2.9 at the root to 1.9 there, and the root circle of the same 2.9 rounds off the start.
    QPainterPath fur = outlineOf(0, tuftStart + 1.0, [](double t) { return 2.9 - 1.0 * t; });
    fur.setFillRule(Qt::WindingFill); // overlapping pieces must add up, not cancel
    fur.addEllipse(root, 2.9, 2.9);
    part(p, fur.simplified(), Fur);
    // A brush tuft: it swells a little, then narrows to a blunt point.
    QPainterPath tuft = outlineOf(tuftStart, total, [](double t) {
        return t < 0.3 ? 2.3 + 1.3 * (t / 0.3)
                       : 3.6 * (1 - (t - 0.3) / 0.7) + 0.8 * ((t - 0.3) / 0.7);
    });
    tuft.setFillRule(Qt::WindingFill);
    // A 0.9 dot centred on tip rounds off the 0.8-wide end.
    tuft.addEllipse(tip, 0.9, 0.9);
    part(p, tuft.simplified(), TuftInk, 1.2);
}

void drawShoeSide(QPainter& p, QPointF ankle, const QColor& colour, double lift)
{
    // Toe forward (+x); the sole is flat on the ground unless the foot is
    // lifted, then it tips its toe down a little.
    QPainterPath shoe;
    // The shoe runs from 4.5 behind the ankle to 9.5 ahead of it, and from 2.5 above it to 5
    // below.
    shoe.addRoundedRect(QRectF(ankle.x() - 4.5, ankle.y() - 2.5, 14, 7.5), 3.8, 3.8);
    if (lift > 0.5) {
        QTransform t;
        t.translate(ankle.x(), ankle.y());
        // Turns about the ankle by 4° per unit of lift, up to 18°. With y pointing down a positive
        // angle is clockwise, so the toe drops: a lift of 3 gives 12°, and lifts of 0.5 or less
        // leave the shoe flat.
        t.rotate(std::min(lift * 4.0, 18.0));
        t.translate(-ankle.x(), -ankle.y());
        shoe = t.map(shoe);
    }
    part(p, shoe, colour);
    // The white sole stripe reads as a sneaker.
    p.save();
    p.setClipPath(shoe);
    QPainterPath sole;
    // The stripe starts 2.6 below the ankle and the shoe ends 5 below it, so the clip keeps the
    // stripe's lowest 2.4 px. It gets the same turn as the shoe, so it stays along the sole.
    sole.addRect(QRectF(ankle.x() - 6, ankle.y() + 2.6, 18, 3));
    if (lift > 0.5) {
        QTransform t;
        t.translate(ankle.x(), ankle.y());
        t.rotate(std::min(lift * 4.0, 18.0));
        t.translate(-ankle.x(), -ankle.y());
        sole = t.map(sole);
    }
    flat(p, sole, Sole);
    p.restore();
    // The outline is drawn again because the stripe covered its lower part.
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(shoe);
}

void drawShoeFront(QPainter& p, QPointF foot, const QColor& colour, bool fromBehind)
{
    // The shoe's centre is 4 above the foot point, so its bottom edge lies 0.6 below it.
    const QPointF c = foot + QPointF(0, -4);
    const QPainterPath shoe = ellipse(c, 6.3, 4.6);
    part(p, shoe, colour);
    p.save();
    p.setClipPath(shoe);
    // Both stripes are wide ellipses low in the shoe, clipped to it; the heel stripe sits a little
    // higher and is a little thicker.
    if (fromBehind) // the heel counter of the sneaker
        flat(p, ellipse(c + QPointF(0, 3.5), 7, 2.6), Sole);
    else // toe cap
        flat(p, ellipse(c + QPointF(0, 3.8), 7, 2.4), Sole);
    p.restore();
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(shoe);
}

void drawHand(QPainter& p, QPointF at, const QColor& colour, bool open, double angle)
{
    if (open) {
        // Palm up: a flat mitten with the light palm showing.
        const QPainterPath mitten = ellipse(at, 4.6, 3.2, angle);
        part(p, mitten, colour);
        flat(p, ellipse(at + QPointF(0, -0.6), 2.8, 1.5, angle), Belly);
        return;
    }
    part(p, ellipse(at, HandR, HandR), colour);
}

void drawArm(QPainter& p, QPointF shoulder, double swingDegrees, double towardX,
             const QColor& colour, bool openHand, double lift = 0)
{
    const double a = rad(swingDegrees);
    // With swing 0 the hand hangs ArmLength straight below the shoulder, and swing turns it toward
    // towardX. For example, 30° with towardX 1 puts the hand at (5.5, 9.5) from the shoulder; lift
    // then raises it.
    const QPointF hand =
        shoulder + QPointF(std::sin(a) * ArmLength * towardX, std::cos(a) * ArmLength - lift);
    part(p, tube({shoulder, hand}, ArmWidth), colour);
    drawHand(p, hand, colour, openHand, openHand ? (towardX > 0 ? -12 : 12) : 0);
}

void drawEye(QPainter& p, QPointF centre, QPointF look, Mood mood)
{
    // Effort squints, with a flatter eye and pupil.
    const double ry = mood == Mood::Effort ? 5.0 : 6.5;
    part(p, ellipse(centre, 5, ry), EyeWhite, Detail);
    const QPointF pupil = centre + look;
    flat(p, ellipse(pupil, 3.2, mood == Mood::Effort ? 3.0 : 3.4), Ink);
    // The highlight sits up and to the right of the pupil.
    flat(p, ellipse(pupil + QPointF(1.0, -1.4), 1.2, 1.2), EyeWhite);
}

void drawBrow(QPainter& p, QPointF from, QPointF to)
{
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath brow(from);
    // A control point 1.5 above the midpoint arches the brow upward.
    brow.quadTo((from + to) / 2 + QPointF(0, -1.5), to);
    p.drawPath(brow);
}

void drawSmile(QPainter& p, QPointF left, QPointF right, double dip)
{
    QPainterPath mouth(left);
    // The mouth runs left to right through a control 2 × dip below the midpoint, then back through
    // one only 0.6 × dip below, closing a crescent. A dip of 1.6 puts these controls 3.2 and about
    // 1 below the midpoint.
    mouth.quadTo((left + right) / 2 + QPointF(0, dip * 2), right);
    // A little open smile: dark mouth with a pink tongue.
    QPainterPath open = mouth;
    open.quadTo((left + right) / 2 + QPointF(0, dip * 0.6), left);
    part(p, open, MouthDark, 1.2);
    p.save();
    p.setClipPath(open);
    // Clipping keeps the tongue inside the mouth.
    flat(p, ellipse((left + right) / 2 + QPointF(0, dip * 1.4), 2.6, 1.6), Tongue);
    p.restore();
}

// "Oh dear": a small mouth turned down.
void drawSorryMouth(QPainter& p, QPointF left, QPointF right)
{
    QPainterPath mouth(left);
    // A control point above the midpoint bends the line into a frown.
    mouth.quadTo((left + right) / 2 + QPointF(0, -3.2), right);
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

void drawEar(QPainter& p, QPointF centre, double rotation, const QColor& colour, bool inner)
{
    part(p, ellipse(centre, 6, 7.5, rotation), colour);
    // The inner colour is drawn only when the caller passes inner true.
    if (inner)
        flat(p, ellipse(centre + QPointF(0, 0.8), 3.2, 4.6, rotation), EarInner);
}

// The school backpack: it makes the back view as readable as the face.
void drawBackpackSide(QPainter& p, QPointF body)
{
    QPainterPath bag;
    // The bag spans from 21.5 to 9 behind the body centre, poking past the torso's back edge at
    // 14.5. It is drawn before the torso, which covers it where they overlap.
    bag.addRoundedRect(QRectF(body.x() - 21.5, body.y() - 13.5, 12.5, 21), 4, 4);
    part(p, bag, Pack);
    QPainterPath flap;
    flap.addRoundedRect(QRectF(body.x() - 22, body.y() - 14.5, 13, 9), 4, 4);
    part(p, flap, PackDark, 1.6);
    flat(p, ellipse(body + QPointF(-21.6, -6.5), 1.3, 1.8), Buckle);
}

void drawStrapSide(QPainter& p, QPointF body)
{
    QPainterPath strap(body + QPointF(-9, -13.5));
    strap.quadTo(body + QPointF(1, -17), body + QPointF(4, -2));
    // Ink 4.6 wide, then the pack colour 2.4 wide along the same line, leaves an ink edge 1.1 px
    // wide on either side.
    p.setPen(QPen(Ink, 4.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(strap);
    p.setPen(QPen(PackDark, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(strap);
}

void drawBackpackBack(QPainter& p, QPointF body)
{
    QPainterPath bag;
    bag.addRoundedRect(QRectF(body.x() - 11, body.y() - 12.5, 22, 20), 5, 5);
    part(p, bag, Pack);
    QPainterPath flap;
    flap.addRoundedRect(QRectF(body.x() - 11.5, body.y() - 13.5, 23, 9.5), 5, 5);
    part(p, flap, PackDark, 1.6);
    QPainterPath buckle;
    buckle.addRoundedRect(QRectF(body.x() - 2.2, body.y() - 6.5, 4.4, 3.6), 1, 1);
    part(p, buckle, Buckle, 1.0);
}

void drawStrapsFront(QPainter& p, QPointF body)
{
    // Two mirrored straps, at -8.5 and +8.5 from the body centre.
    for (double side : {-1.0, 1.0}) {
        QPainterPath strap(body + QPointF(side * 8.5, -16.5));
        strap.quadTo(body + QPointF(side * 7, -9), body + QPointF(side * 8.5, -1.5));
        p.setPen(QPen(Ink, 4.6, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(strap);
        p.setPen(QPen(PackDark, 2.4, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(strap);
    }
}

void drawSide(QPainter& p, const Pose& pose)
{
    const QPointF g = pose.ground;
    // bob and crouch move hips, body, head and shoulders but not the feet, which follow nearFoot,
    // farFoot and their lifts; legPoints then bends the knees to fit.
    const double down = pose.bob + pose.crouch;
    const QPointF body = g + QPointF(0, BodyY + down);
    const QPointF head = g + QPointF(2, HeadY + down + pose.headSink);
    const QPointF nearHip = g + QPointF(2.5, HipY + down);
    const QPointF farHip = g + QPointF(-2.5, HipY + down);
    // The ankle sits 5 above the foot point, so the shoe's bottom, 5 below the ankle, rests on the
    // foot point.
    const QPointF nearAnkle = g + pose.nearFoot + QPointF(0, -5 - pose.nearLift);
    const QPointF farAnkle = g + pose.farFoot + QPointF(0, -5 - pose.farLift);
    // Shoulders sink half as far as the head.
    const QPointF nearShoulder = body + QPointF(2, -9 + pose.headSink * 0.5);
    const QPointF farShoulder = body + QPointF(-3, -9.5 + pose.headSink * 0.5);
    const QPointF forward(1, 0);

    // Back to front: far arm, far ear, far leg, tail, body, near leg, head, near arm.
    drawArm(p, farShoulder, pose.farArm, 1, FurFar, pose.openHands);
    // Far-side parts use the Far colours, and the far ear shows no inner colour.
    drawEar(p, head + QPointF(6, -14), 22, FurFar, false);
    part(p, tube(legPoints(farHip, farAnkle, forward), LegWidth), FurFar);
    drawShoeSide(p, farAnkle, ShoeFar, pose.farLift);

    const QPointF tailRoot = body + QPointF(-11.5, 9);
    // The curve leaves the root up and back and comes down onto the tip through a control 15 above
    // it; tailCurl moves the first control up or down.
    drawTail(p, tailRoot, tailRoot + QPointF(-10, -9 + pose.tailCurl),
             pose.tailTip + QPointF(3.5, -15), pose.tailTip);

    drawBackpackSide(p, body);
    const QPainterPath torso = ellipse(body, BodyRx, BodyRy);
    shadedPart(p, torso, Fur, FurShade);
    // The belly patch sits forward of centre and is cut to the torso shrunk by 1.5, so it stops
    // short of the outline.
    flat(p,
         ellipse(body + QPointF(6.5, 3), 7.5, 12)
             .intersected(ellipse(body, BodyRx - 1.5, BodyRy - 1.5)),
         Belly);
    drawStrapSide(p, body);

    part(p, tube(legPoints(nearHip, nearAnkle, forward), LegWidth), Fur);
    drawShoeSide(p, nearAnkle, Shoe, pose.nearLift);

    // Head with the face toward +x.
    shadedPart(p, ellipse(head, HeadR, HeadR), Fur, FurShade);
    drawEar(p, head + QPointF(-5.5, -14.5), -14, Fur, true);
    flat(p, ellipse(head + QPointF(3, 5.5), 3.6, 2.6), Cheek);
    // The muzzle sits forward of the head centre, and the nose on its front edge is tilted by
    // -20°.
    part(p, ellipse(head + QPointF(12.5, 5), 8, 6.3), Belly, Detail);
    flat(p, ellipse(head + QPointF(18.7, 1.6), 2.8, 2.2, -20), Ink);
    // The pupil looks forward and down, or up when Helpless.
    drawEye(p, head + QPointF(6.5, -4.5), QPointF(1.8, pose.mood == Mood::Helpless ? -0.6 : 0.8),
            pose.mood);
    switch (pose.mood) {
    case Mood::Happy:
        drawSmile(p, head + QPointF(10.5, 8.4), head + QPointF(18.5, 8.0), 1.6);
        break;
    case Mood::Effort:
        part(p, ellipse(head + QPointF(15, 9.2), 2.0, 1.6), MouthDark, 1.0);
        drawBrow(p, head + QPointF(2.5, -12.5), head + QPointF(10, -10.5));
        break;
    case Mood::Helpless:
        drawSorryMouth(p, head + QPointF(11.5, 10.4), head + QPointF(17.5, 10.0));
        drawBrow(p, head + QPointF(1.5, -12.0), head + QPointF(9.5, -14.5));
        break;
    }

    // The near arm goes last, over the head and body.
    drawArm(p, nearShoulder, pose.nearArm, 1, Fur, pose.openHands);
}

void drawFrontOrBack(QPainter& p, const Pose& pose)
{
    const bool front = pose.view == View::Front;
    const QPointF g = pose.ground;
    const double down = pose.bob + pose.crouch;
    const QPointF body = g + QPointF(0, BodyY + down);
    const QPointF head = g + QPointF(0, HeadY + down + pose.headSink);
    // near = the viewer's right, far = the viewer's left.
    const QPointF nearHip = g + QPointF(6, HipY + down);
    const QPointF farHip = g + QPointF(-6, HipY + down);
    const QPointF nearFoot = g + QPointF(7, 0) + pose.nearFoot + QPointF(0, -pose.nearLift);
    const QPointF farFoot = g + QPointF(-7, 0) + pose.farFoot + QPointF(0, -pose.farLift);
    const QPointF nearAnkle = nearFoot + QPointF(0, -5);
    const QPointF farAnkle = farFoot + QPointF(0, -5);
    const QPointF nearShoulder = body + QPointF(12, -9 + pose.headSink * 0.5);
    const QPointF farShoulder = body + QPointF(-12, -9 + pose.headSink * 0.5);

    // A turned figure (the side refusal) looks at the viewer over its shoulder:
    // the face slides toward the side it faces, the tail trails on the other.
    const double turn = front ? pose.turn : 0;
    const QPointF face(turn * 9, 0);
    // The tail goes out on the side of its tip; a tip straight below the body centre counts as the
    // right side.
    const double tailSide = pose.tailTip.x() >= body.x() ? 1 : -1;
    // In front view the root is 8 px out to the tail's side; from behind it is 1 right of centre
    // and 10 below.
    const QPointF tailRoot = body + QPointF(front ? 8 * tailSide : 1, 10);
    if (turn != 0) { // the backpack shows behind the far shoulder
        QPainterPath bag;
        // For tailSide -1 the bag spans x − 20 to x − 11, otherwise x + 11 to x + 20, just past
        // the torso's edge at 15.5; the torso drawn later covers its inner part.
        const double left = tailSide < 0 ? body.x() - 20 : body.x() + 11;
        bag.addRoundedRect(QRectF(left, body.y() - 13, 9, 19), 4, 4);
        part(p, bag, Pack);
    }
    // Drawn before the legs and body, so it shows only where it sticks out from behind them.
    if (front) // the tail comes from behind, out to one side
        drawTail(p, tailRoot, tailRoot + QPointF(15 * tailSide, -9 + pose.tailCurl),
                 pose.tailTip + QPointF(-5 * tailSide, -11), pose.tailTip);

    // Legs: the one nearer the viewer is drawn last.
    const bool nearInFront = pose.nearFoot.y() >= pose.farFoot.y();
    auto drawLeg = [&](bool nearLeg) {
        const QPointF hip = nearLeg ? nearHip : farHip;
        const QPointF ankle = nearLeg ? nearAnkle : farAnkle;
        const QPointF knee(nearLeg ? 1 : -1, 0);
        part(p, tube(legPoints(hip, ankle, knee), LegWidth), Fur);
        // From behind the shoe shows its heel stripe, from the front its toe cap.
        drawShoeFront(p, nearLeg ? nearFoot : farFoot, Shoe, !front);
    };
    drawLeg(!nearInFront);
    drawLeg(nearInFront);

    const QPainterPath torso = ellipse(body, FrontBodyRx, BodyRy);
    shadedPart(p, torso, Fur, FurShade);
    if (front) {
        flat(p,
             ellipse(body + QPointF(0, 3), 10, 12.5)
                 .intersected(ellipse(body, FrontBodyRx - 1.5, BodyRy - 1.5)),
             Belly);
        // The straps follow 0.3 of the face's shift.
        drawStrapsFront(p, body + face * 0.3);
    } else {
        drawBackpackBack(p, body);
    }

    if (!front) // seen from behind the tail hangs in front of everything else
    {
        // Drawn after the torso and backpack, so the tail lies over them.
        drawTail(p, tailRoot, tailRoot + QPointF(9, 10 + pose.tailCurl),
                 pose.tailTip + QPointF(7, -8), pose.tailTip);
        // A fur disc over the root covers the ink outline where tail meets body.
        flat(p, ellipse(tailRoot, 3.9, 3.6), Fur); // the tail grows out of the fur, no seam
    }

    // The ears shift a quarter of the face's shift the other way; from behind they are shaded and
    // have no inner colour.
    drawEar(p, head - face * 0.25 + QPointF(-11, -13.5), -24, front ? Fur : FurShade, front);
    drawEar(p, head - face * 0.25 + QPointF(11, -13.5), 24, front ? Fur : FurShade, front);
    shadedPart(p, ellipse(head, HeadR, HeadR), Fur, FurShade);

    if (front) {
        flat(p, ellipse(head + face + QPointF(-11.5, 6), 3.6, 2.6), Cheek);
        flat(p, ellipse(head + face + QPointF(11.5, 6), 3.6, 2.6), Cheek);
        part(p, ellipse(head + face + QPointF(0, 7), 9, 6.3), Belly, Detail);
        flat(p, ellipse(head + face + QPointF(0, 3.2), 3.1, 2.2), Ink);
        // Each pupil is also nudged 0.6 toward the nose.
        const QPointF look(0, pose.mood == Mood::Helpless ? -0.8 : 1.0);
        drawEye(p, head + face + QPointF(-7.2, -4.5), look + QPointF(0.6, 0), pose.mood);
        drawEye(p, head + face + QPointF(7.2, -4.5), look + QPointF(-0.6, 0), pose.mood);
        switch (pose.mood) {
        case Mood::Happy:
            drawSmile(p, head + face + QPointF(-4.2, 8.6), head + face + QPointF(4.2, 8.6), 1.7);
            break;
        case Mood::Effort:
            part(p, ellipse(head + face + QPointF(0, 9.6), 2.2, 1.7), MouthDark, 1.0);
            drawBrow(p, head + face + QPointF(-11, -12), head + face + QPointF(-4, -10.5));
            drawBrow(p, head + face + QPointF(4, -10.5), head + face + QPointF(11, -12));
            break;
        case Mood::Helpless:
            drawSorryMouth(p, head + face + QPointF(-3.6, 10.6), head + face + QPointF(3.6, 10.6));
            drawBrow(p, head + face + QPointF(-11.5, -11.5), head + face + QPointF(-3.5, -14.5));
            drawBrow(p, head + face + QPointF(3.5, -14.5), head + face + QPointF(11.5, -11.5));
            break;
        }
    } else {
        // The back of the head: a tuft of fur on the crown.
        QPainterPath tuft(head + QPointF(-4, -16.8));
        tuft.quadTo(head + QPointF(-3, -23.5), head + QPointF(3, -22));
        tuft.quadTo(head + QPointF(0, -20.5), head + QPointF(3, -16.8));
        p.setPen(outlinePen(1.4));
        p.setBrush(Fur);
        p.drawPath(tuft);
    }

    // Arms go last, over the torso and head; armLift raises both hands.
    drawArm(p, farShoulder, pose.farArm, -1, Fur, pose.openHands, pose.armLift);
    drawArm(p, nearShoulder, pose.nearArm, 1, Fur, pose.openHands, pose.armLift);
}

} // namespace

void drawFigure(QPainter& painter, const Pose& pose)
{
    // save and restore return the caller's pen, brush and render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (pose.view == View::Side)
        drawSide(painter, pose);
    else
        drawFrontOrBack(painter, pose);
    painter.restore();
}

void drawFace(QPainter& painter, double size)
{
    // The front view's head, ears included, scaled to fill the square.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The head is drawn in a 44-unit square: centred at (22, 24.5) with radius 17.5, it spans x
    // from 4.5 to 39.5 and y from 7 to 42, with the ears above it. A size of 32 gives a scale of
    // about 0.73.
    const double scale = size / 44.0;
    painter.scale(scale, scale);
    const QPointF head(22, 24.5);
    if (size < 40) {
        // Small icons: bolder lines and plain dark eyes, or the face turns to mush.
        const double line = 1.15 / scale;
        part(painter, ellipse(head + QPointF(-11, -13.5), 6, 7.5, -24), Fur, line);
        part(painter, ellipse(head + QPointF(11, -13.5), 6, 7.5, 24), Fur, line);
        part(painter, ellipse(head, HeadR, HeadR), Fur, line);
        flat(painter, ellipse(head + QPointF(0, 7.5), 9, 6.3), Belly);
        flat(painter, ellipse(head + QPointF(0, 4), 3.6, 2.6), Ink);
        for (double side : {-1.0, 1.0}) {
            // Plain dark oval eyes, each with one highlight.
            flat(painter, ellipse(head + QPointF(side * 7.2, -3.5), 3.4, 4.4), Ink);
            flat(painter, ellipse(head + QPointF(side * 7.2 + 1, -5), 1.3, 1.3), EyeWhite);
        }
        // Restores the painter before the early return, as at the end.
        painter.restore();
        return;
    }
    drawEar(painter, head + QPointF(-11, -13.5), -24, Fur, true);
    drawEar(painter, head + QPointF(11, -13.5), 24, Fur, true);
    shadedPart(painter, ellipse(head, HeadR, HeadR), Fur, FurShade);
    flat(painter, ellipse(head + QPointF(-11.5, 6), 3.6, 2.6), Cheek);
    flat(painter, ellipse(head + QPointF(11.5, 6), 3.6, 2.6), Cheek);
    part(painter, ellipse(head + QPointF(0, 7), 9, 6.3), Belly, Detail);
    flat(painter, ellipse(head + QPointF(0, 3.2), 3.1, 2.2), Ink);
    // Both pupils lean down and 0.6 toward the nose, as in the front view's happy face.
    drawEye(painter, head + QPointF(-7.2, -4.5), QPointF(0.6, 0.6), Mood::Happy);
    drawEye(painter, head + QPointF(7.2, -4.5), QPointF(-0.6, 0.6), Mood::Happy);
    drawSmile(painter, head + QPointF(-4.2, 8.6), head + QPointF(4.2, 8.6), 1.7);
    painter.restore();
}
