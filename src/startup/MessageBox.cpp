/*
 * Shows a modal message box titled with the application's display name, unless an installed hook
 * is set; the hook then receives the title, text and icon instead.
 */
#include "startup/MessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook instance;
    return instance;
}

} // namespace

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

void ShowMessageBox(const QString& text, MessageIcon icon)
{
    if (hook()) {
        hook()(ApplicationTitle(), text, icon);
        return;
    }
    // Any icon other than Error shows no icon.
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ApplicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void SetMessageBoxHook(MessageBoxHook newHook)
{
    // An empty hook brings the real message box back.
    hook() = std::move(newHook);
}
