#pragma once

#include <QPoint>

// The grid of nodes the actor stands on, and where it lies in the main window.
inline constexpr int FieldColumns = 22;
inline constexpr int FieldRows = 18;
inline constexpr int NodeSpacing = 20;

// The main-window point of a node; no range check.
constexpr QPoint nodePoint(int column, int row)
{
    return {column * NodeSpacing + 70, row * NodeSpacing + 104};
}
