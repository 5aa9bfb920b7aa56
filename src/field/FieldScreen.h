#pragma once

#include "field/Direction.h"

#include <QString>

// The screen operations the field logic drives. The window's view implements
// them and chooses the pictures; tests use recording fakes. jump and
// stepWithTrail advance the actor's node (Field::advance) at their own point
// of the animation.
class FieldScreen {
public:
    virtual ~FieldScreen() = default;
    virtual void jump() = 0;
    virtual void stepWithTrail() = 0;
    virtual void setFieldTouched(bool touched) = 0;
    virtual void say(const QString& text, bool success, bool wait) = 0;
    virtual void showStanding() = 0;
    // The actor now faces `d`: its standing picture for that facing.
    virtual void showFacing(Direction d) = 0;
    virtual void placeActor() = 0;
    virtual void reloadField() = 0;
    virtual void waitMs(int ms) = 0;
    virtual int speed() const = 0;
    virtual void updateControls() = 0;
};
