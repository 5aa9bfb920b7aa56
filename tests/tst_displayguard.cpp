/*
 * Exercises DisplayModeGuard, which finds, tests and arms an 800 x 600 display mode and later
 * switches to it or restores the screen. The backend is a scripted FakeDisplayModes whose log
 * records each test, switch and restore. Every test builds a FakeDisplay that installs the fake
 * through setDisplayModes for its own lifetime and captures message boxes, while init() replaces
 * the fixture's m_guard so each row starts disarmed. activationChanged, installActivationHook and
 * watchWindowState drive the guard from application activation and window state, and
 * minimiseProgram/restoreProgram act on the top-level windows. Tests that show windows run last,
 * after the hook tests.
 */
#include "fakes/FakeDisplayModes.h"
#include "display/AppActivation.h"
#include "display/DisplayModeGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Makes the guard use `modes` while it lives.
class UseDisplayModes {
public:
    // Only the pointer is passed on, so `modes` must outlive this object. Copying is deleted so
    // the reset to nullptr runs exactly once.
    explicit UseDisplayModes(DisplayModes& modes) { setDisplayModes(&modes); }
    ~UseDisplayModes() { setDisplayModes(nullptr); }
    UseDisplayModes(const UseDisplayModes&) = delete;
    UseDisplayModes& operator=(const UseDisplayModes&) = delete;
};

// A scripted display installed for one test, with the boxes captured.
struct FakeDisplay {
    // Declaration order matters: the log exists before the fake that writes into it, and the fake
    // exists before `use` installs it. Teardown runs in reverse, so the backend is uninstalled
    // before the fake is destroyed.
    QStringList log;
    FakeDisplayModes modes{log};
    UseDisplayModes use{modes};
    MessageBoxCapture boxes;
};

// Splits "WxHxB" at each 'x'. Missing or non-numeric parts become 0 through QStringList::value and
// toInt, so "800x600" yields {800, 600, 0}.
DisplayFormat parseFormat(const QString& text)
{
    const QStringList parts = text.split(u'x');
    return {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()};
}

// The returned lambdas hold `log` by reference, so the list must outlive every call made through
// them.
ProgramWindowActions loggingActions(QStringList& log)
{
    return {[&log] { log << QStringLiteral("restore program"); },
            [&log] {
                log << QStringLiteral("minimise program");
            }};
}

// Becomes the application display name, which the error box test expects as the box caption.
const QString title = QStringLiteral("Тимбрик - Виконавець \"Зіббо\"");

} // namespace

// QTest runs private slots in declaration order, which is what keeps the window-showing tests
// after the hook tests.
class DisplayGuardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void findBestMode_data();
    void findBestMode();
    void prepare_data();
    void prepare();
    void failedTestShowsTheRussianErrorBox();
    void armedModeIsSwitchedOnAtTheNextActivationOnly();
    void apply_data();
    void apply();
    void restoreAnswersTheBackend_data();
    void restoreAnswersTheBackend();
    void activationChange_data();
    void activationChange();
    void installedHookFollowsActivationUntilItsOwnerGoes();
    void resizePreparesOnlyWhenMaximised_data();
    void resizePreparesOnlyWhenMaximised();
    // Showing windows makes the application active for good on the
    // offscreen platform: these come after the tests of the hook.
    void programWindowsAreMinimisedAndRestoredKeepingTheirState();
    void errorBoxStandsAboveTheProgramsWindow_data();
    void errorBoxStandsAboveTheProgramsWindow();
    void watchedWindowPreparesWhenMaximised();
    void nullBackendHasNoModesAndSwitchesNothing();
    void offscreenPlatformGetsTheNullBackend();

private:
    // A single guard shared by all tests. init() swaps in a fresh default one before each row, and
    // tests arm it through setMode.
    DisplayModeGuard m_guard;
};

void DisplayGuardTest::initTestCase()
{
    // A newly built guard must hold a default mode, the same baseline init() restores.
    QCOMPARE(DisplayModeGuard().mode(), DisplayMode{});
    QGuiApplication::setApplicationDisplayName(title);
}

