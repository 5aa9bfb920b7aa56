#pragma once

#include "program/Program.h"
#include "program/StateFile.h"

#include <QByteArray>
#include <QFile>

#include <initializer_list>

// What Zibbo.ini in the current folder holds now; empty when there is none.
inline QByteArray ReadState()
{
    QFile file(StateFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a saved state, written out by hand from the file layout (not
// by StateFile), so that tests can put a known file in place or compare one.
inline QByteArray StateBytes(int speed, std::initializer_list<ProgramLine> lines)
{
    QByteArray bytes;
    const auto put32 = [&](int v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    put32(speed);
    put32(int(lines.size()));
    for (const ProgramLine& line : lines) {
        bytes.append(char(line.code));
        bytes.append(char(line.count));
    }
    return bytes;
}
