#pragma once

#include "field/Direction.h"
#include "field/FieldGeometry.h"
#include "field/FieldScreen.h"
#include "program/Commands.h"

#include <QString>

// What the actor says when a move would leave the field.
inline const QString CannotJumpText = QStringLiteral("Не можу стрибнути.");
inline const QString CannotStepText = QStringLiteral("Не можу зробити крок.");

// The grid, the actor's node and facing, and what each command does to them.
// Owns the order of steps; the screen only shows them.
class Field {
public:
    explicit Field(FieldScreen& screen) : m_screen(screen) {}

    int actorColumn = 0;
    int actorRow = 0;
    Direction actorDirection = Direction::Up;
    bool Running = false; // a program runs; cleared by the stop request

    bool canMove() const;
    void turn(bool left);
    void setDirection(Direction d);
    void reset();
    void performCommand(CommandCode code);
    void performDirect(CommandCode code);

    // One node ahead of the facing; the moving actions call it once, at the
    // point of their animation where the node changes.
    void advance();

private:
    void commandPause();
    void refuse(const QString& text);

    FieldScreen& m_screen;
};
