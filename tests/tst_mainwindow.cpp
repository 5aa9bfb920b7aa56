// Mouse events travel through the window, as real ones do: the widget under
// the pointer gets the press, the pressed widget keeps the release, disabled
// widgets get nothing.
#define QTEST_QPA_MOUSE_HANDLING

#include "StateBytes.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplayModes.h"
#include "display/AppActivation.h"
#include "display/DisplayModeGuard.h"
#include "fakes/Fakes.h"
#include "field/FieldGeometry.h"
#include "platform/Appearance.h"
#include "platform/FlatGlyphButton.h"
#include "platform/OwnerDrawListBox.h"
#include "platform/PictureBox.h"
#include "platform/ScrollBox.h"
#include "platform/Shapes.h"
#include "program/Program.h"
#include "program/ProgramTexts.h"
#include "program/RunState.h"
#include "ui/MainWindow.h"
#include "ui/ProgramPanel.h"
#include "ui/RoundedButton.h"
#include "ui/SpeedPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Set as the application display name in initTestCase; the framed window's title must equal it
// exactly.
const QString Title = QStringLiteral("Тимбрик - Виконавець \"Зіббо\"");
// Captions and bubble texts are compared verbatim, so every line break and space in them matters:
// a trailing space before "\n" in SaidFinished is part of the expected text.
const QString Recording = QStringLiteral("Записую програму...");
const QString RecordCaption = QStringLiteral("Записуй програму");
const QString FixCaption = QStringLiteral("Виправ програму");
const QString StopRecordCaption = QStringLiteral("Припини записувати");
const QString RunCaption = QStringLiteral("Виконай програму");
const QString StopRunCaption = QStringLiteral("Припини виконання");
const QString StoppingCaption = QStringLiteral("Завершую виконання команди...");
// The Said texts are what the bubble shows while the program waits for the pupil; AnswerPupil
// collects them into m_said in the order they appear.
const QString SaidEmpty = QStringLiteral("Програма не містить\nжодної команди!");
const QString SaidFaulty = QStringLiteral("Не можу виконати програму.\nПрограма містить помилку!");
const QString SaidFinished = QStringLiteral("Я закінчив виконання програми. \nНу як? Я впорався?");
const QString SaidErrors = QStringLiteral("Я виконав програму. Але вона\nмістить логічні помилки!");
const QString SaidCannotStep = QStringLiteral("Не можу зробити крок.");

// The only caption colours the buttons are expected to take: black normally, green after a clean
// finished run, red while a run goes on after a refusal.
const QColor Black(0, 0, 0);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// What a button shows: caption, weight, colour, and whether it takes clicks.
struct Look {
    // The caption as the button stores it, which is not necessarily what it draws.
    QString caption;
    bool bold = false;
    // Filled from the resolved font colour, so two Looks compare equal only when the resolved
    // colours match exactly.
    QColor colour;
    bool enabled = true;

    // The defaulted equality compares all four members one by one, so a QCOMPARE of two Looks
    // fails on a difference in any one of them.
    friend bool operator==(const Look&, const Look&) = default;
};

// Reads the four properties a test checks from one button, so a single QCOMPARE covers caption,
// weight, colour and whether the button is enabled.
Look LookOf(const RoundedButton* button)
{
    return {button->caption(), button->font().bold(), button->fontColor().resolve(),
            button->isEnabled()};
}

