#pragma once

#include "field/Direction.h"
#include "field/FieldGeometry.h"
#include "field/FieldScreen.h"
#include "program/Commands.h"
#include "program/RunState.h"

#include <QString>

// What the actor says when a move would leave the field.
inline const QString CannotJumpText = QStringLiteral("Не можу стрибнути.");
inline const QString CannotStepText = QStringLiteral("Не можу зробити крок.");

// The grid, the actor's node and facing, and what each command does to them.
// Owns the order of steps; the screen only shows them. A refusal during a
// run and the end line go into the run state.
class Field {
public:
    Field(FieldScreen& screen, RunState& run) : m_screen(screen), m_run(run) {}

    int actorColumn = 0;
    int actorRow = 0;
    Direction actorDirection = Direction::Up;

    RunState& runState() const { return m_run; }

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
    RunState& m_run;
};
