// Ending the program at any moment, seen from inside: the real main window
// with a fake clock that lets the test ask to end in the middle of a wait.
// Whatever is in progress when the window is closed, Esc is typed or Alt+F4
// is pressed in the program list, the state of that moment is saved, nothing
// waits any more, and the busy depth is back at 0 once the handler that started
// the action has returned. The end-to-end tests do the same to the built
// program and judge its exit.

// Mouse events travel through the window, as real ones do.
#define QTEST_QPA_MOUSE_HANDLING

#include "StateBytes.h"
#include "fakes/FakeClock.h"
#include "platform/Appearance.h"
#include "platform/OwnerDrawListBox.h"
#include "platform/PictureBox.h"
#include "program/Program.h"
#include "program/RunState.h"
#include "program/StateFile.h"
#include "ui/MainWindow.h"
#include "ui/ProgramPanel.h"
#include "ui/RoundedButton.h"
#include "ui/SpeedPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A tick counter that lets the test act in every wait, timed (`ms` ≥ 0) or
// for the pupil (`ms` = −1), after the block has been counted.
class ActingClock : public FakeClock {
public:
    std::function<void(int ms)> onWait;

    void BlockFor(int ms) override
    {
        blocks << ms;
        if (onWait)
            onWait(ms);
        now += static_cast<std::uint32_t>(ms);
        QCoreApplication::processEvents();
    }
    void BlockForEvents() override
    {
        blocks << -1;
        if (onWait)
            onWait(-1);
        // A wait nobody ends would never return: end it loudly instead.
        if (!TerminateRequested() && ++m_unanswered > 20)
            RequestTerminate();
        QCoreApplication::processEvents();
    }

private:
    int m_unanswered = 0;
};

// Speed 1. "повтори", "Зроби крок", "Повернись праворуч", "4 рази": a run in
// a square; with "Повернись праворуч" recorded after "початок"; four turns,
// a run made of command pauses.
const QByteArray Square = StateBytes(1, {{Command::Header, 0},
                                         {Command::Begin, 0},
                                         {Command::Repeat, 0},
                                         {Command::Step, 0},
                                         {Command::TurnRight, 0},
                                         {Command::Times, 4},
                                         {Command::End, 0}});
const QByteArray SquareRecorded = StateBytes(1, {{Command::Header, 0},
                                                 {Command::Begin, 0},
                                                 {Command::TurnRight, 0},
                                                 {Command::Repeat, 0},
                                                 {Command::Step, 0},
                                                 {Command::TurnRight, 0},
                                                 {Command::Times, 4},
                                                 {Command::End, 0}});
const QByteArray Turns = StateBytes(1, {{Command::Header, 0},
                                        {Command::Begin, 0},
                                        {Command::TurnLeft, 0},
                                        {Command::TurnRight, 0},
                                        {Command::TurnLeft, 0},
                                        {Command::TurnRight, 0},
                                        {Command::End, 0}});

QByteArray withSpeed(QByteArray bytes, int speed)
{
    bytes[0] = char(speed);
    return bytes;
}

} // namespace

class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void closingDuringAnAction_data();
    void closingDuringAnAction();
    void closingWithTheSpeedPanelOpen_data();
    void closingWithTheSpeedPanelOpen();

private:
    void Start(const QByteArray& state);
    void Click(QWidget* widget, QPoint at = {});
    void ClickListRow(int row);
    // Asks the program to end: "close" as the window manager does, "esc",
    // or "altf4" in the program list, which a click on `listRow` focuses.
    void Request(const QString& request, int listRow);
    void RecordATurn();

    QTemporaryDir m_dir;
    ActingClock m_clock;
    std::unique_ptr<MainWindow> m_main;
};

void ClosingTest::initTestCase()
{
    SetUpAppearance();
    QVERIFY(m_dir.isValid());
    // The main window reads and writes its saved state in the current folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    SetWaitClock(&m_clock);
}

void ClosingTest::cleanup()
{
    m_clock.onWait = {};
    m_main.reset();
    ClearTerminateRequest();
}

void ClosingTest::Start(const QByteArray& state)
{
    QFile file(StateFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(state), state.size());
    file.close();
    m_main = std::make_unique<MainWindow>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QTRY_VERIFY(m_main->activated);
}

void ClosingTest::Click(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

void ClosingTest::ClickListRow(int row)
{
    OwnerDrawListBox* list = m_main->programPanel->programList;
    Click(list, list->rowRect(row).center());
}

void ClosingTest::Request(const QString& request, int listRow)
{
    if (request == QLatin1String("close")) {
        // What the platform does when the window manager asks the window to
        // close.
        QCloseEvent close;
        QCoreApplication::sendEvent(m_main->windowHandle(), &close);
    } else if (request == QLatin1String("esc")) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), Qt::Key_Escape);
    } else {
        ClickListRow(listRow);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), Qt::Key_F4, Qt::AltModifier);
    }
}

