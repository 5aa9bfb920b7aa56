/*
 * Carries out program commands on the actor's node and facing. Every visible effect goes to the
 * FieldScreen, and busy depth, refusal errors and the end of a run go to the RunState. A BusyGuard
 * holds each command and each reset for its whole length, animations included.
 */
#include "field/Field.h"

#include "field/Busy.h"

#include <algorithm>

bool Field::canMove() const
{
    switch (actorDirection) {
    case Direction::Up:
        return actorRow > 0;
    case Direction::Right:
        // Column 21, the last of 22, is the right edge.
        return actorColumn < FieldColumns - 1;
    case Direction::Down:
        return actorRow < FieldRows - 1;
    case Direction::Left:
        return actorColumn > 0;
    }
    return false;
}

void Field::turn(bool left)
{
    setDirection(left ? turnedLeft(actorDirection) : turnedRight(actorDirection));
}

void Field::setDirection(Direction d)
{
    actorDirection = d;
    m_screen.showFacing(d);
}

// No bounds check; callers test canMove first.
void Field::advance()
{
    const StepDelta delta = directionDelta(actorDirection);
    actorColumn += delta.dx;
    actorRow += delta.dy;
}

void Field::reset()
{
    // Ignored while a command, animation or bubble wait is in progress.
    if (m_run.isBusy())
        return;
    BusyGuard busy(m_run);
    m_screen.setFieldTouched(false);
    m_screen.reloadField();
    actorColumn = 0;
    actorRow = 0;
    // A reset faces Right, not Up as the member's initial value does.
    setDirection(Direction::Right);
    m_screen.placeActor();
    m_screen.showStanding();
}

void Field::commandPause()
{
    // 500 ms divided by the speed; speed 3 gives 166 ms, and max(1, …) guards against a zero or
    // negative speed.
    m_screen.waitMs(500 / std::max(1, m_screen.speed()));
}

void Field::refuse(const QString& text)
{
    // Only a running program is marked as failed; a direct command just makes the actor speak.
    if (m_run.running) {
        m_run.logicError = true;
        // The buttons show the error before the actor speaks.
        m_screen.updateControls();
    }
    m_screen.say(text, false, true);
}

void Field::performCommand(CommandCode code)
{
    BusyGuard busy(m_run);
    bool touched = true;
    switch (code) {
    case Command::Jump:
        if (canMove()) {
            m_screen.jump();
            // Read after the flight: a stop requested meanwhile drops the pause.
            if (m_run.running)
                commandPause();
        } else {
            touched = false;
            refuse(CannotJumpText);
        }
        break;
    case Command::Step:
        if (canMove()) {
            m_screen.stepWithTrail();
        } else {
            touched = false;
            refuse(CannotStepText);
        }
        break;
    case Command::TurnLeft:
    case Command::TurnRight:
        turn(code == Command::TurnLeft);
        if (m_run.running)
            commandPause();
        break;
    // Structure lines leave the field untouched but always pause, running or not.
    case Command::Repeat:
    case Command::UntilEdge:
    case Command::Times:
    case Command::Header:
    case Command::Begin:
        touched = false;
        commandPause();
        break;
    case Command::End:
        // End sets finished; touched stays true, so the field is marked touched, as it is for
        // unknown codes.
        m_run.finished = true;
        break;
    default:
        break;
    }
    if (touched)
        m_screen.setFieldTouched(true);
}

void Field::performDirect(CommandCode code)
{
    // Afterwards the bubble is hidden and the actor's standing picture is shown.
    performCommand(code);
    m_screen.showStanding();
}
