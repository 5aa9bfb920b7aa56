// Зіббо: the program's entry. It reads no command-line arguments of its own.

#include "platform/Appearance.h"
#include "startup/CheckVideo.h"
#include "startup/UpdatePing.h"
#include "ui/UMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The plain name names the cache folder; the title is what the pupil sees.
    QApplication::setApplicationName(QStringLiteral("zibbo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Тимбрик - Виконавець \"Зіббо\""));
    SetUpAppearance();

    // Before any window exists: the pupil sees nothing until it is over.
    PingUpdateServer();

    TfmMain fmMain;
    fmMain.show();
    const int result = QApplication::exec();

    RestoreVideoMode();
    return result;
}
