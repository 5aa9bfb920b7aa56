/*
 * Builds and drives the main window. createControls makes the field pictures and the command, loop
 * and run buttons in stacking order, the constructor then adds the parameters and script panels
 * and hands the field layers to the view, and connectHandlers routes every button through
 * RunGuarded. In direct mode a command button performs its command at once; in record mode it is
 * inserted into the program through the editor. btExecScriptClick checks the program and runs it,
 * and updateControls reflects the shared run state m_run before and after the run. An
 * application-wide event filter previews keys, hides the parameters panel on outside presses and
 * turns releases on the response label into clicks.
 */
#include "ui/UMain.h"

#include "platform/Assets.h"
#include "platform/Colors.h"
#include "platform/PictureBox.h"
#include "platform/Shapes.h"
#include "platform/Wait.h"
#include "program/ProgramTexts.h"
#include "startup/AppActivation.h"
#include "ui/MySpeedButton.h"
#include "ui/UParams.h"
#include "ui/UScript.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

namespace {

const QString MsgRecording = QStringLiteral("Записую програму...");
const QString MsgEmptyProgram = QStringLiteral("Програма не містить\rжодної команди!");
const QString MsgFaultyProgram =
    QStringLiteral("Не можу виконати програму.\rПрограма містить помилку!");
const QString MsgFinished = QStringLiteral("Я закінчив виконання програми. \rНу як? Я впорався?");
const QString MsgFinishedWithErrors =
    QStringLiteral("Я виконав програму. Але вона\rмістить логічні помилки!");
const QString MsgStopping = QStringLiteral("Завершую виконання команди...");

// Shadow colour of every button made by button().
const Color Grey{QColor(128, 128, 128)};

QFont captionFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// Look shared by one group of buttons. round and roundY are the width and height of the corner
// ellipse.
struct ButtonLook {
    std::uint32_t brush;
    std::optional<std::uint32_t> pen; // the default black pen when empty
    int round;
    int roundY;
};

// Colour numbers of the layout, blue × 65536 + green × 256 + red.
constexpr ButtonLook CommandLook{10079436, 13158, 30, 30};
constexpr ButtonLook LoopLook{11586254, std::nullopt, 20, 20};
constexpr ButtonLook RunLook{13421772, 13158, 10, 30};

// Setup common to every button on the window: 2-pixel shadow offsets, centred caption and grey
// shadow, with bold choosing the caption's weight. Callers add the look, tag and glyph afterwards.
TMySpeedButton* button(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                       bool bold)
{
    auto* b = new TMySpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->SetCaption(caption);
    b->setFont(captionFont(bold));
    b->SetShadowOffsX(2);
    b->SetShadowOffsY(2);
    b->SetAlignment(taCenter);
    b->SetShadowColor(Grey);
    return b;
}

void applyLook(TMySpeedButton* b, const ButtonLook& look)
{
    b->SetBrush(CanvasBrush{ColorFromNumber(look.brush)});
    // Only a look that sets a pen replaces the button's own pen. LoopLook leaves it as it is.
    if (look.pen)
        b->SetPen(CanvasPen{ColorFromNumber(*look.pen)});
    b->SetRoundX(look.round);
    b->SetRoundY(look.roundY);
}

// Face-coloured buttons with square corners: restart and parameters.
void applyPlainLook(TMySpeedButton* b)
{
    // Zero rounds give square corners; the pen and shadow set by button() stay.
    b->SetBrush(CanvasBrush{SystemColor::BtnFace});
    b->SetRoundX(0);
    b->SetRoundY(0);
}

PictureBox* picture(QWidget* parent, const char* name, QPoint at)
{
    auto* box = new PictureBox(parent);
    box->setObjectName(QLatin1String(name));
    box->move(at);
    return box;
}

} // namespace