void ClosingTest::RecordATurn()
{
    Click(m_main->recordButton);
    Click(m_main->turnRightButton);
    Click(m_main->recordButton);
    QCOMPARE(m_main->program().size(), 8);
}

void ClosingTest::closingDuringAnAction_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("recordFirst");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("saved");

    for (const char* request : {"close", "esc", "altf4"}) {
        const QString r = QLatin1String(request);
        QTest::addRow("jump, %s", request) << Square << true << "jump"
                                           << "jump" << r << SquareRecorded;
        QTest::addRow("step, %s", request) << Square << false << "step"
                                           << "trail" << r << Square;
    }
    // During a run the list takes no input: no Alt+F4 there.
    for (const char* request : {"close", "esc"}) {
        const QString r = QLatin1String(request);
        QTest::addRow("command pause, %s", request) << Turns << false << "run"
                                                    << "pause" << r << Turns;
        QTest::addRow("run, %s", request) << Square << false << "run"
                                          << "trail" << r << Square;
        QTest::addRow("waiting bubble, %s", request) << Square << true << "refusal"
                                                     << "pupil" << r << SquareRecorded;
    }
}

void ClosingTest::closingDuringAnAction()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, recordFirst);
    QFETCH(QString, action);
    QFETCH(QString, moment);
    QFETCH(QString, request);
    QFETCH(QByteArray, saved);

    Start(state);
    if (recordFirst)
        RecordATurn();
    const int col = m_main->field().actorColumn;
    const int row = m_main->field().actorRow;

    const auto reached = [&](int ms) {
        const FieldView& view = m_main->fieldView();
        if (moment == QLatin1String("jump"))
            return ms > 0 && view.currentSprite().startsWith(QLatin1String("ZJump"));
        if (moment == QLatin1String("trail"))
            return ms > 0 && m_main->trailPicture->isVisible();
        if (moment == QLatin1String("pause"))
            return ms == 500 && m_main->programPanel->programList->itemIndex() == 3;
        return ms < 0 && m_main->bubbleText->isVisible();
    };
    bool requested = false;
    int busyAtRequest = -1;
    qsizetype blocksAtRequest = -1;
    m_clock.onWait = [&](int ms) {
        if (requested || !reached(ms))
            return;
        requested = true;
        busyAtRequest = m_main->runState().busyDepth;
        // A click in the list enters recording mode: a bubble of its own,
        // nested inside the action, and the focus in the list.
        Request(request, 2);
        blocksAtRequest = m_clock.blocks.size();
    };

    if (action == QLatin1String("jump")) {
        Click(m_main->jumpButton);
    } else if (action == QLatin1String("step")) {
        Click(m_main->stepButton);
    } else if (action == QLatin1String("run")) {
        Click(m_main->runButton);
    } else {
        // Turned to the top edge, the actor cannot jump and says so.
        Click(m_main->turnLeftButton);
        Click(m_main->jumpButton);
    }

    QVERIFY2(requested, "the moment never came");
    QVERIFY(busyAtRequest > 0);
    QVERIFY(TerminateRequested());
    QVERIFY(!m_main->isVisible());
    // Nothing waited after the request: every action ended at once.
    QCOMPARE(m_clock.blocks.size(), blocksAtRequest);
    QCOMPARE(m_main->runState().busyDepth, 0);
    QCOMPARE(ReadState().toHex(' '), saved.toHex(' '));
    // A move in flight ends before the node advances.
    QCOMPARE(m_main->field().actorColumn, col);
    QCOMPARE(m_main->field().actorRow, row);
}

void ClosingTest::closingWithTheSpeedPanelOpen_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("window close") << "close";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Alt+F4 in the list") << "altf4";
}

void ClosingTest::closingWithTheSpeedPanelOpen()
{
    QFETCH(QString, request);

    Start(Square);
    Click(m_main->settingsButton);
    QVERIFY(m_main->speedPanel->isVisible());
    QSlider* slider = m_main->speedPanel->speedSlider;
    Click(slider);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 3);

    Request(request, 3);
    if (request == QLatin1String("esc")) {
        // The first Esc only hides the panel.
        QVERIFY(!m_main->speedPanel->isVisible());
        QVERIFY(m_main->isVisible());
        QVERIFY(!TerminateRequested());
        QVERIFY(!QFile::exists(StateFileName) || ReadState() == Square);
        Request(request, 3);
    }
    QVERIFY(TerminateRequested());
    QVERIFY(!m_main->isVisible());
    QCOMPARE(m_main->runState().busyDepth, 0);
    QCOMPARE(ReadState().toHex(' '), withSpeed(Square, 3).toHex(' '));
}

QTEST_MAIN(ClosingTest)
#include "tst_closing.moc"