void DisplayGuardTest::init()
{
    // Without this reset, an armed mode left by one row would make the next row's activation
    // switch modes.
    m_guard = DisplayModeGuard{};
}

void DisplayGuardTest::findBestMode_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("chosen");

    // Indices are 0: 640x480x32@85, 1: 800x600x16@100, 2 to 4: 800x600x32 at 60, 75 and 85, 5:
    // 1024x768x32@120. Depth 32 picks index 4 and depth 16 picks index 1. Depth 0 means any depth,
    // so 100 Hz at index 1 wins. Depth 8 finds nothing.
    const QString mixed = QStringLiteral("640x480x32@85 800x600x16@100 800x600x32@60 800x600x32@75 "
                                         "800x600x32@85 1024x768x32@120");
    QTest::newRow("highest rate at 32") << mixed << 32 << 4;
    QTest::newRow("highest rate at 16") << mixed << 16 << 1;
    QTest::newRow("any depth") << mixed << 0 << 1;
    QTest::newRow("depth missing") << mixed << 8 << -1;
    // The first of two equal 75 Hz modes, index 0, is expected, so a later equal rate never
    // displaces an earlier one.
    QTest::newRow("ties: first enumerated")
        << QStringLiteral("800x600x32@75 800x600x32@60 800x600x32@75") << 32 << 0;
    // The interlaced 120 Hz mode is ignored, leaving 70 Hz at index 2 as the best rate.
    QTest::newRow("interlaced skipped despite the highest rate")
        << QStringLiteral("800x600x32@60 800x600x32@120i 800x600x32@70") << 32 << 2;
    QTest::newRow("only interlaced") << QStringLiteral("800x600x32@87i") << 32 << -1;
    // Flags 3 and 6 both contain the bit worth 2, yet 75 Hz at index 2 is chosen. Only a flag
    // value equal to 2 rules a mode out.
    QTest::newRow("flags compared with 2, not as a bit")
        << QStringLiteral("800x600x32@60 800x600x32@72f3 800x600x32@75f6") << 32 << 2;
    QTest::newRow("no 800 x 600") << QStringLiteral("640x480x32@60 1024x768x32@60") << 0 << -1;
    // An empty string parses to an empty list, so the search fails.
    QTest::newRow("no modes") << QString() << 0 << -1;
}

void DisplayGuardTest::findBestMode()
{
    QFETCH(QString, modes);
    QFETCH(int, depth);
    QFETCH(int, chosen);
    FakeDisplay display;
    // ParseModes keeps the text's order, so `chosen` indexes this list directly.
    display.modes.modes = ParseModes(modes);

    // Every field set here matches no candidate. A failed search must leave the record exactly as
    // it was, and a successful one must overwrite it entirely with the chosen mode.
    DisplayMode record;
    record.width = 1280;
    record.refreshHz = 200; // a stale rate must not decide the search
    record.backendMode = 99;
    const DisplayMode before = record;

    // The leading :: reaches the free function, since the slot of the same name would hide it
    // inside the class.
    const bool found = ::findBestMode(record, 800, 600, depth);
    QCOMPARE(found, chosen >= 0);
    if (found)
        QCOMPARE(record, display.modes.modes[chosen]);
    else
        QCOMPARE(record, before);
    // The search only enumerates, so no test or switch may appear in the log.
    QVERIFY(display.log.isEmpty());
}

