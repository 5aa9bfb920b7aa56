#include "fakes/Fakes.h"
#include "program/RunFlags.h"
#include "program/SavedState.h"
#include "program/Script.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(ZIBBO_TEST_DATA "/state/") + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<int> codes()
{
    QList<int> result;
    for (const ScriptLine& line : Script.lines())
        result << line.Code;
    return result;
}

const QList<int> emptyProgram{cmdHeader, cmdBegin, cmdEnd};

// Runs `body` in a child process (for limits and identities that must not
// touch the test process) and returns its exit status, or -1.
template <typename Body> int inChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class SavedStateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadHandlesEveryFixture_data();
    void loadHandlesEveryFixture();
    void deviceLoadMatchesFileLoad_data();
    void deviceLoadMatchesFileLoad();
    void deviceSaveWritesTheFileBytes();
    void successfulLoadRebuildsTheList();
    void failedLoadFallsBackToNewScript();
    void missingFileGivesSpeedOneAndEmptyProgram();
    void freshProgramSavesFourteenBytes();
    void saveAndLoadGiveBackEveryByte();
    void fiveLinesAtSpeedThreeMakeEighteenBytes();
    void readOnlyFileLoadsAndIsNeverOverwritten();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void unwritableDirectoryKeepsTheOldFile();
    void bareNameUsesTheCurrentDirectory();

private:
    ScriptViewsFixture* views = nullptr;
    QTemporaryDir* dir = nullptr;
};

void SavedStateTest::init()
{
    views = new ScriptViewsFixture;
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    NewScript();
    views->log.clear();
}

void SavedStateTest::cleanup()
{
    delete dir;
    delete views;
}

void SavedStateTest::loadHandlesEveryFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("good") << fixture("good.ini") << true << 3
                          << QList<int>{cmdHeader, cmdBegin, cmdRepeat, cmdJump,
                                        cmdStep,   cmdTimes, cmdEnd};
    QTest::newRow("extra bytes ignored") << fixture("extra-bytes.ini") << true << 2
                                         << QList<int>{cmdHeader, cmdBegin, cmdStep, cmdEnd};
    QTest::newRow("codes above 9 taken as they are")
        << fixture("codes-above-9.ini") << true << 6
        << QList<int>{cmdHeader, cmdBegin, 200, 12, cmdTimes, 255, cmdEnd};
    QTest::newRow("fewer than three lines")
        << fixture("two-lines.ini") << true << 2 << QList<int>{cmdHeader, cmdEnd};
    QTest::newRow("no lines") << fixture("no-lines.ini") << true << 4 << QList<int>{};
    QTest::newRow("speed 0 clamped") << fixture("speed-zero.ini") << true << 1 << emptyProgram;
    QTest::newRow("speed 100 clamped") << fixture("speed-100.ini") << true << 6 << emptyProgram;
    QTest::newRow("truncated lines") << fixture("truncated.ini") << false << 4 << emptyProgram;
    QTest::newRow("negative count") << fixture("negative-count.ini") << false << 2 << emptyProgram;
    QTest::newRow("huge count") << fixture("huge-count.ini") << false << 5 << emptyProgram;
    QTest::newRow("4 to 7 bytes") << fixture("header-only.ini") << false << 5 << emptyProgram;
    QTest::newRow("fewer than 4 bytes") << fixture("two-bytes.ini") << false << 1 << emptyProgram;
    QTest::newRow("no file") << fixture("missing.ini") << false << 1 << emptyProgram;
    QTest::newRow("a directory") << fixture("") << false << 1 << emptyProgram;
}

void SavedStateTest::loadHandlesEveryFixture()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    QFETCH(int, speed);
    QFETCH(QList<int>, lines);
    FakeSpeed setting;

    QCOMPARE(LoadState(setting, file), loaded);

    QCOMPARE(setting.value, speed);
    QCOMPARE(codes(), lines);
    QCOMPARE(views->panel.items.size(), lines.size());
    QVERIFY(!ScriptFinished);
    QVERIFY(!LogicError);
}

void SavedStateTest::deviceLoadMatchesFileLoad_data()
{
    loadHandlesEveryFixture_data();
}

// The fuzzers load from memory; it must behave exactly as the file does.
void SavedStateTest::deviceLoadMatchesFileLoad()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    QFETCH(int, speed);
    QFETCH(QList<int>, lines);
    if (!QFileInfo(file).isFile())
        QSKIP("no bytes to load");
    QByteArray bytes = readAll(file);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    FakeSpeed setting;

    QCOMPARE(LoadStateFrom(device, setting), loaded);

    QCOMPARE(setting.value, speed);
    QCOMPARE(codes(), lines);
    QCOMPARE(views->panel.items.size(), lines.size());
}

void SavedStateTest::deviceSaveWritesTheFileBytes()
{
    FakeSpeed setting;
    QVERIFY(LoadState(setting, fixture("codes-above-9.ini")));
    const QString path = dir->filePath(StateFileName);
    QVERIFY(SaveState(setting, path));
    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));

    QVERIFY(SaveStateTo(device, setting));

    QCOMPARE(device.data(), readAll(path));
    QCOMPARE(device.data(), readAll(fixture("codes-above-9.ini")));
}

