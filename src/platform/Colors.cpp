/*
 * Maps each desktop colour to a role of the application palette as it stands at the call, so every
 * lookup sees the latest palette.
 */
#include "platform/Colors.h"

#include <QGuiApplication>
#include <QPalette>

QColor systemColorValue(SystemColor color)
{
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case SystemColor::BtnFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case SystemColor::BtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SystemColor::BtnHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case SystemColor::Highlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case SystemColor::HighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case SystemColor::WindowText:
        return palette.color(QPalette::Active, QPalette::WindowText);
    // Grey text is the ordinary text colour of the Disabled group rather than a role of its own.
    case SystemColor::GrayText:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // SystemColor; it falls back to the ordinary text colour.
    return palette.color(QPalette::Active, QPalette::WindowText);
}