void DisplayGuardTest::prepare_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("testSucceeds");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("chosen"); // -1: disarmed
    QTest::addColumn<QStringList>("log");

    const QString classic = QStringLiteral("800x600x32@60 800x600x32@75 800x600x32@85 "
                                           "1024x768x32@60 1024x768x32@85");
    QTest::newRow("85 Hz chosen from 60/75/85")
        << classic << "1024x768x32" << true << true << 2 << QStringList{"test 800x600x32@85"};
    QTest::newRow("120 Hz is tested as 100")
        << QStringLiteral("800x600x32@60 800x600x32@120") << "1024x768x32" << true << true << 1
        << QStringList{"test 800x600x32@100"};
    QTest::newRow("100 Hz stays") << QStringLiteral("800x600x32@100") << "1024x768x32" << true
                                  << true << 0 << QStringList{"test 800x600x32@100"};
    QTest::newRow("interlaced never chosen")
        << QStringLiteral("800x600x32@60 800x600x32@100i 800x600x32@72") << "1024x768x32" << true
        << true << 2 << QStringList{"test 800x600x32@72"};
    // No 32-bit 800 x 600 mode exists, so 16 bits is used and the 8-bit and 24-bit modes are
    // ignored. Between the 16-bit modes, 70 Hz at index 3 beats 60 Hz.
    QTest::newRow("16 bits when 32 is missing")
        << QStringLiteral("800x600x8@85 800x600x16@60 800x600x24@75 800x600x16@70") << "1024x768x32"
        << true << true << 3 << QStringList{"test 800x600x16@70"};
    // Depth comes before rate: 32 bits at 60 Hz is preferred to 16 bits at 100 Hz.
    QTest::newRow("32 bits win over a faster 16")
        << QStringLiteral("800x600x16@100 800x600x32@60") << "1024x768x32" << true << true << 1
        << QStringList{"test 800x600x32@60"};
    // A screen already at 800 x 600 with 32 or 16 bits needs no switch: nothing is tested and the
    // guard disarms, yet prepare() returns true. At 24 or 8 bits it searches normally.
    QTest::newRow("already 800 x 600 x 32 disarms")
        << classic << "800x600x32" << true << true << -1 << QStringList{};
    QTest::newRow("already 800 x 600 x 16 disarms")
        << classic << "800x600x16" << true << true << -1 << QStringList{};
    QTest::newRow("800 x 600 x 24 searches")
        << classic << "800x600x24" << true << true << 2 << QStringList{"test 800x600x32@85"};
    QTest::newRow("800 x 600 x 8 searches")
        << classic << "800x600x8" << true << true << 2 << QStringList{"test 800x600x32@85"};
    // A refused test makes prepare() return false and show one box, while the mode stays armed.
    QTest::newRow("failed test stays armed")
        << classic << "1024x768x32" << false << false << 2 << QStringList{"test 800x600x32@85"};
    // The only 800 x 600 mode has 8 bits and is not accepted. Nothing is tested, no box appears,
    // and prepare() fails.
    QTest::newRow("no 800 x 600 at all")
        << QStringLiteral("640x480x32@60 1024x768x32@60 800x600x8@60") << "1024x768x32" << true
        << false << -1 << QStringList{};
    QTest::newRow("no modes at all")
        << QString() << "1024x768x32" << true << false << -1 << QStringList{};
}

void DisplayGuardTest::prepare()
{
    QFETCH(QString, modes);
    QFETCH(QString, current);
    QFETCH(bool, testSucceeds);
    QFETCH(bool, result);
    QFETCH(int, chosen);
    QFETCH(QStringList, log);
    FakeDisplay display;
    display.modes.modes = ParseModes(modes);
    display.modes.format = parseFormat(current);
    display.modes.testSucceeds = testSucceeds;

    // A record armed by an earlier resize, to see that each preparation
    // starts by disarming it.
    DisplayMode armed = display.modes.modes.value(0);
    armed.armed = true;
    // Arms the guard first, so the checks show whether prepare() disarms it when no switch is
    // needed.
    m_guard.setMode(armed);

    QCOMPARE(m_guard.prepare(), result);
    QCOMPARE(display.log, log);
    // A box appears only when the backend refuses the test.
    QCOMPARE(display.boxes.boxes.size(), testSucceeds ? 0 : 1);
    // A disarmed guard must hold the current screen format. For example, "800x600x16" leaves width
    // 800, height 600 and 16 bits.
    if (chosen < 0) {
        const DisplayFormat screen = parseFormat(current);
        QVERIFY(!m_guard.mode().armed);
        QCOMPARE(m_guard.mode().width, std::uint32_t(screen.width));
        QCOMPARE(m_guard.mode().height, std::uint32_t(screen.height));
        QCOMPARE(m_guard.mode().bitsPerPixel, std::uint32_t(screen.bitsPerPixel));
    } else {
        // An armed guard must hold the chosen mode with its rate capped at 100 and `armed` set.
        DisplayMode expected = display.modes.modes[chosen];
        expected.refreshHz = std::min(expected.refreshHz, 100u);
        expected.armed = true;
        QCOMPARE(m_guard.mode(), expected);
    }
}