TfmMain::TfmMain()
{
    setObjectName(QStringLiteral("fmMain"));
    InstallAppActivationHook(this);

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

    // The controls must exist before their captions are set and before the panels, which take
    // btParams and the field layers.
    createControls();
    SetCommandCaptions();

    // The two panels come after the main window, whose children they are.
    fmParams = new TfmParams(this, btParams);
    fmScript = new TfmScript(this, *this, m_editor, m_run);
    // Until this call the editor has no views. The destructor clears them again before the child
    // panels are destroyed.
    m_editor.setViews(fmScript, this);

    // The hooks read the speed from the parameters panel and refresh the controls. When the field
    // is touched, they make the restart caption bold and set its tag to 0; otherwise the tag is 1.
    m_view.Attach(
        FieldLayers{ImgCanva, ImgTrace, ImgZibbo, ImgResponse, LblResponse, ImgScriptEdgeL},
        FieldViewHooks{
            [this] { return fmParams->speed(); },
            [this](bool touched) {
                QFont f = btRestart->font();
                f.setBold(touched);
                btRestart->setFont(f);
                btRestart->SetTag(touched ? 0 : 1);
            },
            [this] { updateControls(); },
        });

    connectHandlers();
    // The filter sees events for every object in the application, which is why eventFilter first
    // checks isOwnWidget. The destructor removes it.
    qApp->installEventFilter(this);
}

TfmMain::~TfmMain()
{
    qApp->removeEventFilter(this);
    m_editor.setViews(nullptr, nullptr);
}