// Builds the text QTest prints when two Looks differ, for example "\"<caption>\" bold #008000
// enabled"; QTest::toString hands back a newly allocated string that QTest frees after printing.
char* Describe(const Look& look)
{
    return QTest::toString(
        QStringLiteral("\"%1\" %2 %3 %4")
            .arg(look.caption, look.bold ? QStringLiteral("bold") : QStringLiteral("regular"),
                 look.colour.name(),
                 look.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

// A fake clock whose waits for the pupil are answered at once by a key
// press, after the test has looked at the bubble. Timed blocks can be
// watched too, to act in the middle of an animation.
class PupilClock : public FakeClock {
public:
    // Called before every timed block, so a test can press, click or close in the middle of a run
    // or animation; init clears it before each test.
    std::function<void()> onBlock;
    // Called for every untimed wait; init sets it to AnswerPupil, and a test may wrap it to look
    // at the window first.
    std::function<void()> onPupilWait;

    void BlockFor(int ms) override
    {
        // The hook runs before the base clock's own block, so anything it does happens while the
        // block's caller is still inside its step.
        if (onBlock)
            onBlock();
        FakeClock::BlockFor(ms);
    }
    void BlockForEvents() override
    {
        // Records -1 for this untimed wait, next to the timed blocks the base clock records.
        blocks << -1;
        // A wait nobody answers would never end: give up loudly instead.
        if (!onPupilWait || ++pupilWaits > 50) {
            RequestTerminate();
            return;
        }
        onPupilWait();
        // Handles any events the answer left queued before the wait returns to its caller.
        QCoreApplication::processEvents();
    }
    // The number of answered waits since init reset it to zero.
    int pupilWaits = 0;
};

// Writes a saved state where the window reads it; initTestCase made the temporary folder current,
// so the file lands there. The file is truncated, so no bytes of an older state remain, and a
// failed QVERIFY returns from this helper early.
void WriteState(const QByteArray& bytes)
{
    QFile file(StateFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

namespace {

// The window's own controls, in stacking order: a later one lies above.
QList<QWidget*> ControlsOf(const QWidget* window)
{
    // Only direct children that are widgets and not separate windows are taken, in the order
    // children() lists them, which the layering check reads as bottom to top.
    QList<QWidget*> controls;
    for (QObject* child : window->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            controls << widget;
    return controls;
}

QString Named(const QWidget* widget)
{
    // Falls back to the class name for controls without an object name, so failure messages still
    // say what was hit; only named controls can match a Layered entry.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Controls that share pixels on purpose, lower one first. The bubble is
// left out: it has no size until the actor speaks, and where it opens is
// the bubble placement's own concern.
struct Layering {
    // Object name of the control that must come earlier in stacking order.
    const char* lower;
    const char* upper;
    // Printed in the failure message when the pair is stacked the wrong way round or no longer
    // overlaps.
    const char* why;
};

// A pair may appear in either order in the window: the lookup tries both orders. Each entry must
// still overlap at run time, and its upper control must come later in ControlsOf order.
const Layering Layered[] = {
    {"fieldBackdrop", "fieldPaper", "the field's paper lies on its coloured backdrop"},
    {"fieldBackdrop", "bottomPanel", "the bottom picture covers the backdrop's lower edge"},
    {"fieldBackdrop", "backgroundPicture", "the top picture covers the backdrop's upper edge"},
    {"fieldBackdrop", "trailPicture", "the trail is drawn over the field"},
    {"fieldBackdrop", "panelEdgeLeft", "the panel's edge shows over the field's right side"},
    {"fieldBackdrop", "actorPicture", "the actor walks on the field"},
    {"fieldBackdrop", "bubbleText", "the bubble's words lie over the field"},
    {"fieldBackdrop", "speedPanel", "the speed panel pops up over the field's lower edge"},
    {"fieldBackdrop", "programPanel", "the program panel stands on the field's right side"},
    {"fieldPaper", "trailPicture", "the trail is drawn on the paper"},
    {"fieldPaper", "actorPicture", "the actor walks on the paper"},
    {"fieldPaper", "bubbleText", "the bubble's words lie over the paper"},
    {"fieldPaper", "programPanel", "the program panel covers the paper's last two columns"},
    {"fieldPaper", "speedPanel", "the speed panel pops up over the paper's lower edge"},
    {"backgroundPicture", "panelEdgeLeft",
     "the panel's edge starts with the panel, on the top picture"},
    {"backgroundPicture", "actorPicture",
     "the actor on the top row reaches up over the top picture"},
    {"fieldPaper", "panelEdgeLeft", "the panel's edge covers the paper's last column"},
    {"backgroundPicture", "programPanel", "the program panel hangs from the top picture"},
    {"panelEdgeLeft", "programPanel", "the panel hides all of its edge picture but the rim"},
    {"bottomPanel", "programPanel", "the program panel reaches down into the bottom picture"},
    {"bottomPanel", "panelEdgeLeft", "the panel's edge reaches into the bottom picture"},
    {"bottomPanel", "speedPanel", "the speed panel pops up over the bottom picture"},
    {"bottomPanel", "jumpButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "stepButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "turnLeftButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "turnRightButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "repeatButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "dotsLabel", "the dots lie on the bottom picture"},
    {"bottomPanel", "untilEdgeButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "timesButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "timesUpButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "timesDownButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "recordButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "runButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "settingsBevel", "the frame lies on the bottom picture"},
    {"bottomPanel", "restartButton", "buttons lie on the bottom picture"},
    {"bottomPanel", "settingsButton", "buttons lie on the bottom picture"},
    {"settingsBevel", "restartButton", "the frame holds the restart button"},
    {"settingsBevel", "settingsButton", "the frame holds the settings button"},
    {"settingsBevel", "speedPanel", "the speed panel pops up over the frame"},
    {"jumpButton", "speedPanel", "the speed panel pops up over the first command buttons"},
    {"stepButton", "speedPanel", "the speed panel pops up over the first command buttons"},
    {"turnLeftButton", "speedPanel", "the speed panel pops up over the first command buttons"},
    {"timesUpButton", "timesDownButton", "the count's two arrows share their middle edge"},
    {"timesUpButton", "timesButton", "the arrows overlap the count button's left edge"},
    {"timesDownButton", "timesButton", "the arrows overlap the count button's left edge"},
};

} // namespace

namespace QTest {
// Lets QCOMPARE print both Looks when they differ, rather than report a bare mismatch.
template <> char* toString(const Look& look)
{
    return Describe(look);
}
} // namespace QTest

// Each test gets a fresh window from init and loses it in cleanup, so state set by one test never
// reaches the next; only the clock, the folder and the display guard last for the whole run.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First: the decoded pictures are shared by the whole process.
    void animationsAreDecodedOnceTheWindowIsUp();
    void windowFollowsScreenSize();
    void windowFitsASwitchedDisplay_data();
    void windowFitsASwitchedDisplay();
    void layoutKeepsEveryControlInsideTheWindow();
    void layoutLayersControlsOnlyWhereMeant();
    void layoutKeepsTheRowsThePupilReads();
    void everyButtonTakesAClickAtItsCentre();
    void layoutColours_data();
    void layoutColours();
    void commandCaptionsComeFromTheCommandTable();

    void modeChanges_data();
    void modeChanges();
    void enabledStates_data();
    void enabledStates();
    void modeButtonCaption_data();
    void modeButtonCaption();
    void runButtonCaption_data();
    void runButtonCaption();

    void runOfEmptyProgramIsRefused();
    void runOfFaultyProgramSelectsTheFault();
    void cleanRun();
    void runWithRefusal();
    void stopDuringJump_data();
    void stopDuringJump();
    void buttonsDoNothingWhileActorMoves();
    void closingDuringRunEndsItAndSaves();

    void countArrows_data();
    void countArrows();
    void countSurvivesModesAndRestart();

    void escHidesSpeedPanelThenCloses();
    void speedPanelSitsAboveItsButton();
    void speedPanelHideRule_data();
    void speedPanelHideRule();
    void firstActivationLoadsOnce();

    void programPanelTakesNoInputDuringRun_data();
    void programPanelTakesNoInputDuringRun();
    void hiddenSpeedPanelTakesNoKeys_data();
    void hiddenSpeedPanelTakesNoKeys();
    void dotsLabelShowsThreeWholeDots_data();
    void dotsLabelShowsThreeWholeDots();

private:
    // Builds, hooks, shows and waits for a window until its first activation has happened.
    void MakeWindow();
    // Replaces the window's program with the given lines and refreshes the panel's list.
    void Load(std::initializer_list<ProgramLine> lines);
    // Clicks in the widget's own coordinates; the default point means the widget's centre.
    void Click(QWidget* widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton);
    // The default answer to a wait for the pupil.
    void AnswerPupil();
    // Finds a control anywhere under the window by object name, or null with a warning.
    QWidget* Control(const QString& name) const;

    // Made the current folder in initTestCase, so every state file a window writes lives here and
    // is removed with the test object.
    QTemporaryDir m_dir;
    // Installed as the wait clock for the whole run; as a member it outlives every window that
    // waits on it.
    PupilClock m_clock;
    DisplayModeGuard m_displayGuard; // outlives the window that it watches
    std::unique_ptr<MainWindow> m_main;
    QStringList m_said; // what the actor said while waiting for the pupil
};

void MainWindowTest::initTestCase()
{
    // Set before any window exists, so the first window already has this title.
    QApplication::setApplicationDisplayName(Title);
    SetUpAppearance();
    QVERIFY(m_dir.isValid());
    // The main window reads and writes its saved state in the current folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    SetWaitClock(&m_clock);
}

void MainWindowTest::MakeWindow()
{
    // The display hooks are installed before show, so the guard sees the window's very first show.
    m_main = std::make_unique<MainWindow>();
    installDisplayHooks(m_main.get(), m_displayGuard);
    m_main->show();
    // QTRY_VERIFY polls while events are processed, because activation arrives only after the
    // window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QTRY_VERIFY(m_main->activated);
}

void MainWindowTest::init()
{
    // Each window starts with no saved state unless the test writes one itself.
    QFile::remove(StateFileName);
    m_said.clear();
    // Hooks from the previous test capture its locals by reference, so they must not survive into
    // this one.
    m_clock.onBlock = {};
    m_clock.onPupilWait = [this] {
        AnswerPupil();
    };
    // Restarts the budget of 50 answered waits.
    m_clock.pupilWaits = 0;
    MakeWindow();
}

void MainWindowTest::cleanup()
{
    // Read before the window goes. The comparison comes last because a failed QCOMPARE returns at
    // once: the window is destroyed and the termination request cleared even when a test leaves
    // the window busy.
    const int busyDepth = m_main ? m_main->runState().busyDepth : 0;
    m_main.reset();
    ClearTerminateRequest();
    QCOMPARE(busyDepth, 0);
}

void MainWindowTest::AnswerPupil()
{
    // An empty string stands for a wait with no bubble showing, so a missing message still shows
    // up in m_said.
    m_said << (m_main->bubbleText->isVisible() ? m_main->bubbleText->text() : QString());
    // The space key sent to the window is what ends the wait.
    QTest::keyClick(m_main.get(), Qt::Key_Space);
}

void MainWindowTest::Load(std::initializer_list<ProgramLine> lines)
{
    SetProgram(m_main->program(), lines);
    // Without the rebuild the panel's list would still show the previous program.
    m_main->editor().rebuildList();
}

void MainWindowTest::Click(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    // QPoint(0, 0) also counts as null, so a click exactly at a widget's top left corner lands on
    // its centre instead.
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(widget, button, {}, at);
}

QWidget* MainWindowTest::Control(const QString& name) const
{
    // findChild searches the whole tree under the window, so controls inside the panels are found
    // as well.
    auto* widget = m_main->findChild<QWidget*>(name);
    // Callers check the result with QVERIFY, so the warning names the missing control in the log.
    if (!widget)
        qWarning("no control %s", qPrintable(name));
    return widget;
}

void MainWindowTest::animationsAreDecodedOnceTheWindowIsUp()
{
    // The window is up and nothing has moved: every picture an action or a
    // bubble plays gets decoded while the program waits for the pupil.
    const auto undecoded = [] {
        QStringList names;
        // Collects the names still undecoded, so a failure lists exactly which pictures are
        // missing.
        for (QStringView name : fieldAnimations())
            if (!AnimatedImage::IsAssetDecoded(name))
                names << name.toString();
        return names;
    };
    // The count guards against an empty list, which would make the decoded check pass trivially.
    QCOMPARE(fieldAnimations().size(), 15);
    // Polls while the event loop runs, since decoding goes on after the window is up.
    QTRY_COMPARE(undecoded(), QStringList());
}

void MainWindowTest::windowFollowsScreenSize()
{
    // The expected window depends on the real screen the test runs on: only an 800 x 600 screen
    // gives the borderless window.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(m_main->windowFlags() & Qt::WindowStaysOnTopHint);
    // On an 800 x 600 screen the window covers the screen exactly and has no frame, so both
    // geometries are the screen's.
    if (screen->size() == QSize(800, 600)) {
        QVERIFY(m_main->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_main->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(m_main->frameGeometry(), QRect(0, 0, 800, 600));
    } else {
        QVERIFY(!(m_main->windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(m_main->windowFlags() & Qt::WindowTitleHint);
        QVERIFY(m_main->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(m_main->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_main->windowTitle(), Title);
        // Minimum, maximum and actual size all equal 801 x 612, so the pupil cannot resize the
        // framed window.
        QCOMPARE(m_main->size(), QSize(801, 612));
        QCOMPARE(m_main->minimumSize(), QSize(801, 612));
        QCOMPARE(m_main->maximumSize(), QSize(801, 612));
        // The whole window, frame included, is centred on the desktop.
        const QRect desk = screen->availableGeometry();
        const QRect frame = m_main->frameGeometry();
        // The space left and right of the frame may differ by one pixel, and likewise above and
        // below, since an odd leftover cannot be split evenly; both sides use right() and
        // bottom(), so the two margins are measured the same way.
        QVERIFY2(std::abs((frame.left() - desk.left()) - (desk.right() - frame.right())) <= 1 &&
                     std::abs((frame.top() - desk.top()) - (desk.bottom() - frame.bottom())) <= 1,
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    }
}

void MainWindowTest::windowFitsASwitchedDisplay_data()
{
    // Steps: "800" and "1024" switch the display to that width and tell the
    // screen's change; "min" and "show" minimise and show the window again.
    // After each step the window is either borderless over the small
    // display ("over") or framed where it was ("framed").
    QTest::addColumn<QStringList>("steps");
    // One expected look for each step, compared after that step.
    QTest::addColumn<QStringList>("looks");
    // Only a width of 800 makes the window borderless; any other width puts it back framed where
    // it was before.
    QTest::newRow("switched and given back")
        << QStringList{"800", "1024"} << QStringList{"over", "framed"};
    QTest::newRow("back and forth twice") << QStringList{"800", "1024", "800", "1024"}
                                          << QStringList{"over", "framed", "over", "framed"};
    // As when another application is activated: the program is minimised
    // first and the display given back after; a minimised window is fitted
    // once it shows again.
    QTest::newRow("given back while minimised") << QStringList{"800", "min", "1024", "show"}
                                                << QStringList{"over", "over", "over", "framed"};
    QTest::newRow("switched on before it shows again")
        << QStringList{"800", "min", "1024", "800", "show"}
        << QStringList{"over", "over", "over", "over", "over"};
    // Widths of 1280 and 640 are not the small display, so the window stays framed or goes back to
    // its frame.
    QTest::newRow("another size than 800 x 600")
        << QStringList{"1280", "800", "640"} << QStringList{"framed", "over", "framed"};
}

void MainWindowTest::windowFitsASwitchedDisplay()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, looks);
    QStringList log;
    // The fake offers a single 800 x 600 mode at 32 bits and 75 Hz, and the switch steps below set
    // its current format.
    FakeDisplayModes display(log);
    display.modes = ParseModes(QStringLiteral("800x600x32@75"));
    setDisplayModes(&display);
    // The guard starts over, now watching the fake display.
    m_displayGuard = DisplayModeGuard{};
    // Runs even when a check fails and returns early, so later tests get the real display modes
    // and a fresh guard back.
    const auto restoreModes = qScopeGuard([this] {
        setDisplayModes(nullptr);
        m_displayGuard = DisplayModeGuard{};
    });
    QScreen* screen = QGuiApplication::primaryScreen();

    // Started maximised: the guard has armed the mode the display switches
    // to. Fitting the window to it is no resize that may disarm it.
    m_main->setWindowState(Qt::WindowMaximized);
    QVERIFY(m_displayGuard.mode().armed);
    // The framed flags and geometry are taken once, before any switch, and every "framed" step
    // must give back exactly these.
    const Qt::WindowFlags framedFlags = m_main->windowFlags();
    const QRect framed = m_main->geometry();
    QVERIFY(!(framedFlags & Qt::FramelessWindowHint));

    for (int i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        if (step == QLatin1String("min")) {
            m_main->setWindowState(m_main->windowState() | Qt::WindowMinimized);
        } else if (step == QLatin1String("show")) {
            m_main->setWindowState(m_main->windowState() & ~Qt::WindowMinimized);
        } else {
            // Each width step gives a 4:3 format at 32 bits: "800" becomes 800 x 600, "1024"
            // becomes 1024 x 768, "1280" 1280 x 960 and "640" 640 x 480.
            const int width = step.toInt();
            display.format = {width, width * 3 / 4, 32};
            // The geometry change is emitted by hand, as the screen would emit it after a real
            // switch.
            emit screen->geometryChanged(QRect(0, 0, width, width * 3 / 4));
        }
        // Labels failures, for example "after step 3 (1024)".
        const QString where = QStringLiteral("after step %1 (%2)").arg(i + 1).arg(step);
        if (looks[i] == QLatin1String("over")) {
            QVERIFY2(m_main->windowFlags() & Qt::FramelessWindowHint, qPrintable(where));
            // The native window's flags are checked too, not only the widget's, since either can
            // lag behind the other.
            QVERIFY2(m_main->windowHandle()->flags() & Qt::FramelessWindowHint, qPrintable(where));
            QVERIFY2(m_main->windowFlags() & Qt::WindowStaysOnTopHint, qPrintable(where));
            QCOMPARE(m_main->geometry(), QRect(0, 0, 800, 600));
            QCOMPARE(m_main->minimumSize(), QSize(800, 600));
            QCOMPARE(m_main->maximumSize(), QSize(800, 600));
        } else {
            QVERIFY2(m_main->windowFlags() == framedFlags, qPrintable(where));
            QVERIFY2(m_main->windowHandle()->flags() == framedFlags, qPrintable(where));
            QCOMPARE(m_main->geometry(), framed);
            QCOMPARE(m_main->minimumSize(), QSize(801, 612));
            QCOMPARE(m_main->maximumSize(), QSize(801, 612));
        }
        // The guard must stay armed through every step, minimising and showing included.
        QVERIFY2(m_displayGuard.mode().armed, qPrintable(where + " disarmed"));
    }
}

void MainWindowTest::layoutKeepsEveryControlInsideTheWindow()
{
    // The framed window's client area is the largest the window gets.
    const QRect framed(QPoint(), QSize(801, 612));
    // On an 800x600 screen the frameless window clips the two backdrops,
    // which run past its right and lower edges; nothing else may be cut.
    const QRect small(QPoint(), QSize(800, 600));
    // Only these two may reach past 800 x 600; each must still fit the framed 801 x 612.
    const QStringList clipped{u"fieldBackdrop"_qs, u"bottomPanel"_qs};
    // The speed panel takes its place when it shows.
    Click(m_main->settingsButton);
    // The panel is opened first so that its own geometry is checked as well.
    QVERIFY(m_main->speedPanel->isVisible());
    const QList<QWidget*> controls = ControlsOf(m_main.get());
    // A lower bound so that a failed child lookup, which would give an empty list, cannot pass.
    QVERIFY(controls.size() > 20);
    for (const QWidget* control : controls) {
        const QString name = Named(control);
        // A picture not loaded yet is empty and hidden until it is.
        if (control->geometry().isEmpty()) {
            QVERIFY2(control->isHidden(), qPrintable(name));
            continue;
        }
        // contains() with a rectangle needs the whole rectangle inside, not just an overlap.
        QVERIFY2(framed.contains(control->geometry()), qPrintable(name));
        if (!clipped.contains(name))
            QVERIFY2(small.contains(control->geometry()), qPrintable(name));
    }
}

void MainWindowTest::layoutLayersControlsOnlyWhereMeant()
{
    // The speed panel is opened so that its overlaps are part of the check.
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    const QList<QWidget*> controls = ControlsOf(m_main.get());
    // Finds the entry for a pair in either order, or null when the pair is not meant to overlap.
    const auto layering = [](const QString& a, const QString& b) -> const Layering* {
        for (const Layering& l : Layered)
            if ((a == QLatin1String(l.lower) && b == QLatin1String(l.upper)) ||
                (a == QLatin1String(l.upper) && b == QLatin1String(l.lower)))
                return &l;
        return nullptr;
    };
    QStringList unexpected;
    QStringList misstacked;
    // i is always earlier than j, so controls[i] lies below controls[j]. For example, if
    // programPanel came before fieldPaper in the list, the pair would read below programPanel,
    // above fieldPaper; the entry's upper is programPanel, which differs from above, so it would
    // be reported as misstacked.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QString below = Named(controls[i]);
            const QString above = Named(controls[j]);
            // Only rectangles are compared: a control with an empty geometry intersects nothing,
            // while a hidden control with a size still counts.
            if (!controls[i]->geometry().intersects(controls[j]->geometry()))
                continue;
            const Layering* meant = layering(below, above);
            if (!meant)
                unexpected << below + u" under "_qs + above;
            else if (above != QLatin1String(meant->upper))
                misstacked << above + u" over "_qs + below + u": "_qs + QLatin1String(meant->why);
        }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u"; "_qs)));
    QVERIFY2(misstacked.isEmpty(), qPrintable(misstacked.join(u"; "_qs)));

    // Every layering listed is still there: a stale entry would hide a
    // real overlap that crept in later.
    for (const Layering& l : Layered) {
        const QWidget* lower = Control(QLatin1String(l.lower));
        const QWidget* upper = Control(QLatin1String(l.upper));
        // A control renamed or removed fails here with the entry's reason instead of crashing on a
        // null pointer below.
        QVERIFY2(lower && upper, l.why);
        QVERIFY2(lower->geometry().intersects(upper->geometry()), l.why);
    }
}

void MainWindowTest::layoutKeepsTheRowsThePupilReads()
{
    // The paper's rectangle is the field every row is placed against.
    const QRect field = m_main->fieldPaper->geometry();

    // The four command buttons: one row under the field, in reading order.
    const QList<QWidget*> commands{m_main->jumpButton, m_main->stepButton, m_main->turnLeftButton,
                                   m_main->turnRightButton};
    // Every command button starts below the field, shares the first one's top and height, and
    // starts strictly right of the previous one's right edge, so neighbours do not even touch.
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const QRect r = commands[i]->geometry();
        QVERIFY2(r.top() > field.bottom(), qPrintable(Named(commands[i])));
        QCOMPARE(r.top(), commands[0]->geometry().top());
        QCOMPARE(r.height(), commands[0]->geometry().height());
        if (i > 0)
            QVERIFY2(r.left() > commands[i - 1]->geometry().right(),
                     qPrintable(Named(commands[i])));
    }

    // The loop reads "повтори . . . поки не край поля" under the commands,
    // and the count sits under "поки не край поля" with its arrows first.
    const QRect commandRow = m_main->jumpButton->geometry();
    const QRect repeat = m_main->repeatButton->geometry();
    const QRect dots = m_main->dotsLabel->geometry();
    const QRect untilEdge = m_main->untilEdgeButton->geometry();
    const QRect times = m_main->timesButton->geometry();
    // The loop row starts below the command row.
    for (const QRect& r : {repeat, dots, untilEdge, times})
        QVERIFY(r.top() > commandRow.bottom());
    QVERIFY(repeat.right() < dots.left());
    QVERIFY(dots.right() < untilEdge.left());
    // The count button sits below the "until edge" button, its up arrow left of it, and the up
    // arrow above the down arrow.
    QVERIFY(times.top() > untilEdge.bottom());
    QVERIFY(m_main->timesUpButton->geometry().left() < times.left());
    QVERIFY(m_main->timesUpButton->geometry().top() < m_main->timesDownButton->geometry().top());

    // The program panel, then recording, then running, right of the field;
    // the panel's frame may cover the paper's margin, never a node.
    const QRect panel = m_main->programPanel->geometry();
    const QRect record = m_main->recordButton->geometry();
    const QRect run = m_main->runButton->geometry();
    // The panel may cover the paper's right margin, but must start right of the last column's node
    // point on the top row.
    QVERIFY(panel.left() > nodePoint(FieldColumns - 1, 0).x());
    QVERIFY(panel.right() > field.right());
    for (const QRect& r : {record, run})
        QVERIFY(r.left() > field.right());
    // The strict comparisons leave a gap between panel, record button and run button; both buttons
    // share a left edge and a width.
    QVERIFY(panel.bottom() < record.top());
    QVERIFY(record.bottom() < run.top());
    QCOMPARE(record.left(), run.left());
    QCOMPARE(record.width(), run.width());

    // Restart and settings side by side in their frame, left of the loop.
    const QRect frame = m_main->settingsBevel->geometry();
    QVERIFY(frame.contains(m_main->restartButton->geometry()));
    QVERIFY(frame.contains(m_main->settingsButton->geometry()));
    QVERIFY(m_main->restartButton->geometry().right() < m_main->settingsButton->geometry().left());
    // The frame ends left of the repeat button, so the settings group and the loop row never meet.
    QVERIFY(frame.right() < repeat.left());
}

void MainWindowTest::everyButtonTakesAClickAtItsCentre()
{
    // No picture or label laid over a button swallows the pupil's click.
    const QList<RoundedButton*> buttons =
        m_main->findChildren<RoundedButton*>(Qt::FindDirectChildrenOnly);
    // A lower bound against an empty search, which would pass trivially.
    QVERIFY(buttons.size() >= 13);
    for (RoundedButton* b : buttons) {
        // childAt gives the topmost widget at that point; a hit on one of the button's own
        // children still counts as a hit on the button.
        QWidget* hit = m_main->childAt(b->geometry().center());
        QVERIFY2(hit == b || b->isAncestorOf(hit), qPrintable(Named(b)));
    }
    // The panel's centre must reach something inside the panel, not a control laid over it.
    QWidget* hit = m_main->childAt(m_main->programPanel->geometry().center());
    QVERIFY(m_main->programPanel->isAncestorOf(hit));
}

void MainWindowTest::layoutColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    // Each row names a control and a colour that must appear in at least one of its pixels.
    QTest::newRow("command face") << "jumpButton" << QColor(204, 204, 153);
    QTest::newRow("command outline") << "turnRightButton" << QColor(102, 51, 0);
    QTest::newRow("loop face") << "repeatButton" << QColor(206, 202, 176);
    QTest::newRow("run face") << "runButton" << QColor(204, 204, 204);
    QTest::newRow("run outline") << "recordButton" << QColor(102, 51, 0);
    QTest::newRow("field backdrop") << "fieldBackdrop" << QColor(252, 242, 205);
}

void MainWindowTest::layoutColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    QWidget* control = Control(name);
    QVERIFY(control);
    // Converting to RGB32 gives every pixel full alpha, so it matches the opaque value
    // QColor::rgb() returns.
    const QImage shot = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool found = false;
    // The search stops at the first pixel that matches; a single exact pixel is enough.
    for (int y = 0; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixel(x, y) == colour.rgb();
    QVERIFY2(found, qPrintable(colour.name()));
}

void MainWindowTest::commandCaptionsComeFromTheCommandTable()
{
    // The four movement captions as the command table gives them.
    QCOMPARE(m_main->jumpButton->caption(), QStringLiteral("Стрибни"));
    QCOMPARE(m_main->stepButton->caption(), QStringLiteral("Зроби крок"));
    QCOMPARE(m_main->turnLeftButton->caption(), QStringLiteral("Повернись ліворуч"));
    QCOMPARE(m_main->turnRightButton->caption(), QStringLiteral("Повернись праворуч"));

    // Captioning again restores the movement commands' captions and leaves
    // the loop buttons' own.
    m_main->turnLeftButton->setCaption(QStringLiteral("x"));
    m_main->repeatButton->setCaption(QStringLiteral("y"));
    m_main->untilEdgeButton->setCaption(QStringLiteral("z"));
    // Captioning again must not depend on the buttons' current captions: only the movement buttons
    // are reset.
    m_main->setCommandCaptions();
    QCOMPARE(m_main->turnLeftButton->caption(), QStringLiteral("Повернись ліворуч"));
    QCOMPARE(m_main->repeatButton->caption(), QStringLiteral("y"));
    QCOMPARE(m_main->untilEdgeButton->caption(), QStringLiteral("z"));
}

void MainWindowTest::modeChanges_data()
{
    // Each row: the mode before the click, the control clicked and the mode expected after it.
    QTest::addColumn<bool>("fromRecording");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("toRecording");

    QTest::newRow("recordButton enters recording") << false << "recordButton" << true;
    QTest::newRow("recordButton leaves recording") << true << "recordButton" << false;
    QTest::newRow("field leaves recording") << true << "fieldPaper" << false;
    QTest::newRow("top picture leaves recording") << true << "backgroundPicture" << false;
    QTest::newRow("bubble text leaves recording") << true << "bubbleText" << false;
    QTest::newRow("restart leaves recording") << true << "restartButton" << false;
    QTest::newRow("parameters leave recording") << true << "settingsButton" << false;
    // In direct mode a click on the field changes nothing.
    QTest::newRow("field in direct mode stays") << false << "fieldPaper" << false;
    QTest::newRow("run leaves recording") << true << "runButton" << false;
}

void MainWindowTest::modeChanges()
{
    QFETCH(bool, fromRecording);
    QFETCH(QString, target);
    QFETCH(bool, toRecording);

    // A short program, so that running from recording has something to run.
    Load({{Command::Header, 0}, {Command::Begin, 0}, {Command::TurnLeft, 0}, {Command::End, 0}});
    if (fromRecording) {
        Click(m_main->recordButton);
        QCOMPARE(m_main->runState().editMode, EditMode::Recording);
        QVERIFY(m_main->bubbleText->isVisible());
        QCOMPARE(m_main->bubbleText->text(), Recording);
    }

    // A point of the field and of the top picture that no button covers.
    QPoint at;
    // Both points are in the clicked widget's own coordinates; every other target is clicked at
    // its centre.
    if (target == QLatin1String("fieldPaper"))
        at = QPoint(300, 330);
    else if (target == QLatin1String("backgroundPicture"))
        at = QPoint(500, 20);
    Click(Control(target), at);

    // Mode, bubble, list focus, loop buttons and the mode button's caption all have to follow the
    // new mode together.
    QCOMPARE(m_main->runState().editMode, toRecording ? EditMode::Recording : EditMode::Direct);
    QCOMPARE(m_main->bubbleText->isVisible(), toRecording);
    QCOMPARE(m_main->bubble->isVisible(), toRecording);
    QCOMPARE(m_main->programPanel->programList->hasFocus(), toRecording);
    QCOMPARE(m_main->repeatButton->isEnabled(), toRecording);
    QCOMPARE(m_main->recordButton->caption(), toRecording ? StopRecordCaption : RecordCaption);
}

void MainWindowTest::enabledStates_data()
{
    // Each row: mode and running flag, then whether the command group and the loop group should be
    // enabled.
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("commands");
    QTest::addColumn<bool>("loops");

    QTest::newRow("direct") << false << false << true << false;
    QTest::newRow("recording") << true << false << true << true;
    // A running program disables both groups, whatever the edit mode.
    QTest::newRow("running") << false << true << false << false;
    QTest::newRow("running while recording") << true << true << false << false;
}

void MainWindowTest::enabledStates()
{
    QFETCH(bool, recording);
    QFETCH(bool, running);
    QFETCH(bool, commands);
    QFETCH(bool, loops);

    // State is set by hand and then applied with one updateControls call, without going through
    // any click.
    m_main->setEditMode(recording ? EditMode::Recording : EditMode::Direct);
    m_main->runState().running = running;
    // Disabled beforehand, so that a button left disabled shows that updateControls did not touch
    // it.
    m_main->runButton->setEnabled(false);
    m_main->updateControls();

    // The command group includes the settings, restart and record buttons.
    for (const char* name : {"jumpButton", "stepButton", "turnLeftButton", "turnRightButton",
                             "settingsButton", "restartButton", "recordButton"})
        QVERIFY2(Control(QLatin1String(name))->isEnabled() == commands, name);
    // The loop group, the dots label included, is enabled only in recording mode while nothing
    // runs.
    for (const char* name : {"repeatButton", "untilEdgeButton", "timesButton", "timesUpButton",
                             "timesDownButton", "dotsLabel"})
        QVERIFY2(Control(QLatin1String(name))->isEnabled() == loops, name);
    // The run button is the run's own business.
    QVERIFY(!m_main->runButton->isEnabled());
    // Cleared before cleanup destroys the window.
    m_main->runState().running = false;
}

void MainWindowTest::modeButtonCaption_data()
{
    QTest::addColumn<bool>("recording");
    // Set when a run has found a fault or a refusal.
    QTest::addColumn<bool>("logicError");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bold");

    QTest::newRow("direct") << false << false << RecordCaption << false;
    // Only in direct mode does an error turn the caption into the bold fix caption; while
    // recording the stop caption stays regular.
    QTest::newRow("direct after an error") << false << true << FixCaption << true;
    QTest::newRow("recording") << true << false << StopRecordCaption << false;
    QTest::newRow("recording after an error") << true << true << StopRecordCaption << false;
}

void MainWindowTest::modeButtonCaption()
{
    QFETCH(bool, recording);
    QFETCH(bool, logicError);
    QFETCH(QString, caption);
    QFETCH(bool, bold);

    m_main->setEditMode(recording ? EditMode::Recording : EditMode::Direct);
    m_main->runState().logicError = logicError;
    m_main->updateControls();
    // The mode button stays black and enabled in every row.
    QCOMPARE(LookOf(m_main->recordButton), (Look{caption, bold, Black, true}));
    m_main->runState().logicError = false;
}

void MainWindowTest::runButtonCaption_data()
{
    // The four flags set on the run state, then the look the run button must take.
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("logicError");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");

    // While running: stop caption, always bold, red only when logicError is set; ready and
    // finished make no difference.
    QTest::newRow("running") << true << true << false << false << StopRunCaption << true << Black;
    QTest::newRow("running, not ready")
        << true << false << true << false << StopRunCaption << true << Black;
    QTest::newRow("running after a refusal")
        << true << true << false << true << StopRunCaption << true << Red;
    // When not running: bold when ready or finished and there is no logic error; green when
    // finished without an error. Example: the "refused" row sets ready, finished and logicError,
    // and gets the regular black run caption.
    QTest::newRow("ready") << false << true << false << false << RunCaption << true << Black;
    QTest::newRow("finished") << false << true << true << false << RunCaption << true << Green;
    QTest::newRow("finished, not ready")
        << false << false << true << false << RunCaption << true << Green;
    QTest::newRow("empty or faulty")
        << false << false << false << false << RunCaption << false << Black;
    QTest::newRow("refused") << false << true << true << true << RunCaption << false << Black;
    QTest::newRow("faulty, run asked")
        << false << false << false << true << RunCaption << false << Black;
}

void MainWindowTest::runButtonCaption()
{
    QFETCH(bool, running);
    QFETCH(bool, ready);
    QFETCH(bool, finished);
    QFETCH(bool, logicError);
    QFETCH(QString, caption);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    m_main->runState().running = running;
    m_main->runState().ready = ready;
    m_main->runState().finished = finished;
    m_main->runState().logicError = logicError;
    m_main->updateControls();
    // Enabled in every row: the run button's enabled state is not decided by these flags.
    QCOMPARE(LookOf(m_main->runButton), (Look{caption, bold, colour, true}));

    // All four flags are cleared so the next row and cleanup start from an idle state.
    m_main->runState().running = false;
    m_main->runState().ready = m_main->runState().finished = m_main->runState().logicError = false;
}

void MainWindowTest::runOfEmptyProgramIsRefused()
{
    // Flags as a finished run leaves them: the refusal must not touch them.
    m_main->runState().finished = true;
    m_main->updateControls();
    // Both looks are taken before the click, so the refusal can be shown to leave them exactly as
    // they were.
    const Look run = LookOf(m_main->runButton);
    const Look mode = LookOf(m_main->recordButton);
    QCOMPARE(run.colour, Green);

    Click(m_main->runButton);
    // A refusal is a single wait with the empty-program message.
    QCOMPARE(m_said, QStringList{SaidEmpty});
    QVERIFY(m_main->runState().finished);
    QVERIFY(!m_main->runState().logicError);
    QVERIFY(!m_main->runState().ready);
    QCOMPARE(LookOf(m_main->runButton), run);
    QCOMPARE(LookOf(m_main->recordButton), mode);
    QVERIFY(!m_main->bubbleText->isVisible());
    // The actor keeps its starting sprite and column, so nothing was performed.
    QCOMPARE(m_main->fieldView().currentSprite(), QStringLiteral("ZStepRight"));
    QCOMPARE(m_main->field().actorColumn, 0);
    m_main->runState().finished = false;
}

void MainWindowTest::runOfFaultyProgramSelectsTheFault()
{
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::Step, 0},
          {Command::Repeat, 0},
          {Command::Jump, 0},
          {Command::End, 0}});
    Click(m_main->recordButton); // from recording: passes through direct mode
    Click(m_main->runButton);

    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QCOMPARE(m_said, QStringList{SaidFaulty});
    // The faulty line is selected in the list, so the pupil sees where the fault is.
    QCOMPARE(m_main->programPanel->programList->itemIndex(), 3);
    // The fault turns the mode button into the bold fix caption, and the run button goes back to
    // regular black.
    QCOMPARE(LookOf(m_main->recordButton), (Look{FixCaption, true, Black, true}));
    QCOMPARE(LookOf(m_main->runButton), (Look{RunCaption, false, Black, true}));
    QVERIFY(m_main->runState().logicError);
    // Nothing was performed.
    QCOMPARE(m_main->field().actorColumn, 0);
    QCOMPARE(m_main->field().actorRow, 0);
    QCOMPARE(m_main->field().actorDirection, Direction::Right);
    QVERIFY(!m_main->restartButton->font().bold());
    QVERIFY(!m_main->fieldTouched());
    // The first edit takes the marking away.
    Click(m_main->recordButton);
    // A jump in recording mode is an edit, and it is this edit that clears the error.
    Click(m_main->jumpButton);
    QVERIFY(!m_main->runState().logicError);
    QCOMPARE(m_main->recordButton->caption(), StopRecordCaption);
}

void MainWindowTest::cleanRun()
{
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::Step, 0},
          {Command::TurnRight, 0},
          {Command::Jump, 0},
          {Command::End, 0}});
    // The speed panel is opened so the run can be seen to hide it.
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());

    // A snapshot taken at the first timed block during the run.
    struct During {
        bool seen = false;
        Look run;
        bool paramsShown = true;
        bool panelEnabled = true;
        bool commandsEnabled = true;
        bool modeEnabled = true;
    } during;
    QList<int> shown;
    // Logs each selected line while running, one entry per change, so the order of the lines
    // performed can be checked.
    m_clock.onBlock = [&] {
        const int line = m_main->programPanel->programList->itemIndex();
        if (m_main->runState().running && (shown.isEmpty() || shown.last() != line))
            shown << line;
        // Only the first block while running fills in the snapshot.
        if (during.seen || !m_main->runState().running)
            return;
        during = {true,
                  LookOf(m_main->runButton),
                  m_main->speedPanel->isVisible(),
                  m_main->programPanel->isEnabled(),
                  m_main->jumpButton->isEnabled(),
                  m_main->recordButton->isEnabled()};
    };
    // Straight to the handler: a press on the button would hide the speed
    // panel by itself; here the run must hide it.
    m_main->onRunClicked();

    QVERIFY(during.seen);
    QCOMPARE(during.run, (Look{StopRunCaption, true, Black, true}));
    QVERIFY(!during.paramsShown);
    QVERIFY(!during.panelEnabled);
    QVERIFY(!during.commandsEnabled);
    QVERIFY(!during.modeEnabled);
    QCOMPARE(shown, (QList<int>{1, 2, 3, 4}));

    QCOMPARE(m_said, QStringList{SaidFinished});
    // The selection is cleared when the run ends.
    QCOMPARE(m_main->programPanel->programList->itemIndex(), -1);
    QCOMPARE(LookOf(m_main->runButton), (Look{RunCaption, true, Green, true}));
    QCOMPARE(LookOf(m_main->recordButton), (Look{RecordCaption, false, Black, true}));
    QVERIFY(m_main->programPanel->isEnabled());
    QVERIFY(!m_main->bubbleText->isVisible());
    // From column 0, row 0 facing right: the step gives column 1, the right turn faces down, and
    // the jump gives row 1.
    QCOMPARE(m_main->field().actorColumn, 1);
    QCOMPARE(m_main->field().actorRow, 1);
    // A touched field makes the restart button bold.
    QVERIFY(m_main->restartButton->font().bold());
    QVERIFY(m_main->fieldTouched());
    QVERIFY(!m_main->runState().running);

    // The first edit takes the green away.
    Click(m_main->recordButton);
    Click(m_main->turnLeftButton);
    // After the edit the run caption is bold black again, no longer green.
    QCOMPARE(LookOf(m_main->runButton), (Look{RunCaption, true, Black, true}));
}

