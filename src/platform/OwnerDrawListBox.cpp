/*
 * Implements a single-selection list whose rows are painted by the owner's callback; the item
 * strings serve only the search by first letter. The selection m_itemIndex, the caret m_caret and
 * m_windowTop locate everything, and rowRect and rowAt convert between rows and widget pixels.
 * Clicks and typed letters go through selectByUser, which repaints and emits userChangedSelection
 * only when the selection moved; the setters emit nothing.
 */
#include "platform/OwnerDrawListBox.h"

#include "platform/Colors.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

OwnerDrawListBox::OwnerDrawListBox(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole exposed area itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void OwnerDrawListBox::setRowHeight(int height)
{
    // At least 1, so rowAt never divides by zero.
    m_rowHeight = std::max(1, height);
    update();
}

void OwnerDrawListBox::setItems(const QStringList& items)
{
    m_items = items;
    m_itemIndex = -1;
    m_caret = 0;
    update();
}

void OwnerDrawListBox::insertItem(int index, const QString& text)
{
    // An out-of-range index prepends or appends: -5 becomes 0, and 9 in a list of 3 becomes 3.
    index = std::clamp(index, 0, count());
    m_items.insert(index, text);
    // The selection follows its item: with row 2 selected, inserting at 1 makes the selection 3.
    if (m_itemIndex >= index)
        ++m_itemIndex;
    update();
}

void OwnerDrawListBox::removeItem(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.removeAt(index);
    if (m_itemIndex == index)
        m_itemIndex = -1;
    else if (m_itemIndex > index)
        --m_itemIndex;
    // For example, with 4 items and the caret at 3, removing one moves the caret to 2; an empty
    // list gives 0.
    m_caret = std::clamp(m_caret, 0, std::max(0, count() - 1));
    update();
}

void OwnerDrawListBox::setItemIndex(int index)
{
    // Any out-of-range value clears the selection instead of failing.
    if (index < -1 || index >= count())
        index = -1;
    if (index >= 0)
        m_caret = index;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    update();
}

QRect OwnerDrawListBox::rowRect(int row) const
{
    // Rows far outside the window lie far outside the widget; keep them
    // within what a rectangle can hold.
    constexpr qint64 Far = 1 << 30;
    // For example, row 5 with height 16 and windowTop 40 gives top 40. The 64-bit product and the
    // clamp to 2^30 keep huge row numbers from overflowing int.
    const qint64 top = qint64(row) * m_rowHeight - m_windowTop;
    return {0, int(std::clamp(top, -Far, Far)), width(), m_rowHeight};
}

void OwnerDrawListBox::setWindowTop(int top)
{
    if (top == m_windowTop)
        return;
    m_windowTop = top;
    update();
}

int OwnerDrawListBox::rowAt(int y) const
{
    // For example, y 0 with windowTop 40 and height 16 gives row 2.
    return int((qint64(y) + m_windowTop) / m_rowHeight);
}

void OwnerDrawListBox::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void OwnerDrawListBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    if (!m_drawRow || count() == 0)
        return;
    // Only the rows in the exposed area: a program may be very long.
    const int first = std::max(0, rowAt(area.top()));
    // For example, an exposed area with rows 0..47 of pixels, height 16 and windowTop 0 paints
    // rows 0..2.
    const int last = std::min(count() - 1, rowAt(area.bottom()));
    for (int row = first; row <= last; ++row) {
        const bool selected = row == m_itemIndex;
        RowCanvas canvas;
        canvas.brush = selected ? systemColorValue(SystemColor::Highlight) : QColor(Qt::white);
        canvas.text = selected ? systemColorValue(SystemColor::HighlightText) : m_textColor;
        // Save and restore keep the owner's painter changes from leaking into the next row or the
        // caret frame.
        painter.save();
        painter.setFont(font());
        m_drawRow(painter, row, rowRect(row), canvas);
        painter.restore();
    }
    if (hasFocus() && m_caret >= first && m_caret <= last) {
        QPen dots(Qt::black, 1, Qt::DotLine);
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one keeps the frame's right and bottom lines inside the row.
        painter.drawRect(rowRect(m_caret).adjusted(0, 0, -1, -1));
    }
}

void OwnerDrawListBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(int(event->position().y()));
    if (row >= 0 && row < count())
        selectByUser(row);
}

void OwnerDrawListBox::keyPressEvent(QKeyEvent* event)
{
    // The owner sees every key first; the search runs only afterwards.
    emit keyDown(event);
    event->accept();
    const QString text = event->text();
    // A single printable character without Ctrl or Alt counts as typed, so Shift is allowed.
    const bool typed = text.size() == 1 && text[0].isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed)
        searchByFirstLetter(text[0]);
}

void OwnerDrawListBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update(rowRect(m_caret));
}

void OwnerDrawListBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update(rowRect(m_caret));
}

void OwnerDrawListBox::searchByFirstLetter(QChar letter)
{
    // The next row after the caret whose item begins with the letter,
    // wrapping round, letter case ignored.
    const QChar wanted = letter.toCaseFolded();
    // Each row is checked once, starting after the caret and ending at the caret itself: with 4
    // rows and the caret at 2, the order is 3, 0, 1, 2. An empty list skips the loop.
    for (int i = 1; i <= count(); ++i) {
        const int row = (m_caret + i) % count();
        const QString& item = m_items[row];
        if (!item.isEmpty() && item[0].toCaseFolded() == wanted) {
            selectByUser(row);
            return;
        }
    }
}

void OwnerDrawListBox::selectByUser(int row)
{
    const int before = m_itemIndex;
    // The old caret row is invalidated before setItemIndex moves the caret, which erases its
    // dotted frame.
    update(rowRect(m_caret));
    setItemIndex(row);
    update(rowRect(row));
    // Clicking the row that is already selected emits nothing.
    if (before != m_itemIndex)
        emit userChangedSelection();
}
