/*
 * Drives the video-mode helpers through a scripted FakeDisplayModes backend and checks both their
 * return values and the log of test, switch and restore calls the fake records. Each test builds a
 * FakeDisplay, which installs the fake as the current backend for its own lifetime and captures
 * message boxes. init() resets the global VideoMode record so an armed mode cannot leak from one
 * row into the next. The tests follow the mode from the search for an 800 x 600 candidate, through
 * preparing and arming it, to switching on activation and restoring on deactivation. Tests that
 * show real windows are declared last, because showing them leaves the application active on the
 * offscreen platform.
 */
#include "fakes/FakeDisplayModes.h"
#include "startup/AppActivation.h"
#include "startup/CheckVideo.h"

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
    // Only the pointer is handed over, so `modes` must outlive this object. Copying is deleted so
    // that the reset to nullptr happens exactly once.
    explicit UseDisplayModes(DisplayModes& modes) { SetDisplayModes(&modes); }
    ~UseDisplayModes() { SetDisplayModes(nullptr); }
    UseDisplayModes(const UseDisplayModes&) = delete;
    UseDisplayModes& operator=(const UseDisplayModes&) = delete;
};

// A scripted display installed for one test, with the boxes captured.
struct FakeDisplay {
    // Members are built in declaration order: the log, then the fake that writes into it, then
    // `use`, which installs the fake. Destruction runs in reverse, so the backend is uninstalled
    // before the fake goes away.
    QStringList log;
    FakeDisplayModes modes{log};
    UseDisplayModes use{modes};
    MessageBoxCapture boxes;
};

// Splits "WxHxB" at each 'x'. A missing or non-numeric part becomes 0 through QStringList::value
// and toInt, so "800x600" gives {800, 600, 0}.
DisplayFormat parseFormat(const QString& text)
{
    const QStringList parts = text.split(u'x');
    return {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()};
}

// Both lambdas capture `log` by reference, so the list must outlive every call of the returned
// actions. The tests read the log afterwards to see which action ran and in what order.
ProgramWindowActions loggingActions(QStringList& log)
{
    return {[&log] { log << QStringLiteral("restore program"); },
            [&log] {
                log << QStringLiteral("minimise program");
            }};
}

// initTestCase sets this as the application display name, and the error box test expects it as the
// box caption.
const QString title = QStringLiteral("Тимбрик - Виконавець \"Зіббо\"");

} // namespace

// QTest runs private slots in declaration order, which the comment on the window tests relies on.
class CheckVideoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void findBestMode_data();
    void findBestMode();
    void prepareVideoMode_data();
    void prepareVideoMode();
    void failedTestShowsTheRussianErrorBox();
    void armedModeIsSwitchedOnAtTheNextActivationOnly();
    void applyVideoMode_data();
    void applyVideoMode();
    void restoreVideoModeAnswersTheBackend_data();
    void restoreVideoModeAnswersTheBackend();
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
    void nullBackendHasNoModesAndSwitchesNothing();
    void offscreenPlatformGetsTheNullBackend();
};

void CheckVideoTest::initTestCase()
{
    // Confirms that the global record starts out default-constructed before any test writes to it.
    QCOMPARE(VideoMode, DisplayMode{});
    QGuiApplication::setApplicationDisplayName(title);
}

void CheckVideoTest::init()
{
    // Clears the shared global before every row, so an armed record left by one test cannot make
    // the next test switch modes.
    VideoMode = DisplayMode{};
}

