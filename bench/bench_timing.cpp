// How the real field keeps time: the length of a step and of a jump at every
// speed against the nominal 7 × (80 div speed) ms, and the processor time the
// program takes while the actor waits for the pupil and while it walks.
// First of all, the first jump and the first step after the start against
// later ones: when their frame 1 is painted after the command, and how long
// it stays (first_jump_frame1_late_ms: how much later than usual it came).
// Runs the real main window with the real clock, on the offscreen platform
// unless another one is chosen.

#include "display/AppActivation.h"
#include "display/DisplayModeGuard.h"
#include "field/FieldView.h"
#include "platform/Appearance.h"
#include "platform/PictureBox.h"
#include "ui/MainWindow.h"
#include "ui/RoundedButton.h"
#include "ui/SpeedPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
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
    field.turn(true);
    field.turn(true);
}

// Notes when each frame of the actor is painted, in ms since Start().
class FramePaints : public QObject {
public:
    explicit FramePaints(PictureBox* actor) : m_actor(actor) { actor->installEventFilter(this); }

    void Start()
    {
        m_paints.clear();
        m_clock.start();
    }
    // When `frame` was first painted, and for how long until the next frame.
    std::pair<double, double> Frame(int frame) const
    {
        for (std::size_t i = 0; i < m_paints.size(); ++i) {
            if (m_paints[i].second != frame)
                continue;
            for (std::size_t j = i + 1; j < m_paints.size(); ++j)
                if (m_paints[j].second != frame)
                    return {m_paints[i].first, m_paints[j].first - m_paints[i].first};
            return {m_paints[i].first, -1};
        }
        return {-1, -1};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_actor && event->type() == QEvent::Paint && m_clock.isValid())
            m_paints.emplace_back(double(m_clock.nsecsElapsed()) / 1e6,
                                  m_actor->Animation().currentFrame());
        return false;
    }

private:
    PictureBox* m_actor;
    QElapsedTimer m_clock;
    std::vector<std::pair<double, int>> m_paints;
};

// A left click in the middle of a button, as the pupil gives it.
void click(QWidget* button)
{
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
}

// The first action of a kind after the start against later ones, at speed 1,
// each from a click on its button.
void firstActionFigures(Field& field, FramePaints& paints, const char* name, QWidget* button)
{
    std::vector<std::pair<double, double>> frames;
    for (int i = 0; i < 7; ++i) {
        paints.Start();
        click(button);
        frames.push_back(paints.Frame(1));
        turnAbout(field);
    }
    // The first two go one way and back: each direction's first time.
    std::vector<double> at, shown;
    for (std::size_t i = 2; i < frames.size(); ++i) {
        at.push_back(frames[i].first);
        shown.push_back(frames[i].second);
    }
    std::printf("first_%s_frame1_at: %.1f ms later ones %.1f ms\n", name, frames[0].first,
                median(at));
    std::printf("first_%s_frame1_shown: %.1f ms later ones %.1f ms\n", name, frames[0].second,
                median(shown));
    std::printf("first_%s_frame1_late_ms: %.1f ms\n", name, frames[0].first - median(at));
    std::printf("second_%s_frame1_late_ms: %.1f ms\n", name, frames[1].first - median(at));
    std::fflush(stdout);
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

    // Wired as the entry wires it.
    DisplayModeGuard displayGuard;
    MainWindow window;
    installDisplayHooks(&window, displayGuard);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.onActivated();
    Field& field = window.field();
    QSlider* speed = window.speedPanel->speedSlider;

    {
        FramePaints paints(window.actorPicture);
        firstActionFigures(field, paints, "jump", window.jumpButton);
        firstActionFigures(field, paints, "step", window.stepButton);
    }

    const int actions = 10;
    for (int s = 1; s <= 6; ++s) {
        speed->setValue(s);
        const int nominal = 7 * (80 / s);
        for (const auto& [name, code] :
             {std::pair{"step", Command::Step}, std::pair{"jump", Command::Jump}}) {
            std::vector<double> times;
            for (int i = 0; i < actions; ++i) {
                times.push_back(elapsedMs([&] { field.performDirect(code); }));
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
    const double waiting = cpuPercent(
        [&] { window.fieldView().say(QStringLiteral("Не можу зробити крок."), true, true); });
    std::printf("bubble_wait_cpu: %.2f %%\n", waiting);
    std::fflush(stdout);

    speed->setValue(6);
    const double walking = cpuPercent([&] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            field.performDirect(Command::Step);
            turnAbout(field);
        }
    });
    std::printf("animation_cpu_speed6: %.1f %%\n", walking);
    return 0;
}
