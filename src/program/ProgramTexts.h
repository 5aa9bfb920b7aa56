#pragma once

#include <QString>

class Program;
struct ProgramLine;

// "N разів" with the word form the count takes: "1 раз", "2 рази", "5 разів".
QString timesText(int n);
// The text a line shows in the list: an "N разів" line names its count.
QString lineText(const ProgramLine& line);
// The text of line i; empty outside the program.
QString lineText(const Program& program, int i);
