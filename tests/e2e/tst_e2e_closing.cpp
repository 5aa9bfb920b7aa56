// Ending the program at any moment, by the pupil, by a signal or by a
// session manager, saving where the disk refuses, and one copy per folder:
// the built program on a virtual X screen, driven by real input. Each time the
// process must end by itself with exit code 0 and leave the state of the
// moment in Zibbo.ini, or, where it cannot write, the old file untouched.
// In the sanitized build any report of the sanitizers ends the program with
// another exit code, so the same checks prove them silent.

#include "XSession.h"
#include "ZibboWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef ZIBBO_PROGRAM
#error "ZIBBO_PROGRAM names the built program"
#endif
#ifndef ZIBBO_SESSION_MANAGER
#error "ZIBBO_SESSION_MANAGER names the tests' session manager"
#endif

namespace {

// How soon the program must be gone once asked to end.
constexpr int CloseTimeoutMs = 5000;

// Speed 1, so that every action lasts long enough to be interrupted. A jump
// or a step takes 560 ms, a turn during a run its 500 ms command pause.
// "повтори", "Зроби крок", "Повернись праворуч", "4 рази": a run of seven
// seconds in a square.
const QByteArray SquareFile =
    QByteArray::fromHex("01000000 07000000 0700 0800 0400 0100 0300 0604 0900");
// The same with "Повернись праворуч" recorded after "початок".
const QByteArray SquareFileRecorded =
    QByteArray::fromHex("01000000 08000000 0700 0800 0300 0400 0100 0300 0604 0900");
// Four turns: a run that spends all its time in command pauses.
const QByteArray TurnsFile =
    QByteArray::fromHex("01000000 07000000 0700 0800 0200 0300 0200 0300 0900");

QByteArray withSpeed(QByteArray file, int speed)
{
    file[0] = char(speed);
    return file;
}

// Where the named things of a step list lie on the window.
QPoint pointOf(const QString& name)
{
    static const QHash<QString, QRect> controls{
        {QStringLiteral("jumpButton"), jumpButton},
        {QStringLiteral("stepButton"), stepButton},
        {QStringLiteral("turnLeftButton"), turnLeftButton},
        {QStringLiteral("turnRightButton"), turnRightButton},
        {QStringLiteral("recordButton"), recordButton},
        {QStringLiteral("runButton"), runButton},
        {QStringLiteral("settingsButton"), settingsButton},
        {QStringLiteral("restartButton"), restartButton},
    };
    if (controls.contains(name))
        return controls.value(name).center();
    static const QRegularExpression row(QStringLiteral("^row(\\d+)$"));
    const QRegularExpressionMatch m = row.match(name);
    if (m.hasMatch())
        return listRow(m.captured(1).toInt());
    // The slider: its slow end, where the handle stands at speed 1; its
    // groove two ticks further, where a press pages the handle by two; its
    // fast end.
    if (name == QLatin1String("slow"))
        return {speedSlider.left() + 13, SliderHandleRow};
    if (name == QLatin1String("groove"))
        return {speedSlider.left() + 75, SliderHandleRow};
    if (name == QLatin1String("fast"))
        return {speedSlider.right() - 5, SliderHandleRow};
    qFatal("no point named %s", qPrintable(name));
}

// Turns a step list into one xdotool command line, so that the steps follow
// each other as closely as the waits between them say:
//   click:<name>   a left click           press:<name>  the left button down
//   move:<name>    the pointer there      release       the left button up
//   wait:<s>       seconds pass           esc           Esc
//   close          the window manager's close (WM_DELETE_WINDOW)
//   altf4          Alt+F4, for the program (the list ends it)
QStringList xdotoolSteps(const QString& window, const QString& steps)
{
    QStringList args;
    const auto moveTo = [&](const QString& name) {
        const QPoint at = pointOf(name);
        args << QStringLiteral("mousemove") << QStringLiteral("--window") << window
             << QString::number(at.x()) << QString::number(at.y());
    };
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString what = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("click")) {
            moveTo(what);
            args << QStringLiteral("click") << QStringLiteral("1");
        } else if (verb == QLatin1String("press")) {
            moveTo(what);
            args << QStringLiteral("mousedown") << QStringLiteral("1");
        } else if (verb == QLatin1String("move")) {
            moveTo(what);
        } else if (verb == QLatin1String("release")) {
            args << QStringLiteral("mouseup") << QStringLiteral("1");
        } else if (verb == QLatin1String("wait")) {
            args << QStringLiteral("sleep") << what;
        } else if (verb == QLatin1String("esc")) {
            args << QStringLiteral("key") << QStringLiteral("Escape");
        } else if (verb == QLatin1String("close")) {
            args << QStringLiteral("key") << WindowManagerCloseKey;
        } else if (verb == QLatin1String("altf4")) {
            args << QStringLiteral("key") << QStringLiteral("alt+F4");
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return args;
}

// The names in a folder, dot files included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool setMode(const QString& path, QFile::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

constexpr QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions ReadWrite = ReadOnly | QFile::WriteOwner;
constexpr QFile::Permissions OpenFolder =
    ReadWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
constexpr QFile::Permissions ClosedFolder = OpenFolder & ~QFile::Permissions(QFile::WriteOwner);

// The pupils of a class folder shared by a group, and its teacher: ids that
// need not exist. Nobody saves there as a pupil.
constexpr uid_t NobodyId = 65534;
constexpr uid_t TeacherId = 12345;
constexpr gid_t PupilsId = 12346;

struct stat statOf(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// Owner, group and mode, for comparing a file before and after.
QString ownership(const QString& path)
{
    const struct stat st = statOf(path);
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode, 0, 8);
}

// What a folder holds: each name with its kind, and where a link points.
QStringList described(const QString& folder)
{
    QStringList result;
    for (const QString& name : entriesOf(folder)) {
        const QString path = QDir(folder).filePath(name);
        const struct stat st = statOf(path);
        const QString kind =
            S_ISLNK(st.st_mode)    ? QStringLiteral("link to ") + QFile::symLinkTarget(path)
            : S_ISFIFO(st.st_mode) ? QStringLiteral("FIFO")
            : S_ISCHR(st.st_mode)  ? QStringLiteral("device %1").arg(st.st_rdev)
                                   : QStringLiteral("file of %1 bytes").arg(st.st_size);
        result << name + QStringLiteral(": ") + kind;
    }
    return result;
}

} // namespace