void CheckVideoTest::findBestMode_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("chosen");

    // Indices are 0: 640x480x32@85, 1: 800x600x16@100, 2 to 4: 800x600x32 at 60, 75 and 85, 5:
    // 1024x768x32@120. At depth 32 the pick is index 4. At depth 16 it is index 1. Depth 0 accepts
    // any depth, so 100 Hz at index 1 beats 85 Hz. No 8-bit 800 x 600 mode exists.
    const QString mixed = QStringLiteral("640x480x32@85 800x600x16@100 800x600x32@60 800x600x32@75 "
                                         "800x600x32@85 1024x768x32@120");
    QTest::newRow("highest rate at 32") << mixed << 32 << 4;
    QTest::newRow("highest rate at 16") << mixed << 16 << 1;
    QTest::newRow("any depth") << mixed << 0 << 1;
    QTest::newRow("depth missing") << mixed << 8 << -1;
    // Equal rates keep the earliest mode: index 0 is expected, so the later 75 Hz mode at index 2
    // does not replace it.
    QTest::newRow("ties: first enumerated")
        << QStringLiteral("800x600x32@75 800x600x32@60 800x600x32@75") << 32 << 0;
    // The 120 Hz mode marked i is passed over. The best remaining rate is 70 Hz, at index 2.
    QTest::newRow("interlaced skipped despite the highest rate")
        << QStringLiteral("800x600x32@60 800x600x32@120i 800x600x32@70") << 32 << 2;
    QTest::newRow("only interlaced") << QStringLiteral("800x600x32@87i") << 32 << -1;
    // Flag values 3 and 6 both contain the bit worth 2, yet neither mode is skipped: 75 Hz at
    // index 2 is expected. Only a flag value equal to 2 excludes a mode.
    QTest::newRow("flags compared with 2, not as a bit")
        << QStringLiteral("800x600x32@60 800x600x32@72f3 800x600x32@75f6") << 32 << 2;
    QTest::newRow("no 800 x 600") << QStringLiteral("640x480x32@60 1024x768x32@60") << 0 << -1;
    // An empty string parses to no modes, so the search finds nothing.
    QTest::newRow("no modes") << QString() << 0 << -1;
}

void CheckVideoTest::findBestMode()
{
    QFETCH(QString, modes);
    QFETCH(int, depth);
    QFETCH(int, chosen);
    FakeDisplay display;
    // ParseModes keeps the order of the text, so the `chosen` column indexes this list directly.
    display.modes.modes = ParseModes(modes);

    // The record starts with a width, a rate and a backend mode that match no candidate. On
    // failure it must come back unchanged. On success it must equal the chosen mode field for
    // field, so no stale value survives.
    DisplayMode record;
    record.dmPelsWidth = 1280;
    record.dmDisplayFrequency = 200; // a stale rate must not decide the search
    record.backendMode = 99;
    const DisplayMode before = record;

    const bool found = FindBestMode(record, 800, 600, depth);
    QCOMPARE(found, chosen >= 0);
    if (found)
        QCOMPARE(record, display.modes.modes[chosen]);
    else
        QCOMPARE(record, before);
    // Searching only enumerates modes. It must neither test nor switch one, so the log stays
    // empty.
    QVERIFY(display.log.isEmpty());
}

void CheckVideoTest::prepareVideoMode_data()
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
    // The tested and stored rate is capped at 100, so a 120 Hz mode is tested as 100 while an
    // exact 100 Hz mode stays as it is.
    QTest::newRow("120 Hz is tested as 100")
        << QStringLiteral("800x600x32@60 800x600x32@120") << "1024x768x32" << true << true << 1
        << QStringList{"test 800x600x32@100"};
    QTest::newRow("100 Hz stays") << QStringLiteral("800x600x32@100") << "1024x768x32" << true
                                  << true << 0 << QStringList{"test 800x600x32@100"};
    QTest::newRow("interlaced never chosen")
        << QStringLiteral("800x600x32@60 800x600x32@100i 800x600x32@72") << "1024x768x32" << true
        << true << 2 << QStringList{"test 800x600x32@72"};
    // With no 32-bit 800 x 600 mode, the 8-bit and 24-bit modes are ignored and 16 bits is used.
    // Of the two 16-bit modes, 70 Hz at index 3 beats 60 Hz.
    QTest::newRow("16 bits when 32 is missing")
        << QStringLiteral("800x600x8@85 800x600x16@60 800x600x24@75 800x600x16@70") << "1024x768x32"
        << true << true << 3 << QStringList{"test 800x600x16@70"};
    // Depth outranks rate: 32 bits at 60 Hz is taken over 16 bits at 100 Hz.
    QTest::newRow("32 bits win over a faster 16")
        << QStringLiteral("800x600x16@100 800x600x32@60") << "1024x768x32" << true << true << 1
        << QStringList{"test 800x600x32@60"};
    // If the screen already shows 800 x 600 at 32 or 16 bits, nothing is tested and the record is
    // disarmed, yet the call still returns true. At 24 or 8 bits the search runs as usual.
    QTest::newRow("already 800 x 600 x 32 disarms")
        << classic << "800x600x32" << true << true << -1 << QStringList{};
    QTest::newRow("already 800 x 600 x 16 disarms")
        << classic << "800x600x16" << true << true << -1 << QStringList{};
    QTest::newRow("800 x 600 x 24 searches")
        << classic << "800x600x24" << true << true << 2 << QStringList{"test 800x600x32@85"};
    QTest::newRow("800 x 600 x 8 searches")
        << classic << "800x600x8" << true << true << 2 << QStringList{"test 800x600x32@85"};
    // A refused test makes the call return false and show one box, but the record stays armed with
    // the chosen mode.
    QTest::newRow("failed test stays armed")
        << classic << "1024x768x32" << false << false << 2 << QStringList{"test 800x600x32@85"};
    // The only 800 x 600 mode here has 8 bits and is not accepted. Nothing is tested, and
    // preparation fails without showing a box.
    QTest::newRow("no 800 x 600 at all")
        << QStringLiteral("640x480x32@60 1024x768x32@60 800x600x8@60") << "1024x768x32" << true
        << false << -1 << QStringList{};
    QTest::newRow("no modes at all")
        << QString() << "1024x768x32" << true << false << -1 << QStringList{};
}