void MainWindowTest::runWithRefusal()
{
    // Facing up on the top row, the first step is refused.
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::TurnLeft, 0},
          {Command::Step, 0},
          {Command::TurnRight, 0},
          {Command::Step, 0},
          {Command::End, 0}});
    Look atRefusal;
    // Looks at the run button while the refusal is on the bubble, then answers the wait as usual.
    m_clock.onPupilWait = [&] {
        if (m_main->bubbleText->text() == SaidCannotStep)
            atRefusal = LookOf(m_main->runButton);
        AnswerPupil();
    };
    Click(m_main->runButton);

    // One wait for the refused step and one for the closing message about logic errors.
    QCOMPARE(m_said, (QStringList{SaidCannotStep, SaidErrors}));
    QCOMPARE(atRefusal, (Look{StopRunCaption, true, Red, true}));
    // The run went on after the refusal.
    QCOMPARE(m_main->field().actorColumn, 1);
    QCOMPARE(LookOf(m_main->recordButton), (Look{FixCaption, true, Black, true}));
    // After a run with a refusal the mode button asks for a fix and the run button is regular
    // black.
    QCOMPARE(LookOf(m_main->runButton), (Look{RunCaption, false, Black, true}));
    QCOMPARE(m_main->programPanel->programList->itemIndex(), -1);
}

