#pragma once

// The loop checker. What the panel draws in red is exactly what stops a run:
// both use LineIsFaulty. Safe on any Script, whatever its codes.

// Whether a loop opened on line a − 1 is closed before the last line.
bool HasClosingLine(int a);
bool LineIsFaulty(int i);
// True when no line is faulty; otherwise false, and *firstFaulty (when given)
// receives the smallest faulty index.
bool CheckScript(int* firstFaulty = nullptr);
