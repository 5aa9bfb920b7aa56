// Loads arbitrary bytes as the saved state and then asks every question the
// program may ask about whatever loaded: texts, levels, faulty lines, the
// program panel's layout and drawing, a save, and a run.

#include "FuzzSupport.h"
#include "fakes/Fakes.h"
#include "platform/Appearance.h"
#include "program/StateFile.h"
#include "ui/ProgramPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// What loading these bytes must give, worked out from the layout alone.
struct ExpectedLoad {
    bool loaded = false;
    int speed = 1;
    std::vector<ProgramLine> lines = Program::emptyLines();
};

ExpectedLoad expectedLoad(const std::uint8_t* data, std::size_t size)
{
    ExpectedLoad e;
    if (size < 4)
        return e;
    e.speed = std::clamp<qint32>(qFromLittleEndian<qint32>(data), 1, 6);
    if (size < 8)
        return e;
    const qint32 n = qFromLittleEndian<qint32>(data + 4);
    if (n < 0 || n > MaxStateLines || size - 8 < 2 * static_cast<std::size_t>(n))
        return e;
    e.loaded = true;
    e.lines.clear();
    for (qint32 i = 0; i < n; ++i)
        e.lines.push_back({data[8 + 2 * i], data[9 + 2 * i]});
    return e;
}

bool programIs(const Program& program, const std::vector<ProgramLine>& lines)
{
    const auto current = program.lines();
    return std::equal(current.begin(), current.end(), lines.begin(), lines.end(),
                      [](const ProgramLine& a, const ProgramLine& b) {
                          return a.code == b.code && a.count == b.count;
                      });
}

QByteArray littleEndian(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// The real program panel, made once: it only needs somewhere to live.
class PanelOwner : public ProgramPanelOwner {
public:
    void setEditMode(EditMode) override {}
    void closeProgram() override {}
    void placePanelEdge(int, int) override {}
};

// The real panel in a window, made once: a widget per input would cost more
// than the input itself. The program, its run state and its editor (over a
// fake list) live as long as the panel that reads them.
struct PanelHost {
    QApplication app;
    PanelOwner owner; // outlives the window, whose child calls it
    EditorFixture world;
    QWidget window;
    ProgramPanel* panel;
    PanelHost(int& argc, char** argv)
        : app(argc, argv), panel(new ProgramPanel(&window, owner, world.editor, world.run))
    {
    }
};
PanelHost* host = nullptr;
ProgramPanel* realPanel = nullptr;

// Lays the loaded program out in the real panel and paints it, at the top
// and scrolled to the last line.
void showInRealPanel(const Program& program)
{
    QStringList texts;
    for (int i = 0; i < program.size(); ++i)
        texts << lineText(program, i);
    realPanel->replaceItems(texts);
    realPanel->layoutList();
    realPanel->showLine(0);
    FUZZ_CHECK(!realPanel->grab().isNull());
    realPanel->showLine(program.size() - 1);
    FUZZ_CHECK(realPanel->scrollPosition() >= 0);
    FUZZ_CHECK(!realPanel->grab().isNull());
    realPanel->showLine(-1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the program name: Qt must not take the fuzzer's options away.
    static int appArgc = 1;
    host = new PanelHost(appArgc, *argv);
    SetUpAppearance();
    realPanel = host->panel;
    host->window.resize(801, 612);
    realPanel->show();
    return 0;
}

// Called by the replay driver before it returns: Qt's font caches must go
// with the application object while main() still runs, or the leak check at
// exit reports them.
extern "C" void ZibboFuzzFinish()
{
    realPanel = nullptr;
    delete host;
    host = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EditorFixture& views = host->world;
    views.list = FakeListView();
    Program& program = views.program;
    FakeSpeed speed;
    // As on the first activation: the empty program, then the file, then
    // the list anew.
    views.editor.newProgram();
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const bool loaded = readState(device, program, speed);
    views.editor.rebuildList();

    const ExpectedLoad expected = expectedLoad(data, size);
    FUZZ_CHECK(loaded == expected.loaded);
    FUZZ_CHECK(speed.value == expected.speed);
    FUZZ_CHECK(programIs(program, expected.lines));

    // The panel shows every line, the first one selected.
    FUZZ_CHECK(views.list.items.size() == program.size());
    for (int i = 0; i < program.size(); ++i)
        FUZZ_CHECK(views.list.items[i] == lineText(program, i));
    FUZZ_CHECK(views.list.selected == 0);
    FUZZ_CHECK(views.run.ready == (!program.isEmptyProgram() && program.passesCheck()));
    FUZZ_CHECK(!views.run.finished && !views.run.logicError);

    fuzz::CheckProgramRules(program, 256);

    showInRealPanel(program);

    if (loaded) {
        // A save gives back the bytes that were read, the speed brought
        // into range, and loads again to the same program.
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        FUZZ_CHECK(writeState(saved, program, speed));
        const std::size_t used = 8 + 2 * static_cast<std::size_t>(program.size());
        const QByteArray expectedBytes =
            littleEndian(expected.speed) + bytes.mid(4, qsizetype(used - 4));
        FUZZ_CHECK(saved.data() == expectedBytes);

        QBuffer again(&saved.buffer());
        again.open(QIODevice::ReadOnly);
        FakeSpeed reloadedSpeed;
        FUZZ_CHECK(readState(again, program, reloadedSpeed));
        FUZZ_CHECK(reloadedSpeed.value == speed.value);
        FUZZ_CHECK(programIs(program, expected.lines));
    }

    // Run what loaded, whether the checker accepts it or not.
    fuzz::Screen screen;
    Field field(screen, views.run);
    screen.field = &field;
    screen.currentSpeed = speed.value;
    field.reset();
    fuzz::RunAndCheck(program, field, screen, 300);
    FUZZ_CHECK(!views.run.isBusy());
    return 0;
}