void MainWindowTest::stopDuringJump_data()
{
    // The button is stored as an int so the data table can hold it.
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
}

void MainWindowTest::stopDuringJump()
{
    QFETCH(int, button);
    const auto mouse = Qt::MouseButton(button);
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::Jump, 0},
          {Command::Jump, 0},
          {Command::Jump, 0},
          {Command::End, 0}});
    bool pressed = false;
    Look atPress;
    // Acts once, at the first timed block while a jump sprite plays.
    m_clock.onBlock = [&] {
        if (pressed || !m_main->runState().running ||
            !m_main->fieldView().currentSprite().startsWith(QLatin1String("ZJump")))
            return;
        pressed = true;
        // Press and release are sent to the run button at a point in its own coordinates, and its
        // look is taken between them to see the stopping state.
        QTest::mousePress(m_main->runButton, mouse, {}, QPoint(100, 14));
        atPress = LookOf(m_main->runButton);
        QTest::mouseRelease(m_main->runButton, mouse, {}, QPoint(100, 14));
    };
    Click(m_main->runButton);

    QVERIFY(pressed);
    QCOMPARE(atPress.caption, StoppingCaption);
    // While the step in progress finishes, the button shows the stopping caption and takes no
    // clicks.
    QVERIFY(!atPress.enabled);
    // The jump in progress finished, and nothing came after it.
    QCOMPARE(m_main->field().actorColumn, 1);
    QVERIFY(m_said.isEmpty());
    QVERIFY(!m_main->runState().finished);
    QCOMPARE(m_main->programPanel->programList->itemIndex(), 2);
    // A stopped run is not a finished one: bold, but black rather than green.
    QCOMPARE(LookOf(m_main->runButton), (Look{RunCaption, true, Black, true}));
    QVERIFY(m_main->programPanel->isEnabled());
    QVERIFY(m_main->jumpButton->isEnabled());
}

