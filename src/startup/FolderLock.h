#pragma once

#include <QLockFile>
#include <QString>
#include <QTimer>

#include <chrono>
#include <csignal>

// The lock file beside Zibbo.ini while a copy of the program works in its
// folder. Named after the file it guards, so that a teacher who finds it
// knows what it belongs to.
inline const QString FolderLockFileName = QStringLiteral("Zibbo.ini.lock");

// A second start in a folder sends this to the copy that holds the lock,
// which then brings its window forward.
inline constexpr int BringForwardSignal = SIGUSR1;

// The holder touches its lock file this often; a lock file left untouched
// for StaleLockAge is taken over even when its holder cannot be checked (it
// ran on another computer, or the file holds no holder at all), so that a
// folder carried away from a crashed computer still opens elsewhere.
inline constexpr std::chrono::milliseconds LockRefreshInterval = std::chrono::minutes(1);
inline constexpr std::chrono::milliseconds StaleLockAge = std::chrono::minutes(5);

// One running copy of the program per folder: two copies would each keep
// their own program, and the one closed last would silently overwrite the
// other's work. A lock whose holder on this computer has died is taken over
// at once. The lock is released, and its file removed, on destruction.
class FolderLock {
public:
    enum class Outcome {
        Held,          // this copy holds the lock
        HeldElsewhere, // a running copy holds it
        Unavailable,   // no lock can be made here (folder not writable, disk full)
    };

    explicit FolderLock(const QString& folder);

    // Takes the lock, or a stale one left behind by a copy that died.
    Outcome acquire();

    // After HeldElsewhere: asks the holder to bring its window forward.
    // False when it cannot be reached (another computer, another user).
    bool signalHolder() const;

    // While Held: marks the lock file as in use now. A timer does it every
    // LockRefreshInterval once the event loop runs.
    void refresh();

private:
    QString m_path;
    QLockFile m_lock;
    QTimer m_refresh;
};