void CheckVideoTest::prepareVideoMode()
{
    QFETCH(QString, modes);
    QFETCH(QString, current);
    QFETCH(bool, testSucceeds);
    QFETCH(bool, result);
    QFETCH(int, chosen);
    QFETCH(QStringList, log);
    FakeDisplay display;
    display.modes.modes = ParseModes(modes);
    display.modes.current = parseFormat(current);
    display.modes.testSucceeds = testSucceeds;

    // A record armed by an earlier resize, to see that each preparation
    // starts by disarming it.
    VideoMode = display.modes.modes.value(0);
    // Setting dmFields to DisplayModeFields is what marks a record armed; 0 marks it disarmed, as
    // the checks below compare.
    VideoMode.dmFields = DisplayModeFields;

    // PrepareVideoMode is handed the global itself, so the checks below read VideoMode after the
    // call.
    QCOMPARE(PrepareVideoMode(VideoMode), result);
    QCOMPARE(display.log, log);
    // A box is expected only when the backend refuses the test.
    QCOMPARE(display.boxes.boxes.size(), testSucceeds ? 0 : 1);
    // A disarmed record must hold the current screen format with no fields set. For example,
    // current "800x600x32" leaves 800, 600 and 32 in it.
    if (chosen < 0) {
        const DisplayFormat screen = parseFormat(current);
        QCOMPARE(VideoMode.dmFields, 0u);
        QCOMPARE(VideoMode.dmPelsWidth, std::uint32_t(screen.width));
        QCOMPARE(VideoMode.dmPelsHeight, std::uint32_t(screen.height));
        QCOMPARE(VideoMode.dmBitsPerPel, std::uint32_t(screen.bitsPerPixel));
    } else {
        // An armed record must equal the chosen mode with its rate capped at 100 (120 becomes 100,
        // 85 stays 85) and the arming fields set.
        DisplayMode expected = display.modes.modes[chosen];
        expected.dmDisplayFrequency = std::min(expected.dmDisplayFrequency, 100u);
        expected.dmFields = DisplayModeFields;
        QCOMPARE(VideoMode, expected);
    }
}

void CheckVideoTest::failedTestShowsTheRussianErrorBox()
{
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@60"));
    display.modes.testSucceeds = false;

    // With a single candidate and a refused test, preparation fails after showing exactly one
    // error box.
    QVERIFY(!PrepareVideoMode(VideoMode));
    QCOMPARE(display.boxes.boxes.size(), 1);
    const CapturedBox& box = display.boxes.boxes.first();
    QCOMPARE(box.caption, title);
    QCOMPARE(box.icon, MessageIcon::Error);
    QCOMPARE(box.text,
             QString::fromUtf8("Ошибка! Не удается перейти в графический режим 800\u0445600. "
                               "Установите этот режим вручную и повторите запуск "
                               "программы."));

    // Still armed: every activation tries the switch again, silently.
    AppActivationChanged(true, loggingActions(display.log));
    AppActivationChanged(true, loggingActions(display.log));
    // Each activation switches again, giving two switch entries, but neither adds a box: the error
    // appears only during preparation.
    QCOMPARE(display.log.count(QStringLiteral("switch 800x600x32@60")), 2);
    QCOMPARE(display.boxes.boxes.size(), 1);
}

void CheckVideoTest::errorBoxStandsAboveTheProgramsWindow_data()
{
    // Rows vary whether a top-level window is shown and whether it stays on top. The box is
    // expected to take that window as its parent and to copy the stays-on-top hint.
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("staysOnTop");
    QTest::newRow("main window on top") << true << true;
    QTest::newRow("ordinary window") << true << false;
    QTest::newRow("no window yet") << false << false;
}

