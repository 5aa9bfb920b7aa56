#include "program/SavedState.h"

#include "program/Script.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Lines are read in chunks, so that a file claiming more lines than it holds
// fails after reading what is there instead of allocating what it claims.
constexpr qint64 ChunkLines = 1 << 16;

bool readInt32(QIODevice& file, qint32& value)
{
    char bytes[4];
    if (file.read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

bool readLines(QIODevice& file, qint32 count, std::vector<ScriptLine>& lines)
{
    if (count < 0)
        return false;
    for (qint64 remaining = count; remaining > 0;) {
        const qint64 chunk = std::min(remaining, ChunkLines);
        const std::size_t done = lines.size();
        lines.resize(done + static_cast<std::size_t>(chunk));
        const qint64 bytes = chunk * qint64(sizeof(ScriptLine));
        if (file.read(reinterpret_cast<char*>(lines.data() + done), bytes) != bytes)
            return false;
        remaining -= chunk;
    }
    return true;
}

bool loadFrom(QIODevice& file, SpeedSetting& speed)
{
    qint32 value = 0;
    if (!readInt32(file, value))
        return false;
    speed.SetSpeed(value);
    qint32 count = 0;
    if (!readInt32(file, count))
        return false;
    std::vector<ScriptLine> lines;
    if (!readLines(file, count, lines))
        return false;
    Script.assign(std::move(lines));
    return true;
}

} // namespace

bool LoadStateFrom(QIODevice& device, SpeedSetting& speed)
{
    if (!loadFrom(device, speed)) {
        NewScript();
        return false;
    }
    RebuildList();
    return true;
}

bool LoadState(SpeedSetting& speed, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        NewScript();
        return false;
    }
    return LoadStateFrom(file, speed);
}

bool SaveStateTo(QIODevice& device, const SpeedSetting& speed)
{
    char header[8];
    qToLittleEndian<qint32>(speed.Speed(), header);
    qToLittleEndian<qint32>(Script.size(), header + 4);
    const auto lines = Script.lines();
    const qint64 lineBytes = qint64(lines.size()) * qint64(sizeof(ScriptLine));
    // A short write (file size limit, quota) is not flagged as an error by
    // the device, so the counts are checked before the file may replace the
    // old one.
    return device.write(header, sizeof header) == qint64(sizeof header) &&
           device.write(reinterpret_cast<const char*>(lines.data()), lineBytes) == lineBytes;
}

bool SaveState(const SpeedSetting& speed, const QString& path)
{
    // A teacher may protect a prepared program by making the file read-only.
    // Mode bits count even for the superuser, who could otherwise replace it.
    const QFileInfo existing(path);
    if (existing.exists() &&
        (!existing.isWritable() ||
         !(existing.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))))
        return false;

    // Written beside the old file and renamed over it on success, so a full
    // disk or a failed write never leaves a damaged file behind. Without
    // direct-write fallback it fails in a directory it cannot write to.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    // A short file stays in the device's buffer until it is flushed, and a
    // flush that fails while committing (full disk, size limit) does not
    // stop the commit from putting the cut-off file in place of the old one.
    // So the buffer is written out first, and any failure keeps the old file.
    if (!SaveStateTo(file, speed) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
