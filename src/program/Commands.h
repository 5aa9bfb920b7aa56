#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// A command code is one unsigned byte. Loaded files may hold any value, so the
// codes are plain constants rather than an enum that pretends to be closed.
using CommandCode = std::uint8_t;

namespace Command {
inline constexpr CommandCode Jump = 0;
inline constexpr CommandCode Step = 1;
inline constexpr CommandCode TurnLeft = 2;
inline constexpr CommandCode TurnRight = 3;
inline constexpr CommandCode Repeat = 4;
inline constexpr CommandCode UntilEdge = 5;
inline constexpr CommandCode Times = 6;
inline constexpr CommandCode Header = 7;
inline constexpr CommandCode Begin = 8;
inline constexpr CommandCode End = 9;
} // namespace Command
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
