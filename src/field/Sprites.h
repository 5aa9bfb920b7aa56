#pragma once

#include "field/Bubble.h"
#include "field/Direction.h"

#include <QString>

// Which of the built-in animations the view plays, by facing; the names come
// from the asset table only.

// Walking; its frame 0 is the standing picture.
QString stepSprite(Direction d);
QString jumpSprite(Direction d);
// The refusal pose; none (empty) when facing up.
QString faultSprite(Direction d);
// The bubble that opens towards `side`.
QString bubbleSprite(BubbleSide side);