void SavedStateTest::successfulLoadRebuildsTheList()
{
    FakeSpeed setting;
    QVERIFY(LoadState(setting, fixture("good.ini")));
    QCOMPARE(views->log,
             (QStringList{u"items Програма:|початок|повтори|Стрибни|Зроби крок|4 рази|кінець"_qs,
                          u"layout"_qs, u"showline 0"_qs, u"update"_qs}));
    QVERIFY(ScriptReady);
}

void SavedStateTest::failedLoadFallsBackToNewScript()
{
    FakeSpeed setting;
    QVERIFY(!LoadState(setting, fixture("huge-count.ini")));
    QCOMPARE(views->log, (QStringList{u"items Програма:|початок|кінець"_qs, u"layout"_qs,
                                      u"showline 0"_qs, u"update"_qs}));
}

void SavedStateTest::missingFileGivesSpeedOneAndEmptyProgram()
{
    FakeSpeed setting;
    QVERIFY(!LoadState(setting, dir->filePath(u"Zibbo.ini"_qs)));
    QCOMPARE(setting.value, 1);
    QVERIFY(ScriptIsEmpty());
}

void SavedStateTest::freshProgramSavesFourteenBytes()
{
    FakeSpeed setting;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(SaveState(setting, path));
    QCOMPARE(readAll(path), QByteArray::fromHex("0100000003000000070008000900"));
}

void SavedStateTest::saveAndLoadGiveBackEveryByte()
{
    SetScript({{cmdHeader, 17},
               {cmdBegin, 0},
               {cmdRepeat, 3},
               {cmdStep, 250},
               {cmdTimes, 25},
               {cmdEnd, 99}});
    FakeSpeed setting;
    setting.value = 5;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(SaveState(setting, path));
    const QByteArray first = readAll(path);

    NewScript();
    FakeSpeed loaded;
    QVERIFY(LoadState(loaded, path));
    QCOMPARE(loaded.value, 5);
    QCOMPARE(Script[3].Count, 250);
    QCOMPARE(Script[5].Count, 99);
    QVERIFY(SaveState(loaded, path));
    QCOMPARE(readAll(path), first);
}

void SavedStateTest::fiveLinesAtSpeedThreeMakeEighteenBytes()
{
    SetScript({{cmdHeader, 0}, {cmdBegin, 0}, {cmdJump, 0}, {cmdStep, 0}, {cmdEnd, 0}});
    FakeSpeed setting;
    setting.value = 3;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(SaveState(setting, path));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.size(), 18);
    QVERIFY(bytes.startsWith(QByteArray::fromHex("0300000005000000")));
}

void SavedStateTest::readOnlyFileLoadsAndIsNeverOverwritten()
{
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(QFile::copy(fixture("good.ini"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = readAll(path);

    FakeSpeed setting;
    QVERIFY(LoadState(setting, path));
    NewScript();
    QVERIFY(!SaveState(setting, path));
    QCOMPARE(readAll(path), before);
}

void SavedStateTest::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("sizeLimit");
    // A long program reaches the disk while it is being written; a short
    // one waits in the file's buffer and reaches it only when the file is
    // committed.
    QTest::newRow("longer than the write buffer") << 20000 << 4096;
    QTest::newRow("within the write buffer") << 5 << 10;
}

void SavedStateTest::failedWriteKeepsTheOldFile()
{
    QFETCH(int, lineCount);
    QFETCH(int, sizeLimit);
    // A file size limit makes the write fail part of the way through, as a
    // full disk would.
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(QFile::copy(fixture("good.ini"), path));
    std::vector<ScriptLine> lines(lineCount, ScriptLine{cmdStep, 0});
    Script.assign(lines);

    const int status = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        FakeSpeed setting;
        return SaveState(setting, path) ? 1 : 0;
    });
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), readAll(fixture("good.ini")));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{u"Zibbo.ini"_qs});
}

void SavedStateTest::unwritableDirectoryKeepsTheOldFile()
{
    // The file itself is writable, the directory is not: there is no room
    // for the new file beside the old one, so nothing is written at all.
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(QFile::copy(fixture("good.ini"), path));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    QVERIFY(chmod(QFile::encodeName(dir->path()).constData(), 0555) == 0);

    const int status = inChild([&] {
        // The superuser writes anywhere; an ordinary user shows the case.
        if (geteuid() == 0 && setuid(65534) != 0)
            return 2;
        FakeSpeed setting;
        return SaveState(setting, path) ? 1 : 0;
    });
    chmod(QFile::encodeName(dir->path()).constData(), 0700);
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), readAll(fixture("good.ini")));
}

void SavedStateTest::bareNameUsesTheCurrentDirectory()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    FakeSpeed setting;
    setting.value = 2;
    const bool saved = SaveState(setting);
    QDir::setCurrent(previous);
    QVERIFY(saved);
    QCOMPARE(readAll(dir->filePath(u"Zibbo.ini"_qs)).size(), 14);
}

QTEST_GUILESS_MAIN(SavedStateTest)
#include "tst_savedstate.moc"
