// Cost of the program model on long programs: nesting levels, the checker,
// one edit and loading a saved file. Prints the median of several runs, and
// the memory a load needs at its peak.

#include "BenchPrograms.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/RunState.h"
#include "program/StateFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <new>
#include <vector>

namespace {

// Keeps what a list would keep, and nothing more.
class BenchPanel : public ProgramListView {
public:
    QStringList items;
    int selected = -1;
    int selectedItem() const override { return selected; }
    void setScrollBoxVisible(bool) override {}
    void insertItem(int index, const QString& text) override { items.insert(index, text); }
    void deleteItem(int index) override { items.removeAt(index); }
    void replaceItems(const QStringList& texts) override { items = texts; }
    void layoutList() override {}
    void focusList() override {}
    void showLine(int line) override { selected = line; }
};

class BenchSpeed : public SpeedSetting {
public:
    int value = 1;
    int speed() const override { return value; }
    void setSpeed(int speed) override { value = std::clamp(speed, 1, 6); }
};

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

volatile long sink = 0;

// A figure from /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 without one.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// How far the resident memory rose above its level before `work`, in MiB.
// Memory that earlier work freed is given back to the system first, so that
// `work` cannot reuse it unseen, and the kernel's high-water mark is reset.
double peakGrowthMiB(const std::function<void()>& work)
{
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const long before = statusKiB("VmRSS");
    work();
    const long peak = statusKiB("VmHWM");
    return before < 0 || peak < 0 ? -1 : double(peak - before) / 1024.0;
}

// Writes the header of a saved state claiming `lines` lines and stretches the
// file to the full length without writing the lines: a sparse file of zeros.
bool writeClaim(const QString& path, qint32 lines)
{
    QFile file(path);
    char header[8];
    qToLittleEndian<qint32>(1, header);
    qToLittleEndian<qint32>(lines, header + 4);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(header, sizeof header) == qint64(sizeof header) &&
           file.resize(8 + 2 * qint64(lines));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchPanel panel;
    Program program;
    RunState run;
    ProgramEditor editor(program, run);
    editor.setViews(&panel, nullptr);
    const int runs = 15;

    const auto long100k = LongProgram(100000);
    const double levels = medianMs(
        runs, [&] { program.assign(long100k); },
        [&] {
            long sum = 0;
            for (int k = 0; k < program.size(); ++k)
                sum += program.nestLevel(k);
            sink = sum;
        });
    std::printf("levels_100000_lines: %.3f ms\n", levels);

    const double check = medianMs(
        runs, [&] { program.assign(long100k); },
        [&] {
            long faulty = program.passesCheck() ? 0 : 1;
            for (int i = 0; i < program.size(); ++i)
                faulty += program.lineIsFaulty(i);
            sink = faulty;
        });
    std::printf("check_100000_lines: %.3f ms\n", check);

    const auto long10k = LongProgram(10000);
    const double edit = medianMs(
        runs,
        [&] {
            program.assign(long10k);
            editor.rebuildList();
            panel.selected = 5000;
        },
        [&] { editor.insertCommand(Command::Step, 0); });
    std::printf("edit_10000_lines: %.3f ms\n", edit);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zibbo.ini"));
    StateFile stateFile(path);
    {
        program.assign(long100k);
        BenchSpeed speed;
        if (!stateFile.save(program, speed))
            return 1;
    }
    BenchSpeed speed;
    // As the main window loads: the file, then the list.
    const auto loadFile = [&] {
        const bool loaded = stateFile.load(program, speed);
        editor.rebuildList();
        return loaded;
    };
    const double load = medianMs(
        runs, [&] { editor.newProgram(); }, [&] { loadFile(); });
    std::printf("load_100000_lines: %.3f ms\n", load);
    const bool loaded100k = program.size() == int(long100k.size());

    // The longest program a file may hold.
    const auto long1m = LongProgram(1000000);
    {
        program.assign(long1m);
        if (!stateFile.save(program, speed))
            return 1;
    }
    const double load1m = medianMs(
        5, [&] { editor.newProgram(); }, [&] { loadFile(); });
    std::printf("load_1000000_lines: %.3f ms\n", load1m);
    editor.newProgram();
    const double peak1m = peakGrowthMiB([&] { loadFile(); });
    std::printf("load_1000000_lines_peak: %.1f MiB\n", peak1m);
    const bool loaded1m = program.size() == int(long1m.size());

    // A file of 2 GiB that claims 2^30 - 4 lines, every one of them there.
    const qint32 claimed = (1 << 30) - 4;
    if (!writeClaim(path, claimed))
        return 1;
    editor.newProgram();
    const char* outcome = "loaded";
    double claimMs = 0;
    const double claimPeak = peakGrowthMiB([&] {
        QElapsedTimer timer;
        timer.start();
        try {
            if (!loadFile())
                outcome = "falls back to the empty program";
        } catch (const std::bad_alloc&) {
            outcome = "out of memory";
        }
        claimMs = double(timer.nsecsElapsed()) / 1e6;
    });
    std::printf("load_claiming_%d_lines: %.3f ms, %s\n", claimed, claimMs, outcome);
    std::printf("load_claiming_%d_lines_peak: %.1f MiB\n", claimed, claimPeak);
    return loaded100k && loaded1m ? 0 : 1;
}
