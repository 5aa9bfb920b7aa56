#pragma once

#include "field/Field.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/RunState.h"
#include "program/StateFile.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// A program panel's list that keeps its items, selection and the other
// state the editor changes, like the real list.
class FakeListView : public ProgramListView {
public:
    QStringList items;
    int selected = -1;
    bool boxVisible = true;
    bool focused = false;
    bool laidOut = true; // no item changed since the list was last laid out

    int selectedItem() const override { return selected; }
    void setScrollBoxVisible(bool visible) override { boxVisible = visible; }
    void insertItem(int index, const QString& text) override
    {
        items.insert(index, text);
        laidOut = false;
    }
    void deleteItem(int index) override
    {
        items.removeAt(index);
        laidOut = false;
    }
    void replaceItems(const QStringList& texts) override
    {
        items = texts;
        laidOut = false;
    }
    void layoutList() override { laidOut = true; }
    void focusList() override { focused = true; }
    void showLine(int line) override { selected = line; }
};

// Counts the updates and remembers the run state each one saw.
class FakeControls : public ControlsView {
public:
    explicit FakeControls(const RunState& run) : m_run(run) {}
    int updates = 0;
    RunState seen;
    void updateControls() override
    {
        ++updates;
        seen = m_run;
    }

private:
    const RunState& m_run;
};

// A program, its run state and its editor over a fake list and controls.
struct EditorFixture {
    Program program;
    RunState run;
    FakeListView list;
    FakeControls controls{run};
    ProgramEditor editor{program, run};
    EditorFixture() { editor.setViews(&list, &controls); }
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;
};

// "up", "right", "down" or "left".
inline QString directionName(Direction d)
{
    switch (d) {
    case Direction::Up:
        return QStringLiteral("up");
    case Direction::Right:
        return QStringLiteral("right");
    case Direction::Down:
        return QStringLiteral("down");
    case Direction::Left:
        return QStringLiteral("left");
    }
    return {};
}

// The logical field's screen: logs every call and performs the state effects
// of the moving actions at once. A test may react to any call through `hook`
// (clear running, throw the silent abort); it runs after the call is logged
// and before the call's own effect.
class FakeFieldScreen : public FieldScreen {
public:
    explicit FakeFieldScreen(QStringList& log) : m_log(log) {}

    Field* field = nullptr;
    int currentSpeed = 1;
    std::function<void(const QString& call)> hook;

    void jump() override
    {
        record(QStringLiteral("jump"));
        field->advance();
    }
    void stepWithTrail() override
    {
        record(QStringLiteral("step"));
        field->advance();
    }
    void setFieldTouched(bool touched) override
    {
        record(QStringLiteral("touched %1").arg(touched ? 1 : 0));
    }
    void say(const QString& text, bool success, bool wait) override
    {
        record(QStringLiteral("say %1 %2 %3").arg(text).arg(success).arg(wait));
    }
    void showStanding() override { record(QStringLiteral("standing")); }
    void showFacing(Direction d) override { record(QStringLiteral("face ") + directionName(d)); }
    void placeActor() override { record(QStringLiteral("place")); }
    void reloadField() override { record(QStringLiteral("reload")); }
    void waitMs(int ms) override { record(QStringLiteral("wait %1").arg(ms)); }
    int speed() const override { return currentSpeed; }
    void updateControls() override { record(QStringLiteral("update")); }

private:
    void record(const QString& call)
    {
        m_log << call;
        if (hook)
            hook(call);
    }
    QStringList& m_log;
};

// A logical field wired to its fake screen.
struct FieldFixture {
    QStringList log;
    RunState run;
    FakeFieldScreen screen{log};
    Field field{screen, run};
    FieldFixture() { screen.field = &field; }
    FieldFixture(const FieldFixture&) = delete;
    FieldFixture& operator=(const FieldFixture&) = delete;
};

class FakeSpeed : public SpeedSetting {
public:
    int value = 1;
    int speed() const override { return value; }
    void setSpeed(int speed) override { value = std::clamp(speed, 1, 6); }
};

// Builds a program from codes; a pair {code, count} for "N разів" lines.
inline void SetProgram(Program& program, std::initializer_list<ProgramLine> lines)
{
    program.assign(std::vector<ProgramLine>(lines));
}

// The nesting example: a jump, then a loop holding a step and a second loop.
// Levels: 0, 0, 1, 1, 2, 2, 3, 2, 1, 1.
inline void SetNestingExample(Program& program)
{
    SetProgram(program, {{Command::Header, 0},
                         {Command::Begin, 0},
                         {Command::Jump, 0},
                         {Command::Repeat, 0},
                         {Command::Step, 0},
                         {Command::Repeat, 0},
                         {Command::TurnLeft, 0},
                         {Command::Times, 4},
                         {Command::UntilEdge, 0},
                         {Command::End, 0}});
}
