#pragma once

#include <QColor>

// The few flat colours everything is painted with.
namespace Colours {

// The character
inline const QColor Ink(46, 36, 56);     // outlines, pupils, nose
inline const QColor TuftInk(34, 30, 44); // the brush tip of the tail
inline const QColor Fur(247, 148, 42);
inline const QColor FurFar(222, 118, 30);   // limbs on the far side
inline const QColor FurShade(230, 124, 32); // the shadowed edge of head and body
inline const QColor Belly(255, 228, 168);
inline const QColor EarInner(252, 170, 150);
inline const QColor Cheek(255, 128, 118);
inline const QColor EyeWhite(255, 255, 255);
inline const QColor MouthDark(150, 42, 58);
inline const QColor Tongue(246, 112, 116);
inline const QColor Shoe(62, 122, 216);
inline const QColor ShoeFar(46, 96, 182);
inline const QColor Sole(246, 246, 240);
inline const QColor Pack(226, 62, 70); // the school backpack
inline const QColor PackDark(178, 36, 58);
inline const QColor Buckle(255, 210, 60);

// Thought bubbles
inline const QColor CloudLine(70, 80, 120);
inline const QColor Cloud(255, 255, 255);
inline const QColor CloudShade(226, 236, 250);

// Paper and scenery
inline const QColor Paper(251, 244, 214);

} // namespace Colours
