/*
 * Builds the pupil's main window and drives it: the constructor lays out every control in stacking
 * order, hands them to the field view, the speed panel and the program panel, and connects each
 * button to a handler run through RunGuarded. The run state in m_run is shared with the program
 * panel and the run loop; updateControls redraws every button from it after each change.
 * onActivated loads the saved program once, and saveProgramState writes it back only after that.
 * An application-wide event filter gives the window first look at keys and at mouse presses, which
 * can hide the speed panel.
 */
#include "ui/MainWindow.h"

#include "platform/Assets.h"
#include "platform/Colors.h"
#include "platform/PictureBox.h"
#include "platform/Shapes.h"
#include "platform/Wait.h"
#include "program/ProgramTexts.h"
#include "ui/Palette.h"
#include "ui/ProgramPanel.h"
#include "ui/RoundedButton.h"
#include "ui/SpeedPanel.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

namespace {

// Texts the actor says in the speech bubble through m_view.say; MsgStopping instead replaces the
// run button's caption while a run winds down.
const QString MsgRecording = QStringLiteral("Записую програму...");
const QString MsgEmptyProgram = QStringLiteral("Програма не містить\rжодної команди!");
const QString MsgFaultyProgram =
    QStringLiteral("Не можу виконати програму.\rПрограма містить помилку!");
const QString MsgFinished = QStringLiteral("Я закінчив виконання програми. \rНу як? Я впорався?");
const QString MsgFinishedWithErrors =
    QStringLiteral("Я виконав програму. Але вона\rмістить логічні помилки!");
const QString MsgStopping = QStringLiteral("Завершую виконання команди...");

// Arial at 12 pixels for all button captions; bold marks the button the pupil should notice, such
// as a ready run button or a record button asking for a fix.
QFont captionFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// One button style: brush fills the face, round and roundY go to setRoundX and setRoundY, and an
// empty pen leaves the button's own pen untouched.
struct ButtonLook {
    QColor brush;
    std::optional<QColor> pen; // the default black pen when empty
    int round;
    int roundY;
};

// Command buttons get 30 by 30 corners, loop controls 20 by 20 with the default pen, and the run
// and record buttons a flatter 10 by 30.
const ButtonLook CommandLook{Palette::CommandFace, Palette::ButtonOutline, 30, 30};
const ButtonLook LoopLook{Palette::LoopFace, std::nullopt, 20, 20};
const ButtonLook RunLook{Palette::RunFace, Palette::ButtonOutline, 10, 30};

// Gives every button the same shadow, offset two pixels right and down, and a centred caption; the
// parent widget owns it. Callers set the look afterwards, and the times arrows then override the
// shadow colour.
RoundedButton* button(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                      bool bold)
{
    auto* b = new RoundedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setCaption(caption);
    b->setFont(captionFont(bold));
    b->setShadowOffsX(2);
    b->setShadowOffsY(2);
    b->setAlignment(Qt::AlignHCenter);
    b->setShadowColor(Color{Palette::Shadow});
    return b;
}

// The pen is set only when the look names one, so LoopLook keeps whatever pen RoundedButton starts
// with.
void applyLook(RoundedButton* b, const ButtonLook& look)
{
    b->setBrush(CanvasBrush{look.brush});
    if (look.pen)
        b->setPen(CanvasPen{*look.pen});
    b->setRoundX(look.round);
    b->setRoundY(look.roundY);
}

// Face-coloured buttons with square corners: restart and parameters.
void applyPlainLook(RoundedButton* b)
{
    b->setBrush(CanvasBrush{SystemColor::BtnFace});
    b->setRoundX(0);
    b->setRoundY(0);
}

// The box takes its size from the bitmap set later, or from an explicit resize, as with
// fieldPaper.
PictureBox* picture(QWidget* parent, const char* name, QPoint at)
{
    auto* box = new PictureBox(parent);
    box->setObjectName(QLatin1String(name));
    box->move(at);
    return box;
}

} // namespace

