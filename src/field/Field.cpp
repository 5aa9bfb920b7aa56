#include "field/Field.h"

#include "field/Busy.h"

#include <algorithm>

QString StepSprite(Direction d)
{
    switch (d) {
    case dirUp:
        return QStringLiteral("ZStepUp");
    case dirRight:
        return QStringLiteral("ZStepRight");
    case dirDown:
        return QStringLiteral("ZStepDown");
    case dirLeft:
        return QStringLiteral("ZStepLeft");
    }
    return {};
}

QString JumpSprite(Direction d)
{
    switch (d) {
    case dirUp:
        return QStringLiteral("ZJumpUp");
    case dirRight:
        return QStringLiteral("ZJumpRight");
    case dirDown:
        return QStringLiteral("ZJumpDown");
    case dirLeft:
        return QStringLiteral("ZJumpLeft");
    }
    return {};
}

bool Field::CanMove() const
{
    switch (ActorDir) {
    case dirUp:
        return ActorRow > 0;
    case dirRight:
        return ActorCol < FieldColumns - 1;
    case dirDown:
        return ActorRow < FieldRows - 1;
    case dirLeft:
        return ActorCol > 0;
    }
    return false;
}

void Field::Turn(bool left)
{
    const int d = ActorDir;
    SetDirection(static_cast<Direction>(left ? (d + 3) % 4 : (d + 1) % 4));
}

void Field::SetDirection(Direction d)
{
    ActorDir = d;
    m_screen.LoadSprite(StepSprite(d));
}

void Field::Advance()
{
    const StepDelta delta = DirectionDelta(ActorDir);
    ActorCol += delta.dx;
    ActorRow += delta.dy;
}

void Field::ResetField()
{
    if (m_run.isBusy())
        return;
    BusyGuard busy(m_run);
    m_screen.SetFieldTouched(false);
    m_screen.ReloadField();
    ActorCol = 0;
    ActorRow = 0;
    SetDirection(dirRight);
    m_screen.PlaceActor();
    m_screen.ShowStanding();
}

void Field::CommandPause()
{
    m_screen.WaitMs(500 / std::max(1, m_screen.GetSpeed()));
}

void Field::Refuse(const QString& text)
{
    if (m_run.running) {
        m_run.logicError = true;
        // The buttons show the error before the actor speaks.
        m_screen.UpdateControls();
    }
    m_screen.Say(text, false, true);
}

void Field::PerformCommand(CommandCode code)
{
    BusyGuard busy(m_run);
    bool touched = true;
    switch (code) {
    case Command::Jump:
        if (CanMove()) {
            m_screen.Jump();
            // Read after the flight: a stop requested meanwhile drops the pause.
            if (m_run.running)
                CommandPause();
        } else {
            touched = false;
            Refuse(MsgCannotJump);
        }
        break;
    case Command::Step:
        if (CanMove()) {
            m_screen.StepWithTrail();
        } else {
            touched = false;
            Refuse(MsgCannotStep);
        }
        break;
    case Command::TurnLeft:
    case Command::TurnRight:
        Turn(code == Command::TurnLeft);
        if (m_run.running)
            CommandPause();
        break;
    case Command::Repeat:
    case Command::UntilEdge:
    case Command::Times:
    case Command::Header:
    case Command::Begin:
        touched = false;
        CommandPause();
        break;
    case Command::End:
        m_run.finished = true;
        break;
    default:
        break;
    }
    if (touched)
        m_screen.SetFieldTouched(true);
}

void Field::PerformDirect(CommandCode code)
{
    PerformCommand(code);
    m_screen.ShowStanding();
}
