#include "platform/SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

// A file descriptor that is closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    // Some file systems report a failed write only when the file is closed.
    bool close() { return ::close(release()) == 0; }

private:
    int m_fd;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` when it still is the regular file that `expected` describes,
// in case it was replaced after it was looked at. O_NONBLOCK keeps the open
// from waiting should it have become a FIFO meanwhile.
int openExpected(const QByteArray& name, int flags, const struct stat& expected)
{
    Descriptor fd(::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (!fd.valid() || ::fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode) ||
        !sameFile(now, expected))
        return -1;
    return fd.release();
}

bool writeAll(int fd, const char* data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, std::size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

// A file's access list beyond its mode bits; empty when it has none.
QByteArray accessList(const QByteArray& name)
{
    static const char key[] = "system.posix_acl_access";
    const ssize_t size = ::lgetxattr(name.constData(), key, nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray value(qsizetype(size), '\0');
    const ssize_t got = ::lgetxattr(name.constData(), key, value.data(), std::size_t(size));
    return got < 0 ? QByteArray("?") : value.left(qsizetype(got));
}

// A name beside `near` that nothing has yet, for a file made by mkstemp.
QByteArray tempTemplate(const QByteArray& near)
{
    return near + ".XXXXXX";
}

// Gives the inode of `name` a second, fresh name beside `backup` (not yet
// `backup` itself, which the caller renames it to); empty when this file
// system cannot.
QByteArray linkBeside(const QByteArray& name, const QByteArray& backup)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate =
            backup + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        if (::link(name.constData(), candidate.constData()) == 0)
            return candidate;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Whether `backup` may be (re)placed: it is absent, or one of our own
// regular files. A link or anything else under that name is never replaced.
bool backupReplaceable(const QByteArray& backup)
{
    struct stat st {};
    if (::lstat(backup.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Copies the regular file `name` (described by `st`) to `backup`, replacing
// an earlier backup by rename. The copy gets the original's read and write
// bits, so that whoever could read the file can read the copy.
bool copyToBackup(const QByteArray& name, const struct stat& st, const QByteArray& backup)
{
    if (!backupReplaceable(backup))
        return false;
    Descriptor from(openExpected(name, O_RDONLY, st));
    if (!from.valid())
        return false;
    QByteArray temp = tempTemplate(backup);
    Descriptor to(::mkostemp(temp.data(), O_CLOEXEC));
    if (!to.valid())
        return false;
    auto removeTemp = qScopeGuard([&] { ::unlink(temp.constData()); });
    if (::fchmod(to.get(), st.st_mode & 0666) != 0)
        return false;
    // A bounded buffer: the file may be as large as anything on the disk.
    QByteArray buffer(64 * 1024, '\0');
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), std::size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!writeAll(to.get(), buffer.constData(), got, offset))
            return false;
        offset += got;
    }
    if (::fsync(to.get()) != 0 || !to.close() ||
        ::rename(temp.constData(), backup.constData()) != 0)
        return false;
    removeTemp.dismiss();
    return true;
}

enum class Outcome { Done, Failed, NotHere };

// Writes a new file beside the regular file `name` and renames it over, but
// only where the new file can be the old one's equal: same owner, group,
// mode and access list (a new file takes the writer's own owner and group,
// and a rename in a shared folder would hand the file to the last writer).
// NotHere when that cannot be, before anything was written.
Outcome replaceByRename(const QByteArray& name, const struct stat& old, const QByteArray& bytes,
                        const QByteArray& backup)
{
    QByteArray temp = tempTemplate(name);
    // mkostemp fails in a folder that is not writable.
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return Outcome::NotHere;
    auto removeTemp = qScopeGuard([&] { ::unlink(temp.constData()); });

    // Only the superuser may give a file away; anyone may try. The mode comes
    // after the owner, whose change clears the set-id bits.
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0)
        return Outcome::Failed;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
        return Outcome::NotHere;
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0 || ::fstat(fd.get(), &made) != 0)
        return Outcome::NotHere;
    // A set-group-id bit for a group the writer is not in is dropped silently.
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid ||
        (made.st_mode & 07777) != (old.st_mode & 07777) || accessList(temp) != accessList(name))
        return Outcome::NotHere;

    if (!writeAll(fd.get(), bytes.constData(), bytes.size(), 0) || ::fsync(fd.get()) != 0 ||
        !fd.close())
        return Outcome::Failed;

    // The old bytes are kept by a second name for the old file itself, which
    // costs no copy however large it is; where links cannot be made, by a
    // copy.
    QByteArray kept;
    if (!backup.isEmpty()) {
        if (!backupReplaceable(backup))
            return Outcome::Failed;
        kept = linkBeside(name, backup);
        if (kept.isEmpty() && !copyToBackup(name, old, backup))
            return Outcome::Failed;
    }
    if (::rename(temp.constData(), name.constData()) != 0) {
        if (!kept.isEmpty())
            ::unlink(kept.constData());
        return Outcome::Failed;
    }
    removeTemp.dismiss();
    // The save itself is done; should this rename fail, the old bytes stay
    // under the second name.
    if (!kept.isEmpty())
        ::rename(kept.constData(), backup.constData());
    return Outcome::Done;
}

// Writes the regular file `name` (described by `st`) in place: owner, group,
// mode, links and other names all stay as they are.
bool writeInPlace(const QByteArray& name, const struct stat& st, const QByteArray& bytes)
{
    Descriptor fd(openExpected(name, O_WRONLY, st));
    if (!fd.valid())
        return false;
    // Room for the longer content is taken before the old is touched, so a
    // full disk or a file size limit leaves the old file whole. A shorter
    // content is cut to length only once it is written in full (a saved
    // state followed by old bytes still loads).
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0)
        return false;
    if (bytes.size() > now.st_size && ::posix_fallocate(fd.get(), 0, bytes.size()) != 0)
        return false;
    return writeAll(fd.get(), bytes.constData(), bytes.size(), 0) &&
           ::ftruncate(fd.get(), bytes.size()) == 0 && ::fsync(fd.get()) == 0 && fd.close();
}

// Creates `name`, which did not exist. O_EXCL never follows a link, not even
// one that appeared meanwhile; a file cut short by a failure is removed.
bool createNew(const QByteArray& name, const QByteArray& bytes)
{
    Descriptor fd(::open(name.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.valid())
        return false;
    if (writeAll(fd.get(), bytes.constData(), bytes.size(), 0) && ::fsync(fd.get()) == 0 &&
        fd.close())
        return true;
    ::unlink(name.constData());
    return false;
}

} // namespace

bool IsRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    Descriptor fd(openExpected(name, O_RDONLY, st));
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    fd.release();
    return true;
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, const QString& backup)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(name.constData(), &entry) != 0)
        return errno == ENOENT && createNew(name, bytes);

    // A link is followed to a regular file only; a dangling one fails here.
    struct stat st = entry;
    const bool link = S_ISLNK(entry.st_mode);
    if (link && ::stat(name.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false;
    // A teacher may protect a prepared program by making the file read-only.
    // Mode bits count even for the superuser, who could otherwise write it.
    if ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0)
        return false;

    const QByteArray kept =
        backup.isEmpty() || st.st_size == 0 ? QByteArray() : QFile::encodeName(backup);
    if (!link && st.st_nlink == 1) {
        switch (replaceByRename(name, st, bytes, kept)) {
        case Outcome::Done:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::NotHere:
            break;
        }
    }
    if (!kept.isEmpty() && !copyToBackup(name, st, kept))
        return false;
    return writeInPlace(name, st, bytes);
}
