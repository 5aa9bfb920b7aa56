#include "program/Commands.h"

QString commandName(int code)
{
    if (!isKnownCommand(code))
        return QStringLiteral("? (%1)").arg(code);
    // Shared copies: long programs ask for the same ten texts again and again.
    static const auto names = [] {
        std::array<QString, CommandCount> texts;
        for (int c = 0; c < CommandCount; ++c)
            texts[c] = Commands[c].name.toString();
        return texts;
    }();
    return names[code];
}