class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void closingAtAnyMoment_data();
    void closingAtAnyMoment();
    void savingUnderFaults_data();
    void savingUnderFaults();
    void stateFileNotPlain_data();
    void stateFileNotPlain();
    void endingSignals_data();
    void endingSignals();
    void secondCopyInTheSameFolder();
    void lockOfAKilledCopyIsTakenOver();
    void copiesInTwoFoldersRunSideBySide();
    void sessionManagerRequests_data();
    void sessionManagerRequests();

private:
    // Starts the program and waits until it shows its field; false with
    // `error`.
    bool startAndSettle(ProgramRun& run, QString* error, const QStringList& wrapper = {},
                        const QProcessEnvironment& environment = {});
    // Records "Повернись праворуч" after "початок" and goes back to direct
    // mode, each step seen on the screen before the next.
    bool recordATurn(ProgramRun& run, QString* error);
    // The full-disk case: the wrapper that runs the program in a full file
    // system of its own, or empty when this machine cannot make one.
    QStringList fullDiskWrapper(const QString& folder, const QString& results, QString* why);
    // For a superuser running the tests: the wrapper that runs the program as
    // nobody (in the pupils' group when `pupil`), from a copy under `top`
    // that nobody can reach, with the environment it needs there.
    QStringList asNobody(const QDir& top, bool pupil, QString* program,
                         QProcessEnvironment* environment);

    XSession m_x;
    const QString m_program = QStringLiteral(ZIBBO_PROGRAM);
};

void ClosingTest::initTestCase()
{
    QString error;
    QVERIFY2(m_x.start(true, &error, ProgramKeysWindowManagerConfig), qPrintable(error));
}

bool ClosingTest::startAndSettle(ProgramRun& run, QString* error, const QStringList& wrapper,
                                 const QProcessEnvironment& environment)
{
    if (!run.start(wrapper, environment)) {
        *error = run.error();
        return false;
    }
    if (run.settled().isNull()) {
        *error = QStringLiteral("the window never stopped changing");
        return false;
    }
    return true;
}

