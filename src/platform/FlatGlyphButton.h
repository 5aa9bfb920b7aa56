#pragma once

#include "platform/LatchButton.h"

// A small flat tool button with a glyph and no caption: the glyph centred,
// a thin raised frame while the pointer rests on it, a sunken one with the
// glyph moved by a pixel while it is held. A strip of two cells gives the
// enabled and the disabled look; its bottom-left pixel is see-through.
class FlatGlyphButton : public LatchButton {
    Q_OBJECT

public:
    explicit FlatGlyphButton(QWidget* parent);

protected:
    void paint(QPainter& canvas) override;
};
