#include "display/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook instance;
    return instance;
}

// The program's window a box must stand above: the active one, else one
// that is shown; none while no window is shown yet.
QWidget* ownerWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    }
    return nullptr;
}

} // namespace

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

void showMessageBox(const QString& text, MessageIcon icon)
{
    if (hook()) {
        hook()(applicationTitle(), text, icon);
        return;
    }
    // A box of its own would open under a main window that stays on top and
    // wait there unseen: it belongs to that window and stays on top with it.
    QWidget* owner = ownerWindow();
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    applicationTitle(), text, QMessageBox::Ok, owner);
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void setMessageBoxHook(MessageBoxHook newHook)
{
    hook() = std::move(newHook);
}