// Order matters here: the controls must exist before the captions are set, settingsButton before
// the SpeedPanel that is given it, and programPanel before the editor is pointed at it. The filter
// on qApp sees events for every object, which the key preview in eventFilter needs.
MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("mainWindow"));

    // Owned by the window: its frame, size and place from now on.
    new WindowPlacement(this);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    createControls();
    setCommandCaptions();

    // The two panels come after the main window, whose children they are.
    speedPanel = new SpeedPanel(this, settingsButton);
    // The program panel shares the editor and m_run with this window, so a run's state changes
    // show in both.
    programPanel = new ProgramPanel(this, *this, m_editor, m_run);
    m_editor.setViews(programPanel, this);

    // The field view reads the speed from the speed panel at each call and reports through the
    // hooks; the second hook bolds the restart button while the field has been touched, e.g.
    // touched true makes "Почни з початку" bold.
    m_view.attach(
        FieldLayers{fieldPaper, trailPicture, actorPicture, bubble, bubbleText, panelEdgeLeft},
        FieldViewHooks{
            [this] { return speedPanel->speed(); },
            [this](bool touched) {
                QFont f = restartButton->font();
                f.setBold(touched);
                restartButton->setFont(f);
                m_fieldTouched = touched;
            },
            [this] { updateControls(); },
        });

    connectHandlers();
    qApp->installEventFilter(this);
}

// The filter comes off first so no event reaches a half-destroyed window; the editor then loses
// its pointers to the panel and the window, both destroyed with it.
MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    m_editor.setViews(nullptr, nullptr);
}

