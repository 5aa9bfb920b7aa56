/*
 * Tests how the program and the speed are read from and written to the state file `Zibbo.ini` and
 * to plain devices. From the tests, the format is an 8-byte header, with the speed and then the
 * line count each in four little-endian bytes, followed by two bytes per line: the code, then the
 * count. A failed load leaves an empty three-line program while keeping any speed it had already
 * read. The save tests check how a file is replaced on disk: ownership, mode, access list and hard
 * links survive, only regular files are touched, a failed write leaves the old bytes, and an
 * unreadable file is copied to `Zibbo.ini.bak` before it is overwritten. Each test gets a fresh
 * `EditorFixture` and temporary folder from `init`, and runs limits or identity changes in a
 * forked child.
 */
#include "StateBytes.h"
#include "fakes/Fakes.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/RunState.h"
#include "program/StateFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString fixture(const char* name)
{
    // `ZIBBO_TEST_DATA` is supplied at build time. An empty name gives the state folder itself,
    // which the "a directory" row relies on.
    return QStringLiteral(ZIBBO_TEST_DATA "/state/") + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so comparisons against it compare with
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<int> codes(const Program& program)
{
    QList<int> result;
    for (const ProgramLine& line : program.lines())
        result << line.code;
    return result;
}

// The three-line program that every failed load falls back to.
const QList<int> emptyProgram{Command::Header, Command::Begin, Command::End};

// Runs `body` in a child process (for limits and identities that must not
// touch the test process) and returns its exit status, or -1.
template <typename Body> int inChild(Body body)
{
    // The child ends with `_exit`, so the test framework's exit handling never runs twice. Its
    // status keeps only the low 8 bits of the body's result.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    // Returns -1 when fork or wait fails, or when the child was killed by a signal rather than
    // exiting.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What Zibbo.ini.bak holds before a test that keeps a new one.
const QByteArray EarlierBackup = "an earlier backup";

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    // An inode of 0 marks a path that could not be examined; the other fields stay zeroed.
    if (stat(nameOf(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// Who saves. The superuser writes anywhere, so where the case needs an
// ordinary user, a superuser running the tests saves as nobody (a member of
// the pupils' group where the folder is shared); an ordinary user saves as
// itself.
enum class Saver { Self, Nobody, NobodyInPupils };
constexpr uid_t NobodyId = 65534;
constexpr uid_t TeacherId = 12345; // another user: need not exist
constexpr gid_t PupilsId = 12346;  // a class's group: need not exist

bool become(Saver saver)
{
    // Only a superuser changes identity; for anyone else, and for `Saver::Self`, the process saves
    // as it is.
    if (saver == Saver::Self || geteuid() != 0)
        return true;
    // Groups and the group id must be set before `setuid`, because once the user is nobody the
    // process may no longer change them. `NobodyInPupils` keeps just the pupils group; `Nobody`
    // keeps none.
    const gid_t pupils[] = {PupilsId};
    return setgroups(saver == Saver::NobodyInPupils ? 1 : 0, pupils) == 0 &&
           setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}

// What a folder holds: each name with its kind, and where a link points.
QStringList describe(const QString& folder)
{
    QStringList result;
    // Hidden and system entries are included, and names are sorted, so lists taken before and
    // after a save compare line by line.
    for (const QString& name : QDir(folder).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        // `lstat` describes a link itself rather than its target, so a replaced link or a new file
        // behind it shows up as a change.
        lstat(nameOf(path).constData(), &st);
        QString kind = S_ISLNK(st.st_mode)    ? u"link to "_qs + QFile::symLinkTarget(path)
                       : S_ISFIFO(st.st_mode) ? u"FIFO"_qs
                       : S_ISCHR(st.st_mode)  ? u"device %1"_qs.arg(st.st_rdev)
                       : S_ISDIR(st.st_mode)  ? u"folder"_qs
                       : S_ISREG(st.st_mode)  ? u"file of %1 bytes"_qs.arg(st.st_size)
                                              : u"other"_qs;
        result << name + u": "_qs + kind;
    }
    return result;
}

// An access list that gives the user TeacherId read and write, in the
// kernel's format: a version, then (tag, permissions, id) entries in order.
QByteArray teacherAccessList()
{
    QByteArray acl;
    // Writes `value` low byte first, in `size` bytes.
    const auto put = [&](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            acl.append(char((value >> (8 * i)) & 0xFF));
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    // Version header, then five 8-byte entries: 4 + 5 × 8 = 44 bytes in all.
    put(2, 4);
    entry(0x01, 6, 0xFFFFFFFF); // owner
    entry(0x02, 6, TeacherId);  // the named user
    entry(0x04, 4, 0xFFFFFFFF); // group
    entry(0x10, 6, 0xFFFFFFFF); // mask
    entry(0x20, 4, 0xFFFFFFFF); // others
    return acl;
}

QByteArray accessListOf(const QString& path)
{
    // 256 bytes is enough room for the 44-byte list the tests set.
    QByteArray value(256, '\0');
    const ssize_t size = getxattr(nameOf(path).constData(), "system.posix_acl_access", value.data(),
                                  std::size_t(value.size()));
    // A file with no access list gives an empty array, so files without one compare equal before
    // and after.
    return size < 0 ? QByteArray() : value.left(size);
}

// A file claiming `claimed` lines at speed 2, `available` of them present
// (steps between the fixed lines).
QByteArray claimingFile(qint32 claimed, qint64 available)
{
    // With no lines, `StateBytes` gives just the 8-byte header; the claimed count then overwrites
    // bytes 4 to 7, low byte first.
    QByteArray bytes = StateBytes(2, {});
    bytes[4] = char(claimed & 0xFF);
    bytes[5] = char((claimed >> 8) & 0xFF);
    bytes[6] = char((claimed >> 16) & 0xFF);
    bytes[7] = char((claimed >> 24) & 0xFF);
    // Each line takes two bytes: the code at the even offset and a zero count. Four available
    // lines give Header, Begin, Step, End, so `claimingFile(4, 4)` is 8 + 8 = 16 bytes.
    QByteArray lines(2 * available, '\0');
    for (qint64 i = 0; i < available; ++i)
        lines[2 * i] = char(i == 0               ? Command::Header
                            : i == 1             ? Command::Begin
                            : i == available - 1 ? Command::End
                                                 : Command::Step);
    return bytes + lines;
}

// Serves a file claiming `claimed` lines with `available` of them present,
// and counts the bytes it was asked for. Unbuffered, so that the count is
// what the loader read.
class ClaimingDevice : public QIODevice {
public:
    // Only the header is held in memory. The `m_size` bytes it reports, 8 + 2 × `available`, are
    // produced on demand, so millions of lines cost no memory here.
    ClaimingDevice(qint32 claimed, qint64 available)
        : m_header(claimingFile(claimed, 0)), m_size(8 + 2 * available)
    {
    }
    // Total bytes handed to readers so far.
    qint64 served = 0;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Reads are clipped at the reported size, so a read past the end returns 0 bytes.
        const qint64 count = std::min(max, m_size - served);
        for (qint64 i = 0; i < count; ++i)
            data[i] = served + i < m_header.size() ? m_header[served + i] : '\0';
        served += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_header;
    qint64 m_size;
};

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
    void failedLoadFallsBackToTheEmptyProgram();
    void missingFileGivesSpeedOneAndEmptyProgram();
    void freshProgramSavesFourteenBytes();
    void saveAndLoadGiveBackEveryByte();
    void fiveLinesAtSpeedThreeMakeEighteenBytes();
    void readOnlyFileLoadsAndIsNeverOverwritten();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveKeepsOwnerGroupModeAndOtherNames_data();
    void saveKeepsOwnerGroupModeAndOtherNames();
    void nothingButARegularFileIsTouched_data();
    void nothingButARegularFileIsTouched();
    void failedFileIsKeptBeforeItIsReplaced_data();
    void failedFileIsKeptBeforeItIsReplaced();
    void onlyTheFirstSaveKeepsABackup();
    void linesUpToTheLimitLoad_data();
    void linesUpToTheLimitLoad();
    void linesBeyondTheLimitAreNeverRead();
    void bareNameUsesTheCurrentDirectory();

private:
    // Loads as the main window does: the file into the program, then the
    // list anew.
    bool load(StateFile& file, SpeedSetting& speed)
    {
        // `rebuildList` runs whatever the result, so the list also matches the fallback program
        // after a failed load.
        const bool loaded = file.load(f->program, speed);
        f->editor.rebuildList();
        return loaded;
    }
    bool load(SpeedSetting& speed, const QString& path)
    {
        StateFile file(path);
        return load(file, speed);
    }
    bool save(const SpeedSetting& speed, const QString& path)
    {
        return StateFile(path).save(f->program, speed);
    }

    // Created in `init` and deleted in `cleanup`, so every test starts with a new editor and an
    // empty folder.
    EditorFixture* f = nullptr;
    QTemporaryDir* dir = nullptr;
};

void SavedStateTest::init()
{
    f = new EditorFixture;
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    // `newProgram` starts from the empty program. Zeroing the update count afterwards means tests
    // count only the updates their own load causes.
    f->editor.newProgram();
    f->controls.updates = 0;
}

void SavedStateTest::cleanup()
{
    delete dir;
    delete f;
}

void SavedStateTest::loadHandlesEveryFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("lines");

    // Each row gives the expected result, speed and codes. Failed rows still expect the speed the
    // file had already given: only files too short to hold it, or absent, leave speed 1.
    QTest::newRow("good") << fixture("good.ini") << true << 3
                          << QList<int>{Command::Header, Command::Begin, Command::Repeat,
                                        Command::Jump,   Command::Step,  Command::Times,
                                        Command::End};
    QTest::newRow("extra bytes ignored")
        << fixture("extra-bytes.ini") << true << 2
        << QList<int>{Command::Header, Command::Begin, Command::Step, Command::End};
    // The codes here are kept as they are on load, and written back unchanged by the save test
    // below.
    QTest::newRow("codes above 9 taken as they are")
        << fixture("codes-above-9.ini") << true << 6
        << QList<int>{Command::Header, Command::Begin, 200, 12, Command::Times, 255, Command::End};
    // Fewer than three lines is still a successful load; the lines are kept as they are, with no
    // fallback.
    QTest::newRow("fewer than three lines")
        << fixture("two-lines.ini") << true << 2 << QList<int>{Command::Header, Command::End};
    QTest::newRow("no lines") << fixture("no-lines.ini") << true << 4 << QList<int>{};
    // The two clamped rows give the range 1 to 6 for the speed: 0 becomes 1 and 100 becomes 6.
    QTest::newRow("speed 0 clamped") << fixture("speed-zero.ini") << true << 1 << emptyProgram;
    QTest::newRow("speed 100 clamped") << fixture("speed-100.ini") << true << 6 << emptyProgram;
    QTest::newRow("truncated lines") << fixture("truncated.ini") << false << 4 << emptyProgram;
    QTest::newRow("negative count") << fixture("negative-count.ini") << false << 2 << emptyProgram;
    QTest::newRow("huge count") << fixture("huge-count.ini") << false << 5 << emptyProgram;
    // Four to seven bytes hold the speed, which is applied (5), but the count is incomplete, so
    // the load fails.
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

    QCOMPARE(load(setting, file), loaded);

    QCOMPARE(setting.value, speed);
    QCOMPARE(codes(f->program), lines);
    QCOMPARE(f->list.items.size(), lines.size());
    // A load of any kind leaves the run state neither finished nor in error.
    QVERIFY(!f->run.finished);
    QVERIFY(!f->run.logicError);
}

void SavedStateTest::deviceLoadMatchesFileLoad_data()
{
    // Uses the same table, so the device path is held to every file row.
    loadHandlesEveryFixture_data();
}

// The fuzzers load from memory; it must behave exactly as the file does.
void SavedStateTest::deviceLoadMatchesFileLoad()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    QFETCH(int, speed);
    QFETCH(QList<int>, lines);
    // The missing-file and folder rows have no bytes to put in a buffer.
    if (!QFileInfo(file).isFile())
        QSKIP("no bytes to load");
    QByteArray bytes = readAll(file);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    FakeSpeed setting;

    QCOMPARE(readState(device, f->program, setting), loaded);
    f->editor.rebuildList();

    QCOMPARE(setting.value, speed);
    QCOMPARE(codes(f->program), lines);
    QCOMPARE(f->list.items.size(), lines.size());
}

void SavedStateTest::deviceSaveWritesTheFileBytes()
{
    FakeSpeed setting;
    QVERIFY(load(setting, fixture("codes-above-9.ini")));
    const QString path = dir->filePath(StateFileName);
    QVERIFY(save(setting, path));
    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));

    // Writing to memory must give exactly the file's bytes and the fixture's own bytes, so codes
    // above 9 survive a save and a load.
    QVERIFY(writeState(device, f->program, setting));

    QCOMPARE(device.data(), readAll(path));
    QCOMPARE(device.data(), readAll(fixture("codes-above-9.ini")));
}

void SavedStateTest::successfulLoadRebuildsTheList()
{
    FakeSpeed setting;
    QVERIFY(load(setting, fixture("good.ini")));
    QCOMPARE(f->list.items,
             (QStringList{u"Програма:"_qs, u"початок"_qs, u"повтори"_qs, u"Стрибни"_qs,
                          u"Зроби крок"_qs, u"4 рази"_qs, u"кінець"_qs}));
    QVERIFY(f->list.laidOut);
    QCOMPARE(f->list.selected, 0);
    // One load causes exactly one control update.
    QCOMPARE(f->controls.updates, 1);
    QVERIFY(f->controls.seen.ready);
    QVERIFY(f->run.ready);
}

void SavedStateTest::failedLoadFallsBackToTheEmptyProgram()
{
    FakeSpeed setting;
    QVERIFY(!load(setting, fixture("huge-count.ini")));
    QCOMPARE(f->list.items, (QStringList{u"Програма:"_qs, u"початок"_qs, u"кінець"_qs}));
    QVERIFY(f->list.laidOut);
    QCOMPARE(f->list.selected, 0);
    QCOMPARE(f->controls.updates, 1);
    // After the fallback the run is not ready; after a good load it is, as the previous test
    // checks.
    QVERIFY(!f->run.ready);
}

void SavedStateTest::missingFileGivesSpeedOneAndEmptyProgram()
{
    FakeSpeed setting;
    QVERIFY(!load(setting, dir->filePath(u"Zibbo.ini"_qs)));
    QCOMPARE(setting.value, 1);
    QVERIFY(f->program.isEmptyProgram());
}

void SavedStateTest::freshProgramSavesFourteenBytes()
{
    FakeSpeed setting;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(save(setting, path));
    // 8 header bytes plus 3 lines of 2 bytes make the 14 checked here.
    QCOMPARE(readAll(path), QByteArray::fromHex("0100000003000000070008000900"));
}

void SavedStateTest::saveAndLoadGiveBackEveryByte()
{
    // Counts on lines that are not "N разів" are also stored, and must come back.
    SetProgram(f->program, {{Command::Header, 17},
                            {Command::Begin, 0},
                            {Command::Repeat, 3},
                            {Command::Step, 250},
                            {Command::Times, 25},
                            {Command::End, 99}});
    FakeSpeed setting;
    setting.value = 5;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(save(setting, path));
    const QByteArray first = readAll(path);

    f->editor.newProgram();
    FakeSpeed loaded;
    QVERIFY(load(loaded, path));
    QCOMPARE(loaded.value, 5);
    QCOMPARE(f->program[3].count, 250);
    QCOMPARE(f->program[5].count, 99);
    QVERIFY(save(loaded, path));
    // A second save of the loaded program must repeat the first file byte for byte.
    QCOMPARE(readAll(path), first);
}

void SavedStateTest::fiveLinesAtSpeedThreeMakeEighteenBytes()
{
    SetProgram(f->program, {{Command::Header, 0},
                            {Command::Begin, 0},
                            {Command::Jump, 0},
                            {Command::Step, 0},
                            {Command::End, 0}});
    FakeSpeed setting;
    setting.value = 3;
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(save(setting, path));
    const QByteArray bytes = readAll(path);
    // 8 + 5 × 2 = 18 bytes. The prefix holds speed 3, then count 5, each in four little-endian
    // bytes.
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
    QVERIFY(load(setting, path));
    f->editor.newProgram();
    // The save is refused on a read-only file, and its bytes stay as they were.
    QVERIFY(!save(setting, path));
    QCOMPARE(readAll(path), before);
}

void SavedStateTest::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("sizeLimit");
    QTest::addColumn<bool>("inPlace");
    // A long program reaches the disk while it is being written; a short
    // one waits in the file's buffer and reaches it only when the file is
    // committed.
    QTest::newRow("longer than the write buffer") << 20000 << 4096 << false;
    // 5 lines make 18 bytes, past the 10-byte limit, but they stay buffered until the file is
    // committed.
    QTest::newRow("within the write buffer") << 5 << 10 << false;
    // A file with a second name is written in place: the room for the new
    // content must be there before the old content is touched.
    QTest::newRow("in place, longer than the old file") << 20000 << 4096 << true;
    // 12 lines make 8 + 24 = 32 bytes, two past the limit of 30.
    QTest::newRow("in place, just longer than the old file") << 12 << 30 << true;
}