void CheckVideoTest::errorBoxStandsAboveTheProgramsWindow()
{
    QFETCH(bool, windowShown);
    QFETCH(bool, staysOnTop);
    // A bare fake with no MessageBoxCapture, so the real QMessageBox comes up and can be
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
    // The modal box blocks PrepareVideoMode inside its own event loop. A 10 ms timer therefore
    // polls for it, records its parent, flags and visibility, then accepts it so the call can
    // return.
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
    // Returns only after the timer has accepted the box, so `shown` is already settled when it is
    // checked.
    QVERIFY(!PrepareVideoMode(VideoMode));
    QVERIFY(shown);
    QVERIFY(visible);
    // With no window shown, the box is expected to have no parent.
    QCOMPARE(owner, windowShown ? &window : nullptr);
    QCOMPARE(flags.testFlag(Qt::WindowStaysOnTopHint), staysOnTop);
}

void CheckVideoTest::armedModeIsSwitchedOnAtTheNextActivationOnly()
{
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@60 800x600x32@120"));

    // A maximised resize tests 120 Hz as 100 and arms that mode without switching to it.
    QVERIFY(PrepareVideoModeOnResize(Qt::WindowMaximized));
    QCOMPARE(display.log, QStringList{"test 800x600x32@100"});

    AppActivationChanged(false, loggingActions(display.log));
    AppActivationChanged(true, loggingActions(display.log));
    // Deactivation restores the screen and minimises the program. Only the following activation
    // switches to the armed mode, and it does so before restoring the program windows.
    QCOMPARE(display.log, (QStringList{"test 800x600x32@100", "restore", "minimise program",
                                       "switch 800x600x32@100", "restore program"}));
}

void CheckVideoTest::applyVideoMode_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("switchSucceeds");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("log");
    // A disarmed record returns true without calling the backend. An armed one returns the
    // backend's answer to the switch.
    QTest::newRow("disarmed") << false << false << true << QStringList{};
    QTest::newRow("armed") << true << true << true << QStringList{"switch 800x600x16@75"};
    QTest::newRow("armed, refused")
        << true << false << false << QStringList{"switch 800x600x16@75"};
}

void CheckVideoTest::applyVideoMode()
{
    QFETCH(bool, armed);
    QFETCH(bool, switchSucceeds);
    QFETCH(bool, result);
    QFETCH(QStringList, log);
    FakeDisplay display;
    display.modes.switchSucceeds = switchSucceeds;
    VideoMode = ParseModes(QStringLiteral("800x600x16@75")).first();
    // Only dmFields decides whether the record counts as armed; the mode values come from the
    // parsed text.
    VideoMode.dmFields = armed ? DisplayModeFields : 0;

    QCOMPARE(ApplyVideoMode(VideoMode), result);
    QCOMPARE(display.log, log);
}

void CheckVideoTest::restoreVideoModeAnswersTheBackend_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("given back") << true;
    QTest::newRow("refused") << false;
}

void CheckVideoTest::restoreVideoModeAnswersTheBackend()
{
    QFETCH(bool, succeeds);
    FakeDisplay display;
    display.modes.restoreSucceeds = succeeds;
    // The backend is asked to restore once, and its answer is returned unchanged.
    QCOMPARE(RestoreVideoMode(), succeeds);
    QCOMPARE(display.log, QStringList{"restore"});
}

void CheckVideoTest::activationChange_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QStringList>("log");
    // On activation an armed record is switched before the program is restored. On deactivation
    // the screen is restored and the program minimised, armed or not.
    QTest::newRow("activated, armed")
        << true << true << QStringList{"switch 800x600x32@85", "restore program"};
    QTest::newRow("activated, disarmed") << false << true << QStringList{"restore program"};
    QTest::newRow("deactivated, armed")
        << true << false << QStringList{"restore", "minimise program"};
    QTest::newRow("deactivated, disarmed")
        << false << false << QStringList{"restore", "minimise program"};
}

void CheckVideoTest::activationChange()
{
    QFETCH(bool, armed);
    QFETCH(bool, active);
    QFETCH(QStringList, log);
    FakeDisplay display;
    VideoMode = ParseModes(QStringLiteral("800x600x32@85")).first();
    VideoMode.dmFields = armed ? DisplayModeFields : 0;

    AppActivationChanged(active, loggingActions(display.log));
    QCOMPARE(display.log, log);
}