bool ClosingTest::recordATurn(ProgramRun& run, QString* error)
{
    const auto step = [&](QRect control, const std::function<bool(const QImage&)>& seen,
                          const char* what) {
        if (!run.click(control) || run.waitFor(seen).isNull()) {
            *error = QString::fromLatin1(what);
            return false;
        }
        return true;
    };
    const QImage before = run.settled().copy(programPanel);
    return step(
               recordButton, [](const QImage& s) { return bubbleShown(s, bubbleLabelAt(0)); },
               "no recording bubble") &&
           step(
               turnRightButton, [&](const QImage& s) { return s.copy(programPanel) != before; },
               "nothing recorded") &&
           step(
               recordButton, [](const QImage& s) { return noWhiteIn(s, bubbleLabelAt(0)); },
               "the recording bubble stays") &&
           !run.settled().isNull();
}

void ClosingTest::closingAtAnyMoment_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("recordFirst");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QByteArray>("saved");

    // Each list starts an action and asks to end while it is in progress: a
    // request that comes later than the action's start is seen by one of
    // its waits, however late the program reads its input.
    const QString jump = QStringLiteral("click:jumpButton wait:0.2 ");
    const QString step = QStringLiteral("click:stepButton wait:0.2 ");
    // A click in the list during the action enters recording mode (a bubble
    // of its own, nested in the action) and gives the list the focus.
    const QString intoList = QStringLiteral("wait:0.1 click:row2 wait:0.1 altf4");
    QTest::newRow("jump, window close")
        << SquareFile << true << jump + QStringLiteral("close") << SquareFileRecorded;
    QTest::newRow("jump, Esc") << SquareFile << true << jump + QStringLiteral("esc")
                               << SquareFileRecorded;
    QTest::newRow("jump, Alt+F4 in the list")
        << SquareFile << false << QStringLiteral("click:jumpButton ") + intoList << SquareFile;
    QTest::newRow("step, window close")
        << SquareFile << true << step + QStringLiteral("close") << SquareFileRecorded;
    QTest::newRow("step, Esc") << SquareFile << false << step + QStringLiteral("esc") << SquareFile;
    QTest::newRow("step, Alt+F4 in the list")
        << SquareFile << true << QStringLiteral("click:stepButton ") + intoList
        << SquareFileRecorded;

    // Turns take no time of their own: a run of turns is all command pauses.
    const QString pause = QStringLiteral("click:runButton wait:0.75 ");
    QTest::newRow("command pause, window close")
        << TurnsFile << false << pause + QStringLiteral("close") << TurnsFile;
    QTest::newRow("command pause, Esc")
        << TurnsFile << false << pause + QStringLiteral("esc") << TurnsFile;

    // Turned to the top edge, the jump is refused and the actor waits for an
    // answer to its bubble.
    const QString bubble =
        QStringLiteral("click:turnLeftButton wait:0.3 click:jumpButton wait:0.6 ");
    QTest::newRow("waiting bubble, window close")
        << SquareFile << true << bubble + QStringLiteral("close") << SquareFileRecorded;
    QTest::newRow("waiting bubble, Esc")
        << SquareFile << false << bubble + QStringLiteral("esc") << SquareFile;

    const QString run = QStringLiteral("click:runButton wait:2.5 ");
    QTest::newRow("run, window close")
        << SquareFile << false << run + QStringLiteral("close") << SquareFile;
    QTest::newRow("run, Esc") << SquareFile << false << run + QStringLiteral("esc") << SquareFile;

    // The speed panel: a press on the groove pages the slider from 1 to 3.
    const QString panel = QStringLiteral("click:settingsButton wait:0.3 click:groove wait:0.3 ");
    QTest::newRow("speed panel, window close")
        << SquareFile << false << panel + QStringLiteral("close") << withSpeed(SquareFile, 3);
    QTest::newRow("speed panel, Esc twice")
        << SquareFile << false << panel + QStringLiteral("esc wait:0.3 esc")
        << withSpeed(SquareFile, 3);
    QTest::newRow("speed panel, Alt+F4 in the list")
        << SquareFile << false << panel + QStringLiteral("click:row3 wait:0.3 altf4")
        << withSpeed(SquareFile, 3);
    QTest::newRow("speed panel, slider held, window close")
        << SquareFile << false
        << QStringLiteral("click:settingsButton wait:0.3 press:slow move:groove move:fast wait:0.3 "
                          "close wait:0.3 release")
        << withSpeed(SquareFile, 6);
}

