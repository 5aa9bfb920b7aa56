/*
 * Implements the press, track and release cycle and the group latch for buttons that a subclass
 * paints. m_state is the look shown. restingState() derives it from enabled, m_down and the group
 * index, and setState() repaints only on a change. While m_tracking is set, mouse moves switch the
 * look, and the release settles the latch before clicked is emitted.
 */
#include "platform/LatchButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

LatchButton::LatchButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_state = restingState();
}

void LatchButton::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void LatchButton::setFontColor(const Color& color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void LatchButton::setGlyph(const QImage& glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void LatchButton::setNumGlyphs(int count)
{
    // For example, 0 becomes 1 and 7 becomes 4.
    count = std::clamp(count, 1, 4);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    update();
}

void LatchButton::setDown(bool down)
{
    // An ungrouped button cannot latch, so setDown(true) leaves it up.
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down)
        return;
    m_down = down;
    if (m_down)
        raiseOthersInGroup();
    setState(restingState());
}

void LatchButton::setGroupIndex(int index)
{
    if (index == m_groupIndex)
        return;
    m_groupIndex = index;
    if (!m_down)
        return;
    // Moving a down button to group 0 unlatches it; moving it to another group raises the button
    // that was down there.
    if (m_groupIndex == 0)
        m_down = false;
    else
        raiseOthersInGroup();
    // During a press, the look stays with the mouse handlers until the release.
    if (!m_tracking)
        setState(restingState());
}

void LatchButton::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    update();
}

void LatchButton::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    paint(canvas);
}

void LatchButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The QPointer turns null if a receiver deletes the button, so no member is touched
    // afterwards.
    const QPointer<LatchButton> self(this);
    emit mousePressed(event->button(), event->position().toPoint());
    // The receiver may have disabled or even deleted the button.
    if (!self || !isEnabled() || event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    // A latched button keeps its Latched look while pressed.
    if (!m_down)
        setState(ButtonState::Down);
}

void LatchButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_tracking)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // A latched button stays Latched throughout; otherwise it shows Down only while the pointer is
    // inside, so dragging out and back in re-arms it.
    setState(m_down ? ButtonState::Latched : (inside ? ButtonState::Down : ButtonState::Up));
}

void LatchButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_tracking)
        return;
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    // A grouped button that is up latches and raises the others. One that is down rises only when
    // allowAllUp is set. Ungrouped buttons just click.
    if (inside && m_groupIndex != 0) {
        if (!m_down) {
            m_down = true;
            raiseOthersInGroup();
        } else if (m_allowAllUp) {
            m_down = false;
        }
    }
    // Settle the look before announcing the click: the receiver may run for
    // a long time while events keep flowing.
    setState(restingState());
    if (inside)
        emit clicked();
}

void LatchButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Enabling or disabling cancels a press in progress, so the later release returns early
        // and does not click.
        m_tracking = false;
        m_state = restingState();
        update();
    }
    QWidget::changeEvent(event);
}

void LatchButton::hideEvent(QHideEvent* event)
{
    // A hidden button gets no release; don't leave it looking pressed.
    stopTracking();
    QWidget::hideEvent(event);
}

void LatchButton::enterEvent(QEnterEvent* event)
{
    m_mouseInControl = true;
    if (m_flat)
        update();
    QWidget::enterEvent(event);
}

void LatchButton::leaveEvent(QEvent* event)
{
    m_mouseInControl = false;
    if (m_flat)
        update();
    QWidget::leaveEvent(event);
}

ButtonState LatchButton::restingState() const
{
    if (!isEnabled())
        return ButtonState::Disabled;
    return m_down && m_groupIndex != 0 ? ButtonState::Latched : ButtonState::Up;
}

void LatchButton::setState(ButtonState state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void LatchButton::raiseOthersInGroup()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    // Only direct children are searched, so buttons in nested containers form separate groups.
    const auto siblings = parentWidget()->findChildren<LatchButton*>(Qt::FindDirectChildrenOnly);
    for (LatchButton* other : siblings) {
        if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
            other->m_down = false;
            // A sibling that is being pressed keeps its look until its own release settles it.
            if (!other->m_tracking)
                other->setState(other->restingState());
        }
    }
}

void LatchButton::stopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setState(restingState());
}