void SavedStateTest::failedWriteKeepsTheOldFile()
{
    QFETCH(int, lineCount);
    QFETCH(int, sizeLimit);
    QFETCH(bool, inPlace);
    // A file size limit makes the write fail part of the way through, as a
    // full disk would.
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    QVERIFY(QFile::copy(fixture("good.ini"), path));
    if (inPlace) {
        QVERIFY(QDir(dir->path()).mkdir(u"other"_qs));
        // A hard link in a subfolder gives the file a second name; the file listing below ignores
        // that folder.
        QVERIFY(link(nameOf(path).constData(), nameOf(dir->filePath(u"other/name"_qs))) == 0);
    }
    std::vector<ProgramLine> lines(lineCount, ProgramLine{Command::Step, 0});
    f->program.assign(lines);

    const int status = inChild([&] {
        // With `SIGXFSZ` ignored, passing the limit makes the write return an error instead of
        // killing the child, which `inChild` would report as -1.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        FakeSpeed setting;
        // Status 0 means the save reported failure, which is what each row expects.
        return save(setting, path) ? 1 : 0;
    });
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), readAll(fixture("good.ini")));
    // Only the original name is left: no temporary or partly written file remains.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{u"Zibbo.ini"_qs});
}

void SavedStateTest::saveKeepsOwnerGroupModeAndOtherNames_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("own file, mode 0640") << u"own file"_qs;
    // A class folder prepared by the teacher, the file made writable for
    // the pupils: there is no room for a new file beside it.
    QTest::newRow("folder not writable, file writable") << u"folder not writable"_qs;
    // A new file would belong to the pupil who saved last, in that pupil's
    // own group, and refuse the next pupil.
    QTest::newRow("shared folder, file of another user") << u"shared folder"_qs;
    QTest::newRow("file with a second name") << u"second name"_qs;
    QTest::newRow("file with an access list") << u"access list"_qs;
    QTest::newRow("link to a file in another folder") << u"link"_qs;
}