void ClosingTest::closingAtAnyMoment()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, recordFirst);
    QFETCH(QString, steps);
    QFETCH(QByteArray, saved);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, file));

    ProgramRun run(m_x, m_program, folder.path());
    QString error;
    QVERIFY2(startAndSettle(run, &error), qPrintable(error));
    if (recordFirst)
        QVERIFY2(recordATurn(run, &error), qPrintable(error));

    const ToolRun input =
        m_x.tool(QStringLiteral("xdotool"), xdotoolSteps(run.window(), steps), 20000);
    QVERIFY2(input.ok, qPrintable(input.what));
    QCOMPARE(run.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(readFile(stateFile).toHex(' '), saved.toHex(' '));
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

QStringList ClosingTest::fullDiskWrapper(const QString& folder, const QString& results,
                                         QString* why)
{
    // A file system of 64 KiB over the folder, in a mount namespace of the
    // program's own, so that nothing outlives it. The old file goes in, a
    // filler takes every free block, and the program starts there. When it
    // has ended, a watcher copies what the folder holds to `results`.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=64k,mode=0755 zibbo-full \"$1\" || exit 77\n"
                       "cd \"$1\" || exit 77\n"
                       "cp \"$2/Zibbo.ini\" . || exit 77\n"
                       "dd if=/dev/zero of=filler bs=4096 2>/dev/null\n"
                       "( while kill -0 $$ 2>/dev/null; do sleep 0.05; done\n"
                       "  cp -a ./. \"$2/after/\" && touch \"$2/done\" ) &\n"
                       "exec \"$3\"\n");

    const QStringList shell{
        QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), folder, results};
    // Without privileges a user namespace gives the right to mount; with
    // them a mount namespace is enough.
    QList<QStringList> ways{{QStringLiteral("unshare"), QStringLiteral("--user"),
                             QStringLiteral("--map-root-user"), QStringLiteral("--mount")}};
    if (geteuid() == 0)
        ways.append({QStringLiteral("unshare"), QStringLiteral("--mount")});
    for (const QStringList& way : ways) {
        QProcess probe;
        probe.start(way.first(), way.mid(1) << QStringLiteral("sh") << QStringLiteral("-c")
                                            << QStringLiteral("mount -t tmpfs none \"$1\"")
                                            << QStringLiteral("sh") << folder);
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return way + shell;
    }
    *why = QStringLiteral("this machine lets no one mount a small file system here "
                          "(neither user namespaces nor privileges)");
    return {};
}

void ClosingTest::savingUnderFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("none") << "none";
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("folder not writable") << "folder not writable";
    QTest::newRow("folder not writable, no file") << "folder not writable, no file";
    QTest::newRow("shared folder") << "shared folder";
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("file size limit") << "file size limit";
}

