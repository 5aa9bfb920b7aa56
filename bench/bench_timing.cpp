// How the real field keeps time: the length of a step and of a jump at every
// speed against the nominal 7 × (80 div speed) ms, and the processor time the
// program takes while the actor waits for the pupil and while it walks.
// Runs the real main window with the real clock, on the offscreen platform
// unless another one is chosen.

#include "field/FieldView.h"
#include "platform/Appearance.h"
#include "ui/UMain.h"
#include "ui/UParams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time of the whole process during `work`, as a share of one core.
double cpuPercent(const std::function<void()>& work)
{
    const double cpu = processCpuMs();
    const double wall = elapsedMs(work);
    return 100.0 * (processCpuMs() - cpu) / wall;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Back and forth along the top row: after each move the actor turns about,
// untimed, so it never reaches the edge of the field.
void turnAbout(Field& field)
{
    field.Turn(true);
    field.Turn(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpAppearance();

    // The window reads and writes its state file in the current directory.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    TfmMain window;
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.FormActivate();
    Field& field = window.FieldState();
    QSlider* speed = window.fmParams->tbSpeed;

    const int actions = 10;
    for (int s = 1; s <= 6; ++s) {
        speed->setValue(s);
        const int nominal = 7 * (80 / s);
        for (const auto& [name, code] : {std::pair{"step", cmdStep}, std::pair{"jump", cmdJump}}) {
            std::vector<double> times;
            for (int i = 0; i < actions; ++i) {
                times.push_back(elapsedMs([&] { field.PerformDirect(code); }));
                turnAbout(field);
            }
            std::printf("%s_speed%d: %.1f ms nominal %d ms\n", name, s, median(times), nominal);
            std::fflush(stdout);
        }
    }

    // The pupil answers after 5 s with a key press.
    QTimer::singleShot(5000, &window, [&window] {
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                           Qt::NoModifier, QStringLiteral("a")));
    });
    const double waiting =
        cpuPercent([&] { window.View().Say(QStringLiteral("Не можу зробити крок."), true, true); });
    std::printf("bubble_wait_cpu: %.2f %%\n", waiting);
    std::fflush(stdout);

    speed->setValue(6);
    const double walking = cpuPercent([&] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            field.PerformDirect(cmdStep);
            turnAbout(field);
        }
    });
    std::printf("animation_cpu_speed6: %.1f %%\n", walking);
    return 0;
}
