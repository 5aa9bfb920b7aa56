#pragma once

#include <QString>

#include <utility>

class Program;
class QIODevice;

// The speed as the speed panel's track bar holds it: 1 (slow) to 6 (fast).
class SpeedSetting {
public:
    virtual ~SpeedSetting() = default;
    virtual int speed() const = 0;
    virtual void setSpeed(int speed) = 0; // brings the value into 1..6
};

// The state file lies in the current directory: each class folder keeps its own.
inline const QString StateFileName = QStringLiteral("Zibbo.ini");

// The longest program a file may hold: a file claiming more lines fails to
// load, so that no file can take more memory or time than this.
inline constexpr qint32 MaxStateLines = 1000000;

// Layout, little-endian: speed (int32), n (int32), then n lines of two bytes
// (code, count). Nothing is ever reported to the pupil; the results are for
// tests.
//
// Reads the speed and the program from a device that is already open; on
// any failure the program falls back to the empty one, and a speed already
// read stays in force.
bool readState(QIODevice& device, Program& program, SpeedSetting& speed);
// Writes the speed and the program in that layout.
bool writeState(QIODevice& device, const Program& program, const SpeedSetting& speed);

// The saved state at one path, relative to the current directory when it is
// read or written. It remembers a file that exists but failed to load: its
// bytes are kept aside before the first save replaces them.
class StateFile {
public:
    explicit StateFile(QString path = StateFileName) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // Loads as readState does; only a regular file, or a link to one, is
    // ever opened, and anything else gives the empty program.
    bool load(Program& program, SpeedSetting& speed);
    // Writes the speed and the program, never through anything but a
    // regular file (see WriteFileSafely). A read-only file is left alone. The
    // first save over a file that exists but failed to load keeps its bytes
    // in `path`.bak first.
    bool save(const Program& program, const SpeedSetting& speed);

private:
    QString m_path;
    // The absolute path of the file as it was when it failed to load; empty
    // when the last load succeeded, or found no file, or a save followed.
    QString m_failedAbsolutePath;
};
