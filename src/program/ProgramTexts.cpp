/*
 * Builds the list text of a line; an "N разів" line shows its count with the matching word form.
 */
#include "program/ProgramTexts.h"

#include "program/Program.h"

QString timesText(int n)
{
    // The teens of every hundred take "разів": 11 and 111 alike.
    const int r = n % 10;
    const int lastTwo = n % 100;
    QStringView word = u" разів";
    // 21 → "21 раз", 23 → "23 рази", 14 → "14 разів", 25 → "25 разів".
    if (lastTwo < 11 || lastTwo > 19) {
        if (r == 1)
            word = u" раз";
        else if (r >= 2 && r <= 4)
            word = u" рази";
    }
    return QString::number(n).append(word);
}

QString lineText(const ProgramLine& line)
{
    if (line.code == Command::Times)
        return timesText(line.count);
    return commandName(line.code);
}

QString lineText(const Program& program, int i)
{
    // An index outside the program gives an empty string.
    if (!program.contains(i))
        return {};
    return lineText(program[i]);
}
