#pragma once

#include <cstdint>

// Where the actor faces. Clockwise, so that a right turn is the next value
// and a left turn the one before.
enum class Direction : std::uint8_t { Up, Right, Down, Left };

constexpr Direction turnedRight(Direction d)
{
    return static_cast<Direction>((static_cast<int>(d) + 1) % 4);
}

constexpr Direction turnedLeft(Direction d)
{
    return static_cast<Direction>((static_cast<int>(d) + 3) % 4);
}

// One node's move in a direction, in columns and rows.
struct StepDelta {
    int dx;
    int dy;
};

// Rows count downwards on the screen.
constexpr StepDelta directionDelta(Direction d)
{
    switch (d) {
    case Direction::Up:
        return {0, -1};
    case Direction::Right:
        return {1, 0};
    case Direction::Down:
        return {0, 1};
    case Direction::Left:
        return {-1, 0};
    }
    return {0, 0};
}
