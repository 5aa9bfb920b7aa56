#pragma once

#include <QString>

class QIODevice;

// The speed as the speed panel's track bar holds it: 1 (slow) to 6 (fast).
class SpeedSetting {
public:
    virtual ~SpeedSetting() = default;
    virtual int Speed() const = 0;
    virtual void SetSpeed(int speed) = 0; // brings the value into 1..6
};

// The state file lies in the current directory: each class folder keeps its own.
inline const QString StateFileName = QStringLiteral("Zibbo.ini");

// The longest program a file may hold: a file claiming more lines fails to
// load, so that no file can take more memory or time than this.
inline constexpr qint32 MaxStateLines = 1000000;

// Layout, little-endian: speed (int32), n (int32), then n lines of two bytes
// (Code, Count). Nothing is ever reported to the pupil; the results are for
// tests.
//
// Loads the speed and the Script; on any failure the Script falls back to
// the empty program, and a speed already read stays in force. Only a regular
// file, or a link to one, is ever opened.
bool LoadState(SpeedSetting& speed, const QString& path = StateFileName);
// Writes the speed and the Script, never through anything but a regular file
// (see WriteFileSafely). A read-only file is left alone. The first save over
// a file that exists but failed to load keeps its bytes in `path`.bak first.
bool SaveState(const SpeedSetting& speed, const QString& path = StateFileName);

// The same layout on a device that is already open, for tests and fuzzing:
// LoadStateFrom behaves as LoadState after the file was opened, fallback
// included; SaveStateTo writes the bytes SaveState would.
bool LoadStateFrom(QIODevice& device, SpeedSetting& speed);
bool SaveStateTo(QIODevice& device, const SpeedSetting& speed);
