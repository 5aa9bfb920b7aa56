// Drives the store and the field with arbitrary sequences of edits,
// selections (in range or not), direct commands and runs, and checks after
// every step that the panel's items stay in step with the Script and that
// the actor never leaves the field.
//
// Input: one byte L, L bytes of a saved state to start from (an empty or
// broken one gives the empty program), then operations of one byte each,
// followed by their arguments.

#include "FuzzSupport.h"
#include "fakes/Fakes.h"
#include "program/SavedState.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

enum Operation : std::uint8_t {
    opInsert,        // code, count
    opDelete,        //
    opNewScript,     //
    opRebuildList,   //
    opSelect,        // line + 3
    opSelectNearEnd, // distance from the end line + 3
    opReplaceLines,  // number of lines, then two bytes per line
    opCheckedRun,    // step cap
    opUncheckedRun,  // step cap
    opDirect,        // code
    opResetField,    //
    opPlaceActor,    // column, row, facing
    opAbortedRun,    // screen call to abort at, step cap
    opSpeed,         // speed
    OperationCount
};

// Half of the bytes give the ten codes; the rest are passed on as they are,
// as a broken file could hold them.
CommandCode codeFrom(std::uint8_t b)
{
    return b < 0x80 ? CommandCode(b % CommandCount) : CommandCode(b);
}

int capFrom(std::uint8_t b)
{
    return 1 + 4 * b;
}

void checkPanel(const FakeScriptPanel& panel)
{
    FUZZ_CHECK(panel.items.size() == Script.size());
    // An inserted "N разів" line keeps its button text until the list is
    // rebuilt; every other item is the line's text.
    for (int i = 0; i < Script.size(); ++i)
        FUZZ_CHECK(panel.items[i] == LineText(i) || panel.items[i] == CommandNames(Script[i].Code));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes in(data, size);
    ScriptViewsFixture views;
    FakeScriptPanel& panel = views.panel;
    FakeSpeed speed;

    const std::vector<std::uint8_t> state = in.take(in.byte());
    QByteArray stateBytes(reinterpret_cast<const char*>(state.data()), qsizetype(state.size()));
    QBuffer device(&stateBytes);
    device.open(QIODevice::ReadOnly);
    NewScript();
    LoadStateFrom(device, speed);

    fuzz::Screen screen;
    Field field(screen);
    screen.field = &field;
    screen.currentSpeed = speed.value;
    field.reset();

    while (!in.empty()) {
        const bool wasWellFormed = fuzz::WellFormed();
        bool keepsInvariants = true;
        const int before = Script.size();
        const int s = panel.selected;

        switch (in.byte() % OperationCount) {
        case opInsert: {
            const CommandCode code = codeFrom(in.byte());
            const std::uint8_t count = in.byte();
            keepsInvariants = code <= cmdTimes;
            InsertCommand(code, count);
            if (s < 0) {
                FUZZ_CHECK(Script.size() == before);
                break;
            }
            FUZZ_CHECK(Script.size() == before + 1);
            const int p = panel.selected;
            FUZZ_CHECK(Script.contains(p) && Script[p].Code == code && Script[p].Count == count);
            if (wasWellFormed && s < before) {
                int expected = s == 0 ? 2 : s + 1;
                if (expected == before)
                    --expected;
                FUZZ_CHECK(p == expected);
            }
            break;
        }
        case opDelete: {
            const bool finished = ScriptFinished;
            const bool error = LogicError;
            DeleteSelected();
            if (s >= 2 && s < before - 1) {
                FUZZ_CHECK(Script.size() == before - 1);
                FUZZ_CHECK(panel.selected == s - 1);
            } else {
                FUZZ_CHECK(Script.size() == before);
                FUZZ_CHECK(ScriptFinished == finished && LogicError == error);
            }
            break;
        }
        case opNewScript:
            NewScript();
            FUZZ_CHECK(ScriptIsEmpty() && fuzz::WellFormed() && panel.selected == 0);
            break;
        case opRebuildList:
            RebuildList();
            FUZZ_CHECK(panel.selected == 0);
            for (int i = 0; i < Script.size(); ++i)
                FUZZ_CHECK(panel.items[i] == LineText(i));
            break;
        case opSelect:
            panel.selected = int(in.byte()) - 3;
            break;
        case opSelectNearEnd:
            panel.selected = Script.size() - 1 + int(in.byte() % 7) - 3;
            break;
        case opReplaceLines: {
            keepsInvariants = false;
            std::vector<ScriptLine> lines(in.byte() % 32);
            for (ScriptLine& line : lines) {
                line.Code = in.byte();
                line.Count = in.byte();
            }
            Script.assign(std::move(lines));
            RebuildList();
            break;
        }
        case opCheckedRun: {
            const int cap = capFrom(in.byte());
            fuzz::CheckScriptRules(128);
            // The main window runs only what the checker accepts.
            if (CheckScript())
                fuzz::RunAndCheck(field, screen, cap);
            break;
        }
        case opUncheckedRun:
            fuzz::RunAndCheck(field, screen, capFrom(in.byte()));
            break;
        case opDirect: {
            const bool error = LogicError;
            field.performDirect(in.byte());
            // A refusal outside a run is no logic error.
            FUZZ_CHECK(LogicError == error);
            break;
        }
        case opResetField:
            field.reset();
            FUZZ_CHECK(field.actorColumn == 0 && field.actorRow == 0 && field.actorDirection == Direction::Right);
            break;
        case opPlaceActor:
            field.actorColumn = in.byte() % FieldColumns;
            field.actorRow = in.byte() % FieldRows;
            field.actorDirection = static_cast<Direction>(in.byte() % 4);
            break;
        case opAbortedRun: {
            const int call = 1 + in.byte();
            fuzz::RunUntilAbort(field, screen, call, capFrom(in.byte()));
            break;
        }
        case opSpeed:
            screen.currentSpeed = 1 + in.byte() % 6;
            break;
        default:
            break;
        }

        checkPanel(panel);
        FUZZ_CHECK(ScriptReady == (!ScriptIsEmpty() && CheckScript()));
        FUZZ_CHECK(BusyLevel == 0);
        FUZZ_CHECK(fuzz::ActorOnField(field));
        if (wasWellFormed && keepsInvariants)
            FUZZ_CHECK(fuzz::WellFormed());
    }

    fuzz::CheckScriptRules(256);
    return 0;
}
