#include "program/StateFile.h"

#include "platform/SafeFile.h"
#include "program/Program.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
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

bool readLines(QIODevice& file, qint32 count, std::vector<ProgramLine>& lines)
{
    // A count beyond the limit fails before a line is read, so that no file
    // can make the load take more memory or time than the longest program.
    if (count < 0 || count > MaxStateLines)
        return false;
    for (qint64 remaining = count; remaining > 0;) {
        const qint64 chunk = std::min(remaining, ChunkLines);
        const std::size_t done = lines.size();
        lines.resize(done + static_cast<std::size_t>(chunk));
        const qint64 bytes = chunk * qint64(sizeof(ProgramLine));
        if (file.read(reinterpret_cast<char*>(lines.data() + done), bytes) != bytes)
            return false;
        remaining -= chunk;
    }
    return true;
}

bool loadFrom(QIODevice& file, Program& program, SpeedSetting& speed)
{
    qint32 value = 0;
    if (!readInt32(file, value))
        return false;
    speed.setSpeed(value);
    qint32 count = 0;
    if (!readInt32(file, count))
        return false;
    std::vector<ProgramLine> lines;
    if (!readLines(file, count, lines))
        return false;
    program.assign(std::move(lines));
    return true;
}

} // namespace

bool readState(QIODevice& device, Program& program, SpeedSetting& speed)
{
    if (!loadFrom(device, program, speed)) {
        program.assign(Program::emptyLines());
        return false;
    }
    return true;
}

bool writeState(QIODevice& device, const Program& program, const SpeedSetting& speed)
{
    char header[8];
    qToLittleEndian<qint32>(speed.speed(), header);
    qToLittleEndian<qint32>(program.size(), header + 4);
    const auto lines = program.lines();
    const qint64 lineBytes = qint64(lines.size()) * qint64(sizeof(ProgramLine));
    // A short write (file size limit, quota) is not flagged as an error by
    // the device, so the counts are checked.
    return device.write(header, sizeof header) == qint64(sizeof header) &&
           device.write(reinterpret_cast<const char*>(lines.data()), lineBytes) == lineBytes;
}

bool StateFile::load(Program& program, SpeedSetting& speed)
{
    const QString absolute = QFileInfo(m_path).absoluteFilePath();
    if (m_failedAbsolutePath == absolute)
        m_failedAbsolutePath.clear();
    // Never opened unless it is a regular file: a FIFO would block the
    // window, a device must never be read.
    QFile file;
    bool loaded = false;
    if (OpenRegularFile(file, m_path))
        loaded = readState(file, program, speed);
    else
        program.assign(Program::emptyLines());
    if (!loaded && IsRegularFile(m_path))
        m_failedAbsolutePath = absolute;
    return loaded;
}

bool StateFile::save(const Program& program, const SpeedSetting& speed)
{
    QBuffer state;
    if (!state.open(QIODevice::WriteOnly) || !writeState(state, program, speed))
        return false;
    // A file that did not load may still hold a pupil's work (cut short,
    // or written while the program started): a teacher can take it back from
    // the backup.
    const QString absolute = QFileInfo(m_path).absoluteFilePath();
    const bool failed = m_failedAbsolutePath == absolute;
    const QString backup = failed ? m_path + QStringLiteral(".bak") : QString();
    if (!WriteFileSafely(m_path, state.data(), backup))
        return false;
    if (failed)
        m_failedAbsolutePath.clear();
    return true;
}
