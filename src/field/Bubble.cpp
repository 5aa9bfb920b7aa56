#include "field/Bubble.h"

QPoint MouthPoint(Direction d)
{
    switch (d) {
    case dirUp:
        return {22, 39};
    case dirRight:
        return {44, 17};
    case dirDown:
        return {23, 17};
    case dirLeft:
        return {34, 17};
    }
    return {};
}

QString FaultPose(Direction d)
{
    switch (d) {
    case dirRight:
        return QStringLiteral("ZFaultRight");
    case dirDown:
        return QStringLiteral("ZFaultDown");
    case dirLeft:
        return QStringLiteral("ZFaultLeft");
    case dirUp:
        break;
    }
    return {};
}

namespace {

// The threshold is the middle of the field area left of the panel.
bool bubbleGoesLeft(QPoint actorTopLeft, Direction d, int panelEdgeLeft)
{
    return actorTopLeft.x() + MouthPoint(d).x() > panelEdgeLeft / 2;
}

bool bubbleGoesAbove(int actorRow)
{
    return actorRow >= 8;
}

} // namespace

QString BubbleName(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft)
{
    return QStringLiteral("response_") +
           QChar(bubbleGoesLeft(actorTopLeft, d, panelEdgeLeft) ? u'l' : u'r') +
           QChar(bubbleGoesAbove(actorRow) ? u'u' : u'd');
}

BubblePlacement PlaceBubble(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft,
                            QSize bubbleSize)
{
    const QPoint mouth = MouthPoint(d);
    const bool left = bubbleGoesLeft(actorTopLeft, d, panelEdgeLeft);
    const bool above = bubbleGoesAbove(actorRow);

    // The bubble's corner nearest the mouth lies 15 pixels off it, on the
    // bubble's side.
    const int w = bubbleSize.width(), h = bubbleSize.height();
    const QPoint offset(left ? w + 15 : -15, above ? h + 15 : -15);

    BubblePlacement placement;
    placement.name =
        QStringLiteral("response_") + QChar(left ? u'l' : u'r') + QChar(above ? u'u' : u'd');
    placement.topLeft = actorTopLeft + mouth - offset;
    placement.textTopLeft = placement.topLeft + BubbleTextOffset;
    return placement;
}