void TfmMain::createControls()
{
    // In the stacking order of the layout: each control lies above the ones
    // made before it.
    Shape2 = new ShapeWidget(this, CanvasPen{Qt::black, 1, Qt::NoPen},
                             CanvasBrush{ColorFromNumber(13497084)});
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(0, 88, 801, 382);

    ImgCanva = picture(this, "ImgCanva", {0, 90});
    ImgCanva->resize(570, 377);

    Image2 = picture(this, "Image2", {0, 467});
    Image2->SetSeeThroughBitmap(loadBitmapAsset(AssetName::MainImage2));

    btCmd00 = button(this, "btCmd00", {15, 492, 105, 30}, {}, false);
    // Each command button's tag holds its command code. SetCommandCaptions and CmdButtonClick read
    // it back.
    btCmd00->SetTag(Command::Jump);
    applyLook(btCmd00, CommandLook);
    btCmd01 = button(this, "btCmd01", {135, 492, 97, 30}, {}, false);
    btCmd01->SetTag(Command::Step);
    applyLook(btCmd01, CommandLook);
    btCmd02 = button(this, "btCmd02", {247, 492, 145, 30}, {}, false);
    btCmd02->SetTag(Command::TurnLeft);
    applyLook(btCmd02, CommandLook);

    btRepeat = button(this, "btRepeat", {280, 536, 89, 41}, QStringLiteral("повтори"), true);
    btRepeat->SetTag(Command::Repeat);
    applyLook(btRepeat, LoopLook);
    // Loop buttons start disabled. updateControls enables them only while recording and not
    // running.
    btRepeat->setEnabled(false);

    btExecScript =
        button(this, "btExecScript", {584, 560, 201, 28}, QStringLiteral("Виконай програму"), true);
    applyLook(btExecScript, RunLook);

    lbDots = new QLabel(QStringLiteral(". . ."), this);
    lbDots->setObjectName(QStringLiteral("lbDots"));
    lbDots->setGeometry(382, 546, 20, 19);
    QFont dots(QStringLiteral("Arial"));
    dots.setPixelSize(16);
    dots.setBold(true);
    // Whole-pixel advances, as the 20-pixel label was made for: with
    // fractional ones the text needs 22 pixels and the third dot is cut.
    dots.setHintingPreference(QFont::PreferFullHinting);
    lbDots->setFont(dots);
    lbDots->setEnabled(false);

    btMode = button(this, "btMode", {584, 528, 201, 28}, QStringLiteral("Записуй програму"), false);
    applyLook(btMode, RunLook);

    Bevel4 = new BevelWidget(this);
    Bevel4->setObjectName(QStringLiteral("Bevel4"));
    Bevel4->setGeometry(6, 543, 259, 53);

    btRestart =
        button(this, "btRestart", {15, 553, 121, 33}, QStringLiteral("Почни з початку"), false);
    applyPlainLook(btRestart);

    btWhileExists = button(this, "btWhileExists", {416, 528, 135, 28},
                           QStringLiteral("поки не край поля"), true);
    btWhileExists->SetTag(Command::UntilEdge);
    applyLook(btWhileExists, LoopLook);
    btWhileExists->setEnabled(false);

    ImgBackground = picture(this, "ImgBackground", {0, 0});
    ImgBackground->SetBitmap(loadBitmapAsset(AssetName::MainBackground));

    btCmd03 = button(this, "btCmd03", {407, 492, 145, 30}, {}, false);
    btCmd03->SetTag(Command::TurnRight);
    applyLook(btCmd03, CommandLook);

    btParams =
        button(this, "btParams", {143, 553, 113, 33}, QStringLiteral("Параметри . . ."), false);
    applyPlainLook(btParams);
    // Group index 1 with all-up allowed lets btParams stay down and be released again.
    // btParamsClick shows the panel according to Down().
    btParams->SetGroupIndex(1);
    btParams->SetAllowAllUp(true);

    ImgTrace = picture(this, "ImgTrace", {232, 264});
    // The trail starts plain white, and white is its see-through colour, so it shows nothing until
    // something is drawn on it.
    QImage trail(43, 43, QImage::Format_RGB32);
    trail.fill(Qt::white);
    ImgTrace->SetBitmap(trail);
    ImgTrace->SetSeeThroughColor(qRgb(255, 255, 255));
    ImgTrace->SetPassMouse(true);
    ImgTrace->hide();

    ImgScriptEdgeL = picture(this, "ImgScriptEdgeL", {565, 32});
    ImgScriptEdgeL->SetSeeThroughBitmap(loadBitmapAsset(AssetName::MainScriptEdgeL));
    ImgScriptEdgeL->SetPassMouse(true);
    ImgScriptEdgeL->hide();

    ImgZibbo = picture(this, "ImgZibbo", {102, 261});
    ImgZibbo->SetPassMouse(true);

    ImgResponse = picture(this, "ImgResponse", {154, 129});
    ImgResponse->SetPassMouse(true);
    ImgResponse->hide();

    LblResponse = new QLabel(this);
    LblResponse->setObjectName(QStringLiteral("LblResponse"));
    LblResponse->setGeometry(184, 148, 230, 57);
    LblResponse->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblResponse->setWordWrap(true);
    QFont bubble(QStringLiteral("Comic Sans MS"));
    bubble.setPixelSize(13);
    bubble.setBold(true);
    LblResponse->setFont(bubble);
    QPalette black = LblResponse->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    LblResponse->setPalette(black);
    LblResponse->hide();

    btNTimesUp = button(this, "btNTimesUp", {416, 560, 20, 15}, {}, false);
    btNTimesUp->SetGlyph(loadBitmapAsset(AssetName::NTimesUpGlyph));
    btNTimesUp->SetNumGlyphs(4);
    btNTimesUp->SetBrush(CanvasBrush{SystemColor::BtnFace});
    btNTimesUp->SetShadowColor(Color{SystemColor::BtnShadow});
    btNTimesDown = button(this, "btNTimesDown", {416, 572, 20, 15}, {}, false);
    btNTimesDown->SetGlyph(loadBitmapAsset(AssetName::NTimesDownGlyph));
    btNTimesDown->SetNumGlyphs(4);
    btNTimesDown->SetBrush(CanvasBrush{SystemColor::BtnFace});
    btNTimesDown->SetShadowColor(Color{SystemColor::BtnShadow});

    // btNTimes's tag is the repeat count, starting at 4. The arrow buttons keep it within 1 to 25
    // and renew its caption from it.
    btNTimes = button(this, "btNTimes", {433, 560, 117, 28}, timesText(4), true);
    btNTimes->SetTag(4);
    btNTimes->SetGlyph(loadBitmapAsset(AssetName::NTimesGlyph));
    btNTimes->SetNumGlyphs(4);
    applyLook(btNTimes, LoopLook);
    btNTimes->setEnabled(false);
}

