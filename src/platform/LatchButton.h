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
    Latched = 3,  // latched down (Down in a group)
};

// A button without a window look of its own: it keeps the press, track and
// release logic, the latch of grouped buttons and the state that a subclass
// paints in Paint().
//
// Built on QWidget rather than QAbstractButton: that class brings its own
// down/checked/auto-exclusive state, keyboard activation, mnemonic shortcuts
// and focus handling, all of which would have to be overridden to keep these
// rules (click only on release inside, no click when disabled during the
// press, latching by GroupIndex/AllowAllUp) in one place.
//
// The caption font is the widget's font(); its colour is FontColor(). Enabled
// is the widget's isEnabled()/setEnabled(). Speed buttons never take the
// keyboard focus and have no hover look.
class LatchButton : public QWidget {
    Q_OBJECT

public:
    explicit LatchButton(QWidget* parent = nullptr);

    ButtonState State() const { return m_state; }

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    const Color& FontColor() const { return m_fontColor; }
    void SetFontColor(const Color& color);

    // A strip of NumGlyphs() cells of equal width side by side.
    const QImage& Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& glyph);

    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count); // kept within 1..4

    // Latched down; only buttons with a GroupIndex other than 0 can be.
    bool Down() const { return m_down; }
    void SetDown(bool down);

    // Buttons of one parent with the same non-zero index form a group in
    // which at most one is down.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);

    // Whether a click may raise the group's down button, leaving all up.
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }

    // A flat button repaints when the pointer enters or leaves it, for a
    // subclass that draws a hover look from MouseInControl().
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool MouseInControl() const { return m_mouseInControl; }

signals:
    // A press released over the button.
    void clicked();
    // Any mouse button pressed on the button, announced before the press is
    // taken: a receiver that disables the button here cancels the press.
    void mousePressed(Qt::MouseButton button, QPoint position);

protected:
    // Draws the whole button for State(); nothing is drawn beneath it, so
    // whatever is left untouched shows the parent.
    virtual void Paint(QPainter& canvas) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonState RestingState() const;
    void SetState(ButtonState state);
    void RaiseOthersInGroup();
    void StopTracking();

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