void ClosingTest::savingUnderFaults()
{
    QFETCH(QString, fault);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    QVERIFY(setMode(top.path(), OpenFolder));
    const QDir topDir(top.path());
    QVERIFY(topDir.mkpath(QStringLiteral("work")));
    const QString folder = topDir.filePath(QStringLiteral("work"));
    const QString stateFile = QDir(folder).filePath(QStringLiteral("Zibbo.ini"));
    const bool withFile = !fault.endsWith(QLatin1String("no file"));
    if (withFile)
        QVERIFY(writeFile(stateFile, SquareFile));

    // A folder closed for writing is opened again, so that it can be removed.
    bool closedFolder = false;
    const auto reopen = qScopeGuard([&] {
        if (closedFolder)
            setMode(folder, OpenFolder);
    });
    QStringList wrapper;
    QProcessEnvironment environment;
    QString program = m_program;
    QString results = folder; // where the folder's content can be seen afterwards
    if (fault == QLatin1String("read-only file")) {
        QVERIFY(setMode(stateFile, ReadOnly));
    } else if (fault.startsWith(QLatin1String("folder not writable"))) {
        if (geteuid() != 0) {
            QVERIFY(setMode(folder, ClosedFolder));
            closedFolder = true;
        } else {
            // The superuser writes anywhere: the program runs as nobody and
            // owns the file but not the folder.
            if (withFile)
                QVERIFY(chown(qPrintable(stateFile), NobodyId, NobodyId) == 0);
            wrapper = asNobody(topDir, false, &program, &environment);
            QVERIFY(!wrapper.isEmpty());
        }
    } else if (fault == QLatin1String("shared folder")) {
        // A class folder of the pupils' group, the program the teacher left
        // there: a pupil's save must leave it the teacher's, open to the
        // group, or the next pupil could not save.
        if (geteuid() != 0)
            QSKIP("only the superuser can give a file to another user");
        QVERIFY(chown(qPrintable(folder), 0, PupilsId) == 0);
        QVERIFY(chmod(qPrintable(folder), 0775) == 0);
        QVERIFY(chown(qPrintable(stateFile), TeacherId, PupilsId) == 0);
        QVERIFY(chmod(qPrintable(stateFile), 0664) == 0);
        wrapper = asNobody(topDir, true, &program, &environment);
        QVERIFY(!wrapper.isEmpty());
    } else if (fault == QLatin1String("full disk")) {
        results = topDir.filePath(QStringLiteral("results"));
        QVERIFY(topDir.mkpath(QStringLiteral("results/after")));
        QVERIFY(QFile::rename(stateFile, QDir(results).filePath(QStringLiteral("Zibbo.ini"))));
        QString why;
        wrapper = fullDiskWrapper(folder, results, &why);
        if (wrapper.isEmpty())
            QSKIP(qPrintable(why));
        results = QDir(results).filePath(QStringLiteral("after"));
    } else if (fault == QLatin1String("file size limit")) {
        // Files may grow to 10 bytes: the new state's header fits, its lines
        // do not.
        wrapper = QStringList{QStringLiteral("prlimit"), QStringLiteral("--fsize=10")};
    }

    const QString ownershipBefore = ownership(stateFile);
    ProgramRun run(m_x, program, folder);
    QString error;
    QVERIFY2(startAndSettle(run, &error, wrapper, environment), qPrintable(error));
    QVERIFY2(recordATurn(run, &error), qPrintable(error));
    // No message may stand in the way: Esc ends the program at once.
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(CloseTimeoutMs), 0);

    if (fault == QLatin1String("full disk")) {
        QVERIFY2(WaitUntil(
                     [&] {
                         return QFileInfo::exists(
                             QDir(results).filePath(QStringLiteral("../done")));
                     },
                     10000),
                 "the full file system was not copied out");
        QCOMPARE(entriesOf(results),
                 (QStringList{QStringLiteral("Zibbo.ini"), QStringLiteral("filler")}));
    } else if (withFile) {
        QCOMPARE(entriesOf(results), QStringList{QStringLiteral("Zibbo.ini")});
    } else {
        QCOMPARE(entriesOf(results), QStringList());
        return;
    }
    // Where the file can be written, the session's program is in it, and the
    // file is as it was in every other way.
    const bool refused = fault == QLatin1String("read-only file") ||
                         fault == QLatin1String("full disk") ||
                         fault == QLatin1String("file size limit");
    const QByteArray expected = refused ? SquareFile : SquareFileRecorded;
    QCOMPARE(readFile(QDir(results).filePath(QStringLiteral("Zibbo.ini"))).toHex(' '),
             expected.toHex(' '));
    if (fault != QLatin1String("full disk"))
        QCOMPARE(ownership(stateFile), ownershipBefore);
}

QStringList ClosingTest::asNobody(const QDir& top, bool pupil, QString* program,
                                  QProcessEnvironment* environment)
{
    if (!top.mkpath(QStringLiteral("bin")))
        return {};
    *program = top.filePath(QStringLiteral("bin/zibbo"));
    if (!QFile::copy(m_program, *program) || !setMode(*program, OpenFolder))
        return {};
    *environment = m_x.environment();
    // The leak checker of a sanitized build must read its list too.
    QString lsan = environment->value(QStringLiteral("LSAN_OPTIONS"));
    static const QRegularExpression list(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch m = list.match(lsan);
    if (m.hasMatch()) {
        const QString copy = top.filePath(QStringLiteral("bin/lsan.supp"));
        if (!QFile::copy(m.captured(1), copy) || !setMode(copy, ReadOnly))
            return {};
        lsan.replace(m.capturedStart(1), m.capturedLength(1), copy);
        environment->insert(QStringLiteral("LSAN_OPTIONS"), lsan);
    }
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(NobodyId),
            QStringLiteral("--regid=%1").arg(NobodyId),
            pupil ? QStringLiteral("--groups=%1").arg(PupilsId) : QStringLiteral("--clear-groups")};
}