void TfmMain::connectHandlers()
{
    // Every handler runs guarded: closing the program during one of its
    // waits ends it here, never inside Qt.
    const auto guarded = [this](void (TfmMain::*handler)()) {
        return [this, handler] {
            RunGuarded([&] { (this->*handler)(); });
        };
    };
    // The four command buttons and the two loop buttons share one handler, which takes the command
    // from the clicked button's tag.
    for (TMySpeedButton* b : {btCmd00, btCmd01, btCmd02, btCmd03, btRepeat, btWhileExists})
        connect(b, &SpeedButton::clicked, this,
                [this, b] { RunGuarded([&] { CmdButtonClick(b); }); });
    connect(btMode, &SpeedButton::clicked, this, guarded(&TfmMain::btModeClick));
    connect(btExecScript, &SpeedButton::clicked, this, guarded(&TfmMain::btExecScriptClick));
    // The run button's press is connected separately, so a press during a run can stop it before
    // any click is delivered.
    connect(btExecScript, &SpeedButton::mousePressed, this,
            guarded(&TfmMain::btExecScriptMouseDown));
    connect(btRestart, &SpeedButton::clicked, this, guarded(&TfmMain::btRestartClick));
    connect(btNTimesUp, &SpeedButton::clicked, this, guarded(&TfmMain::btNTimesUpClick));
    connect(btNTimesDown, &SpeedButton::clicked, this, guarded(&TfmMain::btNTimesDownClick));
    connect(btNTimes, &SpeedButton::clicked, this, guarded(&TfmMain::btNTimesClick));
    connect(btParams, &SpeedButton::clicked, this, guarded(&TfmMain::btParamsClick));
    // Clicks on the field picture or on the background leave record mode, like a click on the
    // response label.
    connect(ImgCanva, &PictureBox::clicked, this, guarded(&TfmMain::LblResponseClick));
    connect(ImgBackground, &PictureBox::clicked, this, guarded(&TfmMain::LblResponseClick));
    // The label gives no click signal. eventFilter turns a left release inside it into one.
    LblResponse->installEventFilter(this);
}

void TfmMain::SetCommandCaptions()
{
    // Only direct children named btCmd get captions, and the low byte of the tag selects the
    // command name.
    for (TMySpeedButton* b : findChildren<TMySpeedButton*>(Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("btCmd")))
            b->SetCaption(commandName(b->Tag() & 0xFF));
}

void TfmMain::updateControls()
{
    // While running, these buttons are all disabled. btExecScript is left out so it can still stop
    // the run.
    const bool running = m_run.running;
    for (TMySpeedButton* b : {btCmd00, btCmd01, btCmd02, btCmd03, btParams, btRestart, btMode})
        b->setEnabled(!running);
    // Loop controls, including the dots label, are enabled only in record mode with no run in
    // progress.
    const bool loops = !running && EditMode == emRecord;
    for (QWidget* w : std::initializer_list<QWidget*>{btRepeat, btWhileExists, btNTimes, btNTimesUp,
                                                      btNTimesDown, lbDots})
        w->setEnabled(loops);

    if (EditMode == emRecord) {
        btMode->SetCaption(QStringLiteral("Припини записувати"));
        btMode->setFont(captionFont(false));
    } else {
        // After a logic error, the mode button shows the caption asking the pupil to fix the
        // program, in bold.
        btMode->SetCaption(m_run.logicError ? QStringLiteral("Виправ програму")
                                            : QStringLiteral("Записуй програму"));
        btMode->setFont(captionFont(m_run.logicError));
    }

    QString caption = QStringLiteral("Виконай програму");
    bool bold = false;
    QColor colour = Qt::black;
    // The run button's caption is chosen in this order. While running: the stop caption in bold,
    // red after a logic error. Idle without an error: bold green once finished, otherwise bold
    // only when ready. Idle after a logic error: plain black.
    if (running) {
        caption = QStringLiteral("Припини виконання");
        bold = true;
        if (m_run.logicError)
            colour = QColor(255, 0, 0);
    } else if (!m_run.logicError) {
        if (m_run.finished) {
            bold = true;
            colour = QColor(0, 128, 0);
        } else {
            bold = m_run.ready;
        }
    }
    btExecScript->SetCaption(caption);
    btExecScript->setFont(captionFont(bold));
    btExecScript->SetFontColor(Color{colour});
}

void TfmMain::SetEditMode(TEditMode mode)
{
    // Setting the current mode again does nothing, so recording is never restarted twice and the
    // message is not said again.
    if (mode == EditMode)
        return;
    EditMode = mode;
    // Leaving record mode shows the standing figure and ends recording. Entering it says the
    // recording message, shows the script panel and begins recording.
    if (mode == emDirect) {
        m_view.ShowStanding();
        fmScript->EndRecording();
    } else {
        m_view.Say(MsgRecording, true, false);
        ShowScriptPanel();
        fmScript->BeginRecording();
    }
    updateControls();
}

