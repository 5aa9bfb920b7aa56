#include "field/Sprites.h"

#include "platform/Assets.h"

QString stepSprite(Direction d)
{
    using namespace AssetName;
    switch (d) {
    case Direction::Up:
        return ZStepUp.toString();
    case Direction::Right:
        return ZStepRight.toString();
    case Direction::Down:
        return ZStepDown.toString();
    case Direction::Left:
        return ZStepLeft.toString();
    }
    return {};
}

QString jumpSprite(Direction d)
{
    using namespace AssetName;
    switch (d) {
    case Direction::Up:
        return ZJumpUp.toString();
    case Direction::Right:
        return ZJumpRight.toString();
    case Direction::Down:
        return ZJumpDown.toString();
    case Direction::Left:
        return ZJumpLeft.toString();
    }
    return {};
}

QString faultSprite(Direction d)
{
    using namespace AssetName;
    switch (d) {
    case Direction::Right:
        return ZFaultRight.toString();
    case Direction::Down:
        return ZFaultDown.toString();
    case Direction::Left:
        return ZFaultLeft.toString();
    case Direction::Up:
        break;
    }
    return {};
}

QString bubbleSprite(BubbleSide side)
{
    using namespace AssetName;
    if (side.left)
        return (side.above ? ResponseLU : ResponseLD).toString();
    return (side.above ? ResponseRU : ResponseRD).toString();
}