// Saving over a good file gives it the new bytes and nothing else: the same
// owner, group, mode and access list, the same file behind every name.
void SavedStateTest::saveKeepsOwnerGroupModeAndOtherNames()
{
    QFETCH(QString, setUp);
    const bool root = geteuid() == 0;
    const QDir top(dir->path());
    // The top folder is opened to everyone so that nobody, once switched to, can reach the work
    // folder.
    QVERIFY(chmod(nameOf(top.path()).constData(), 0755) == 0);
    QVERIFY(top.mkdir(u"work"_qs) && top.mkdir(u"elsewhere"_qs));
    const QString folder = top.filePath(u"work"_qs);
    const QString path = top.filePath(u"work/Zibbo.ini"_qs);
    QString file = path; // the regular file behind the name
    Saver saver = Saver::Self;
    // Restores the work folder's mode on every exit, including an early return from a failed
    // check, so the temporary folder can still be removed.
    auto reopen = qScopeGuard([&] { chmod(nameOf(folder).constData(), 0755); });

    if (setUp == u"link") {
        file = top.filePath(u"elsewhere/program.ini"_qs);
        // The relative target is resolved from the work folder, which puts the real file in
        // `elsewhere`.
        QVERIFY(QFile::link(u"../elsewhere/program.ini"_qs, path));
    }
    QVERIFY(QFile::copy(fixture("good.ini"), file));
    QVERIFY(chmod(nameOf(file).constData(), 0640) == 0);
    if (setUp == u"folder not writable") {
        QVERIFY(chmod(nameOf(file).constData(), 0666) == 0);
        if (root) {
            // Folder permissions do not stop a superuser, so the file is given to nobody, who can
            // write the file but not the root-owned 0755 folder.
            QVERIFY(chown(nameOf(file).constData(), NobodyId, NobodyId) == 0);
            saver = Saver::Nobody;
        } else {
            QVERIFY(chmod(nameOf(folder).constData(), 0555) == 0);
        }
    } else if (setUp == u"shared folder") {
        if (!root)
            QSKIP("only the superuser can give a file to another user");
        // The folder belongs to root and the pupils group, with mode 0775; the file belongs to the
        // teacher and is group-writable. Nobody, as a member of pupils, may then write both.
        QVERIFY(chown(nameOf(folder).constData(), 0, PupilsId) == 0);
        QVERIFY(chmod(nameOf(folder).constData(), 0775) == 0);
        QVERIFY(chown(nameOf(file).constData(), TeacherId, PupilsId) == 0);
        QVERIFY(chmod(nameOf(file).constData(), 0664) == 0);
        saver = Saver::NobodyInPupils;
    } else if (setUp == u"second name") {
        QVERIFY(link(nameOf(file).constData(), nameOf(top.filePath(u"elsewhere/copy"_qs))) == 0);
    } else if (setUp == u"access list") {
        const QByteArray acl = teacherAccessList();
        // Sets the teacher's access list directly, in the kernel's format, with no helper library.
        if (setxattr(nameOf(file).constData(), "system.posix_acl_access", acl.constData(),
                     std::size_t(acl.size()), 0) != 0)
            QSKIP("this file system keeps no access lists");
    }
    const struct stat before = statOf(file);
    const QByteArray aclBefore = accessListOf(file);

    const std::initializer_list<ProgramLine> program{{Command::Header, 0},
                                                     {Command::Begin, 0},
                                                     {Command::TurnLeft, 0},
                                                     {Command::Jump, 0},
                                                     {Command::End, 0}};
    SetProgram(f->program, program);
    const int status = inChild([&] {
        // 2 marks a failed identity change, kept apart from 1, a refused save.
        if (!become(saver))
            return 2;
        FakeSpeed setting;
        setting.value = 4;
        return save(setting, path) ? 0 : 1;
    });
    QCOMPARE(status, 0);

    // Compared as spaced hex, so a mismatch shows the differing bytes.
    QCOMPARE(readAll(path).toHex(' '), StateBytes(4, program).toHex(' '));
    const struct stat after = statOf(file);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(accessListOf(file), aclBefore);
    // The same inode behind the name means the bytes went into the existing file rather than into
    // a new file renamed over it.
    if (setUp == u"second name" || setUp == u"link")
        QCOMPARE(after.st_ino, before.st_ino);
    if (setUp == u"second name")
        QCOMPARE(readAll(top.filePath(u"elsewhere/copy"_qs)), readAll(path));
    // The link is still a link; no file was left beside the saved one.
    QCOMPARE(QFileInfo(path).isSymLink(), setUp == u"link");
    // Hidden entries are included, so a leftover temporary file would fail this check.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{u"Zibbo.ini"_qs});
}