void DisplayGuardTest::failedTestShowsTheRussianErrorBox()
{
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@60"));
    display.modes.testSucceeds = false;

    // A single candidate with a refused test: prepare() fails after showing exactly one error box.
    QVERIFY(!m_guard.prepare());
    QCOMPARE(display.boxes.boxes.size(), 1);
    const CapturedBox& box = display.boxes.boxes.first();
    QCOMPARE(box.caption, title);
    QCOMPARE(box.icon, MessageIcon::Error);
    QCOMPARE(box.text,
             QString::fromUtf8("Ошибка! Не удается перейти в графический режим 800\u0445600. "
                               "Установите этот режим вручную и повторите запуск "
                               "программы."));

    // Still armed: every activation tries the switch again, silently.
    activationChanged(m_guard, true, loggingActions(display.log));
    activationChanged(m_guard, true, loggingActions(display.log));
    // Each activation retries the switch, giving two switch entries, but no further box is shown.
    QCOMPARE(display.log.count(QStringLiteral("switch 800x600x32@60")), 2);
    QCOMPARE(display.boxes.boxes.size(), 1);
}

void DisplayGuardTest::errorBoxStandsAboveTheProgramsWindow_data()
{
    // Rows vary whether a top-level window is shown and whether it stays on top. The box should
    // take that window as parent and carry the same stays-on-top hint.
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("staysOnTop");
    QTest::newRow("main window on top") << true << true;
    QTest::newRow("ordinary window") << true << false;
    QTest::newRow("no window yet") << false << false;
}

void DisplayGuardTest::errorBoxStandsAboveTheProgramsWindow()
{
    QFETCH(bool, windowShown);
    QFETCH(bool, staysOnTop);
    // A bare fake with no MessageBoxCapture, so the real QMessageBox is shown and can be
    // inspected.
    QStringList log;
    FakeDisplayModes modes(log);
    UseDisplayModes use(modes);
    modes.modes = ParseModes(QStringLiteral("800x600x32@60"));
    modes.testSucceeds = false;

    QWidget window(nullptr, staysOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    if (windowShown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The real box, looked at and closed from inside its own event loop.
    bool shown = false;
    QWidget* owner = nullptr;
    Qt::WindowFlags flags;
    bool visible = false;
    // The modal box runs its own event loop inside prepare(). A 10 ms timer finds it, records its
    // parent, flags and visibility, and accepts it so prepare() can return.
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        shown = true;
        owner = box->parentWidget();
        flags = box->windowFlags();
        visible = box->isVisible();
        box->accept();
    });
    look.start();
    // Returns only after the timer has accepted the box, so the values recorded by the timer are
    // final when checked.
    QVERIFY(!m_guard.prepare());
    QVERIFY(shown);
    QVERIFY(visible);
    // With no window shown, the box is expected to have no parent.
    QCOMPARE(owner, windowShown ? &window : nullptr);
    QCOMPARE(flags.testFlag(Qt::WindowStaysOnTopHint), staysOnTop);
}

void DisplayGuardTest::armedModeIsSwitchedOnAtTheNextActivationOnly()
{
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@60 800x600x32@120"));

    // Maximising tests 120 Hz as 100 and arms it without switching.
    QVERIFY(m_guard.prepareForWindowState(Qt::WindowMaximized));
    QCOMPARE(display.log, QStringList{"test 800x600x32@100"});

    activationChanged(m_guard, false, loggingActions(display.log));
    activationChanged(m_guard, true, loggingActions(display.log));
    // Deactivation restores the screen and minimises the program. The switch to the armed mode
    // happens only at the next activation, before the program windows are restored.
    QCOMPARE(display.log, (QStringList{"test 800x600x32@100", "restore", "minimise program",
                                       "switch 800x600x32@100", "restore program"}));
}

