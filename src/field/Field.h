#pragma once

#include "program/Commands.h"
#include "program/RunState.h"

#include <QPoint>
#include <QString>

#include <cstdint>

// Clockwise, so that a right turn adds one and a left turn subtracts one.
enum Direction : std::uint8_t { dirUp = 0, dirRight = 1, dirDown = 2, dirLeft = 3 };

struct StepDelta {
    int dx;
    int dy;
};

// Rows count downwards on the screen.
constexpr StepDelta DirectionDelta(Direction d)
{
    switch (d) {
    case dirUp:
        return {0, -1};
    case dirRight:
        return {1, 0};
    case dirDown:
        return {0, 1};
    case dirLeft:
        return {-1, 0};
    }
    return {0, 0};
}

inline constexpr int FieldColumns = 22;
inline constexpr int FieldRows = 18;
inline constexpr int NodeSpacing = 20;

// The main-window point of a node; no range check.
constexpr QPoint CellToPoint(int col, int row)
{
    return {col * NodeSpacing + 70, row * NodeSpacing + 104};
}

// Sprite names by facing: the step sprite's frame 0 is the standing picture.
QString StepSprite(Direction d);
QString JumpSprite(Direction d);

inline const QString MsgCannotJump = QStringLiteral("Не можу стрибнути.");
inline const QString MsgCannotStep = QStringLiteral("Не можу зробити крок.");

// The screen operations the field logic drives. The window implements them;
// tests use recording fakes. Jump and StepWithTrail advance the actor's node
// (Field::Advance) at their own point of the animation.
class FieldScreen {
public:
    virtual ~FieldScreen() = default;
    virtual void Jump() = 0;
    virtual void StepWithTrail() = 0;
    virtual void SetFieldTouched(bool touched) = 0;
    virtual void Say(const QString& text, bool success, bool wait) = 0;
    virtual void ShowStanding() = 0;
    virtual void LoadSprite(const QString& name) = 0;
    virtual void PlaceActor() = 0;
    virtual void ReloadField() = 0;
    virtual void WaitMs(int ms) = 0;
    virtual int GetSpeed() const = 0;
    virtual void UpdateControls() = 0;
};

// The grid, the actor's node and facing, and what each command does to them.
// Owns the order of steps; the screen only shows them. A refusal during a
// run and the end line go into the run state.
class Field {
public:
    Field(FieldScreen& screen, RunState& run) : m_screen(screen), m_run(run) {}

    int ActorCol = 0;
    int ActorRow = 0;
    Direction ActorDir = dirUp;

    RunState& runState() const { return m_run; }

    bool CanMove() const;
    void Turn(bool left);
    void SetDirection(Direction d);
    void ResetField();
    void PerformCommand(CommandCode code);
    void PerformDirect(CommandCode code);

    // One node ahead of the facing; the moving actions call it once, at the
    // point of their animation where the node changes.
    void Advance();

private:
    void CommandPause();
    void Refuse(const QString& text);

    FieldScreen& m_screen;
    RunState& m_run;
};
