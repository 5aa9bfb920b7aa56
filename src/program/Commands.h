#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// A command code is one unsigned byte. Loaded files may hold any value, so the
// codes are plain constants rather than an enum that pretends to be closed.
using CommandCode = std::uint8_t;

inline constexpr CommandCode cmdJump = 0;
inline constexpr CommandCode cmdStep = 1;
inline constexpr CommandCode cmdTurnLeft = 2;
inline constexpr CommandCode cmdTurnRight = 3;
inline constexpr CommandCode cmdRepeat = 4;
inline constexpr CommandCode cmdUntilEdge = 5;
inline constexpr CommandCode cmdTimes = 6;
inline constexpr CommandCode cmdHeader = 7;
inline constexpr CommandCode cmdBegin = 8;
inline constexpr CommandCode cmdEnd = 9;
inline constexpr int CommandCount = 10;

enum class CommandKind : std::uint8_t {
    Action,  // moves or turns the actor
    Opening, // opens a block: "повтори", "початок"
    Closing, // closes a block: the two loop endings and "кінець"
    Heading, // "Програма:"
};

struct CommandInfo {
    QStringView name;
    CommandKind kind;
};

// The one table of the command set: texts (list lines and button captions) and
// classes, indexed by code.
inline constexpr std::array<CommandInfo, CommandCount> Commands{{
    {u"Стрибни", CommandKind::Action},
    {u"Зроби крок", CommandKind::Action},
    {u"Повернись ліворуч", CommandKind::Action},
    {u"Повернись праворуч", CommandKind::Action},
    {u"повтори", CommandKind::Opening},
    {u"поки не край поля", CommandKind::Closing},
    {u"N разів", CommandKind::Closing},
    {u"Програма:", CommandKind::Heading},
    {u"початок", CommandKind::Opening},
    {u"кінець", CommandKind::Closing},
}};

constexpr bool isKnownCommand(int code)
{
    return code >= 0 && code < CommandCount;
}

constexpr bool isOpening(int code)
{
    return isKnownCommand(code) && Commands[code].kind == CommandKind::Opening;
}

constexpr bool isClosing(int code)
{
    return isKnownCommand(code) && Commands[code].kind == CommandKind::Closing;
}

// The text of a code; codes outside the table (possible only in a loaded
// file) get a visible placeholder instead of reading past the table.
QString commandName(int code);
