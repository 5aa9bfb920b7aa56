#pragma once

#include <QString>
#include <QStringView>

#include <array>

class QByteArray;
class QImage;

// The pictures built into the program. They come with the library
// zibbo_assets (link it wherever pictures are shown) and are stored under
// upper-case names in the resource folder ":/assets/"; every lookup ignores
// letter case, so the names below may be written the way the code reads best.
namespace AssetName {

// Actor sprites and thought bubbles (animated GIFs).
inline constexpr QStringView ZStepUp = u"ZStepUp";
inline constexpr QStringView ZStepDown = u"ZStepDown";
inline constexpr QStringView ZStepLeft = u"ZStepLeft";
inline constexpr QStringView ZStepRight = u"ZStepRight";
inline constexpr QStringView ZJumpUp = u"ZJumpUp";
inline constexpr QStringView ZJumpDown = u"ZJumpDown";
inline constexpr QStringView ZJumpLeft = u"ZJumpLeft";
inline constexpr QStringView ZJumpRight = u"ZJumpRight";
inline constexpr QStringView ZFaultLeft = u"ZFaultLeft";
inline constexpr QStringView ZFaultRight = u"ZFaultRight";
inline constexpr QStringView ZFaultDown = u"ZFaultDown";
inline constexpr QStringView ResponseRD = u"response_rd";
inline constexpr QStringView ResponseRU = u"response_ru";
inline constexpr QStringView ResponseLD = u"response_ld";
inline constexpr QStringView ResponseLU = u"response_lu";

// Still pictures (bitmaps).
inline constexpr QStringView FieldPaper = u"Canva"; // the empty field, opaque
inline constexpr QStringView MainBackground = u"fmMain_ImgBackground";
inline constexpr QStringView BottomPanel = u"fmMain_Image2";
inline constexpr QStringView MainPanelEdge = u"fmMain_ImgScriptEdgeL";
inline constexpr QStringView PanelEdgeLeft = u"fmScript_ImgScriptEdgeL";
inline constexpr QStringView PanelEdgeTop = u"fmScript_ImgScriptEdgeU";
inline constexpr QStringView PanelEdgeBottom = u"fmScript_ImgScriptEdgeD";

// Button glyph strips: cells of equal width side by side (up, disabled, down,
// latched); the colour of the strip's bottom-left pixel is see-through.
inline constexpr QStringView TimesUpGlyph = u"fmMain_btNTimesUp";
inline constexpr QStringView TimesDownGlyph = u"fmMain_btNTimesDown";
inline constexpr QStringView TimesGlyph = u"fmMain_btNTimes";
inline constexpr QStringView DeleteGlyph = u"fmScript_btDelete";
inline constexpr QStringView ClearGlyph = u"fmScript_btClear";

// The application icon, one picture per size ("AppIcon16" … "AppIcon256").
inline constexpr std::array<int, 6> AppIconSizes{16, 32, 48, 64, 128, 256};
QString appIcon(int size);

} // namespace AssetName

// The point of an actor sprite that stands on the actor's node, in pixels from
// the sprite's top-left corner.
struct SpriteAnchor {
    QStringView name;
    int x;
    int y;
};

inline constexpr std::array<SpriteAnchor, 11> ActorSpriteAnchors{{
    {AssetName::ZStepUp, 22, 120},
    {AssetName::ZStepDown, 51, 87},
    {AssetName::ZStepLeft, 80, 89},
    {AssetName::ZStepRight, 0, 89},
    {AssetName::ZJumpUp, 20, 120},
    {AssetName::ZJumpDown, 51, 100},
    {AssetName::ZJumpLeft, 80, 96},
    {AssetName::ZJumpRight, 0, 96},
    {AssetName::ZFaultLeft, 66, 83},
    {AssetName::ZFaultRight, 0, 83},
    {AssetName::ZFaultDown, 53, 84},
}};

// The resource path of a built-in picture: ":/assets/" and the upper-case name.
QString assetPath(QStringView name);

// The stored bytes of a built-in picture; a null array and a message when
// there is no picture of that name.
QByteArray assetData(QStringView name, QString* error = nullptr);

// A still picture by name, as stored (opaque pictures have no alpha channel).
// A null image and a message when it is missing or unreadable.
QImage loadBitmapAsset(QStringView name, QString* error = nullptr);
