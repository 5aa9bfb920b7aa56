/*
 * Wraps the QLockFile beside the state file. acquire tries the lock once and, on success, starts
 * the timer whose refresh keeps the file's time current, so the lock does not turn stale after
 * StaleLockAge. signalHolder reads the holder's process id and host from the lock file and sends
 * it BringForwardSignal.
 */
#include "startup/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <csignal>
#include <unistd.h>
#include <utime.h>

FolderLock::FolderLock(const QString& folder)
    : m_path(QDir(folder).absoluteFilePath(FolderLockFileName)), m_lock(m_path)
{
    m_lock.setStaleLockTime(StaleLockAge);
    m_refresh.setInterval(LockRefreshInterval);
    // The lambda captures this; the timer is a member, so it stops with the object.
    QObject::connect(&m_refresh, &QTimer::timeout, [this] { refresh(); });
}

FolderLock::Outcome FolderLock::acquire()
{
    if (m_lock.tryLock()) {
        m_refresh.start();
        return Outcome::Held;
    }
    // Any error other than a lock held elsewhere, such as a permission error, counts as
    // Unavailable.
    return m_lock.error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                        : Outcome::Unavailable;
}

bool FolderLock::signalHolder() const
{
    qint64 pid = 0;
    QString host;
    if (!m_lock.getLockInfo(&pid, &host, nullptr))
        return false;
    // A number from another computer names some other process here.
    if (host != QSysInfo::machineHostName() || pid <= 0 || pid == ::getpid())
        return false;
    // kill fails, for example, for another user's process, and then false is returned.
    return ::kill(static_cast<pid_t>(pid), BringForwardSignal) == 0;
}

void FolderLock::refresh()
{
    if (m_lock.isLocked())
        ::utime(QFile::encodeName(m_path).constData(), nullptr);
}
