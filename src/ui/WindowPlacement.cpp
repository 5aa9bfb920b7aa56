#include "ui/WindowPlacement.h"

#include "display/DisplayModes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

constexpr QSize SmallScreen{800, 600};
// The client area the layout needs: one column and twelve rows more than the
// small screen shows.
constexpr QSize Contents{801, 612};

constexpr Qt::WindowFlags FramedFlags =
    Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags BorderlessFlags =
    Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

} // namespace

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), m_window(window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    m_native = screen && screen->size() == SmallScreen;
    if (m_native) {
        m_window->setWindowFlags(BorderlessFlags);
        m_window->setGeometry(QRect(QPoint(0, 0), SmallScreen));
        m_window->setFixedSize(SmallScreen);
        m_borderless = true;
    } else {
        m_window->setWindowFlags(FramedFlags);
        m_window->setFixedSize(Contents);
        centreOnDesktop();
        // The screen reports the change of mode; the display backend tells
        // what the mode is at the moment the window acts on it.
        if (screen)
            connect(screen, &QScreen::geometryChanged, this, &WindowPlacement::fitToDisplay);
    }
    m_window->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || m_native)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!m_shown && !event->spontaneous()) {
            m_shown = true;
            centreOnDesktop();
        }
        break;
    case QEvent::Move:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        // A window manager may tell the frame only once the window is on the
        // screen; until then the client area was centred in its place. A
        // maximised window is the window manager's to place.
        if (m_shown && !m_centredWithFrame && !m_borderless &&
            m_window->frameGeometry().size() != m_window->size()) {
            m_centredWithFrame = true;
            if (m_window->windowState() == Qt::WindowNoState)
                centreOnDesktop();
        }
        break;
    case QEvent::WindowStateChange:
        // A mode changed while the window was minimised takes effect now.
        fitToDisplay();
        break;
    default:
        break;
    }
    return false;
}

void WindowPlacement::fitToDisplay()
{
    // Moving or resizing a minimised window brings it back on the screen
    // (seen under openbox): it is fitted once it is shown again.
    if (m_window->isMinimized())
        return;
    const DisplayFormat display = activeDisplayModes().current();
    const bool small = QSize(display.width, display.height) == SmallScreen;
    if (small == m_borderless)
        return;
    if (small) {
        m_framedGeometry = m_window->geometry();
        setFlags(BorderlessFlags);
        m_window->setFixedSize(SmallScreen);
        m_window->setGeometry(QRect(QPoint(0, 0), SmallScreen));
    } else {
        setFlags(FramedFlags);
        m_window->setFixedSize(Contents);
        m_window->setGeometry(m_framedGeometry);
    }
    m_borderless = small;
}

// Changes the frame of the window in place: new flags on the widget make a
// new native window, and hiding the old one loses the activation, upon which
// the display guard gives the display back and minimises the program.
void WindowPlacement::setFlags(Qt::WindowFlags flags)
{
    m_window->overrideWindowFlags(flags);
    if (QWindow* handle = m_window->windowHandle())
        handle->setFlags(flags);
}

void WindowPlacement::centreOnDesktop()
{
    const QScreen* desk =
        m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!desk)
        return;
    // A top-level position is that of its frame.
    const QRect frame(QPoint(), m_window->frameGeometry().size());
    m_window->move(desk->availableGeometry().center() - frame.center());
}