void DisplayGuardTest::apply_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("switchSucceeds");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("log");
    // A disarmed guard answers true without touching the backend. An armed one returns whatever
    // the backend says to the switch.
    QTest::newRow("disarmed") << false << false << true << QStringList{};
    QTest::newRow("armed") << true << true << true << QStringList{"switch 800x600x16@75"};
    QTest::newRow("armed, refused")
        << true << false << false << QStringList{"switch 800x600x16@75"};
}

void DisplayGuardTest::apply()
{
    QFETCH(bool, armed);
    QFETCH(bool, switchSucceeds);
    QFETCH(bool, result);
    QFETCH(QStringList, log);
    FakeDisplay display;
    display.modes.switchSucceeds = switchSucceeds;
    DisplayMode mode = ParseModes(QStringLiteral("800x600x16@75")).first();
    mode.armed = armed;
    m_guard.setMode(mode);

    // The logged switch carries the mode as set, 800x600x16@75.
    QCOMPARE(m_guard.apply(), result);
    QCOMPARE(display.log, log);
}

void DisplayGuardTest::restoreAnswersTheBackend_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("given back") << true;
    QTest::newRow("refused") << false;
}

void DisplayGuardTest::restoreAnswersTheBackend()
{
    QFETCH(bool, succeeds);
    FakeDisplay display;
    display.modes.restoreSucceeds = succeeds;
    // The backend is always asked to restore, and its answer is returned unchanged.
    QCOMPARE(m_guard.restore(), succeeds);
    QCOMPARE(display.log, QStringList{"restore"});
}

void DisplayGuardTest::activationChange_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QStringList>("log");
    // Activation switches an armed mode before restoring the program. Deactivation restores the
    // screen and minimises the program whether the guard is armed or not.
    QTest::newRow("activated, armed")
        << true << true << QStringList{"switch 800x600x32@85", "restore program"};
    QTest::newRow("activated, disarmed") << false << true << QStringList{"restore program"};
    QTest::newRow("deactivated, armed")
        << true << false << QStringList{"restore", "minimise program"};
    QTest::newRow("deactivated, disarmed")
        << false << false << QStringList{"restore", "minimise program"};
}

void DisplayGuardTest::activationChange()
{
    QFETCH(bool, armed);
    QFETCH(bool, active);
    QFETCH(QStringList, log);
    FakeDisplay display;
    DisplayMode mode = ParseModes(QStringLiteral("800x600x32@85")).first();
    mode.armed = armed;
    m_guard.setMode(mode);

    activationChanged(m_guard, active, loggingActions(display.log));
    QCOMPARE(display.log, log);
}

void DisplayGuardTest::installedHookFollowsActivationUntilItsOwnerGoes()
{
    FakeDisplay display;
    auto owner = std::make_unique<QObject>();
    // The hook is tied to `owner`: after that object is destroyed, state changes no longer reach
    // the guard or the actions.
    installActivationHook(owner.get(), m_guard, loggingActions(display.log));
    // The offscreen platform never changes the application state by itself;
    // the signal is what the platform would send.
    auto change = [](Qt::ApplicationState state) {
        emit qGuiApp->applicationStateChanged(state);
    };

    change(Qt::ApplicationActive);
    change(Qt::ApplicationInactive);
    change(Qt::ApplicationHidden); // still not active: no second minimise
    change(Qt::ApplicationActive);
    // Active restores the program, Inactive restores the screen and minimises, Hidden adds
    // nothing, and Active restores again. Nothing is armed, so no switch is logged.
    QCOMPARE(display.log,
             (QStringList{"restore program", "restore", "minimise program", "restore program"}));

    owner.reset();
    change(Qt::ApplicationInactive);
    // The count stays at four because the hook was removed together with its owner.
    QCOMPARE(display.log.size(), 4);
}

