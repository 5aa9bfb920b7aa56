#include "program/Commands.h"

QString CommandNames(int code)
{
    if (!IsKnownCommand(code))
        return QStringLiteral("? (%1)").arg(code);
    return Commands[code].name.toString();
}