void ClosingTest::stateFileNotPlain_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QByteArray>("saved"); // in what Zibbo.ini names; null: nothing to read
    // What the file held, kept in Zibbo.ini.bak afterwards; null: none.
    QTest::addColumn<QByteArray>("backup");
    const QByteArray text = "Dear diary, today we drew a square.\n";
    // The empty program with the turn recorded, at the speed the file gave.
    const auto turnAt = [](int speed) {
        return withSpeed(QByteArray::fromHex("01000000 04000000 0700 0800 0300 0900"), speed);
    };
    QTest::newRow("FIFO") << "FIFO" << QByteArray() << QByteArray();
    QTest::newRow("link to a device") << "link to a device" << QByteArray() << QByteArray();
    QTest::newRow("dangling link") << "dangling link" << QByteArray() << QByteArray();
    // A text is no program: the program starts empty, and saves into the
    // text's own file, whose bytes stay beside the link.
    QTest::newRow("link to a text in another folder") << "link to a text" << turnAt(6) << text;
    QTest::newRow("a file one byte short")
        << "one byte short" << turnAt(1) << SquareFile.left(SquareFile.size() - 1);
}

// Zibbo.ini that is not a program in a plain file: the program must start,
// take input, end on Esc and leave nothing behind that it should not have
// touched. The device is the null device's numbers in a node of the test's
// own, so that a fault can damage nothing else.
void ClosingTest::stateFileNotPlain()
{
    QFETCH(QString, setUp);
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, backup);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QDir topDir(top.path());
    QVERIFY(topDir.mkpath(QStringLiteral("work")) && topDir.mkpath(QStringLiteral("elsewhere")));
    const QString folder = topDir.filePath(QStringLiteral("work"));
    const QString elsewhere = topDir.filePath(QStringLiteral("elsewhere"));
    const QString stateFile = QDir(folder).filePath(QStringLiteral("Zibbo.ini"));
    const QString target = QDir(elsewhere).filePath(QStringLiteral("thing"));
    const QByteArray stateName = QFile::encodeName(stateFile);
    const QByteArray targetName = QFile::encodeName(target);

    QString file = stateFile; // where the saved program is to be read
    if (setUp == QLatin1String("FIFO")) {
        QVERIFY(mkfifo(stateName.constData(), 0666) == 0);
    } else if (setUp == QLatin1String("one byte short")) {
        QVERIFY(writeFile(stateFile, backup));
    } else {
        QVERIFY(QFile::link(QStringLiteral("../elsewhere/thing"), stateFile));
        if (setUp == QLatin1String("link to a device")) {
            if (mknod(targetName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("only the superuser can make a device node");
        } else if (setUp == QLatin1String("link to a text")) {
            file = target;
            QVERIFY(writeFile(target, backup));
        }
    }
    const QStringList folderBefore = described(folder);
    const QStringList elsewhereBefore = described(elsewhere);

    ProgramRun run(m_x, m_program, folder);
    QString error;
    QVERIFY2(startAndSettle(run, &error), qPrintable(error));
    QVERIFY2(recordATurn(run, &error), qPrintable(error));
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(run.exitCode(CloseTimeoutMs), 0);

    if (!saved.isNull())
        QCOMPARE(readFile(file).toHex(' '), saved.toHex(' '));
    const QString backupFile = stateFile + QStringLiteral(".bak");
    if (backup.isNull()) {
        // Nothing was written anywhere: every name is what it was.
        QCOMPARE(described(folder), folderBefore);
        QCOMPARE(described(elsewhere), elsewhereBefore);
    } else {
        QCOMPARE(readFile(backupFile), backup);
        QCOMPARE(entriesOf(folder),
                 (QStringList{QStringLiteral("Zibbo.ini"), QStringLiteral("Zibbo.ini.bak")}));
        // A link is still the same link, to the file it named.
        if (file == target) {
            QCOMPARE(described(folder).first(), folderBefore.first());
            QCOMPARE(entriesOf(elsewhere), QStringList{QStringLiteral("thing")});
        }
    }
}

void ClosingTest::endingSignals_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("steps");

    // A turn is recorded first, so the file saved shows the state of the
    // moment and not the one loaded.
    const QList<std::pair<const char*, QString>> moments{
        {"run", QStringLiteral("click:runButton wait:2.5")},
        // Turned to the top edge, the jump is refused and the actor waits
        // for an answer to its bubble.
        {"waiting bubble",
         QStringLiteral("click:turnLeftButton wait:0.3 click:jumpButton wait:0.6")},
    };
    const QList<std::pair<const char*, int>> endings{
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& [name, signalNumber] : endings) {
        for (const auto& [moment, steps] : moments)
            QTest::addRow("%s, %s", name, moment) << signalNumber << steps;
    }
}

