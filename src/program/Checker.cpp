/*
 * Forwards the loop checks to Script.
 */
#include "program/Checker.h"

#include "program/Script.h"

bool HasClosingLine(int a)
{
    return Script.hasClosingLine(a);
}

bool LineIsFaulty(int i)
{
    return Script.lineIsFaulty(i);
}

bool CheckScript(int* firstFaulty)
{
    const int first = Script.firstFaultyLine();
    if (firstFaulty)
        *firstFaulty = first;
    // A negative index from Script means no line is faulty.
    return first < 0;
}