void MainWindowTest::buttonsDoNothingWhileActorMoves()
{
    Load({{Command::Header, 0}, {Command::Begin, 0}, {Command::Jump, 0}, {Command::End, 0}});
    // In direct mode a jump plays; presses during it are refused.
    int presses = 0;
    m_clock.onBlock = [&] {
        // Acts once, during the first timed block while a command is busy.
        if (presses > 0 || m_main->runState().busyDepth == 0)
            return;
        ++presses;
        // Step, record and run are each clicked during the jump.
        Click(m_main->stepButton);
        Click(m_main->recordButton);
        Click(m_main->runButton);
    };
    Click(m_main->jumpButton);
    QCOMPARE(presses, 1);
    QCOMPARE(m_main->field().actorColumn, 1); // one jump, no step
    // The record click was refused too, so the mode stays direct.
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QVERIFY(m_said.isEmpty());
    // The program still has its four lines: nothing was recorded.
    QCOMPARE(m_main->program().size(), 4);
}

void MainWindowTest::closingDuringRunEndsItAndSaves()
{
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::Step, 0},
          {Command::Step, 0},
          {Command::End, 0}});
    bool closed = false;
    m_clock.onBlock = [&] {
        // Acts once, at the first timed block of the run.
        if (closed || !m_main->runState().running)
            return;
        closed = true;
        // Esc on the window closes it while the run is in its first step.
        QTest::keyClick(m_main.get(), Qt::Key_Escape);
    };
    Click(m_main->runButton);

    QVERIFY(closed);
    QVERIFY(!m_main->isVisible());
    // Closing asks for the program to end; cleanup clears this request.
    QVERIFY(TerminateRequested());
    // The run ended at the next wait: no second step, no final message.
    QCOMPARE(m_main->field().actorColumn, 0);
    QVERIFY(m_said.isEmpty());
    QCOMPARE(m_main->runState().busyDepth, 0);
    // The saved state holds the default speed 1 and the program unchanged.
    QCOMPARE(ReadState(), StateBytes(1, {{Command::Header, 0},
                                         {Command::Begin, 0},
                                         {Command::Step, 0},
                                         {Command::Step, 0},
                                         {Command::End, 0}}));
}

