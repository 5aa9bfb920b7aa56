#pragma once

// What both fuzz targets share: a check that stops the process loudly, a
// reader over the fuzzer's bytes, a field screen that checks how the logic
// calls it, and a capped run compared line by line with the runner's rules.

#include "ReferenceRules.h"
#include "field/Field.h"
#include "platform/SilentAbort.h"
#include "program/Program.h"
#include "program/ProgramTexts.h"
#include "program/RunState.h"
#include "program/Runner.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Aborts, so that libFuzzer records the input and the replay test fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// The fuzzer's bytes, taken one at a time; past the end everything reads 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_size == 0; }
    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    // Up to `count` bytes as they are; fewer near the end.
    std::vector<std::uint8_t> take(std::size_t count)
    {
        const std::size_t n = count < m_size ? count : m_size;
        std::vector<std::uint8_t> result(m_data, m_data + n);
        m_data += n;
        m_size -= n;
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// The invariants every edit keeps: the three fixed lines in their places and
// only the seven codes of the body between them. A loaded file need not
// keep them.
inline bool WellFormed(const Program& program)
{
    const int n = program.size();
    if (n < 3 || program[0].code != Command::Header || program[1].code != Command::Begin ||
        program[n - 1].code != Command::End)
        return false;
    for (int i = 2; i < n - 1; ++i)
        if (program[i].code > Command::Times)
            return false;
    return true;
}

inline bool ActorOnField(const Field& field)
{
    return field.actorColumn >= 0 && field.actorColumn < FieldColumns && field.actorRow >= 0 &&
           field.actorRow < FieldRows && field.actorDirection <= Direction::Left;
}

// The field's screen with the state effects of the moving actions. Every
// call but the standing frame after a direct command must come from inside
// an action (the busy depth raised), a move only when one is possible, and the
// only timed wait is the command pause. With
// `abortAtCall` set, that call throws the silent abort, as closing the
// window during any wait would.
class Screen : public FieldScreen {
public:
    Field* field = nullptr;
    int currentSpeed = 1;
    long calls = 0;
    long abortAtCall = -1;
    long refusals = 0;

    void jump() override { move(); }
    void stepWithTrail() override { move(); }
    void setFieldTouched(bool) override { enter(); }
    void say(const QString& text, bool success, bool wait) override
    {
        enter();
        ++refusals;
        FUZZ_CHECK(!success && wait);
        FUZZ_CHECK(text == CannotJumpText || text == CannotStepText);
    }
    void showStanding() override { enter(false); }
    void showFacing(Direction d) override
    {
        enter();
        FUZZ_CHECK(d == field->actorDirection);
    }
    void placeActor() override { enter(); }
    void reloadField() override { enter(); }
    void waitMs(int ms) override
    {
        enter();
        FUZZ_CHECK(ms == 500 / currentSpeed);
    }
    int speed() const override { return currentSpeed; }
    void updateControls() override { enter(); }

private:
    void enter(bool insideAction = true)
    {
        FUZZ_CHECK(!insideAction || field->runState().isBusy());
        if (insideAction)
            tryNestedReset();
        if (++calls == abortAtCall)
            throw SilentAbort();
    }
    // The restart button pressed during an action: the nested reset must
    // leave the field and the screen alone.
    void tryNestedReset()
    {
        const long before = calls;
        const int col = field->actorColumn;
        const int row = field->actorRow;
        const Direction dir = field->actorDirection;
        field->reset();
        FUZZ_CHECK(calls == before);
        FUZZ_CHECK(field->actorColumn == col && field->actorRow == row && field->actorDirection == dir);
    }
    void move()
    {
        FUZZ_CHECK(field->canMove());
        enter();
        field->advance();
        FUZZ_CHECK(ActorOnField(*field));
    }
};

// Runs the program against the field and stops it after `cap` lines by
// clearing `running`, as the stop request does. Records what the runner
// showed and what CanMove answered, for the comparison below.
class CappedRun : public RunHost {
public:
    CappedRun(const Program& program, Field& field, int cap)
        : m_program(program), m_field(field), m_cap(cap)
    {
    }

    std::vector<int> shown;
    mutable std::vector<bool> canMoveAnswers;

    void showLine(int line) override
    {
        // The line about to be performed; the heading is never shown.
        FUZZ_CHECK(line >= 1 && line < m_program.size());
        shown.push_back(line);
    }
    void performCommand(CommandCode code) override
    {
        FUZZ_CHECK(!m_field.runState().isBusy());
        m_field.performCommand(code);
        FUZZ_CHECK(!m_field.runState().isBusy());
        FUZZ_CHECK(ActorOnField(m_field));
        if (static_cast<int>(shown.size()) >= m_cap)
            m_field.runState().running = false;
    }
    bool canMove() const override
    {
        const bool answer = m_field.canMove();
        canMoveAnswers.push_back(answer);
        return answer;
    }

private:
    const Program& m_program;
    Field& m_field;
    int m_cap;
};

// The runner's steps written out plainly over the recorded CanMove answers.
// A well-formed program the checker accepted must find its loop on the stack
// at every closing line. Others may not (a loaded file without its begin
// line, or with a stray one, can pass the checker), and a closing line
// without a loop is passed over. Fails unless the runner showed exactly
// these lines.
inline void CheckTrace(const Program& program, const CappedRun& run, int cap, bool loopsPromised)
{
    std::vector<int> stack;
    std::size_t step = 0;
    std::size_t canMoveUsed = 0;
    for (int b = 1; b <= program.size() - 1; ++b) {
        FUZZ_CHECK(step < run.shown.size());
        FUZZ_CHECK(run.shown[step] == b);
        ++step;
        const ProgramLine line = program[b];
        const bool hasLoop = stack.size() >= 2;
        if (line.code == Command::Repeat) {
            stack.push_back(b);
            stack.push_back(1);
        } else if (line.code == Command::UntilEdge || line.code == Command::Times) {
            FUZZ_CHECK(hasLoop || !loopsPromised);
            if (hasLoop) {
                const int pass = stack.back();
                const int opening = stack[stack.size() - 2];
                stack.resize(stack.size() - 2);
                bool again = false;
                if (line.code == Command::UntilEdge) {
                    FUZZ_CHECK(canMoveUsed < run.canMoveAnswers.size());
                    again = run.canMoveAnswers[canMoveUsed++];
                    if (again) {
                        stack.push_back(opening);
                        stack.push_back(1);
                    }
                } else if (line.count > pass) {
                    again = true;
                    stack.push_back(opening);
                    stack.push_back(pass + 1);
                }
                if (again)
                    b = opening;
            }
        }
        if (static_cast<int>(step) >= cap)
            break;
    }
    FUZZ_CHECK(step == run.shown.size());
    FUZZ_CHECK(canMoveUsed == run.canMoveAnswers.size());
}

// Runs the program as the main window would (finished and logic error
// cleared, running set) and checks the trace and the state after it.
// Whether the checker accepted it or not, nothing may be read outside the
// program or the loop stack.
inline void RunAndCheck(const Program& program, Field& field, Screen& screen, int cap)
{
    RunState& state = field.runState();
    const bool loopsPromised = WellFormed(program) && program.passesCheck();
    const long refusalsBefore = screen.refusals;
    state.finished = false;
    state.logicError = false;
    state.running = true;
    CappedRun run(program, field, cap);
    runProgram(program, state, run);
    state.running = false;
    FUZZ_CHECK(!state.isBusy());
    FUZZ_CHECK(ActorOnField(field));
    CheckTrace(program, run, cap, loopsPromised);
    // The end line is the only one that sets `finished`.
    bool endPerformed = false;
    for (int line : run.shown)
        endPerformed = endPerformed || program[line].code == Command::End;
    FUZZ_CHECK(state.finished == endPerformed);
    FUZZ_CHECK(state.logicError == (screen.refusals > refusalsBefore));
}

// The same run, ended by the silent abort at the screen's `call`-th call
// from now: it must pass through the runner and leave nothing raised.
inline void RunUntilAbort(const Program& program, Field& field, Screen& screen, int call, int cap)
{
    RunState& state = field.runState();
    screen.abortAtCall = screen.calls + call;
    state.running = true;
    CappedRun run(program, field, cap);
    try {
        runProgram(program, state, run);
    } catch (const SilentAbort&) {
    }
    screen.abortAtCall = -1;
    state.running = false;
    FUZZ_CHECK(!state.isBusy());
    FUZZ_CHECK(ActorOnField(field));
}

// The structure the panel and the checker read, for any program: every
// index from before the first line to past the last is safe to ask about,
// and programs small enough are compared with the literal quadratic rules.
inline void CheckProgramRules(const Program& program, int referenceLimit)
{
    const int n = program.size();
    const int firstFaulty = program.firstFaultyLine();
    const bool accepted = program.passesCheck();
    int expectedFirst = -1;
    for (int i = -2; i <= n + 1; ++i) {
        const bool inside = i >= 0 && i < n;
        const QString text = lineText(program, i);
        FUZZ_CHECK(text.isEmpty() != inside);
        FUZZ_CHECK(program.nestLevel(i) >= 0);
        const bool faulty = program.lineIsFaulty(i);
        FUZZ_CHECK(inside || !faulty);
        if (faulty && expectedFirst < 0)
            expectedFirst = i;
        program.hasClosingLine(i);
    }
    FUZZ_CHECK(accepted == (expectedFirst < 0));
    FUZZ_CHECK(firstFaulty == expectedFirst);
    FUZZ_CHECK(program.isEmptyProgram() == (n == 3));

    if (n > referenceLimit)
        return;
    for (int i = -2; i <= n + 1; ++i) {
        FUZZ_CHECK(program.nestLevel(i) == reference::nestLevel(program, i));
        FUZZ_CHECK(program.hasClosingLine(i) == reference::hasClosingLine(program, i));
        FUZZ_CHECK(program.lineIsFaulty(i) == reference::lineIsFaulty(program, i));
    }
    FUZZ_CHECK(firstFaulty == reference::firstFaultyLine(program));
}

} // namespace fuzz
