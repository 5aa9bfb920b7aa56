#pragma once

#include "field/Field.h"
#include "program/SavedState.h"
#include "program/Script.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// A program panel that keeps its items and selection like the real list and
// writes every call into a shared log, so that tests can check the order.
class FakeScriptPanel : public ScriptPanel {
public:
    explicit FakeScriptPanel(QStringList& log) : m_log(log) {}

    QStringList items;
    int selected = -1;

    int SelectedItem() const override { return selected; }
    void SetScrollBoxVisible(bool visible) override
    {
        m_log << (visible ? QStringLiteral("show box") : QStringLiteral("hide box"));
    }
    void InsertItem(int index, const QString& text) override
    {
        items.insert(index, text);
        m_log << QStringLiteral("insert %1 %2").arg(index).arg(text);
    }
    void DeleteItem(int index) override
    {
        items.removeAt(index);
        m_log << QStringLiteral("delete %1").arg(index);
    }
    void ReplaceItems(const QStringList& texts) override
    {
        items = texts;
        m_log << QStringLiteral("items %1").arg(texts.join(u'|'));
    }
    void LayoutList() override { m_log << QStringLiteral("layout"); }
    void FocusList() override { m_log << QStringLiteral("focus"); }
    void ShowLine(int line) override
    {
        selected = line;
        m_log << QStringLiteral("showline %1").arg(line);
    }

private:
    QStringList& m_log;
};

class FakeControls : public ControlsView {
public:
    explicit FakeControls(QStringList& log) : m_log(log) {}
    void UpdateControls() override { m_log << QStringLiteral("update"); }

private:
    QStringList& m_log;
};

// Installs a fake panel and controls for the lifetime of a test.
struct ScriptViewsFixture {
    QStringList log;
    FakeScriptPanel panel{log};
    FakeControls controls{log};
    ScriptViewsFixture() { SetScriptViews(&panel, &controls); }
    ~ScriptViewsFixture() { SetScriptViews(nullptr, nullptr); }
    ScriptViewsFixture(const ScriptViewsFixture&) = delete;
    ScriptViewsFixture& operator=(const ScriptViewsFixture&) = delete;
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
// (clear Running, throw the silent abort); it runs after the call is logged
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
    FakeFieldScreen screen{log};
    Field field{screen};
    FieldFixture() { screen.field = &field; }
    FieldFixture(const FieldFixture&) = delete;
    FieldFixture& operator=(const FieldFixture&) = delete;
};

class FakeSpeed : public SpeedSetting {
public:
    int value = 1;
    int Speed() const override { return value; }
    void SetSpeed(int speed) override { value = std::clamp(speed, 1, 6); }
};

// Builds the Script from codes; a pair {code, count} for "N разів" lines.
inline void SetScript(std::initializer_list<ScriptLine> lines)
{
    Script.assign(std::vector<ScriptLine>(lines));
}

// The nesting example: a jump, then a loop holding a step and a second loop.
// Levels: 0, 0, 1, 1, 2, 2, 3, 2, 1, 1.
inline void SetNestingExample()
{
    SetScript({{cmdHeader, 0},
               {cmdBegin, 0},
               {cmdJump, 0},
               {cmdRepeat, 0},
               {cmdStep, 0},
               {cmdRepeat, 0},
               {cmdTurnLeft, 0},
               {cmdTimes, 4},
               {cmdUntilEdge, 0},
               {cmdEnd, 0}});
}
