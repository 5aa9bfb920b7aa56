// Start-up cost of the program and the cost of showing a long program:
//   startup_to_first_frame  from the moment the process is started to the end
//                           of the main window's first painted frame
//                           (offscreen), median of several starts
//   rss_after_start         resident memory right after that first frame
//   layout_100000_lines     rebuilding the list of a 100,000-line program in the real
//                           program panel, median of several runs
//   layout_1000000_lines    the same for 1,000,000 lines
//
// Each start is a fresh child process, so that the figure includes loading
// the libraries, fonts and pictures. The parent takes the clock just before
// it spawns the child; the child reports the same monotonic clock when its
// first frame is done.

#include "BenchPrograms.h"
#include "display/AppActivation.h"
#include "display/DisplayModeGuard.h"
#include "platform/Appearance.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* ChildFlag = "--first-frame";
constexpr int Starts = 7;
constexpr int LayoutRuns = 7;

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Resident memory of this process in kilobytes, from /proc.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Notes the main window's first paint; the frame is complete once control
// is back in the event loop, after the children have painted too.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                const std::int64_t done = monotonicNs();
                std::printf("%lld %ld\n", static_cast<long long>(done), residentKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

// What the program's entry does, up to its first frame.
int childMain(int argc, char** argv)
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zibbo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Тимбрик - Виконавець \"Зіббо\""));
    SetUpAppearance();
    DisplayModeGuard displayGuard;
    MainWindow mainWindow;
    installDisplayHooks(&mainWindow, displayGuard);
    FirstFrame watcher(&mainWindow);
    mainWindow.show();
    return QApplication::exec();
}

struct StartFigures {
    double ms;
    double mb;
};

std::optional<StartFigures> timeOneStart(const char* self)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string flag = ChildFlag;
    std::string program = self;
    char* args[] = {program.data(), flag.data(), nullptr};

    pid_t pid = 0;
    const std::int64_t started = monotonicNs();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    long long done = 0;
    long kb = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %ld", &done, &kb) != 2)
        return std::nullopt;
    return StartFigures{double(done - started) / 1e6, double(kb) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], ChildFlag) == 0)
        return childMain(argc, argv);

    // Starts and the layout run in an empty folder: no saved state is read.
    char folder[] = "/tmp/zibbo-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 1;
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t length = readlink(self, path, sizeof path - 1);
    if (length <= 0)
        return 1;

    std::vector<double> starts, memory;
    for (int i = 0; i < Starts; ++i) {
        const auto figures = timeOneStart(path);
        if (!figures) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        starts.push_back(figures->ms);
        memory.push_back(figures->mb);
    }
    std::printf("startup_to_first_frame: %.1f ms\n", median(starts));
    std::printf("rss_after_start: %.1f MB\n", median(memory));
    std::fflush(stdout);

    useOffscreenPlatform();
    QApplication app(argc, argv);
    SetUpAppearance();
    MainWindow mainWindow;
    mainWindow.show();
    mainWindow.onActivated();
    QCoreApplication::processEvents();

    bool loaded = true;
    for (const int count : {100000, 1000000}) {
        const auto lines = LongProgram(count, 7);
        std::vector<double> layouts;
        for (int i = 0; i < LayoutRuns; ++i) {
            mainWindow.editor().newProgram();
            QCoreApplication::processEvents();
            mainWindow.program().assign(lines);
            QElapsedTimer timer;
            timer.start();
            mainWindow.editor().rebuildList();
            layouts.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        std::printf("layout_%d_lines: %.1f ms\n", count, median(layouts));
        std::fflush(stdout);
        loaded = loaded && mainWindow.program().size() == int(lines.size());
    }

    mainWindow.hide();
    rmdir(folder);
    return loaded ? 0 : 1;
}
