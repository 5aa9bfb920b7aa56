#include "field/Bubble.h"

QPoint mouthPoint(Direction d)
{
    switch (d) {
    case Direction::Up:
        return {22, 39};
    case Direction::Right:
        return {44, 17};
    case Direction::Down:
        return {23, 17};
    case Direction::Left:
        return {34, 17};
    }
    return {};
}

BubbleSide bubbleSide(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft)
{
    BubbleSide side;
    // The threshold is the middle of the field area left of the panel.
    side.left = actorTopLeft.x() + mouthPoint(d).x() > panelEdgeLeft / 2;
    side.above = actorRow >= 8;
    return side;
}

BubblePlacement placeBubble(QPoint actorTopLeft, Direction d, BubbleSide side, QSize bubbleSize)
{
    // The bubble's corner nearest the mouth lies 15 pixels off it, on the
    // bubble's side.
    const int w = bubbleSize.width(), h = bubbleSize.height();
    const QPoint offset(side.left ? w + 15 : -15, side.above ? h + 15 : -15);

    BubblePlacement placement;
    placement.topLeft = actorTopLeft + mouthPoint(d) - offset;
    placement.textTopLeft = placement.topLeft + BubbleTextOffset;
    return placement;
}
