// Drives the editor and the field with arbitrary sequences of edits,
// selections (in range or not), direct commands and runs, and checks after
// every step that the panel's items stay in step with the program and that
// the actor never leaves the field.
//
// Input: one byte L, L bytes of a saved state to start from (an empty or
// broken one gives the empty program), then operations of one byte each,
// followed by their arguments.

#include "FuzzSupport.h"
#include "fakes/Fakes.h"
#include "program/StateFile.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

enum Operation : std::uint8_t {
    opInsert,        // code, count
    opDelete,        //
    opNewProgram,    //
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

void checkPanel(const Program& program, const FakeListView& panel)
{
    FUZZ_CHECK(panel.items.size() == program.size());
    // An inserted "N разів" line keeps its button text until the list is
    // rebuilt; every other item is the line's text.
    for (int i = 0; i < program.size(); ++i)
        FUZZ_CHECK(panel.items[i] == lineText(program, i) ||
                   panel.items[i] == commandName(program[i].code));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes in(data, size);
    EditorFixture views;
    FakeListView& panel = views.list;
    Program& program = views.program;
    ProgramEditor& editor = views.editor;
    FakeSpeed speed;

    const std::vector<std::uint8_t> state = in.take(in.byte());
    QByteArray stateBytes(reinterpret_cast<const char*>(state.data()), qsizetype(state.size()));
    QBuffer device(&stateBytes);
    device.open(QIODevice::ReadOnly);
    editor.newProgram();
    readState(device, program, speed);
    editor.rebuildList();

    fuzz::Screen screen;
    Field field(screen, views.run);
    screen.field = &field;
    screen.currentSpeed = speed.value;
    field.reset();

    while (!in.empty()) {
        const bool wasWellFormed = fuzz::WellFormed(program);
        bool keepsInvariants = true;
        const int before = program.size();
        const int s = panel.selected;

        switch (in.byte() % OperationCount) {
        case opInsert: {
            const CommandCode code = codeFrom(in.byte());
            const std::uint8_t count = in.byte();
            keepsInvariants = code <= Command::Times;
            const std::vector<ProgramLine> old(program.lines().begin(), program.lines().end());
            editor.insertCommand(code, count);
            if (s < 0) {
                FUZZ_CHECK(program.size() == before);
                break;
            }
            FUZZ_CHECK(program.size() == before + 1);
            const int p = panel.selected;
            FUZZ_CHECK(program.contains(p) && program[p].code == code && program[p].count == count);
            // Nothing but the one line came in.
            std::vector<ProgramLine> rest(program.lines().begin(), program.lines().end());
            rest.erase(rest.begin() + p);
            FUZZ_CHECK(std::equal(rest.begin(), rest.end(), old.begin(), old.end(),
                                  [](const ProgramLine& a, const ProgramLine& b) {
                                      return a.code == b.code && a.count == b.count;
                                  }));
            // Right after the selected line, but never above "початок" nor
            // below "кінець", which stays last.
            if (wasWellFormed && s < before) {
                if (s == 0)
                    FUZZ_CHECK(p == 2 && program[p - 1].code == Command::Begin);
                else if (s == before - 1)
                    FUZZ_CHECK(p == program.size() - 2);
                else
                    FUZZ_CHECK(p == s + 1);
            }
            break;
        }
        case opDelete: {
            const bool finished = views.run.finished;
            const bool error = views.run.logicError;
            editor.deleteSelected();
            if (s >= 2 && s < before - 1) {
                FUZZ_CHECK(program.size() == before - 1);
                FUZZ_CHECK(panel.selected == s - 1);
            } else {
                FUZZ_CHECK(program.size() == before);
                FUZZ_CHECK(views.run.finished == finished && views.run.logicError == error);
            }
            break;
        }
        case opNewProgram:
            editor.newProgram();
            FUZZ_CHECK(program.isEmptyProgram() && fuzz::WellFormed(program) &&
                       panel.selected == 0);
            break;
        case opRebuildList:
            editor.rebuildList();
            FUZZ_CHECK(panel.selected == 0);
            for (int i = 0; i < program.size(); ++i)
                FUZZ_CHECK(panel.items[i] == lineText(program, i));
            break;
        case opSelect:
            panel.selected = int(in.byte()) - 3;
            break;
        case opSelectNearEnd:
            panel.selected = program.size() - 1 + int(in.byte() % 7) - 3;
            break;
        case opReplaceLines: {
            keepsInvariants = false;
            std::vector<ProgramLine> lines(in.byte() % 32);
            for (ProgramLine& line : lines) {
                line.code = in.byte();
                line.count = in.byte();
            }
            program.assign(std::move(lines));
            editor.rebuildList();
            break;
        }
        case opCheckedRun: {
            const int cap = capFrom(in.byte());
            fuzz::CheckProgramRules(program, 128);
            // The main window runs only what the checker accepts.
            if (program.passesCheck())
                fuzz::RunAndCheck(program, field, screen, cap);
            break;
        }
        case opUncheckedRun:
            fuzz::RunAndCheck(program, field, screen, capFrom(in.byte()));
            break;
        case opDirect: {
            const bool error = views.run.logicError;
            field.performDirect(in.byte());
            // A refusal outside a run is no logic error.
            FUZZ_CHECK(views.run.logicError == error);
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
            fuzz::RunUntilAbort(program, field, screen, call, capFrom(in.byte()));
            break;
        }
        case opSpeed:
            screen.currentSpeed = 1 + in.byte() % 6;
            break;
        default:
            break;
        }

        checkPanel(program, panel);
        FUZZ_CHECK(views.run.ready == (!program.isEmptyProgram() && program.passesCheck()));
        FUZZ_CHECK(!views.run.isBusy());
        FUZZ_CHECK(fuzz::ActorOnField(field));
        if (wasWellFormed && keepsInvariants)
            FUZZ_CHECK(fuzz::WellFormed(program));
    }

    fuzz::CheckProgramRules(program, 256);
    return 0;
}
