/*
 * A toolbar-style button whose look is one state held in state_ and repainted only when that state
 * changes. A left press starts tracking, and moves switch between the pressed and raised looks. A
 * release inside the button toggles the down flag of a grouped button and then emits clicked.
 * Buttons under one parent that share a nonzero group index act as a radio set, so making one down
 * raises the others. Hiding or disabling the button ends tracking and returns it to its resting
 * look.
 */
#include "platform/SpeedButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

SpeedButton::SpeedButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    state_ = RestingState();
}

void SpeedButton::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void SpeedButton::SetFontColor(const Color& color)
{
    if (color == fontColor_)
        return;
    fontColor_ = color;
    update();
}

void SpeedButton::SetGlyph(const QImage& glyph)
{
    if (glyph == glyph_)
        return;
    glyph_ = glyph;
    update();
}

void SpeedButton::SetNumGlyphs(int count)
{
    // Glyph strips hold one to four images: 0 becomes 1 and 7 becomes 4.
    count = std::clamp(count, 1, 4);
    if (count == numGlyphs_)
        return;
    numGlyphs_ = count;
    update();
}

void SpeedButton::SetDown(bool down)
{
    // Only grouped buttons can stay down, so group 0 forces false.
    if (groupIndex_ == 0)
        down = false;
    if (down == down_)
        return;
    down_ = down;
    if (down_)
        RaiseOthersInGroup();
    SetState(RestingState());
}

void SpeedButton::SetGroupIndex(int index)
{
    if (index == groupIndex_)
        return;
    groupIndex_ = index;
    if (!down_)
        return;
    if (groupIndex_ == 0)
        down_ = false;
    else
        RaiseOthersInGroup();
    // While the mouse is held, the tracking look stays until the release settles it.
    if (!tracking_)
        SetState(RestingState());
}

void SpeedButton::SetFlat(bool flat)
{
    if (flat == flat_)
        return;
    flat_ = flat;
    update();
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Paint(canvas);
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const QPointer<SpeedButton> self(this);
    emit mousePressed(event->button(), event->position().toPoint());
    // The receiver may have disabled or even deleted the button.
    if (!self || !isEnabled() || event->button() != Qt::LeftButton)
        return;
    tracking_ = true;
    if (!down_)
        SetState(bstDown);
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!tracking_)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // A down button keeps its exclusive look while dragged; an up one looks pressed only while the
    // pointer is inside.
    SetState(down_ ? bstExclusive : (inside ? bstDown : bstUp));
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!tracking_)
        return;
    tracking_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    // A release outside changes nothing and emits no click. Inside, an up grouped button goes
    // down, and a down one goes up only when allowAllUp_ is set.
    if (inside && groupIndex_ != 0) {
        if (!down_) {
            down_ = true;
            RaiseOthersInGroup();
        } else if (allowAllUp_) {
            down_ = false;
        }
    }
    // Settle the look before announcing the click: the receiver may run for
    // a long time while events keep flowing.
    SetState(RestingState());
    if (inside)
        emit clicked();
}

void SpeedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        tracking_ = false;
        state_ = RestingState();
        update();
    }
    QWidget::changeEvent(event);
}

void SpeedButton::hideEvent(QHideEvent* event)
{
    // A hidden button gets no release; don't leave it looking pressed.
    StopTracking();
    QWidget::hideEvent(event);
}

void SpeedButton::enterEvent(QEnterEvent* event)
{
    mouseInControl_ = true;
    if (flat_)
        update();
    QWidget::enterEvent(event);
}

void SpeedButton::leaveEvent(QEvent* event)
{
    mouseInControl_ = false;
    if (flat_)
        update();
    QWidget::leaveEvent(event);
}

ButtonState SpeedButton::RestingState() const
{
    if (!isEnabled())
        return bstDisabled;
    // Down counts only in a group: a down button with group 0 rests up.
    return down_ && groupIndex_ != 0 ? bstExclusive : bstUp;
}

void SpeedButton::SetState(ButtonState state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void SpeedButton::RaiseOthersInGroup()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    const auto siblings = parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly);
    for (SpeedButton* other : siblings) {
        // Only direct siblings in the same group are raised, and a sibling still being pressed
        // keeps its tracking look.
        if (other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            if (!other->tracking_)
                other->SetState(other->RestingState());
        }
    }
}

void SpeedButton::StopTracking()
{
    if (!tracking_)
        return;
    tracking_ = false;
    SetState(RestingState());
}
