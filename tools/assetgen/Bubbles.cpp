#include "Art.h"
#include "Palette.h"
#include "platform/Assets.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int Width = 280, Height = 126;
constexpr int BubbleDelayCs = 1; // 10 ms
// The label that shows the text lies here in every bubble.
constexpr QRect TextArea(26, 45, 230, 57);

using namespace Colours;

// A thought cloud: a rounded body with a ring of round puffs along its edge.
// Puffs near the speaker's corner are smaller, to leave room for the chain;
// when that corner is a bottom one (there is less room below the text than
// above it) the whole lower edge puffs less.
QPainterPath cloudShape(QPointF corner)
{
    constexpr QRectF Body(22.5, 42.5, 236, 62);
    constexpr double Puff = 19;
    constexpr int Puffs = 18;
    QPainterPath outline;
    outline.addRoundedRect(Body, 24, 24);
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    cloud.addRoundedRect(Body, 24, 24);
    // Whatever the puffs do, the text lies on the cloud.
    cloud.addRoundedRect(QRectF(TextArea).adjusted(-3, -3, 4, 3), 6, 6);
    for (int i = 0; i < Puffs; ++i) {
        const double t = (i + 0.5) / Puffs;
        const QPointF at = outline.pointAtPercent(t);
        const QPointF d = at - corner;
        const double room = std::clamp((std::hypot(d.x(), d.y()) - 30) / 40, 0.0, 1.0);
        const bool lowerEdge = corner.y() > Body.bottom() && at.y() > Body.center().y() + 10;
        const double r = Puff * (1 + 0.08 * std::sin(5 * 2 * std::numbers::pi * t)) *
                         (0.5 + 0.5 * room) * (lowerEdge ? 0.7 : 1.0);
        cloud.addEllipse(at, r, r * 0.94);
    }
    return cloud.simplified();
}

void drawPuff(QPainter& p, const QPainterPath& shape)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Cloud);
    p.drawPath(shape);
    p.setBrush(CloudShade);
    p.drawPath(shape.subtracted(shape.translated(0, -5)));
    p.setPen(QPen(CloudLine, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

struct Chain {
    std::vector<QPainterPath> circles; // from the corner toward the cloud
    QPointF meets;                     // where the chain reaches the cloud
};

// Three growing circles from `corner` toward `aim`, spaced evenly up to the
// cloud, made smaller where the room is short.
Chain chainFrom(QPointF corner, QPointF aim, const QPainterPath& cloud)
{
    QPointF direction = aim - corner;
    direction /= std::hypot(direction.x(), direction.y());
    double edge = 0;
    while (!cloud.contains(corner + direction * edge))
        edge += 0.5;
    constexpr double Radii[] = {3.0, 5.0, 7.5};
    constexpr double Gap = 3.5;
    const double needed = 1.5 + 2 * (Radii[0] + Radii[1] + Radii[2]) + 3 * Gap;
    const double s = std::min(1.0, edge / needed);
    Chain chain;
    double along = 1.5 * s;
    for (double radius : Radii) {
        const double r = radius * s;
        along += r;
        QPainterPath circle;
        circle.addEllipse(corner + direction * along, r, r * 0.9);
        chain.circles.push_back(circle);
        along += r + Gap * s;
    }
    chain.meets = corner + direction * edge;
    return chain;
}

Animation bubble(QStringView name, QPointF corner, QPointF aim)
{
    Animation a;
    a.name = name.toString().toUpper();
    a.delayCs = BubbleDelayCs;
    const QPainterPath cloud = cloudShape(corner);
    const Chain chain = chainFrom(corner, aim, cloud);

    // It grows out of the chain: small, larger, full.
    const double scales[] = {0.3, 0.62, 1.0};
    const int circlesShown[] = {2, 3, 3};
    for (int f = 0; f < 3; ++f) {
        QImage frame = blankCanvas(Width, Height);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < circlesShown[f]; ++i)
            drawPuff(p, chain.circles[size_t(i)]);
        QTransform grow;
        grow.translate(chain.meets.x(), chain.meets.y());
        grow.scale(scales[f], scales[f]);
        grow.translate(-chain.meets.x(), -chain.meets.y());
        drawPuff(p, grow.map(cloud));
        p.end();
        a.frames.push_back(frame);
    }

    // The text must sit wholly on the cloud, clear of its outline.
    for (int y = TextArea.top() - 1; y <= TextArea.bottom() + 1; ++y)
        for (int x = TextArea.left() - 1; x <= TextArea.right() + 1; ++x)
            if (!cloud.contains(QPointF(x + 0.5, y + 0.5)) ||
                qAlpha(a.frames.back().pixel(x, y)) < 255) {
                reportArtProblem(QStringLiteral("%1: the text area leaves the cloud at (%2, %3)")
                                     .arg(a.name)
                                     .arg(x)
                                     .arg(y));
                return a;
            }
    return a;
}

} // namespace

std::vector<Animation> thoughtBubbles()
{
    // The chain leads to the corner nearest the speaker.
    return {
        bubble(AssetName::ResponseRD, {0.5, 0.5}, {70, 56}),
        bubble(AssetName::ResponseRU, {0.5, Height - 0.5}, {40, 98}),
        bubble(AssetName::ResponseLD, {Width - 0.5, 0.5}, {Width - 70, 56}),
        bubble(AssetName::ResponseLU, {Width - 0.5, Height - 0.5}, {Width - 40, 98}),
    };
}