void MainWindow::createControls()
{
    // In the stacking order of the layout: each control lies above the ones
    // made before it.
    fieldBackdrop = new ShapeWidget(this, CanvasPen{Qt::black, 1, Qt::NoPen},
                                    CanvasBrush{Palette::FieldBackdrop});
    fieldBackdrop->setObjectName(QStringLiteral("fieldBackdrop"));
    // The backdrop starts at y 88, two pixels above the paper at y 90, and is wider, so a frame of
    // it shows around the field.
    fieldBackdrop->setGeometry(0, 88, 801, 382);

    fieldPaper = picture(this, "fieldPaper", {0, 90});
    fieldPaper->resize(570, 377);

    bottomPanel = picture(this, "bottomPanel", {0, 467});
    bottomPanel->SetSeeThroughBitmap(loadBitmapAsset(AssetName::BottomPanel));

    // The four movement buttons get empty captions here; setCommandCaptions fills them from the
    // command table.
    jumpButton = button(this, "jumpButton", {15, 492, 105, 30}, {}, false);
    applyLook(jumpButton, CommandLook);
    stepButton = button(this, "stepButton", {135, 492, 97, 30}, {}, false);
    applyLook(stepButton, CommandLook);
    turnLeftButton = button(this, "turnLeftButton", {247, 492, 145, 30}, {}, false);
    applyLook(turnLeftButton, CommandLook);

    repeatButton =
        button(this, "repeatButton", {280, 536, 89, 41}, QStringLiteral("повтори"), true);
    applyLook(repeatButton, LoopLook);
    // Loop controls start disabled; updateControls enables them only in recording mode when no run
    // is going.
    repeatButton->setEnabled(false);

    runButton =
        button(this, "runButton", {584, 560, 201, 28}, QStringLiteral("Виконай програму"), true);
    applyLook(runButton, RunLook);

    dotsLabel = new QLabel(QStringLiteral(". . ."), this);
    dotsLabel->setObjectName(QStringLiteral("dotsLabel"));
    dotsLabel->setGeometry(382, 546, 20, 19);
    QFont dots(QStringLiteral("Arial"));
    dots.setPixelSize(16);
    dots.setBold(true);
    // Whole-pixel advances, as the 20-pixel label was made for: with
    // fractional ones the text needs 22 pixels and the third dot is cut.
    dots.setHintingPreference(QFont::PreferFullHinting);
    dotsLabel->setFont(dots);
    dotsLabel->setEnabled(false);

    recordButton = button(this, "recordButton", {584, 528, 201, 28},
                          QStringLiteral("Записуй програму"), false);
    applyLook(recordButton, RunLook);

    settingsBevel = new BevelWidget(this);
    settingsBevel->setObjectName(QStringLiteral("settingsBevel"));
    settingsBevel->setGeometry(6, 543, 259, 53);

    restartButton =
        button(this, "restartButton", {15, 553, 121, 33}, QStringLiteral("Почни з початку"), false);
    applyPlainLook(restartButton);

    untilEdgeButton = button(this, "untilEdgeButton", {416, 528, 135, 28},
                             QStringLiteral("поки не край поля"), true);
    applyLook(untilEdgeButton, LoopLook);
    untilEdgeButton->setEnabled(false);

    backgroundPicture = picture(this, "backgroundPicture", {0, 0});
    backgroundPicture->SetBitmap(loadBitmapAsset(AssetName::MainBackground));

    turnRightButton = button(this, "turnRightButton", {407, 492, 145, 30}, {}, false);
    applyLook(turnRightButton, CommandLook);

    settingsButton = button(this, "settingsButton", {143, 553, 113, 33},
                            QStringLiteral("Параметри . . ."), false);
    applyPlainLook(settingsButton);
    // onSettingsClicked reads isDown() to decide whether the speed panel shows, so this button's
    // down state is the panel's switch.
    settingsButton->setGroupIndex(1);
    settingsButton->setAllowAllUp(true);

    trailPicture = picture(this, "trailPicture", {232, 264});
    // A white 43 by 43 picture whose see-through colour is white starts fully transparent, and
    // clicks pass through it to what lies below.
    QImage trail(43, 43, QImage::Format_RGB32);
    trail.fill(Qt::white);
    trailPicture->SetBitmap(trail);
    trailPicture->SetSeeThroughColor(qRgb(255, 255, 255));
    trailPicture->SetPassMouse(true);
    trailPicture->hide();

    panelEdgeLeft = picture(this, "panelEdgeLeft", {565, 32});
    panelEdgeLeft->SetSeeThroughBitmap(loadBitmapAsset(AssetName::MainPanelEdge));
    panelEdgeLeft->SetPassMouse(true);
    panelEdgeLeft->hide();

    actorPicture = picture(this, "actorPicture", {102, 261});
    actorPicture->SetPassMouse(true);

    bubble = picture(this, "bubble", {154, 129});
    bubble->SetPassMouse(true);
    bubble->hide();

    bubbleText = new QLabel(this);
    bubbleText->setObjectName(QStringLiteral("bubbleText"));
    bubbleText->setGeometry(184, 148, 230, 57);
    bubbleText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    bubbleText->setWordWrap(true);
    QFont bubble(QStringLiteral("Comic Sans MS"));
    bubble.setPixelSize(13);
    bubble.setBold(true);
    bubbleText->setFont(bubble);
    QPalette black = bubbleText->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    bubbleText->setPalette(black);
    bubbleText->hide();

    timesUpButton = button(this, "timesUpButton", {416, 560, 20, 15}, {}, false);
    timesUpButton->setGlyph(loadBitmapAsset(AssetName::TimesUpGlyph));
    timesUpButton->setNumGlyphs(4);
    timesUpButton->setBrush(CanvasBrush{SystemColor::BtnFace});
    timesUpButton->setShadowColor(Color{SystemColor::BtnShadow});
    timesDownButton = button(this, "timesDownButton", {416, 572, 20, 15}, {}, false);
    timesDownButton->setGlyph(loadBitmapAsset(AssetName::TimesDownGlyph));
    timesDownButton->setNumGlyphs(4);
    timesDownButton->setBrush(CanvasBrush{SystemColor::BtnFace});
    timesDownButton->setShadowColor(Color{SystemColor::BtnShadow});

    // The caption starts from m_loopCount; the up and down arrows rewrite it after each change.
    timesButton = button(this, "timesButton", {433, 560, 117, 28}, timesText(m_loopCount), true);
    timesButton->setGlyph(loadBitmapAsset(AssetName::TimesGlyph));
    timesButton->setNumGlyphs(4);
    applyLook(timesButton, LoopLook);
    timesButton->setEnabled(false);
}