void MainWindowTest::countArrows_data()
{
    // A string of u and d presses, then the count and the caption expected after them.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("caption");

    // The count starts at 4 and stays between 1 and 25: "dddd" stops at 1, and 22 ups stop at 25.
    // The caption follows Ukrainian plural forms, so 21 takes "раз" and 22 takes "рази".
    QTest::newRow("start") << "" << 4 << "4 рази";
    QTest::newRow("up") << "u" << 5 << "5 разів";
    QTest::newRow("down twice") << "dd" << 2 << "2 рази";
    QTest::newRow("down to 1") << "ddd" << 1 << "1 раз";
    QTest::newRow("down at 1") << "dddd" << 1 << "1 раз";
    // 17 ups from 4 give 21.
    QTest::newRow("up to 21") << QString(17, u'u') << 21 << "21 раз";
    QTest::newRow("up to 22") << QString(18, u'u') << 22 << "22 рази";
    QTest::newRow("up to 25") << QString(21, u'u') << 25 << "25 разів";
    QTest::newRow("up at 25") << QString(22, u'u') << 25 << "25 разів";
}

void MainWindowTest::countArrows()
{
    QFETCH(QString, presses);
    QFETCH(int, count);
    QFETCH(QString, caption);

    Click(m_main->recordButton); // the arrows work in recording mode
    for (QChar press : presses)
        Click(press == u'u' ? m_main->timesUpButton : m_main->timesDownButton);
    // The count and the caption must agree.
    QCOMPARE(m_main->loopCount(), count);
    QCOMPARE(m_main->timesButton->caption(), caption);

    // The count goes into the next loop ending.
    Click(m_main->timesButton);
    QCOMPARE(m_main->program().size(), 4);
    QCOMPARE(m_main->program()[2].code, Command::Times);
    // The new line holds the same count, and its text in the list equals the button's caption.
    QCOMPARE(int(m_main->program()[2].count), count);
    QCOMPARE(lineText(m_main->program(), 2), caption);
}

