#pragma once

#include "field/Field.h"
#include "field/FieldView.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/RunState.h"
#include "program/Runner.h"
#include "program/StateFile.h"
#include "ui/ProgramPanel.h"

#include <QWidget>

#include <array>
#include <utility>

class BevelWidget;
class PictureBox;
class QLabel;
class ShapeWidget;
class LatchButton;
class RoundedButton;
class SpeedPanel;

// The main window: the field with the actor, the command buttons along the
// bottom, the program panel on the right and the speed panel that drops in
// above its button. Commands act at once in direct mode and are recorded in
// recording mode; a run performs the program and comments on it.
class MainWindow : public QWidget, public ControlsView, public RunHost, public ProgramPanelOwner {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // State of the window.
    bool activated = false;
    bool programPanelShown = false;

    Field& field() { return m_field; }
    FieldView& fieldView() { return m_view; }
    Program& program() { return m_program; }
    ProgramEditor& editor() { return m_editor; }
    RunState& runState() { return m_run; }

    // Controls, bottom layer first.
    ShapeWidget* fieldBackdrop = nullptr;
    PictureBox* fieldPaper = nullptr;
    PictureBox* bottomPanel = nullptr;
    RoundedButton* jumpButton = nullptr;
    RoundedButton* stepButton = nullptr;
    RoundedButton* turnLeftButton = nullptr;
    RoundedButton* repeatButton = nullptr;
    RoundedButton* runButton = nullptr;
    QLabel* dotsLabel = nullptr;
    RoundedButton* recordButton = nullptr;
    BevelWidget* settingsBevel = nullptr;
    RoundedButton* restartButton = nullptr;
    RoundedButton* untilEdgeButton = nullptr;
    PictureBox* backgroundPicture = nullptr;
    RoundedButton* turnRightButton = nullptr;
    RoundedButton* settingsButton = nullptr;
    PictureBox* trailPicture = nullptr;
    PictureBox* panelEdgeLeft = nullptr;
    PictureBox* actorPicture = nullptr;
    PictureBox* bubble = nullptr;
    QLabel* bubbleText = nullptr;
    RoundedButton* timesUpButton = nullptr;
    RoundedButton* timesDownButton = nullptr;
    RoundedButton* timesButton = nullptr;

    SpeedPanel* speedPanel = nullptr;
    ProgramPanel* programPanel = nullptr;

    void updateControls() override;
    void setEditMode(EditMode mode) override;
    void showProgramPanel();
    void setCommandCaptions();
    // The passes of the next "N times" line, 1 to MaxLoopCount; 4 at start.
    int loopCount() const { return m_loopCount; }
    // Whether the field changed since the last restart; the restart button's
    // caption is bold while it has.
    bool fieldTouched() const { return m_fieldTouched; }
    // Writes Zibbo.ini as closing does, and only once it was loaded.
    void saveProgramState();

    // Handlers. onActivated() prepares the window at its first activation,
    // onKeyTyped() sees every character typed in the window or its panels
    // first, and onFieldClicked() answers a click on the field, the picture
    // above it or the bubble's text; the others answer their buttons.
    void onActivated();
    void onKeyTyped(QChar key);
    void onCommandClicked(CommandCode code);
    void onRecordClicked();
    void onRunClicked();
    void onRunPressed();
    void onRestartClicked();
    void onTimesUpClicked();
    void onTimesDownClicked();
    void onTimesClicked();
    void onSettingsClicked();
    void onFieldClicked();

    // What a run needs.
    void showLine(int line) override;
    void performCommand(CommandCode code) override;
    bool canMove() const override;

    // What the program panel needs.
    void closeProgram() override;
    void placePanelEdge(int right, int top) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void hideSpeedPanelOnPress(QObject* watched, QEvent* event);
    bool isOwnWidget(QObject* object) const;

    // Each command button with the code it performs or records.
    std::array<std::pair<RoundedButton*, CommandCode>, 6> commandButtons() const;

    // The count arrows stop at 25 passes: enough to cross the field twice
    // over, while a longer loop would only make a young pupil wait. A loaded
    // program may still hold any count its byte can carry.
    static constexpr int MaxLoopCount = 25;
    int m_loopCount = 4;
    bool m_fieldTouched = false;
    bool m_firstFramePainted = false;

    // The pupil's program and the state of running it live here alone; the
    // editor, the field, the runner and the program panel get references.
    Program m_program;
    RunState m_run;
    ProgramEditor m_editor{m_program, m_run};
    StateFile m_stateFile;

    // Each refers to the other; neither uses the other while being built.
    FieldView m_view{m_field};
    Field m_field{m_view, m_run};
};