// Member handlers go through the guarded wrapper; command buttons need their own lambda because
// the handler takes the command code, captured by value.
void MainWindow::connectHandlers()
{
    // Every handler runs guarded: closing the program during one of its
    // waits ends it here, never inside Qt.
    const auto guarded = [this](void (MainWindow::*handler)()) {
        return [this, handler] {
            RunGuarded([&] { (this->*handler)(); });
        };
    };
    for (const auto& [b, code] : commandButtons())
        connect(b, &LatchButton::clicked, this,
                [this, code] { RunGuarded([&] { onCommandClicked(code); }); });
    connect(recordButton, &LatchButton::clicked, this, guarded(&MainWindow::onRecordClicked));
    connect(runButton, &LatchButton::clicked, this, guarded(&MainWindow::onRunClicked));
    // The run button has two handlers: a press during a run stops it, and a click while idle
    // starts one.
    connect(runButton, &LatchButton::mousePressed, this, guarded(&MainWindow::onRunPressed));
    connect(restartButton, &LatchButton::clicked, this, guarded(&MainWindow::onRestartClicked));
    connect(timesUpButton, &LatchButton::clicked, this, guarded(&MainWindow::onTimesUpClicked));
    connect(timesDownButton, &LatchButton::clicked, this, guarded(&MainWindow::onTimesDownClicked));
    connect(timesButton, &LatchButton::clicked, this, guarded(&MainWindow::onTimesClicked));
    connect(settingsButton, &LatchButton::clicked, this, guarded(&MainWindow::onSettingsClicked));
    connect(fieldPaper, &PictureBox::clicked, this, guarded(&MainWindow::onFieldClicked));
    connect(backgroundPicture, &PictureBox::clicked, this, guarded(&MainWindow::onFieldClicked));
    // Clicks on the bubble text count as clicks on the field; eventFilter turns a left release
    // inside the label into onFieldClicked.
    bubbleText->installEventFilter(this);
}

// One table of the six command buttons and their codes, used both to connect the buttons and to
// caption them.
std::array<std::pair<RoundedButton*, CommandCode>, 6> MainWindow::commandButtons() const
{
    return {{{jumpButton, Command::Jump},
             {stepButton, Command::Step},
             {turnLeftButton, Command::TurnLeft},
             {turnRightButton, Command::TurnRight},
             {repeatButton, Command::Repeat},
             {untilEdgeButton, Command::UntilEdge}}};
}

void MainWindow::setCommandCaptions()
{
    // The four movement commands are captioned from the command table; the
    // two loop buttons keep the captions of the layout.
    for (const auto& [b, code] : commandButtons())
        if (code != Command::Repeat && code != Command::UntilEdge)
            b->setCaption(commandName(code));
}

// Example: running with a logic error disables every command, settings, restart and record button
// and shows a bold "Припини виконання" in the fault colour. Idle and finished without error gives
// a bold caption in the finished colour; idle and unfinished is bold only when m_run.ready. The
// run button's enabled state is not touched here, so it stays clickable to stop a run.
void MainWindow::updateControls()
{
    const bool running = m_run.running;
    for (RoundedButton* b : {jumpButton, stepButton, turnLeftButton, turnRightButton,
                             settingsButton, restartButton, recordButton})
        b->setEnabled(!running);
    // Loop controls, the repeat count and its arrows are usable only while recording and not
    // running.
    const bool loops = !running && m_run.editMode == EditMode::Recording;
    for (QWidget* w : std::initializer_list<QWidget*>{repeatButton, untilEdgeButton, timesButton,
                                                      timesUpButton, timesDownButton, dotsLabel})
        w->setEnabled(loops);

    if (m_run.editMode == EditMode::Recording) {
        recordButton->setCaption(QStringLiteral("Припини записувати"));
        recordButton->setFont(captionFont(false));
    } else {
        recordButton->setCaption(m_run.logicError ? QStringLiteral("Виправ програму")
                                                  : QStringLiteral("Записуй програму"));
        recordButton->setFont(captionFont(m_run.logicError));
    }

    QString caption = QStringLiteral("Виконай програму");
    bool bold = false;
    QColor colour = Qt::black;
    if (running) {
        caption = QStringLiteral("Припини виконання");
        bold = true;
        if (m_run.logicError)
            colour = Palette::Fault;
    } else if (!m_run.logicError) {
        if (m_run.finished) {
            bold = true;
            colour = Palette::Finished;
        } else {
            bold = m_run.ready;
        }
    }
    runButton->setCaption(caption);
    runButton->setFont(captionFont(bold));
    runButton->setFontColor(Color{colour});
}

// Setting the current mode again does nothing, so restart, settings and field clicks may call this
// freely. Leaving recording makes the actor stand and ends recording in the panel; entering it
// shows the recording message and the panel before recording begins.
void MainWindow::setEditMode(EditMode mode)
{
    if (mode == m_run.editMode)
        return;
    m_run.editMode = mode;
    if (mode == EditMode::Direct) {
        m_view.showStanding();
        programPanel->endRecording();
    } else {
        m_view.say(MsgRecording, true, false);
        showProgramPanel();
        programPanel->beginRecording();
    }
    updateControls();
}