void MainWindowTest::countSurvivesModesAndRestart()
{
    Click(m_main->recordButton);
    // Three ups from 4 give 7.
    for (int i = 0; i < 3; ++i)
        Click(m_main->timesUpButton);
    Click(m_main->recordButton);
    QVERIFY(!m_main->timesUpButton->isEnabled());
    // A click on a disabled button does nothing, so the count stays at 7.
    Click(m_main->timesUpButton); // disabled in direct mode
    // A restart keeps the count.
    Click(m_main->restartButton);
    Click(m_main->recordButton);
    QCOMPARE(m_main->loopCount(), 7);
    QCOMPARE(m_main->timesButton->caption(), QStringLiteral("7 разів"));

    // A new start begins at 4 again.
    m_main.reset();
    MakeWindow();
    QCOMPARE(m_main->loopCount(), 4);
    QCOMPARE(m_main->timesButton->caption(), QStringLiteral("4 рази"));
}

void MainWindowTest::escHidesSpeedPanelThenCloses()
{
    // The program includes a count of 7, so the saved bytes cover a loop ending too.
    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::Jump, 0},
          {Command::Times, 7},
          {Command::End, 0}});
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    // The speed is changed, so the save can be shown to keep it.
    m_main->speedPanel->speedSlider->setValue(3);

    // Typed in the track bar: the main window sees it first.
    QTest::keyClick(m_main->speedPanel->speedSlider, Qt::Key_Escape);
    QVERIFY(!m_main->speedPanel->isVisible());
    // The toggle button rises with the panel.
    QVERIFY(!m_main->settingsButton->isDown());
    QVERIFY(m_main->isVisible());
    QVERIFY(!TerminateRequested());
    QVERIFY(!QFile::exists(StateFileName));

    QTest::keyClick(m_main.get(), Qt::Key_Escape);
    QVERIFY(!m_main->isVisible());
    QVERIFY(TerminateRequested());
    // The second Esc closes and saves the speed of 3 with the program.
    QCOMPARE(ReadState(), StateBytes(3, {{Command::Header, 0},
                                         {Command::Begin, 0},
                                         {Command::Jump, 0},
                                         {Command::Times, 7},
                                         {Command::End, 0}}));
}

void MainWindowTest::speedPanelSitsAboveItsButton()
{
    QVERIFY(!m_main->speedPanel->isVisible());
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    QVERIFY(m_main->settingsButton->isDown());
    QCOMPARE(m_main->speedPanel->geometry(), QRect(15, 443, 241, 108));
    // The speed starts at 1 in a window with no saved state.
    QCOMPARE(m_main->speedPanel->speedSlider->value(), 1);
    // Its lower right corner is 2 pixels above the button's upper right one.
    QCOMPARE(m_main->speedPanel->geometry().bottomRight() + QPoint(0, 3),
             m_main->settingsButton->geometry().topRight());

    Click(m_main->settingsButton);
    QVERIFY(!m_main->speedPanel->isVisible());
    QVERIFY(!m_main->settingsButton->isDown());

    // Hidden by anything else, the button rises as well.
    Click(m_main->settingsButton);
    // Hidden directly, without going through the button, the button still rises.
    m_main->speedPanel->hide();
    QVERIFY(!m_main->settingsButton->isDown());
}

void MainWindowTest::speedPanelHideRule_data()
{
    // The clicked control, the point in its own coordinates (null for the centre), the mouse
    // button, and whether the panel stays open.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("stays");

    const int left = Qt::LeftButton;
    // Left clicks outside the two panels hide the speed panel, except on restart; a click inside
    // either panel, or a right click on the field, keeps it.
    QTest::newRow("restart") << "restartButton" << QPoint() << left << true;
    QTest::newRow("parameters toggle") << "settingsButton" << QPoint() << left << false;
    QTest::newRow("field") << "fieldPaper" << QPoint(400, 300) << left << false;
    QTest::newRow("field, right button")
        << "fieldPaper" << QPoint(400, 300) << int(Qt::RightButton) << true;
    QTest::newRow("top picture") << "backgroundPicture" << QPoint(300, 20) << left << false;
    QTest::newRow("command button") << "turnLeftButton" << QPoint() << left << false;
    // Even a disabled button hides it.
    QTest::newRow("disabled loop button") << "repeatButton" << QPoint() << left << false;
    QTest::newRow("bottom picture") << "bottomPanel" << QPoint(570, 135) << left << false;
    QTest::newRow("inside the speed panel") << "speedPanel" << QPoint(5, 100) << left << true;
    QTest::newRow("speed track bar") << "speedSlider" << QPoint(80, 10) << left << true;
    QTest::newRow("inside the program panel") << "programPanel" << QPoint(100, 480) << left << true;
}

void MainWindowTest::speedPanelHideRule()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(bool, stays);

    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    Click(Control(target), at, Qt::MouseButton(button));
    QCOMPARE(m_main->speedPanel->isVisible(), stays);
    // The toggle button stays down exactly as long as the panel shows.
    QCOMPARE(m_main->settingsButton->isDown(), stays);
}

void MainWindowTest::firstActivationLoadsOnce()
{
    // The window is made by hand rather than by MakeWindow, so its state can be checked before the
    // first show and activation.
    m_main.reset();
    // The saved speed is 3 and the program has five lines.
    WriteState(StateBytes(3, {{Command::Header, 0},
                              {Command::Begin, 0},
                              {Command::Step, 0},
                              {Command::Step, 0},
                              {Command::End, 0}}));
    m_main = std::make_unique<MainWindow>();
    installDisplayHooks(m_main.get(), m_displayGuard);
    QVERIFY(!m_main->activated);
    // The program panel and its edge stay hidden until activation has loaded the program.
    QVERIFY(!m_main->programPanel->isVisible());
    QVERIFY(!m_main->panelEdgeLeft->isVisible());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QTRY_VERIFY(m_main->activated);

    // The five saved lines are loaded into both the program and the list, and the saved speed into
    // the slider.
    QCOMPARE(m_main->program().size(), 5);
    QCOMPARE(m_main->programPanel->programList->count(), 5);
    QCOMPARE(m_main->speedPanel->speedSlider->value(), 3);
    QVERIFY(m_main->programPanel->isVisible());
    QVERIFY(m_main->panelEdgeLeft->isVisible());
    // Nothing is selected, the mode is direct, the program is ready, and the actor starts in
    // column 0 facing right.
    QCOMPARE(m_main->programPanel->programList->itemIndex(), -1);
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QVERIFY(m_main->runState().ready);
    QCOMPARE(m_main->field().actorColumn, 0);
    QCOMPARE(m_main->field().actorDirection, Direction::Right);

    // Later activations load nothing.
    WriteState(StateBytes(5, {{Command::Header, 0}, {Command::Begin, 0}, {Command::End, 0}}));
    Click(m_main->recordButton);
    // The jump recorded in recording mode makes six lines.
    Click(m_main->jumpButton);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_main.get(), &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_main.get(), &activate);
    // Activation comes by event and by a direct call, and neither loads again.
    m_main->onActivated();
    QCOMPARE(m_main->program().size(), 6);
    QCOMPARE(m_main->speedPanel->speedSlider->value(), 3);
}