void CheckVideoTest::installedHookFollowsActivationUntilItsOwnerGoes()
{
    FakeDisplay display;
    auto owner = std::make_unique<QObject>();
    // The hook is tied to `owner`: once that object is destroyed, state changes no longer reach
    // the actions.
    InstallAppActivationHook(owner.get(), loggingActions(display.log));
    // The offscreen platform never changes the application state by itself;
    // the signal is what the platform would send.
    auto change = [](Qt::ApplicationState state) {
        emit qGuiApp->applicationStateChanged(state);
    };

    change(Qt::ApplicationActive);
    change(Qt::ApplicationInactive);
    change(Qt::ApplicationHidden); // still not active: no second minimise
    change(Qt::ApplicationActive);
    // Four entries: the first Active restores the program, Inactive restores the screen and
    // minimises, Hidden adds nothing, and the second Active restores again. Nothing is armed, so
    // no switch appears.
    QCOMPARE(display.log,
             (QStringList{"restore program", "restore", "minimise program", "restore program"}));

    owner.reset();
    change(Qt::ApplicationInactive);
    // Still four entries: the hook went away with its owner.
    QCOMPARE(display.log.size(), 4);
}

void CheckVideoTest::resizePreparesOnlyWhenMaximised_data()
{
    QTest::addColumn<Qt::WindowStates>("state");
    QTest::addColumn<bool>("prepared");
    // Only a state that has the maximised bit and lacks the minimised bit qualifies. Full screen
    // alone does not count, and extra bits such as active change nothing.
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << true;
    QTest::newRow("maximised and active") << (Qt::WindowMaximized | Qt::WindowActive) << true;
    QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << false;
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false;
    QTest::newRow("minimised from maximised")
        << (Qt::WindowMinimized | Qt::WindowMaximized) << false;
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen) << false;
}

void CheckVideoTest::resizePreparesOnlyWhenMaximised()
{
    QFETCH(Qt::WindowStates, state);
    QFETCH(bool, prepared);
    FakeDisplay display;
    display.modes.modes = ParseModes(QStringLiteral("800x600x32@75"));

    QCOMPARE(PrepareVideoModeOnResize(state), prepared);
    QCOMPARE(VideoMode.dmFields, prepared ? DisplayModeFields : 0u);
    QCOMPARE(display.log, prepared ? QStringList{"test 800x600x32@75"} : QStringList{});
    // An unqualified state returns false without even enumerating modes, so enumerations stays 0.
    QCOMPARE(display.modes.enumerations > 0, prepared);
}

void CheckVideoTest::programWindowsAreMinimisedAndRestoredKeepingTheirState()
{
    // Minimising affects only the shown windows. Restoring brings each one back to its former
    // state, so the maximised window is maximised again and the never-shown one stays hidden.
    QWidget normal;
    QWidget maximised;
    QWidget hidden;
    normal.show();
    maximised.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&normal));
    QVERIFY(QTest::qWaitForWindowExposed(&maximised));

    MinimiseProgram();
    QVERIFY(normal.isMinimized());
    QVERIFY(maximised.isMinimized());
    QVERIFY(!hidden.isVisible());
    QVERIFY(!hidden.isMinimized());

    RestoreProgram();
    QVERIFY(!normal.isMinimized());
    QVERIFY(!normal.isMaximized());
    QVERIFY(!maximised.isMinimized());
    QVERIFY(maximised.isMaximized());
    QVERIFY(normal.isVisible());
    QVERIFY(!hidden.isVisible());
}

void CheckVideoTest::nullBackendHasNoModesAndSwitchesNothing()
{
    NullDisplayModes null;
    UseDisplayModes use(null);
    DisplayMode record;
    // The null backend enumerates no modes, so the search fails and leaves the record
    // default-constructed.
    QVERIFY(!FindBestMode(record, 800, 600, 0));
    QCOMPARE(record, DisplayMode{});
    // An armed record, so ApplyVideoMode really asks the backend to switch. The null backend
    // reports success for that switch and for the restore.
    VideoMode = DisplayMode{800, 600, 32, 60, 0, DisplayModeFields};
    QVERIFY(ApplyVideoMode(VideoMode));
    QVERIFY(RestoreVideoMode());
}

void CheckVideoTest::offscreenPlatformGetsTheNullBackend()
{
    // Only the offscreen platform's choice of backend is checked; other platforms skip the test.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("checks the choice of backend on the offscreen platform");
    const std::unique_ptr<DisplayModes> modes = CreatePlatformDisplayModes();
    QVERIFY(dynamic_cast<NullDisplayModes*>(modes.get()));
}

// QTEST_MAIN builds a QApplication because QtWidgets is included, and the message box and window
// tests need it.
QTEST_MAIN(CheckVideoTest)
#include "tst_checkvideo.moc"
