#include "field/Field.h"

#include "field/Busy.h"
#include "program/RunFlags.h"

#include <algorithm>

int BusyLevel = 0;

bool Field::canMove() const
{
    switch (actorDirection) {
    case Direction::Up:
        return actorRow > 0;
    case Direction::Right:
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

void Field::advance()
{
    const StepDelta delta = directionDelta(actorDirection);
    actorColumn += delta.dx;
    actorRow += delta.dy;
}

void Field::reset()
{
    if (BusyLevel != 0)
        return;
    BusyGuard busy;
    m_screen.setFieldTouched(false);
    m_screen.reloadField();
    actorColumn = 0;
    actorRow = 0;
    setDirection(Direction::Right);
    m_screen.placeActor();
    m_screen.showStanding();
}

void Field::commandPause()
{
    m_screen.waitMs(500 / std::max(1, m_screen.speed()));
}

void Field::refuse(const QString& text)
{
    if (Running) {
        LogicError = true;
        // The buttons show the error before the actor speaks.
        m_screen.updateControls();
    }
    m_screen.say(text, false, true);
}

void Field::performCommand(CommandCode code)
{
    BusyGuard busy;
    bool touched = true;
    switch (code) {
    case cmdJump:
        if (canMove()) {
            m_screen.jump();
            // Read after the flight: a stop requested meanwhile drops the pause.
            if (Running)
                commandPause();
        } else {
            touched = false;
            refuse(CannotJumpText);
        }
        break;
    case cmdStep:
        if (canMove()) {
            m_screen.stepWithTrail();
        } else {
            touched = false;
            refuse(CannotStepText);
        }
        break;
    case cmdTurnLeft:
    case cmdTurnRight:
        turn(code == cmdTurnLeft);
        if (Running)
            commandPause();
        break;
    case cmdRepeat:
    case cmdUntilEdge:
    case cmdTimes:
    case cmdHeader:
    case cmdBegin:
        touched = false;
        commandPause();
        break;
    case cmdEnd:
        ScriptFinished = true;
        break;
    default:
        break;
    }
    if (touched)
        m_screen.setFieldTouched(true);
}

void Field::performDirect(CommandCode code)
{
    performCommand(code);
    m_screen.showStanding();
}
