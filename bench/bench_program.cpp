// Cost of the program model on long programs: nesting levels, the checker,
// one edit and loading a saved file. Prints the median of several runs.

#include "BenchPrograms.h"
#include "program/Checker.h"
#include "program/SavedState.h"
#include "program/Script.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Keeps what a list would keep, and nothing more.
class BenchPanel : public ScriptPanel {
public:
    QStringList items;
    int selected = -1;
    int SelectedItem() const override { return selected; }
    void SetScrollBoxVisible(bool) override {}
    void InsertItem(int index, const QString& text) override { items.insert(index, text); }
    void DeleteItem(int index) override { items.removeAt(index); }
    void ReplaceItems(const QStringList& texts) override { items = texts; }
    void LayoutList() override {}
    void FocusList() override {}
    void ShowLine(int line) override { selected = line; }
};

class BenchSpeed : public SpeedSetting {
public:
    int value = 1;
    int Speed() const override { return value; }
    void SetSpeed(int speed) override { value = std::clamp(speed, 1, 6); }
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchPanel panel;
    SetScriptViews(&panel, nullptr);
    const int runs = 15;

    const auto long100k = LongProgram(100000);
    const double levels = medianMs(
        runs, [&] { Script.assign(long100k); },
        [&] {
            long sum = 0;
            for (int k = 0; k < Script.size(); ++k)
                sum += NestLevel(k);
            sink = sum;
        });
    std::printf("levels_100000_lines: %.3f ms\n", levels);

    const double check = medianMs(
        runs, [&] { Script.assign(long100k); },
        [&] {
            long faulty = CheckScript() ? 0 : 1;
            for (int i = 0; i < Script.size(); ++i)
                faulty += LineIsFaulty(i);
            sink = faulty;
        });
    std::printf("check_100000_lines: %.3f ms\n", check);

    const auto long10k = LongProgram(10000);
    const double edit = medianMs(
        runs,
        [&] {
            Script.assign(long10k);
            RebuildList();
            panel.selected = 5000;
        },
        [&] { InsertCommand(cmdStep, 0); });
    std::printf("edit_10000_lines: %.3f ms\n", edit);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zibbo.ini"));
    {
        Script.assign(long100k);
        BenchSpeed speed;
        if (!SaveState(speed, path))
            return 1;
    }
    BenchSpeed speed;
    const double load = medianMs(
        runs, [&] { NewScript(); }, [&] { LoadState(speed, path); });
    std::printf("load_100000_lines: %.3f ms\n", load);
    return Script.size() == int(long100k.size()) ? 0 : 1;
}