void DisplayGuardTest::resizePreparesOnlyWhenMaximised_data()
{
    QTest::addColumn<Qt::WindowStates>("state");
    QTest::addColumn<bool>("prepared");
    // Only a maximised state that is not also minimised qualifies. The active bit does not matter,
    // and full screen alone does not count.
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << true;
    QTest::newRow("maximised and active") << (Qt::WindowMaximized | Qt::WindowActive) << true;
    QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << false;
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false;
    QTest::newRow("minimised from maximised")
        << (Qt::WindowMinimized | Qt::WindowMaximized) << false;
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen) << false;
}

void DisplayGuardTest::resizePreparesOnlyWhenMaximised()
{
    QFETCH(Qt::WindowStates, state);
    QFETCH(bool, prepared);
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@75"));

    QCOMPARE(m_guard.prepareForWindowState(state), prepared);
    QCOMPARE(m_guard.mode().armed, prepared);
    QCOMPARE(display.log, prepared ? QStringList{"test 800x600x32@75"} : QStringList{});
    // A state that does not qualify returns false before any enumeration, so enumerations stays 0.
    QCOMPARE(display.modes.enumerations > 0, prepared);
}

void DisplayGuardTest::programWindowsAreMinimisedAndRestoredKeepingTheirState()
{
    // Minimising reaches only the shown windows. Restoring returns each window to its earlier
    // state, so the maximised one is maximised again and the hidden one stays hidden.
    QWidget normal;
    QWidget maximised;
    QWidget hidden;
    normal.show();
    maximised.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&normal));
    QVERIFY(QTest::qWaitForWindowExposed(&maximised));

    minimiseProgram();
    QVERIFY(normal.isMinimized());
    QVERIFY(maximised.isMinimized());
    QVERIFY(!hidden.isVisible());
    QVERIFY(!hidden.isMinimized());

    restoreProgram();
    QVERIFY(!normal.isMinimized());
    QVERIFY(!normal.isMaximized());
    QVERIFY(!maximised.isMinimized());
    QVERIFY(maximised.isMaximized());
    QVERIFY(normal.isVisible());
    QVERIFY(!hidden.isVisible());
}

void DisplayGuardTest::watchedWindowPreparesWhenMaximised()
{
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@75"));
    QWidget window;
    // Ties the window's state changes to the guard.
    watchWindowState(&window, m_guard);

    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A normal-sized window neither arms the guard nor tests a mode.
    QVERIFY(!m_guard.mode().armed);
    QCOMPARE(display.log, QStringList{});

    // The guard is checked straight after setWindowState, with no event loop turn, so the watcher
    // is expected to react synchronously.
    window.setWindowState(Qt::WindowMaximized);
    QVERIFY(m_guard.mode().armed);
    QVERIFY(display.log.contains(QStringLiteral("test 800x600x32@75")));

    // A window that is no longer maximised prepares nothing.
    const qsizetype tests = display.log.size();
    // Leaving the maximised state adds no new test to the log.
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(display.log.size(), tests);
}

void DisplayGuardTest::nullBackendHasNoModesAndSwitchesNothing()
{
    NullDisplayModes null;
    UseDisplayModes use(null);
    DisplayMode record;
    // The null backend offers no modes, so the search fails and the record stays
    // default-constructed.
    QVERIFY(!::findBestMode(record, 800, 600, 0));
    QCOMPARE(record, DisplayMode{});
    // An armed 800 x 600 mode, so apply() really asks the backend to switch. The null backend
    // reports success for both the switch and the restore.
    m_guard.setMode(DisplayMode{800, 600, 32, 60, 0, true});
    QVERIFY(m_guard.apply());
    QVERIFY(m_guard.restore());
}

void DisplayGuardTest::offscreenPlatformGetsTheNullBackend()
{
    // Only the offscreen platform's choice of backend is checked; any other platform skips the
    // test.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("checks the choice of backend on the offscreen platform");
    const std::unique_ptr<DisplayModes> modes = createPlatformDisplayModes();
    QVERIFY(dynamic_cast<NullDisplayModes*>(modes.get()));
}

// QTEST_MAIN creates a QApplication because QtWidgets is included, and the widget and message box
// tests need it.
QTEST_MAIN(DisplayGuardTest)
#include "tst_displayguard.moc"
