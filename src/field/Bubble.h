#pragma once

#include "field/Field.h"

#include <QPoint>
#include <QSize>
#include <QString>

// Where a speech bubble goes. The bubble starts from the actor's mouth and
// lies on the side of the free field area away from the program panel, below
// the actor in the upper rows and above it in the lower ones.

// The mouth, in pixels from the actor picture's top-left corner; it depends
// on the facing only, not on the sprite shown.
QPoint MouthPoint(Direction d);

// The refusal pose of a facing; none (empty) when facing up.
QString FaultPose(Direction d);

// The text area of a bubble, relative to the bubble's top-left corner.
inline constexpr QPoint BubbleTextOffset{26, 45};
inline constexpr QSize BubbleTextSize{230, 57};

struct BubblePlacement {
    QString name;   // "response_rd", "response_ru", "response_ld" or "response_lu"
    QPoint topLeft; // of the bubble picture, in main-window coordinates
    QPoint textTopLeft;
};

// Which of the four bubbles to show: left or right of the speaker, above or
// below it. Arguments as for PlaceBubble.
QString BubbleName(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft);

// `actorTopLeft` is the actor picture's corner after any pose was shown;
// `panelEdgeLeft` the left of the program panel's edge picture (also while
// the panel is hidden); `bubbleSize` the bubble picture's size.
BubblePlacement PlaceBubble(QPoint actorTopLeft, Direction d, int actorRow, int panelEdgeLeft,
                            QSize bubbleSize);