void SavedStateTest::nothingButARegularFileIsTouched_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("FIFO") << u"FIFO"_qs;
    QTest::newRow("link to a FIFO") << u"link to FIFO"_qs;
    QTest::newRow("device") << u"device"_qs;
    QTest::newRow("link to a device") << u"link to device"_qs;
    QTest::newRow("dangling link") << u"dangling link"_qs;
    QTest::newRow("folder") << u"folder"_qs;
}

// A FIFO would block the window for good; a device behind the name must
// never be replaced or written (as the superuser, the system's own null
// device would be); a dangling link must not create a file elsewhere.
// Loading fails at once, saving is refused, and nothing changes anywhere.
void SavedStateTest::nothingButARegularFileIsTouched()
{
    QFETCH(QString, setUp);
    const QDir top(dir->path());
    QVERIFY(top.mkdir(u"work"_qs) && top.mkdir(u"elsewhere"_qs));
    const QString folder = top.filePath(u"work"_qs);
    const QString elsewhere = top.filePath(u"elsewhere"_qs);
    const QString path = top.filePath(u"work/Zibbo.ini"_qs);
    // Dangling links share the link set-up; their target `thing` is never created.
    const bool link = setUp.startsWith(u"link") || setUp.startsWith(u"dangling");
    const QString thing = link ? top.filePath(u"elsewhere/thing"_qs) : path;
    if (link)
        QVERIFY(QFile::link(u"../elsewhere/thing"_qs, path));
    if (setUp.endsWith(u"FIFO")) {
        QVERIFY(mkfifo(nameOf(thing).constData(), 0666) == 0);
    } else if (setUp.endsWith(u"device")) {
        // The null device's numbers, in a folder of the test's own.
        if (mknod(nameOf(thing).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("only the superuser can make a device node");
    } else if (setUp == u"folder") {
        // A folder occupying the file's own name.
        QVERIFY(top.mkdir(u"work/Zibbo.ini"_qs));
    }
    const QStringList folderBefore = describe(folder);
    const QStringList elsewhereBefore = describe(elsewhere);

    // If the alarm fires, `SIGALRM` kills the child, `inChild` returns -1, and the status check
    // fails.
    const int status = inChild([&] {
        // A load that blocks ends here, as a failure.
        alarm(10);
        FakeSpeed setting;
        // The load must fail and leave the empty program. 1 marks a bad load, 2 a save that was
        // not refused, 0 success.
        if (load(setting, path) || !f->program.isEmptyProgram())
            return 1;
        return save(setting, path) ? 2 : 0;
    });
    QCOMPARE(status, 0);
    // Both folders are compared entry by entry, including link targets, kinds and sizes.
    QCOMPARE(describe(folder), folderBefore);
    QCOMPARE(describe(elsewhere), elsewhereBefore);
}

void SavedStateTest::failedFileIsKeptBeforeItIsReplaced_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QByteArray>("content"); // of Zibbo.ini, or of what it links to
    QTest::addColumn<QByteArray>("saved");   // what it holds afterwards
    QTest::addColumn<QByteArray>("backup");  // Zibbo.ini.bak afterwards; null: none
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("saves");

    // A good four-line file at speed 3; dropping its last byte gives a file whose lines run short.
    const QByteArray good = StateBytes(
        3, {{Command::Header, 0}, {Command::Begin, 0}, {Command::Step, 0}, {Command::End, 0}});
    const QByteArray cutShort = good.left(good.size() - 1);
    const QByteArray text = "Dear diary, today we drew a square.\n";
    // The fallback program as saved at the speed that loading left behind: 3 from the cut-short
    // file, 6 for the text after clamping, 1 where no speed could be read.
    const auto emptyAt = [](int speed) {
        return StateBytes(speed, {{Command::Header, 0}, {Command::Begin, 0}, {Command::End, 0}});
    };
    QTest::newRow("cut short") << u"plain"_qs << cutShort << emptyAt(3) << cutShort << false
                               << true;
    QTest::newRow("text") << u"plain"_qs << text << emptyAt(6) << text << false << true;
    QTest::newRow("an earlier backup is replaced")
        << u"earlier backup"_qs << cutShort << emptyAt(3) << cutShort << false << true;
    QTest::newRow("a good file keeps the earlier backup")
        << u"earlier backup"_qs << good << good << EarlierBackup << true << true;
    // An empty file holds nothing to keep, so no backup is made; a null `backup` means none is
    // expected.
    QTest::newRow("empty file") << u"plain"_qs << QByteArray("") << emptyAt(1) << QByteArray()
                                << false << true;
    QTest::newRow("no file") << u"no file"_qs << QByteArray() << emptyAt(1) << QByteArray() << false
                             << true;
    QTest::newRow("link to a text elsewhere")
        << u"link"_qs << text << emptyAt(6) << text << false << true;
    QTest::newRow("file with a second name")
        << u"second name"_qs << cutShort << emptyAt(3) << cutShort << false << true;
    // Where the bytes cannot be kept, they are not replaced either.
    QTest::newRow("backup name taken by a link")
        << u"backup is a link"_qs << cutShort << cutShort << EarlierBackup << false << false;
    // Without room in the folder the backup cannot be made, so the old bytes stay and the save
    // reports failure.
    QTest::newRow("folder not writable")
        << u"folder not writable"_qs << cutShort << cutShort << QByteArray() << false << false;
}

// A file that exists but did not load may hold a pupil's work: before the
// save replaces it with the fallback program, its bytes go to Zibbo.ini.bak.
void SavedStateTest::failedFileIsKeptBeforeItIsReplaced()
{
    QFETCH(QString, setUp);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, backup);
    QFETCH(bool, loads);
    QFETCH(bool, saves);
    const QDir top(dir->path());
    QVERIFY(chmod(nameOf(top.path()).constData(), 0755) == 0);
    QVERIFY(top.mkdir(u"work"_qs) && top.mkdir(u"elsewhere"_qs));
    const QString folder = top.filePath(u"work"_qs);
    const QString path = top.filePath(u"work/Zibbo.ini"_qs);
    const QString backupPath = path + u".bak"_qs;
    const QString kept = top.filePath(u"elsewhere/kept"_qs);
    QString file = path;
    Saver saver = Saver::Self;
    auto reopen = qScopeGuard([&] { chmod(nameOf(folder).constData(), 0755); });

    if (setUp == u"link") {
        file = top.filePath(u"elsewhere/diary.txt"_qs);
        QVERIFY(QFile::link(u"../elsewhere/diary.txt"_qs, path));
    }
    if (setUp != u"no file")
        QVERIFY(writeBytes(file, content));
    if (setUp == u"earlier backup") {
        QVERIFY(writeBytes(backupPath, EarlierBackup));
    } else if (setUp == u"backup is a link") {
        QVERIFY(writeBytes(kept, EarlierBackup));
        QVERIFY(QFile::link(u"../elsewhere/kept"_qs, backupPath));
    } else if (setUp == u"second name") {
        QVERIFY(link(nameOf(file).constData(), nameOf(top.filePath(u"elsewhere/copy"_qs))) == 0);
    } else if (setUp == u"folder not writable") {
        QVERIFY(chmod(nameOf(file).constData(), 0666) == 0);
        if (geteuid() == 0) {
            QVERIFY(chown(nameOf(file).constData(), NobodyId, NobodyId) == 0);
            saver = Saver::Nobody;
        } else {
            QVERIFY(chmod(nameOf(folder).constData(), 0555) == 0);
        }
    }

    FakeSpeed setting;
    // The same `StateFile` both loads and saves, since the save depends on how that load ended.
    StateFile stateFile(path);
    QCOMPARE(load(stateFile, setting), loads);
    // The child saves with the program and speed left by the load in the parent.
    const int status = inChild([&] {
        if (!become(saver))
            return 2;
        return stateFile.save(f->program, setting) ? 0 : 1;
    });
    QCOMPARE(status, saves ? 0 : 1);

    QCOMPARE(readAll(file).toHex(' '), saved.toHex(' '));
    // No backup means neither a file nor a link at the `.bak` name.
    if (backup.isNull())
        QVERIFY(!QFileInfo(backupPath).exists() && !QFileInfo(backupPath).isSymLink());
    else
        QCOMPARE(readAll(backupPath), backup);
    if (setUp == u"link")
        QCOMPARE(QFile::symLinkTarget(path), file);
    if (setUp == u"backup is a link")
        QVERIFY(QFileInfo(backupPath).isSymLink());
    if (setUp == u"second name")
        QCOMPARE(readAll(top.filePath(u"elsewhere/copy"_qs)), saved);
    // Nothing but the file and its backup.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(name == u"Zibbo.ini" || name == u"Zibbo.ini.bak", qPrintable(name));
}

