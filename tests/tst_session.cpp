// The program among other programs: the folder's lock that keeps a second
// copy out, and the signals that end the program or bring it forward. The
// end-to-end tests do the same to the built program with real processes.

#include "fakes/FakeDisplayModes.h"
#include "fakes/TestHttpServer.h"
#include "platform/Wait.h"
#include "startup/FolderLock.h"
#include "startup/ProcessSignals.h"
#include "startup/ProgramSession.h"
#include "startup/UpdatePing.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The number of a process that has ended and been reaped.
qint64 deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A lock file as a copy of the program writes it: its process, the name of
// that process's executable, and the computer it runs on.
QByteArray lockText(qint64 pid, const QByteArray& host, const QByteArray& hostId)
{
    return QByteArray::number(pid) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + host +
           '\n' + hostId + '\n' + QSysInfo::bootUniqueId() + '\n';
}

bool setAge(const QString& path, qint64 seconds)
{
    const auto when = static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - seconds);
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// A main window as the session sees it: it counts the closes it gets.
class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->accept();
    }
};

} // namespace

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { ClearTerminateRequest(); }
    void cleanup();

    void lockFileLeftInTheFolder_data();
    void lockFileLeftInTheFolder();
    void lockHeldByARunningCopy();
    void lockGoesWithItsHolder();
    void refreshKeepsTheLockFresh();
    void folderWithoutLock();

    void signalsArriveInTheEventLoop_data();
    void signalsArriveInTheEventLoop();
    void signalIgnoredByTheStarterStaysIgnored();
    void endingSignalClosesTheWindowOnce_data();
    void endingSignalClosesTheWindowOnce();
    void endingSignalBeforeTheWindowEndsTheProgram();
    void bringForwardRaisesTheWindow();
    void endingSignalDuringTheUpdateFetch();
};

void SessionTest::initTestCase()
{
    // Started under nohup or as a background job, this test would find some
    // of them ignored, and the program rightly leaves those alone.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        std::signal(signalNumber, SIG_DFL);
}

void SessionTest::cleanup()
{
    ClearTerminateRequest();
    // Ending the program without a window ends every event loop, and those
    // started later return at once, until the application's own loop has
    // run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void SessionTest::lockFileLeftInTheFolder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("takenOver");

    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray hostId = QSysInfo::machineUniqueId();
    const qint64 stale = std::chrono::duration_cast<std::chrono::seconds>(StaleLockAge).count();
    const QByteArray dead = lockText(deadProcess(), host, hostId);
    const QByteArray remote = lockText(::getpid(), "another-computer", "0123456789abcdef");

    QTest::newRow("a copy here that died") << dead << qint64(0) << true;
    QTest::newRow("a copy here that died long ago") << dead << stale * 10 << true;
    // Whether a copy on another computer lives cannot be seen from here:
    // only its refreshes tell.
    QTest::newRow("another computer, fresh") << remote << qint64(0) << false;
    QTest::newRow("another computer, refreshed a minute ago") << remote << qint64(60) << false;
    QTest::newRow("another computer, left untouched") << remote << stale + 60 << true;
    QTest::newRow("no holder written, fresh") << QByteArray() << qint64(0) << false;
    QTest::newRow("no holder written, left untouched") << QByteArray() << stale + 60 << true;
}

void SessionTest::lockFileLeftInTheFolder()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, takenOver);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString lockPath = QDir(folder.path()).filePath(FolderLockFileName);
    QFile file(lockPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QVERIFY(setAge(lockPath, ageSeconds));

    {
        FolderLock lock(folder.path());
        QCOMPARE(lock.acquire(),
                 takenOver ? FolderLock::Outcome::Held : FolderLock::Outcome::HeldElsewhere);
        QFile now(lockPath);
        QVERIFY(now.open(QIODevice::ReadOnly));
        if (takenOver)
            QVERIFY(now.readLine().startsWith(QByteArray::number(::getpid()) + '\n'));
        else
            QCOMPARE(now.readAll(), content); // the holder's file is left alone
    }
    QCOMPARE(QFileInfo::exists(lockPath), !takenOver);
}

void SessionTest::lockHeldByARunningCopy()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FolderLock first(folder.path());
    QCOMPARE(first.acquire(), FolderLock::Outcome::Held);
    const QString lockPath = QDir(folder.path()).filePath(FolderLockFileName);
    // Long held and not refreshed, a lock of a living copy here still holds.
    QVERIFY(setAge(lockPath, 24 * 3600));

    FolderLock second(folder.path());
    QCOMPARE(second.acquire(), FolderLock::Outcome::HeldElsewhere);
    // Its holder is this very process: nothing to signal.
    QVERIFY(!second.signalHolder());
    QVERIFY(QFileInfo::exists(lockPath));
}

