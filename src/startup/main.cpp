// Зіббо: the program's entry. It reads no command-line arguments of its own.

#include "platform/Appearance.h"
#include "platform/Assets.h"
#include "platform/Wait.h"
#include "startup/CheckVideo.h"
#include "startup/FolderLock.h"
#include "startup/ProgramSession.h"
#include "startup/UpdatePing.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <csignal>

namespace {

// The program's icon in every size drawn for it, for the window and the task bar.
QIcon programIcon()
{
    QIcon icon;
    for (int size : AssetName::AppIconSizes) {
        const QImage picture = loadBitmapAsset(AssetName::appIcon(size));
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A file size limit would kill the program while it saves on closing;
    // ignored, it makes the write fail, and a failed save is quietly dropped.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    // The plain name names the cache folder; the title is what the pupil sees.
    QApplication::setApplicationName(QStringLiteral("zibbo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Тимбрик - Виконавець \"Зіббо\""));
    // Desktops match the window with the installed menu entry zibbo.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("zibbo"));
    QApplication::setWindowIcon(programIcon());
    SetUpAppearance();

    ProgramSession session;
    // Zibbo.ini lies in the current folder, and so does its lock. A folder
    // that takes no lock (not writable, full) is used as it always was.
    FolderLock folderLock(QDir::currentPath());
    if (session.safeToBringForward() &&
        folderLock.acquire() == FolderLock::Outcome::HeldElsewhere) {
        // The pupil wanted the program: show the copy that has the folder,
        // and leave everything else, Zibbo.ini above all, to it.
        folderLock.signalHolder();
        return 0;
    }

    // Before any window exists: the pupil sees nothing until it is over.
    PingUpdateServer();
    // Asked to end during the fetch: there is nothing to save yet.
    if (TerminateRequested())
        return 0;

    MainWindow mainWindow;
    session.attach(&mainWindow, [&mainWindow] { mainWindow.saveProgramState(); });
    mainWindow.show();
    const int result = QApplication::exec();

    RestoreVideoMode();
    return result;
}
