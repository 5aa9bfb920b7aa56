#pragma once

#include "platform/Colors.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPainter;

// What a latch button shows. The numbers index the cells of its glyph strip.
enum class ButtonState : std::uint8_t {
    Up = 0,       // released
    Disabled = 1, // disabled
    Down = 2,     // held down by the pointer
    Latched = 3,  // latched down (isDown() in a group)
};

// A button without a window look of its own: it keeps the press, track and
// release logic, the latch of grouped buttons and the state that a subclass
// paints in paint().
//
// Built on QWidget rather than QAbstractButton: that class brings its own
// down/checked/auto-exclusive state, keyboard activation, mnemonic shortcuts
// and focus handling, all of which would have to be overridden to keep these
// rules (click only on release inside, no click when disabled during the
// press, latching by groupIndex()/allowAllUp()) in one place.
//
// The caption font is the widget's font(); its colour is fontColor(). Enabled
// is the widget's isEnabled()/setEnabled(). Latch buttons never take the
// keyboard focus and have no hover look.
class LatchButton : public QWidget {
    Q_OBJECT

public:
    explicit LatchButton(QWidget* parent = nullptr);

    ButtonState state() const { return m_state; }

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    const Color& fontColor() const { return m_fontColor; }
    void setFontColor(const Color& color);

    // A strip of numGlyphs() cells of equal width side by side.
    const QImage& glyph() const { return m_glyph; }
    void setGlyph(const QImage& glyph);

    int numGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count); // kept within 1..4

    // Latched down; only buttons with a groupIndex() other than 0 can be.
    bool isDown() const { return m_down; }
    void setDown(bool down);

    // Buttons of one parent with the same non-zero index form a group in
    // which at most one is down.
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);

    // Whether a click may raise the group's down button, leaving all up.
    bool allowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool allow) { m_allowAllUp = allow; }

    // A flat button repaints when the pointer enters or leaves it, for a
    // subclass that draws a hover look from mouseInside().
    bool isFlat() const { return m_flat; }
    void setFlat(bool flat);
    bool mouseInside() const { return m_mouseInControl; }

signals:
    // A press released over the button.
    void clicked();
    // Any mouse button pressed on the button, announced before the press is
    // taken: a receiver that disables the button here cancels the press.
    void mousePressed(Qt::MouseButton button, QPoint position);

protected:
    // Draws the whole button for state(); nothing is drawn beneath it, so
    // whatever is left untouched shows the parent.
    virtual void paint(QPainter& canvas) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonState restingState() const;
    void setState(ButtonState state);
    void raiseOthersInGroup();
    void stopTracking();

    ButtonState m_state = ButtonState::Up;
    QString m_caption;
    Color m_fontColor{Qt::black};
    QImage m_glyph;
    int m_numGlyphs = 1;
    bool m_down = false;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_flat = false;
    bool m_mouseInControl = false;
    bool m_tracking = false;
};