void ClosingTest::endingSignals()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, steps);

    // The program inherits what its starter ignores, and leaves that alone;
    // a desktop session starts it with these signals at their defaults.
    std::signal(signalNumber, SIG_DFL);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, SquareFile));

    ProgramRun run(m_x, m_program, folder.path());
    QString error;
    QVERIFY2(startAndSettle(run, &error), qPrintable(error));
    QVERIFY2(recordATurn(run, &error), qPrintable(error));
    const ToolRun input =
        m_x.tool(QStringLiteral("xdotool"), xdotoolSteps(run.window(), steps), 20000);
    QVERIFY2(input.ok, qPrintable(input.what));
    QVERIFY2(run.running(), "the program ended before the signal");

    QCOMPARE(::kill(static_cast<pid_t>(run.processId()), signalNumber), 0);
    QCOMPARE(run.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(readFile(stateFile).toHex(' '), SquareFileRecorded.toHex(' '));
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

void ClosingTest::secondCopyInTheSameFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, SquareFile));

    ProgramRun first(m_x, m_program, folder.path());
    QString error;
    QVERIFY2(startAndSettle(first, &error), qPrintable(error));
    QVERIFY2(recordATurn(first, &error), qPrintable(error));
    const QString zibbo = first.window();

    // Another program takes the focus, and the first copy minimises itself.
    QString another;
    const std::unique_ptr<QProcess> other =
        m_x.launchAnotherWindow(folder.path(), WindowTimeoutMs, &another);
    QVERIFY2(!another.isEmpty(), "xmessage shows no window (package x11-utils)");
    QVERIFY(m_x.activate(another));
    QVERIFY2(
        WaitUntil([&] { return m_x.isHidden(zibbo) && !m_x.isViewable(zibbo); }, ActionTimeoutMs),
        "the first copy stays on the screen");

    const QStringList entries = entriesOf(folder.path());
    QCOMPARE(entries, (QStringList{QStringLiteral("Zibbo.ini"), QStringLiteral("Zibbo.ini.lock")}));
    struct stat before {};
    QCOMPARE(::stat(qPrintable(stateFile), &before), 0);

    const std::unique_ptr<QProcess> second = m_x.launch(m_program, {}, folder.path());
    QVERIFY2(second->waitForFinished(ExitTimeoutMs), "the second copy keeps running");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The first copy is back in front of the other program.
    QVERIFY2(WaitUntil(
                 [&] {
                     return m_x.isViewable(zibbo) && !m_x.isHidden(zibbo) &&
                            m_x.activeWindow() == zibbo;
                 },
                 ActionTimeoutMs),
             "the first copy did not come forward");
    keepShot(QStringLiteral("second-copy-first-forward"), first.settled());

    // The second copy touched nothing.
    QCOMPARE(entriesOf(folder.path()), entries);
    struct stat after {};
    QCOMPARE(::stat(qPrintable(stateFile), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(readFile(stateFile).toHex(' '), SquareFile.toHex(' '));

    // The first copy's work is what is saved, and its lock goes with it.
    other->kill();
    other->waitForFinished(5000);
    QVERIFY(WaitUntil([&] { return m_x.activeWindow() == zibbo; }, ActionTimeoutMs));
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(first.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(readFile(stateFile).toHex(' '), SquareFileRecorded.toHex(' '));
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

void ClosingTest::lockOfAKilledCopyIsTakenOver()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, SquareFile));

    {
        ProgramRun killed(m_x, m_program, folder.path());
        QString error;
        QVERIFY2(startAndSettle(killed, &error), qPrintable(error));
        QCOMPARE(::kill(static_cast<pid_t>(killed.processId()), SIGKILL), 0);
        QCOMPARE(killed.exitCode(CloseTimeoutMs), -1);
    }
    QCOMPARE(entriesOf(folder.path()),
             (QStringList{QStringLiteral("Zibbo.ini"), QStringLiteral("Zibbo.ini.lock")}));

    ProgramRun next(m_x, m_program, folder.path());
    QString error;
    QVERIFY2(startAndSettle(next, &error), qPrintable(error));
    QVERIFY2(recordATurn(next, &error), qPrintable(error));
    QVERIFY(m_x.key(QStringLiteral("Escape")));
    QCOMPARE(next.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(readFile(stateFile).toHex(' '), SquareFileRecorded.toHex(' '));
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

void ClosingTest::copiesInTwoFoldersRunSideBySide()
{
    // Each folder has its own lock: a class's folder does not keep another
    // class's program from starting.
    QTemporaryDir one;
    QTemporaryDir two;
    QVERIFY(one.isValid() && two.isValid());
    const QString oneFile = QDir(one.path()).filePath(QStringLiteral("Zibbo.ini"));
    const QString twoFile = QDir(two.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(oneFile, SquareFile));
    QVERIFY(writeFile(twoFile, TurnsFile));

    ProgramRun first(m_x, m_program, one.path());
    ProgramRun second(m_x, m_program, two.path());
    QString error;
    QVERIFY2(startAndSettle(first, &error), qPrintable(error));
    QVERIFY2(startAndSettle(second, &error), qPrintable(error));
    QVERIFY(first.running());

    for (ProgramRun* run : {&first, &second})
        QCOMPARE(::kill(static_cast<pid_t>(run->processId()), SIGTERM), 0);
    QCOMPARE(first.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(second.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(readFile(oneFile).toHex(' '), SquareFile.toHex(' '));
    QCOMPARE(readFile(twoFile).toHex(' '), TurnsFile.toHex(' '));
    QCOMPARE(entriesOf(one.path()), QStringList{QStringLiteral("Zibbo.ini")});
    QCOMPARE(entriesOf(two.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

void ClosingTest::sessionManagerRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ends");
    // A checkpoint saves and goes on; the end of a logout ends as a close.
    QTest::newRow("save") << QByteArray("save") << QByteArray("save-done 1") << false;
    QTest::newRow("die") << QByteArray("die") << QByteArray("closed") << true;
}

void ClosingTest::sessionManagerRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(bool, ends);

    QProcess manager;
    manager.setProcessChannelMode(QProcess::SeparateChannels);
    manager.start(QStringLiteral(ZIBBO_SESSION_MANAGER), {});
    const auto stopManager = qScopeGuard([&] {
        manager.closeWriteChannel();
        if (!manager.waitForFinished(5000))
            manager.kill();
    });
    QVERIFY2(manager.waitForStarted(5000), "the session manager does not start");
    // What the manager has said so far; nothing arrives unless asked for.
    QByteArray told;
    const auto listen = [&] {
        manager.waitForReadyRead(20);
        told += manager.readAllStandardOutput();
    };
    const auto heard = [&](const QByteArray& line) {
        return WaitUntil(
            [&] {
                listen();
                return told.split('\n').contains(line);
            },
            ActionTimeoutMs);
    };
    QVERIFY2(WaitUntil(
                 [&] {
                     listen();
                     return told.contains('\n');
                 },
                 5000),
             qPrintable(QString::fromLocal8Bit(manager.readAllStandardError())));
    const QString sessionManager = QString::fromLocal8Bit(told.left(told.indexOf('\n')));
    told.clear();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFile = QDir(folder.path()).filePath(QStringLiteral("Zibbo.ini"));
    QVERIFY(writeFile(stateFile, SquareFile));
    QProcessEnvironment environment = m_x.environment();
    environment.insert(QStringLiteral("SESSION_MANAGER"), sessionManager);

    ProgramRun run(m_x, m_program, folder.path());
    QString error;
    QVERIFY2(startAndSettle(run, &error, {}, environment), qPrintable(error));
    QVERIFY2(heard("registered"), "the program did not register with the session manager");
    QVERIFY2(recordATurn(run, &error), qPrintable(error));

    QCOMPARE(manager.write(request + '\n'), request.size() + 1);
    QVERIFY2(heard(answer), told.constData());
    QCOMPARE(readFile(stateFile).toHex(' '), SquareFileRecorded.toHex(' '));
    if (!ends) {
        QVERIFY2(run.running(), "the program ended on a request to save");
        QVERIFY(run.click(turnLeftButton)); // and still answers the pupil
        QVERIFY(!run.settled().isNull());
        QVERIFY(m_x.key(QStringLiteral("Escape")));
    }
    QCOMPARE(run.exitCode(CloseTimeoutMs), 0);
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("Zibbo.ini")});
}

QTEST_GUILESS_MAIN(ClosingTest)
#include "tst_e2e_closing.moc"