void MainWindowTest::programPanelTakesNoInputDuringRun_data()
{
    // Where the input goes, and whether the run is stopped or allowed to finish.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("stop");

    // Clicks at places of the panel, or a key for whatever has the focus.
    for (bool stop : {false, true}) {
        const char* end = stop ? ", run stopped" : ", run finished";
        QTest::addRow("click below the list%s", end) << "below" << stop;
        QTest::addRow("click on a row%s", end) << "row" << stop;
        QTest::addRow("click on a ruled line%s", end) << "page" << stop;
        QTest::addRow("click on the delete button%s", end) << "delete" << stop;
        QTest::addRow("keys%s", end) << "keys" << stop;
    }
}

void MainWindowTest::programPanelTakesNoInputDuringRun()
{
    QFETCH(QString, input);
    QFETCH(bool, stop);

    // Four turns keep the actor where it is, so the later jump is free to move.
    const std::initializer_list<ProgramLine> program{
        {Command::Header, 0},    {Command::Begin, 0},    {Command::TurnRight, 0},
        {Command::TurnRight, 0}, {Command::TurnLeft, 0}, {Command::TurnLeft, 0},
        {Command::End, 0}};
    Load(program);
    ProgramPanel* panel = m_main->programPanel;
    // The list's viewport, for clicks below its rows.
    QWidget* viewport = panel->listScroller->viewport();

    struct During {
        bool done = false;
        EditMode mode = EditMode::Direct;
        QString caption;
        bool bubble = false;
    } during;
    // Injects the input at the first timed block while running, then notes the mode, the caption
    // and the bubble.
    m_clock.onBlock = [&] {
        if (during.done || !m_main->runState().running)
            return;
        during.done = true;
        if (input == QLatin1String("below"))
            Click(viewport, QPoint(90, 400));
        else if (input == QLatin1String("row"))
            Click(panel->programList, panel->programList->rowRect(3).center());
        else if (input == QLatin1String("page"))
            Click(panel->ruledLines[10]);
        else if (input == QLatin1String("delete"))
            Click(panel->deleteButton);
        else
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Delete, Qt::Key_End, Qt::Key_Space}) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : m_main.get(), key);
            }
        during.mode = m_main->runState().editMode;
        during.caption = m_main->recordButton->caption();
        during.bubble = m_main->bubbleText->isVisible();
        // A stopped run is one that is stopped here, in the middle of the first command.
        if (stop)
            QTest::mouseClick(m_main->runButton, Qt::LeftButton);
    };
    Click(m_main->runButton);

    QVERIFY(during.done);
    // The input changed nothing while the run went on: still direct, no record caption change, no
    // bubble.
    QCOMPARE(during.mode, EditMode::Direct);
    QCOMPARE(during.caption, RecordCaption);
    QVERIFY(!during.bubble);
    // A stopped run says nothing; a finished one says only the finishing message.
    QCOMPARE(m_said, stop ? QStringList() : QStringList{SaidFinished});
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QCOMPARE(LookOf(m_main->recordButton), (Look{RecordCaption, false, Black, true}));
    // No line was deleted or added.
    QCOMPARE(m_main->program().size(), int(program.size()));

    // "Стрибни" acts at once again.
    m_clock.onBlock = {};
    const int col = m_main->field().actorColumn;
    Click(m_main->jumpButton);
    // In direct mode the jump moves the actor one column without recording anything.
    QCOMPARE(m_main->field().actorColumn, col + 1);
    QCOMPARE(m_main->program().size(), int(program.size()));
}

void MainWindowTest::hiddenSpeedPanelTakesNoKeys_data()
{
    // How the panel gets hidden, and the key pressed once it is.
    QTest::addColumn<QString>("hide");
    QTest::addColumn<int>("key");

    const QList<QPair<const char*, Qt::Key>> keys{
        {"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},      {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Page Up", Qt::Key_PageUp}, {"Page Down", Qt::Key_PageDown},
        {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
    };
    // Four ways of hiding times eight keys gives 32 rows.
    for (const char* hide : {"Esc", "field", "toggle", "run"})
        for (const auto& [name, key] : keys)
            QTest::addRow("%s, %s", hide, name) << QString::fromLatin1(hide) << int(key);
}

void MainWindowTest::hiddenSpeedPanelTakesNoKeys()
{
    QFETCH(QString, hide);
    QFETCH(int, key);

    Load({{Command::Header, 0},
          {Command::Begin, 0},
          {Command::TurnRight, 0},
          {Command::TurnLeft, 0},
          {Command::End, 0}});
    QSlider* slider = m_main->speedPanel->speedSlider;
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    slider->setValue(3);
    // A click at the slider's centre gives it the focus; it may also move the value, so the speed
    // is read only afterwards.
    Click(slider, QPoint(slider->width() / 2, slider->height() / 2));
    QVERIFY(slider->hasFocus());
    const int speed = slider->value();

    // Keys go wherever the focus is, as the pupil's keys do.
    const auto press = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), Qt::Key(key));
    };
    if (hide == QLatin1String("run")) {
        bool pressed = false;
        // While running, the key is pressed at the first timed block, and the speed must not
        // change even during the run.
        m_clock.onBlock = [&] {
            if (pressed || !m_main->runState().running)
                return;
            pressed = true;
            press();
            QCOMPARE(slider->value(), speed);
        };
        // Straight to the handler: a press on the button would hide the
        // panel by itself; here the run must.
        m_main->onRunClicked();
        QVERIFY(pressed);
    } else {
        // Esc typed in the slider, a left click on the field, or the toggle button.
        if (hide == QLatin1String("Esc"))
            QTest::keyClick(slider, Qt::Key_Escape);
        else if (hide == QLatin1String("field"))
            Click(m_main->fieldPaper, QPoint(400, 300));
        else
            Click(m_main->settingsButton);
        QVERIFY(!m_main->speedPanel->isVisible());
        press();
    }
    QVERIFY(!m_main->speedPanel->isVisible());
    // Hiding took the focus away from the slider, so the keys could not reach it.
    QVERIFY(!slider->hasFocus());
    QCOMPARE(slider->value(), speed);

    // Closing saves the speed the pupil saw.
    QTest::keyClick(m_main.get(), Qt::Key_Escape);
    // The first four bytes of the saved state hold the speed, so only they are compared with a
    // state built from the same speed and an empty program.
    QCOMPARE(ReadState().mid(0, 4), StateBytes(speed, {}).mid(0, 4));
}

namespace {

// The text of a label alone, drawn on white in a picture of its size.
QImage TextOf(QLabel& label)
{
    // A picture of the label's size, filled white before the label draws on it.
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // With only DrawChildren set, the window background is not drawn, so every pixel that is not
    // white comes from the text.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The runs of columns that hold any ink, as [first, last] pairs.
QList<QPair<int, int>> InkRuns(const QImage& image)
{
    // A column with any non-white pixel has ink; neighbouring ink columns join one run. Ink in
    // columns 2, 3 and 7, for example, gives (2, 3) and (7, 7).
    QList<QPair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = image.pixel(x, y) != qRgb(255, 255, 255);
        if (!ink)
            continue;
        // The last run grows when this column directly follows it; otherwise a new run starts.
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

} // namespace

void MainWindowTest::dotsLabelShowsThreeWholeDots_data()
{
    // The dots are checked both greyed and enabled, since a disabled label draws with other
    // colours.
    QTest::addColumn<bool>("recording");
    QTest::newRow("direct mode, greyed") << false;
    QTest::newRow("recording") << true;
}

void MainWindowTest::dotsLabelShowsThreeWholeDots()
{
    QFETCH(bool, recording);

    if (recording)
        Click(m_main->recordButton);
    QLabel* dots = m_main->dotsLabel;
    QCOMPARE(dots->isEnabled(), recording);
    // The label's place and size are fixed.
    QCOMPARE(dots->geometry(), QRect(382, 546, 20, 19));

    // The same label with room to spare shows where its text ends.
    QLabel wide(dots->text());
    wide.setFont(dots->font());
    wide.setPalette(dots->palette());
    wide.setEnabled(dots->isEnabled());
    wide.resize(3 * dots->width(), dots->height());
    const QImage whole = TextOf(wide);
    const QList<QPair<int, int>> runs = InkRuns(whole);
    // Exactly three runs of ink, the last ending inside the real label's width.
    QCOMPARE(runs.size(), 3);
    QVERIFY2(runs.last().second < dots->width(),
             qPrintable(QStringLiteral("the last dot ends at column %1").arg(runs.last().second)));
    // Every dot as wide as the first, and the label shows them all.
    for (const auto& [first, last] : runs)
        QCOMPARE(last - first, runs.first().second - runs.first().first);
    // The real label's pixels must equal the left part of the wide copy's, so the real label draws
    // the same whole dots.
    QCOMPARE(TextOf(*dots), whole.copy(QRect(QPoint(), dots->size())));
}

// QTEST_MAIN builds the QApplication these widget tests need and runs every private slot in the
// order declared.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
