#include "program/SavedState.h"

#include "platform/SafeFile.h"
#include "program/Script.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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
    // A count beyond the limit fails before a line is read, so that no file
    // can make the load take more memory or time than the longest program.
    if (count < 0 || count > MaxStateLines)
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

// Files that exist but did not load, by absolute path: their bytes are kept
// aside before the first save replaces them.
QSet<QString> failedFiles;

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
    const QString absolute = QFileInfo(path).absoluteFilePath();
    failedFiles.remove(absolute);
    // Never opened unless it is a regular file: a FIFO would block the
    // window, a device must never be read.
    QFile file;
    bool loaded = false;
    if (OpenRegularFile(file, path))
        loaded = LoadStateFrom(file, speed);
    else
        NewScript();
    if (!loaded && IsRegularFile(path))
        failedFiles.insert(absolute);
    return loaded;
}

bool SaveStateTo(QIODevice& device, const SpeedSetting& speed)
{
    char header[8];
    qToLittleEndian<qint32>(speed.Speed(), header);
    qToLittleEndian<qint32>(Script.size(), header + 4);
    const auto lines = Script.lines();
    const qint64 lineBytes = qint64(lines.size()) * qint64(sizeof(ScriptLine));
    // A short write (file size limit, quota) is not flagged as an error by
    // the device, so the counts are checked.
    return device.write(header, sizeof header) == qint64(sizeof header) &&
           device.write(reinterpret_cast<const char*>(lines.data()), lineBytes) == lineBytes;
}

bool SaveState(const SpeedSetting& speed, const QString& path)
{
    QBuffer state;
    if (!state.open(QIODevice::WriteOnly) || !SaveStateTo(state, speed))
        return false;
    // A file that did not load may still hold a pupil's work (cut short,
    // or written while the program started): a teacher can take it back from
    // the backup.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString backup =
        failedFiles.contains(absolute) ? path + QStringLiteral(".bak") : QString();
    if (!WriteFileSafely(path, state.data(), backup))
        return false;
    failedFiles.remove(absolute);
    return true;
}