void SessionTest::lockGoesWithItsHolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        FolderLock lock(folder.path());
        QCOMPARE(lock.acquire(), FolderLock::Outcome::Held);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{FolderLockFileName});
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    FolderLock next(folder.path());
    QCOMPARE(next.acquire(), FolderLock::Outcome::Held);
}

void SessionTest::refreshKeepsTheLockFresh()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FolderLock lock(folder.path());
    QCOMPARE(lock.acquire(), FolderLock::Outcome::Held);
    const QString lockPath = QDir(folder.path()).filePath(FolderLockFileName);
    QVERIFY(setAge(lockPath, 3600));
    lock.refresh();
    const qint64 age = QFileInfo(lockPath).lastModified().secsTo(QDateTime::currentDateTime());
    QVERIFY2(age < 60, qPrintable(QString::number(age)));
}

void SessionTest::folderWithoutLock()
{
    // Permissions do not stop the superuser; a folder that is not there
    // stops everyone.
    QTemporaryDir top;
    QVERIFY(top.isValid());
    FolderLock lock(QDir(top.path()).filePath(QStringLiteral("gone")));
    QCOMPARE(lock.acquire(), FolderLock::Outcome::Unavailable);
    QVERIFY(!lock.signalHolder());
}

void SessionTest::signalsArriveInTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGUSR1") << SIGUSR1;
}

void SessionTest::signalsArriveInTheEventLoop()
{
    QFETCH(int, signalNumber);
    ProcessSignals relay;
    QVERIFY(relay.watch(signalNumber));
    QSignalSpy spy(&relay, &ProcessSignals::received);
    // Twice in a row: neither is lost, and the handler never blocks.
    QCOMPARE(::raise(signalNumber), 0);
    QCOMPARE(::raise(signalNumber), 0);
    QVERIFY(spy.isEmpty()); // only the event loop delivers them
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    QCOMPARE(spy.at(1).at(0).toInt(), signalNumber);
}

void SessionTest::signalIgnoredByTheStarterStaysIgnored()
{
    std::signal(SIGHUP, SIG_IGN);
    const auto restore = qScopeGuard([] { std::signal(SIGHUP, SIG_DFL); });
    ProcessSignals relay;
    QSignalSpy spy(&relay, &ProcessSignals::received);
    QVERIFY(!relay.watch(SIGHUP));
    QCOMPARE(::raise(SIGHUP), 0);
    QTest::qWait(100);
    QVERIFY(spy.isEmpty());
}

void SessionTest::endingSignalClosesTheWindowOnce_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void SessionTest::endingSignalClosesTheWindowOnce()
{
    QFETCH(int, signalNumber);
    ProgramSession session;
    CountingWindow window;
    int saves = 0;
    session.attach(&window, [&] { ++saves; });
    window.show();

    QCOMPARE(::raise(signalNumber), 0);
    QTRY_COMPARE(window.closes, 1);
    // The close sets the terminate request in the program; here the window
    // does not, so the request the session finds decides.
    RequestTerminate();
    QCOMPARE(::raise(signalNumber), 0);
    QTest::qWait(100);
    QCOMPARE(window.closes, 1);
    QCOMPARE(saves, 0); // saving is the close's own work
}

void SessionTest::endingSignalBeforeTheWindowEndsTheProgram()
{
    ProgramSession session;
    QVERIFY(!TerminateRequested());
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(TerminateRequested());
}

void SessionTest::bringForwardRaisesTheWindow()
{
    ProgramSession session;
    QVERIFY(session.safeToBringForward());
    QWidget window;
    session.attach(&window, [] {});
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    QVERIFY(window.isMinimized());

    QCOMPARE(::raise(BringForwardSignal), 0);
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(!TerminateRequested());
    QVERIFY(window.isVisible());
}

void SessionTest::endingSignalDuringTheUpdateFetch()
{
    // The server sends the headers and the start of the page, then nothing.
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.answers["/webupdate/update.php"] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>"}, 0, true};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = QDir(folder.path()).filePath(UpdateFileName);
    {
        QFile earlier(copy);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    }
    MessageBoxCapture boxes;
    ProgramSession session;

    QTimer::singleShot(300, [] { ::raise(SIGTERM); });
    pingUpdateServer({server.Host(), folder.path(), 20000});

    QVERIFY(TerminateRequested());
    QVERIFY2(boxes.boxes.isEmpty(), "a message box at the end");
    QCOMPARE(server.requestLines.size(), 1);
    QFile after(copy);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("earlier copy")); // no cut-off page in its place
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{UpdateFileName});
}

QTEST_MAIN(SessionTest)
#include "tst_session.moc"
