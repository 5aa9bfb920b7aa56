#pragma once

#include <QColor>

#include <cstdint>
#include <optional>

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

QColor systemColorValue(SystemColor color);

// A colour as a control stores it: either fixed, or one of the desktop
// colours, which is looked up anew whenever it is drawn so that a palette
// change shows at the next repaint.
class Color {
public:
    Color() = default;
    Color(const QColor& color) : m_fixed(color) {}
    Color(Qt::GlobalColor color) : m_fixed(color) {}
    Color(SystemColor color) : m_system(color) {}

    QColor resolve() const { return m_system ? systemColorValue(*m_system) : m_fixed; }
    std::optional<SystemColor> systemColor() const { return m_system; }

    friend bool operator==(const Color& a, const Color& b)
    {
        return a.m_system == b.m_system && (a.m_system || a.m_fixed == b.m_fixed);
    }

private:
    QColor m_fixed{Qt::black};
    std::optional<SystemColor> m_system;
};