void SavedStateTest::onlyTheFirstSaveKeepsABackup()
{
    // Shows that only the first save after a failed load makes a backup: the second save must not
    // copy the first save's output over it.
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    const QByteArray cutShort = readAll(fixture("truncated.ini"));
    QVERIFY(writeBytes(path, cutShort));
    FakeSpeed setting;
    StateFile file(path);
    QVERIFY(!load(file, setting));
    QVERIFY(file.save(f->program, setting));
    f->editor.insertCommand(Command::Jump, 0);
    QVERIFY(file.save(f->program, setting));

    // The backup still holds the original truncated bytes.
    QCOMPARE(readAll(path + u".bak"_qs), cutShort);
    f->editor.newProgram();
    QVERIFY(load(file, setting));
    // The fallback's three lines plus the inserted jump.
    QCOMPARE(f->program.size(), 4);
}

void SavedStateTest::linesUpToTheLimitLoad_data()
{
    QTest::addColumn<qint32>("lines");
    QTest::addColumn<bool>("loaded");
    // 1,000,000 is the most lines a file may claim and still load.
    QTest::newRow("1,000,000 lines") << qint32(1000000) << true;
    QTest::newRow("1,000,001 lines") << qint32(1000001) << false;
}

// Every line of a file with too many lines is there: the count alone fails
// it, speed already applied, as a count that the file cannot hold does.
void SavedStateTest::linesUpToTheLimitLoad()
{
    QFETCH(qint32, lines);
    QFETCH(bool, loaded);
    const QString path = dir->filePath(u"Zibbo.ini"_qs);
    // Every claimed line is present (1,000,001 lines make 2,000,010 bytes), so only the count can
    // fail the load.
    QVERIFY(writeBytes(path, claimingFile(lines, lines)));
    FakeSpeed setting;
    QCOMPARE(load(setting, path), loaded);
    QCOMPARE(setting.value, 2);
    // On failure the three-line fallback replaces the program; the list follows the program either
    // way.
    QCOMPARE(f->program.size(), loaded ? lines : 3);
    QCOMPARE(f->list.items.size(), f->program.size());
    // In both rows the last line is the end: from the file when it loads, from the fallback when
    // it does not.
    QCOMPARE(f->program[f->program.size() - 1].code, Command::End);
}

// A file that claims 2^30 - 4 lines (2 GiB) must not be read, nor memory
// taken for it: the load fails on the count alone. The device holds two
// million of the lines claimed.
void SavedStateTest::linesBeyondTheLimitAreNeverRead()
{
    ClaimingDevice device((1 << 30) - 4, 2000000);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    FakeSpeed setting;
    QVERIFY(!readState(device, f->program, setting));
    // Only the 8-byte header was read before the count failed the load.
    QCOMPARE(device.served, 8);
    QCOMPARE(setting.value, 2);
    QVERIFY(f->program.isEmptyProgram());
}

void SavedStateTest::bareNameUsesTheCurrentDirectory()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    FakeSpeed setting;
    setting.value = 2;
    // A default `StateFile` writes `Zibbo.ini` in the current folder; the fresh program gives 14
    // bytes.
    const bool saved = StateFile().save(f->program, setting);
    // The working folder is restored before any check, so a failure cannot leave later tests in
    // the temporary folder.
    QDir::setCurrent(previous);
    QVERIFY(saved);
    QCOMPARE(readAll(dir->filePath(u"Zibbo.ini"_qs)).size(), 14);
}

QTEST_GUILESS_MAIN(SavedStateTest)
#include "tst_savedstate.moc"
