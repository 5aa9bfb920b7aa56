#include "platform/ScrollBox.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

ScrollBox::ScrollBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The viewport takes its background from the box, as a scroll area's does.
    viewport()->setBackgroundRole(QPalette::NoRole);
}

void ScrollBox::setContents(QWidget* contents)
{
    m_contents = contents;
    contents->setParent(viewport());
    contents->show();
    placeContents();
}

void ScrollBox::setContentsSize(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    placeContents();
}

void ScrollBox::setWindowStep(int step)
{
    m_step = std::max(1, step);
}

int ScrollBox::windowExtent() const
{
    return std::clamp(m_height - m_windowTop, 0, WindowHeight);
}

void ScrollBox::scrollContentsBy(int, int)
{
    placeContents();
}

bool ScrollBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // A page is what the viewport shows.
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
        placeContents();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ScrollBox::placeContents()
{
    if (!m_contents)
        return;
    const qint64 position = verticalScrollBar()->value();
    const qint64 view = viewport()->height();
    int top = 0;
    if (m_height > WindowHeight) {
        top = m_windowTop;
        const qint64 end = qint64(top) + windowExtent();
        if (position < top || position + view > end) {
            // Centre a new window on what is in view; the last one may be
            // shorter, so that its whole-step top still reaches the end.
            const qint64 last = (qint64(m_height) - WindowHeight + m_step - 1) / m_step * m_step;
            const qint64 centred =
                std::clamp<qint64>(position + view / 2 - WindowHeight / 2, 0, last);
            top = int(centred - centred % m_step);
        }
    }
    if (top != m_windowTop) {
        m_windowTop = top;
        emit windowMoved(top);
    }
    m_contents->setGeometry(-horizontalScrollBar()->value(), int(top - position), m_width,
                            windowExtent());
}
