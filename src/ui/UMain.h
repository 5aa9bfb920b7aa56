#pragma once

#include "field/Field.h"
#include "field/FieldView.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/RunState.h"
#include "program/Runner.h"
#include "program/StateFile.h"
#include "ui/Modes.h"

#include <QWidget>

class BevelWidget;
class PictureBox;
class QLabel;
class ShapeWidget;
class SpeedButton;
class TMySpeedButton;
class TfmParams;
class TfmScript;

// The main window: the field with the actor, the command buttons along the
// bottom, the program panel on the right and the speed panel that drops in
// above its button. Commands act at once in direct mode and are recorded in
// recording mode; a run performs the program and comments on it.
class TfmMain : public QWidget, public ControlsView, public RunHost, public ScriptPanelOwner {
    Q_OBJECT

public:
    TfmMain();
    ~TfmMain() override;

    // State of the window.
    bool Activated = false;
    TEditMode EditMode = emDirect;
    bool ScriptShown = false;

    Field& FieldState() { return m_field; }
    FieldView& View() { return m_view; }
    Program& program() { return m_program; }
    ProgramEditor& editor() { return m_editor; }
    RunState& runState() { return m_run; }

    // Controls, bottom layer first.
    ShapeWidget* Shape2 = nullptr;
    PictureBox* ImgCanva = nullptr;
    PictureBox* Image2 = nullptr;
    TMySpeedButton* btCmd00 = nullptr;
    TMySpeedButton* btCmd01 = nullptr;
    TMySpeedButton* btCmd02 = nullptr;
    TMySpeedButton* btRepeat = nullptr;
    TMySpeedButton* btExecScript = nullptr;
    QLabel* lbDots = nullptr;
    TMySpeedButton* btMode = nullptr;
    BevelWidget* Bevel4 = nullptr;
    TMySpeedButton* btRestart = nullptr;
    TMySpeedButton* btWhileExists = nullptr;
    PictureBox* ImgBackground = nullptr;
    TMySpeedButton* btCmd03 = nullptr;
    TMySpeedButton* btParams = nullptr;
    PictureBox* ImgTrace = nullptr;
    PictureBox* ImgScriptEdgeL = nullptr;
    PictureBox* ImgZibbo = nullptr;
    PictureBox* ImgResponse = nullptr;
    QLabel* LblResponse = nullptr;
    TMySpeedButton* btNTimesUp = nullptr;
    TMySpeedButton* btNTimesDown = nullptr;
    TMySpeedButton* btNTimes = nullptr;

    TfmParams* fmParams = nullptr;
    TfmScript* fmScript = nullptr;

    void updateControls() override;
    void SetEditMode(TEditMode mode) override;
    void ShowScriptPanel();
    void SetCommandCaptions();
    // Writes Zibbo.ini as closing does, and only once it was loaded.
    void SaveProgramState();

    // Handlers, named after their controls and events.
    void FormActivate();
    void FormKeyPress(QChar key);
    void CmdButtonClick(SpeedButton* button);
    void btModeClick();
    void btExecScriptClick();
    void btExecScriptMouseDown();
    void btRestartClick();
    void btNTimesUpClick();
    void btNTimesDownClick();
    void btNTimesClick();
    void btParamsClick();
    void LblResponseClick();

    // What a run needs.
    void showLine(int line) override;
    void performCommand(CommandCode code) override;
    bool canMove() const override;

    // What the program panel needs.
    bool IsRunning() const override;
    void CloseProgram() override;
    void PlaceScriptEdge(int right, int top) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void hideParamsOnPress(QObject* watched, QEvent* event);
    bool isOwnWidget(QObject* object) const;

    bool m_firstFramePainted = false;

    Program m_program;
    RunState m_run;
    ProgramEditor m_editor{m_program, m_run};
    StateFile m_stateFile;

    // Each refers to the other; neither uses the other while being built.
    FieldView m_view{m_field};
    Field m_field{m_view, m_run};
};
