#pragma once

#include "field/Direction.h"

#include <QPoint>
#include <QSize>

// Where a speech bubble goes. The bubble starts from the actor's mouth and
// lies on the side of the free field area away from the program panel, below
// the actor in the upper rows and above it in the lower ones.

// The mouth, in pixels from the actor picture's top-left corner; it depends
// on the facing only, not on the sprite shown.
QPoint mouthPoint(Direction d);

// The text area of a bubble, relative to the bubble's top-left corner.
inline constexpr QPoint BubbleTextOffset{26, 45};
inline constexpr QSize BubbleTextSize{230, 57};

// Left or right of the speaker, above or below it: one of four bubbles.
struct BubbleSide {
    bool left = false;
    bool above = false;
};

struct BubblePlacement {
    QPoint topLeft; // of the bubble picture, in main-window coordinates
    QPoint textTopLeft;
};

// `actorTopLeft` is the actor picture's corner after any pose was shown;
// `panelEdgeLeft` the left of the program panel's edge picture (also while
// the panel is hidden).
BubbleSide bubbleSide(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft);

// Where the bubble of `side` and `bubbleSize` (the bubble picture's size)
// goes for an actor picture at `actorTopLeft` facing `d`.
BubblePlacement placeBubble(QPoint actorTopLeft, Direction d, BubbleSide side, QSize bubbleSize);