void TfmMain::ShowScriptPanel()
{
    // The panel is shown once here and never hidden by this window.
    if (ScriptShown)
        return;
    ScriptShown = true;
    fmScript->show();
    ImgScriptEdgeL->show();
}

void TfmMain::FormActivate()
{
    // Both the first WindowActivate and the queued Show call this method, and only the first call
    // gets past the flag. Activated is set last, so SaveProgramState saves only once loading has
    // happened.
    if (Activated)
        return;
    m_editor.newProgram();
    m_stateFile.load(m_program, *fmParams);
    m_editor.rebuildList();
    ShowScriptPanel();
    fmScript->EndRecording();
    m_field.ResetField();
    Activated = true;
}

void TfmMain::FormKeyPress(QChar key)
{
    // Only Escape reacts: it hides the parameters panel when that is shown, and closes the window
    // otherwise.
    if (key != QChar(27))
        return;
    if (fmParams->isVisible())
        fmParams->hide();
    else
        close();
}

void TfmMain::CmdButtonClick(SpeedButton* button)
{
    // Command clicks are ignored while the run state is busy.
    if (m_run.isBusy())
        return;
    const auto code = static_cast<CommandCode>(button->Tag());
    if (EditMode == emDirect)
        m_field.PerformDirect(code);
    else
        m_editor.insertCommand(code, 0);
}

void TfmMain::btModeClick()
{
    if (!m_run.isBusy())
        SetEditMode(EditMode == emDirect ? emRecord : emDirect);
}

void TfmMain::btExecScriptClick()
{
    // A click during a run starts nothing; stopping goes through btExecScriptMouseDown.
    if (m_run.isBusy() || m_run.running)
        return;
    ShowScriptPanel();
    SetEditMode(emDirect);
    // An empty program is not run: the empty-program message is said and the figure stands.
    if (m_program.isEmptyProgram()) {
        m_view.Say(MsgEmptyProgram, false, true);
        m_view.ShowStanding();
        return;
    }
    const int faulty = m_program.firstFaultyLine();
    // A faulty line is shown in the list, and logicError is set so the mode button offers the fix.
    // The run does not start.
    if (faulty >= 0) {
        fmScript->showLine(faulty);
        m_run.logicError = true;
        updateControls();
        m_view.Say(MsgFaultyProgram, false, true);
        m_view.ShowStanding();
        return;
    }

    // Before the run, the parameters panel is hidden, the script panel disabled and the flags
    // reset, so updateControls shows the stop caption.
    fmParams->hide();
    fmScript->setEnabled(false);
    m_run.running = true;
    m_run.finished = false;
    m_run.logicError = false;
    updateControls();

    // When runProgram returns, m_run.finished and m_run.logicError choose the message below.
    runProgram(m_program, m_run, *this);

    m_run.running = false;
    updateControls();
    // The run button is re-enabled here because btExecScriptMouseDown may have disabled it to stop
    // the run.
    btExecScript->setEnabled(true);
    fmScript->setEnabled(true);
    if (m_run.finished) {
        if (!m_run.logicError)
            m_view.Say(MsgFinished, true, true);
        else
            m_view.Say(MsgFinishedWithErrors, false, true);
        fmScript->EndRecording();
    }
    m_view.ShowStanding();
}

void TfmMain::btExecScriptMouseDown()
{
    if (!m_run.running)
        return;
    // Clearing running is the stop request. The stopping caption stays until updateControls runs
    // after the run ends.
    m_run.running = false;
    btExecScript->SetCaption(MsgStopping);
    // Disabled during its own press, the button gives no click: the press
    // that stops a run never starts one.
    btExecScript->setEnabled(false);
}

void TfmMain::btRestartClick()
{
    SetEditMode(emDirect);
    m_field.ResetField();
    fmScript->showLine(1);
}

void TfmMain::btNTimesUpClick()
{
    // The count never exceeds 25; at 25 a click does nothing. btNTimesDownClick stops at 1 the
    // same way.
    if (btNTimes->Tag() < 25) {
        btNTimes->SetTag(btNTimes->Tag() + 1);
        btNTimes->SetCaption(timesText(btNTimes->Tag()));
    }
}