// Shows the program panel and its left edge together, once; later calls return at once.
void MainWindow::showProgramPanel()
{
    if (programPanelShown)
        return;
    programPanelShown = true;
    programPanel->show();
    panelEdgeLeft->show();
}

// Runs once, on the first activation or the queued first showing, whichever comes first. The
// program is emptied, filled from the state file along with the speed panel, then listed;
// activated is set last, and saveProgramState relies on it.
void MainWindow::onActivated()
{
    if (activated)
        return;
    m_editor.newProgram();
    m_stateFile.load(m_program, *speedPanel);
    m_editor.rebuildList();
    showProgramPanel();
    programPanel->endRecording();
    m_field.reset();
    activated = true;
}

// Only Escape matters: with the speed panel open it closes the panel, otherwise it closes the
// window, so two presses can end the program.
void MainWindow::onKeyTyped(QChar key)
{
    if (key != QChar(27))
        return;
    if (speedPanel->isVisible())
        speedPanel->hide();
    else
        close();
}

// In direct mode the actor acts at once; while recording the command is added to the program with
// argument 0.
void MainWindow::onCommandClicked(CommandCode code)
{
    if (m_run.isBusy())
        return;
    if (m_run.editMode == EditMode::Direct)
        m_field.performDirect(code);
    else
        m_editor.insertCommand(code, 0);
}

void MainWindow::onRecordClicked()
{
    if (!m_run.isBusy())
        setEditMode(m_run.editMode == EditMode::Direct ? EditMode::Recording : EditMode::Direct);
}

// Refuses while busy or already running, then leaves recording. An empty program or one with a
// faulty line never runs: the faulty line is shown, logicError is set, and the record button turns
// to "Виправ програму".
void MainWindow::onRunClicked()
{
    if (m_run.isBusy() || m_run.running)
        return;
    showProgramPanel();
    setEditMode(EditMode::Direct);
    if (m_program.isEmptyProgram()) {
        m_view.say(MsgEmptyProgram, false, true);
        m_view.showStanding();
        return;
    }
    const int faulty = m_program.firstFaultyLine();
    if (faulty >= 0) {
        programPanel->showLine(faulty);
        m_run.logicError = true;
        updateControls();
        m_view.say(MsgFaultyProgram, false, true);
        m_view.showStanding();
        return;
    }

    speedPanel->hide();
    programPanel->setEnabled(false);
    m_run.running = true;
    m_run.finished = false;
    m_run.logicError = false;
    updateControls();

    // Blocks until the run ends, by reaching its end or because a press on the run button cleared
    // m_run.running.
    runProgram(m_program, m_run, *this);

    m_run.running = false;
    updateControls();
    // onRunPressed disables the run button and updateControls never re-enables it, so it is turned
    // back on here.
    runButton->setEnabled(true);
    programPanel->setEnabled(true);
    if (m_run.finished) {
        if (!m_run.logicError)
            m_view.say(MsgFinished, true, true);
        else
            m_view.say(MsgFinishedWithErrors, false, true);
        programPanel->endRecording();
    }
    m_view.showStanding();
}

// A press while running clears m_run.running, the state the run was given, so the run ends and
// control returns to onRunClicked.
void MainWindow::onRunPressed()
{
    if (!m_run.running)
        return;
    m_run.running = false;
    runButton->setCaption(MsgStopping);
    // Disabled during its own press, the button gives no click: the press
    // that stops a run never starts one.
    runButton->setEnabled(false);
}

void MainWindow::onRestartClicked()
{
    setEditMode(EditMode::Direct);
    m_field.reset();
    programPanel->showLine(1);
}

// The count stays between 1 and MaxLoopCount; at MaxLoopCount an up click changes nothing, and at
// 1 a down click changes nothing.
void MainWindow::onTimesUpClicked()
{
    if (m_loopCount < MaxLoopCount) {
        ++m_loopCount;
        timesButton->setCaption(timesText(m_loopCount));
    }
}

void MainWindow::onTimesDownClicked()
{
    if (m_loopCount > 1) {
        --m_loopCount;
        timesButton->setCaption(timesText(m_loopCount));
    }
}

