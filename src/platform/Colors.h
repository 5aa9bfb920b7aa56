#pragma once

#include <QColor>

#include <cstdint>
#include <optional>

// The colour numbers of the window layouts are blue × 65536 + green × 256 + red.
// This is the only place that takes such a number apart.
QColor ColorFromNumber(std::uint32_t number);

// The desktop colours the windows use, looked up in the application palette.
enum class SystemColor : std::uint8_t {
    BtnFace,       // face of buttons and panels
    BtnShadow,     // shadow of buttons and sunken frames
    BtnHighlight,  // lit edge of sunken frames
    Highlight,     // background of a selected list row
    HighlightText, // text of a selected list row
    WindowText,    // ordinary text
    GrayText,      // text of disabled controls
};

QColor SystemColorValue(SystemColor color);

// A colour as a control stores it: either fixed, or one of the desktop
// colours, which is looked up anew whenever it is drawn so that a palette
// change shows at the next repaint.
class Color {
public:
    Color() = default;
    Color(const QColor& color) : fixed_(color) {}
    Color(Qt::GlobalColor color) : fixed_(color) {}
    Color(SystemColor color) : system_(color) {}

    QColor Resolve() const { return system_ ? SystemColorValue(*system_) : fixed_; }
    std::optional<SystemColor> System() const { return system_; }

    friend bool operator==(const Color& a, const Color& b)
    {
        return a.system_ == b.system_ && (a.system_ || a.fixed_ == b.fixed_);
    }

private:
    QColor fixed_{Qt::black};
    std::optional<SystemColor> system_;
};