void TfmMain::btNTimesDownClick()
{
    if (btNTimes->Tag() > 1) {
        btNTimes->SetTag(btNTimes->Tag() - 1);
        btNTimes->SetCaption(timesText(btNTimes->Tag()));
    }
}

void TfmMain::btNTimesClick()
{
    // Inserts a Times command with the count as its argument; 1 to 25 fits in the byte.
    if (!m_run.isBusy())
        m_editor.insertCommand(Command::Times, static_cast<std::uint8_t>(btNTimes->Tag()));
}

void TfmMain::btParamsClick()
{
    SetEditMode(emDirect);
    // The panel follows the toggle's down state, after record mode has been left.
    fmParams->setVisible(btParams->Down());
}

void TfmMain::LblResponseClick()
{
    SetEditMode(emDirect);
}

// Forwards to the script panel, so the panel keeps the line being performed in view.
void TfmMain::showLine(int line)
{
    fmScript->showLine(line);
}

void TfmMain::performCommand(CommandCode code)
{
    m_field.PerformCommand(code);
}

bool TfmMain::canMove() const
{
    return m_field.CanMove();
}

bool TfmMain::IsRunning() const
{
    return m_run.running;
}

void TfmMain::CloseProgram()
{
    close();
}

void TfmMain::PlaceScriptEdge(int right, int top)
{
    // Places the edge image so that its right edge lies at right.
    ImgScriptEdgeL->move(right - ImgScriptEdgeL->width(), top);
}

bool TfmMain::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        RunGuarded([this] { FormActivate(); });
        break;
    case QEvent::Show:
        // Without a window manager a window may never be activated; the
        // first showing then stands in for the first activation, once the
        // event loop runs.
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        PrepareVideoModeOnResize(windowState());
        break;
    case QEvent::Paint:
        // The pictures of the first actions are decoded after the first
        // frame, while the pupil looks at it, and not in the middle of the
        // first jump or step.
        if (!m_firstFramePainted) {
            m_firstFramePainted = true;
            PrepareFieldAnimationsWhenIdle(this);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TfmMain::SaveProgramState()
{
    // Before the first activation nothing was loaded: saving then would
    // replace the pupil's saved program with an empty one.
    if (Activated)
        m_stateFile.save(m_program, *fmParams);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The state is saved before the close is accepted and termination is requested.
    SaveProgramState();
    event->accept();
    // The waits up the stack abort now; the event loop ends once control is
    // back in it.
    RequestTerminate();
}

bool TfmMain::isOwnWidget(QObject* object) const
{
    // Non-widgets are rejected first; only then is the object cast to QWidget.
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

void TfmMain::hideParamsOnPress(QObject* watched, QEvent* event)
{
    // A left press anywhere on the main window's own surface hides the speed
    // panel, but for the two buttons beside which it lives. Presses inside
    // either panel are the panel's own.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Nothing is hidden during a run, for buttons other than the left one, or when the panel is
    // already hidden.
    if (m_run.running || mouse->button() != Qt::LeftButton || !fmParams->isVisible())
        return;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == fmParams || fmParams->isAncestorOf(widget) || widget == fmScript ||
        fmScript->isAncestorOf(widget))
        return;
    // Button geometry is in the main window's coordinates, so the global press point is mapped
    // there first.
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    if (btRestart->geometry().contains(at) || btParams->geometry().contains(at))
        return;
    fmParams->hide();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isOwnWidget(watched))
            hideParamsOnPress(watched, event);
        break;
    case QEvent::MouseButtonRelease:
        // A release counts as a click only when it is a left release inside the label's own
        // rectangle.
        if (watched == LblResponse &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            LblResponse->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            RunGuarded([this] { LblResponseClick(); });
        break;
    case QEvent::KeyPress: {
        // Key preview: the main window sees every key typed in it or in its
        // panels first.
        if (!isOwnWidget(watched))
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool escape = key->key() == Qt::Key_Escape;
        // Escape, or any key whose text is one character, goes to FormKeyPress. Only Escape is
        // consumed; other keys still reach their widget, and keys with no text, such as arrows,
        // pass by untouched.
        if (escape || text.size() == 1) {
            RunGuarded([&] { FormKeyPress(escape ? QChar(27) : text[0]); });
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