void MainWindow::onTimesClicked()
{
    // The chosen count goes into the Times command as its argument, narrowed to one byte.
    if (!m_run.isBusy())
        m_editor.insertCommand(Command::Times, static_cast<std::uint8_t>(m_loopCount));
}

// Opening or closing the speed panel follows the latched state of the settings button.
void MainWindow::onSettingsClicked()
{
    setEditMode(EditMode::Direct);
    speedPanel->setVisible(settingsButton->isDown());
}

void MainWindow::onFieldClicked()
{
    setEditMode(EditMode::Direct);
}

void MainWindow::showLine(int line)
{
    programPanel->showLine(line);
}

void MainWindow::performCommand(CommandCode code)
{
    m_field.performCommand(code);
}

bool MainWindow::canMove() const
{
    return m_field.canMove();
}

void MainWindow::closeProgram()
{
    close();
}

// Aligns the edge's right side with right, e.g. right 605 and a 40-pixel edge put it at x 565.
void MainWindow::placePanelEdge(int right, int top)
{
    panelEdgeLeft->move(right - panelEdgeLeft->width(), top);
}

// WindowActivate and the queued Show both lead to onActivated, which returns early after the first
// time.
bool MainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        RunGuarded([this] { onActivated(); });
        break;
    case QEvent::Show:
        // Without a window manager a window may never be activated; the
        // first showing then stands in for the first activation, once the
        // event loop runs.
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { onActivated(); }); }, Qt::QueuedConnection);
        break;
    // Only the first paint schedules the animation preparation; m_firstFramePainted keeps later
    // paints from repeating it.
    case QEvent::Paint:
        // The pictures of the first actions are decoded after the first
        // frame, while the pupil looks at it, and not in the middle of the
        // first jump or step.
        if (!m_firstFramePainted) {
            m_firstFramePainted = true;
            prepareFieldAnimationsWhenIdle(this);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MainWindow::saveProgramState()
{
    // Before the first activation nothing was loaded: saving then would
    // replace the pupil's saved program with an empty one.
    if (activated)
        m_stateFile.save(m_program, *speedPanel);
}

// The state is saved before the close is accepted, while the window and its panels are still
// whole.
void MainWindow::closeEvent(QCloseEvent* event)
{
    saveProgramState();
    event->accept();
    // The waits up the stack abort now; the event loop ends once control is
    // back in it.
    RequestTerminate();
}

// Non-widget objects and widgets of other top-level windows are left out, so the filter acts only
// on this window's own surface.
bool MainWindow::isOwnWidget(QObject* object) const
{
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

void MainWindow::hideSpeedPanelOnPress(QObject* watched, QEvent* event)
{
    // A left press anywhere on the main window's own surface hides the speed
    // panel, but for the two buttons beside which it lives. Presses inside
    // either panel are the panel's own.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (m_run.running || mouse->button() != Qt::LeftButton || !speedPanel->isVisible())
        return;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == speedPanel || speedPanel->isAncestorOf(widget) || widget == programPanel ||
        programPanel->isAncestorOf(widget))
        return;
    // The press position is mapped from global coordinates because watched may be any child; the
    // two buttons' geometries are in this window's coordinates.
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    if (restartButton->geometry().contains(at) || settingsButton->geometry().contains(at))
        return;
    speedPanel->hide();
}

// The return value of QWidget::eventFilter lets every event go on, except Escape, which is
// consumed after onKeyTyped so the focused widget never sees it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isOwnWidget(watched))
            hideSpeedPanelOnPress(watched, event);
        break;
    case QEvent::MouseButtonRelease:
        if (watched == bubbleText && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            bubbleText->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            RunGuarded([this] { onFieldClicked(); });
        break;
    case QEvent::KeyPress: {
        // Key preview: the main window sees every key typed in it or in its
        // panels first.
        if (!isOwnWidget(watched))
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool escape = key->key() == Qt::Key_Escape;
        // Keys with one character of text reach onKeyTyped as well, where everything but Escape is
        // ignored; keys such as Shift carry no text and are skipped.
        if (escape || text.size() == 1) {
            RunGuarded([&] { onKeyTyped(escape ? QChar(27) : text[0]); });
            if (escape)
                return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
