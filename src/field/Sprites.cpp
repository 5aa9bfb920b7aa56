/*
 * Maps a facing or a bubble side to the name of a built-in animation by indexing fixed four-entry
 * tables. Callers get a QString they can hand straight to the asset loader.
 */
#include "field/Sprites.h"

#include "platform/Assets.h"

#include <array>

namespace {

using namespace AssetName;

// By Direction: up, right, down, left.
using ByFacing = std::array<QStringView, 4>;
constexpr ByFacing StepSprites{ZStepUp, ZStepRight, ZStepDown, ZStepLeft};
constexpr ByFacing JumpSprites{ZJumpUp, ZJumpRight, ZJumpDown, ZJumpLeft};
// There is no refusal pose facing up.
constexpr ByFacing FaultSprites{QStringView(), ZFaultRight, ZFaultDown, ZFaultLeft};

QString byFacing(const ByFacing& sprites, Direction d)
{
    // The enumerator's value is the index, so each table must list its sprites in Direction's
    // order: up, right, down, left.
    return sprites[static_cast<std::size_t>(d)].toString();
}

} // namespace

QString stepSprite(Direction d)
{
    return byFacing(StepSprites, d);
}

QString jumpSprite(Direction d)
{
    return byFacing(JumpSprites, d);
}

QString faultSprite(Direction d)
{
    return byFacing(FaultSprites, d);
}

QString bubbleSprite(BubbleSide side)
{
    // left picks the L pair and above picks U, so left and not above gives ResponseLD.
    if (side.left)
        return (side.above ? ResponseLU : ResponseLD).toString();
    return (side.above ? ResponseRU : ResponseRD).toString();
}
