#include "program/Script.h"

#include "program/Checker.h"
#include "program/RunFlags.h"

#include <algorithm>

ScriptLines Script;

bool ScriptReady = false;
bool ScriptFinished = false;
bool LogicError = false;

namespace {

ScriptPanel* panel = nullptr;
ControlsView* controls = nullptr;

int balanceStep(CommandCode code)
{
    if (IsOpening(code))
        return 1;
    if (IsClosing(code))
        return -1;
    return 0;
}

} // namespace

bool ScriptLines::closedBefore(const Structure& s, int a, int n)
{
    if (a < 0 || a > n - 2)
        return false;
    return s.minAfter[static_cast<std::size_t>(a) + 1] <=
           s.balance[static_cast<std::size_t>(a)] - 1;
}

void ScriptLines::assign(std::vector<ScriptLine> lines)
{
    m_lines = std::move(lines);
    changed();
}

void ScriptLines::insert(int pos, ScriptLine line)
{
    m_lines.insert(m_lines.begin() + pos, line);
    changed();
}

void ScriptLines::erase(int pos)
{
    m_lines.erase(m_lines.begin() + pos);
    changed();
}

const ScriptLines::Structure& ScriptLines::structure() const
{
    if (!m_stale)
        return m_structure;

    const int n = size();
    Structure& s = m_structure;
    s.level.assign(static_cast<std::size_t>(n), 0);
    s.balance.assign(static_cast<std::size_t>(n) + 1, 0);
    s.minAfter.assign(static_cast<std::size_t>(n) + 1, 0);
    s.faulty.assign(static_cast<std::size_t>(n), false);
    s.firstFaulty = -1;

    // Levels: an opening line stands at the level of its block and deepens
    // the lines after it; a closing line leaves its own level, but never
    // below 1. `running` is the level after line k with its full effect.
    int running = 0;
    for (int k = 0; k < n; ++k) {
        const CommandCode code = (*this)[k].Code;
        int level = running;
        if (IsClosing(code) && running > 1)
            level = running - 1;
        s.level[k] = level;
        running = IsOpening(code) ? running + 1 : level;
        s.balance[k + 1] = s.balance[k] + balanceStep(code);
    }
    s.levelAfterLast = running;

    // A loop opened before line a is closed before the last line exactly when
    // the balance drops below its value at a somewhere in a+1 .. n-1.
    if (n > 0) {
        s.minAfter[n - 1] = s.balance[n - 1];
        for (int x = n - 2; x >= 0; --x)
            s.minAfter[x] = std::min(s.balance[x], s.minAfter[x + 1]);
    }

    for (int i = 0; i < n; ++i) {
        const CommandCode code = (*this)[i].Code;
        bool faulty = false;
        if (code == cmdRepeat) {
            faulty = !closedBefore(s, i + 1, n);
        } else if (code == cmdUntilEdge || code == cmdTimes) {
            // A line before the first one is neither "повтори" nor "початок",
            // and its level is 0.
            const bool afterRepeat = i > 0 && (*this)[i - 1].Code == cmdRepeat;
            const bool afterBegin = i > 0 && (*this)[i - 1].Code == cmdBegin;
            const int levelBefore = i > 0 ? s.level[i - 1] : 0;
            faulty = (!afterRepeat && levelBefore == 1) || afterBegin;
        }
        s.faulty[i] = faulty;
        if (faulty && s.firstFaulty < 0)
            s.firstFaulty = i;
    }
    m_stale = false;
    return s;
}

int ScriptLines::nestLevel(int k) const
{
    if (k < 0)
        return 0;
    // Past the last line every line has been visited with its full effect.
    if (k >= size())
        return structure().levelAfterLast;
    return structure().level[static_cast<std::size_t>(k)];
}

bool ScriptLines::hasClosingLine(int a) const
{
    return closedBefore(structure(), a, size());
}

bool ScriptLines::lineIsFaulty(int i) const
{
    return contains(i) && structure().faulty[static_cast<std::size_t>(i)];
}

int ScriptLines::firstFaultyLine() const
{
    return structure().firstFaulty;
}

void SetScriptViews(ScriptPanel* newPanel, ControlsView* newControls)
{
    panel = newPanel;
    controls = newControls;
}

QString TimesText(int n)
{
    // The teens of every hundred take "разів": 11 and 111 alike.
    const int r = n % 10;
    const int lastTwo = n % 100;
    QStringView word = u" разів";
    if (lastTwo < 11 || lastTwo > 19) {
        if (r == 1)
            word = u" раз";
        else if (r >= 2 && r <= 4)
            word = u" рази";
    }
    return QString::number(n).append(word);
}

QString LineText(int i)
{
    if (!Script.contains(i))
        return {};
    const ScriptLine& line = Script[i];
    if (line.Code == cmdTimes)
        return TimesText(line.Count);
    return CommandNames(line.Code);
}

int NestLevel(int k)
{
    return Script.nestLevel(k);
}

bool ScriptIsEmpty()
{
    return Script.size() == 3;
}

void NewScript()
{
    Script.assign({{cmdHeader, 0}, {cmdBegin, 0}, {cmdEnd, 0}});
    if (panel) {
        panel->ReplaceItems(
            {CommandNames(cmdHeader), CommandNames(cmdBegin), CommandNames(cmdEnd)});
        panel->LayoutList();
        panel->ShowLine(0);
    }
    ScriptChanged();
}

void InsertCommand(CommandCode code, std::uint8_t count)
{
    // The panel never inserts without a selection; a program loaded with too
    // few lines must still not send p outside the Script.
    const int s = panel ? panel->SelectedItem() : -1;
    if (s < 0)
        return;
    int p = s == 0 ? 2 : s + 1;
    p = std::min(p, Script.size());
    if (p == Script.size())
        p = std::max(p - 1, 0);

    Script.insert(p, {code, count});
    panel->SetScrollBoxVisible(false);
    panel->InsertItem(p, CommandNames(code));
    panel->LayoutList();
    panel->SetScrollBoxVisible(true);
    panel->FocusList();
    panel->ShowLine(p);
    ScriptChanged();
}

void DeleteSelected()
{
    const int s = panel ? panel->SelectedItem() : -1;
    if (s < 2 || s >= Script.size() - 1)
        return;

    Script.erase(s);
    panel->SetScrollBoxVisible(false);
    panel->DeleteItem(s);
    panel->LayoutList();
    panel->SetScrollBoxVisible(true);
    panel->FocusList();
    panel->ShowLine(s - 1);
    ScriptChanged();
}

void RebuildList()
{
    if (panel) {
        QStringList texts;
        texts.reserve(Script.size());
        for (int i = 0; i < Script.size(); ++i)
            texts.append(LineText(i));
        panel->ReplaceItems(texts);
        panel->LayoutList();
        panel->ShowLine(0);
    }
    ScriptChanged();
}

void ScriptChanged()
{
    ScriptReady = !ScriptIsEmpty() && CheckScript();
    ScriptFinished = false;
    LogicError = false;
    if (controls)
        controls->UpdateControls();
}
