#pragma once

// The program's main window as the end-to-end tests see it: where its
// controls lie, what its pixels say, and one run of the program in a folder.

#include "XSession.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

inline constexpr int WindowTimeoutMs = 30000;
inline constexpr int ActionTimeoutMs = 30000;
inline constexpr int ExitTimeoutMs = 15000;

// The main window's controls, in its client coordinates.
inline constexpr QRect jumpButton{15, 492, 105, 30};
inline constexpr QRect stepButton{135, 492, 97, 30};
inline constexpr QRect turnLeftButton{247, 492, 145, 30};
inline constexpr QRect turnRightButton{407, 492, 145, 30};
inline constexpr QRect repeatButton{280, 536, 89, 41};
inline constexpr QRect untilEdgeButton{416, 528, 135, 28};
inline constexpr QRect runButton{584, 560, 201, 28};
inline constexpr QRect recordButton{584, 528, 201, 28};
inline constexpr QRect restartButton{15, 553, 121, 33};
inline constexpr QRect settingsButton{143, 553, 113, 33};
inline constexpr QRect timesUpButton{416, 560, 20, 15};
inline constexpr QRect timesDownButton{416, 572, 20, 15};
inline constexpr QRect timesButton{433, 560, 117, 28};
inline constexpr QRect programPanel{575, 20, 217, 496};
inline constexpr QRect speedPanel{15, 443, 241, 108};
inline constexpr QRect speedSlider{55, 475, 161, 33};
inline constexpr QPoint somewhereOnTheField{300, 350};
inline constexpr QSize ClientSize{801, 612};

// Row `row` of the program list, near the left end of its text; the list
// starts at the top of the panel's scroll box, 38 pixels into the panel.
constexpr QPoint listRow(int row)
{
    return {programPanel.left() + 40, programPanel.top() + 18 + 19 * row + 9};
}

// The platform's slider draws its groove and handle across row 11 of the
// track bar and its tick marks across row 29.
inline constexpr int SliderHandleRow = speedSlider.top() + 11;
inline constexpr int SliderTickRow = speedSlider.top() + 29;

// Node (col, 0) is the field picture's pixel (70 + 20 col, 14); the field
// picture starts at client row 90. A step's black line lies on the node row.
inline constexpr int TrailRow = 104;
constexpr int nodeX(int col)
{
    return 70 + 20 * col;
}

// The bubble's text label for an actor standing on node (col, 0) facing
// right: its sprite's corner is at (nodeX, 15), the bubble goes right of and
// below the mouth point (44, 17) with its corner 15 pixels off, and the
// 230 × 57 label lies at (26, 45) in the bubble.
constexpr QRect bubbleLabelAt(int col)
{
    return {nodeX(col) + 44 + 15 + 26, 15 + 17 + 15 + 45, 230, 57};
}

// A window manager setup for input that reaches the program unchanged: it
// closes windows on Super+Q and leaves Alt+F4 to the program, as desktops
// that do not bind it do (the program list ends the program on it); it has
// no root menu and no bindings that move windows; a press of the left
// button focuses a window as usual.
extern const QByteArray ProgramKeysWindowManagerConfig;
// The key on which that window manager closes the active window.
inline const QString WindowManagerCloseKey = QStringLiteral("super+q");

// Fresh: speed 1 and the three fixed lines.
inline const QByteArray FreshFile = QByteArray::fromHex("01000000 03000000 0700 0800 0900");

bool isBlack(QRgb c);
bool isWhite(QRgb c);
// Whether every pixel of the trail row from x0 to x1 (both included) is
// black, or none is.
bool trailRowAll(const QImage& shot, int x0, int x1, bool black);
// A speech bubble is white cloud with black writing on it.
bool bubbleShown(const QImage& shot, QRect label);
bool noWhiteIn(const QImage& shot, QRect area);
// After a run that reached its end without a refusal the run button's
// caption is green (0, 128, 0).
bool runButtonGreen(const QImage& shot);
// The speed panel's frame is a black rectangle around it.
bool speedPanelShown(const QImage& shot);
// An enabled button writes its caption in black; a disabled one in grey
// over white. During a run every button but the run button is disabled.
bool captionEnabled(const QImage& shot, QRect button);
// The centres of the six tick marks under the slider, slow to fast.
QList<int> sliderTicks(const QImage& shot);
// The middle of the slider's handle, the one near-white thing on its row.
std::optional<int> sliderHandle(const QImage& shot);
// The speed the slider shows: the tick mark its handle stands over, 1 to 6;
// 0 when the panel is hidden or the picture says nothing clear.
int speedShown(const QImage& shot);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
// Keeps a picture for a person to look at when ZIBBO_E2E_SHOTS names a folder.
void keepShot(const QString& name, const QImage& shot);

// Whether `bytes` are a saved state the program itself could have written:
// 8 + 2n bytes, speed 1 to 6, at least the three fixed lines where they
// belong and nowhere else, codes 0 to 9, loop counts 1 to 25. `why` says
// what is wrong.
bool validStateFile(const QByteArray& bytes, QString* why);

// One run of the program in a folder, seen through its main window.
class ProgramRun {
public:
    ProgramRun(const XSession& x, QString program, QString folder);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Starts the program and waits for its window; false with error().
    // `wrapper`, when given, is a command that runs the program (its path
    // goes last) and ends up as the program's own process, as exec does.
    // `environment`, when not empty, replaces the session's.
    bool start(const QStringList& wrapper = {}, const QProcessEnvironment& environment = {});

    QString window() const { return m_window; }
    // The program's process number while it runs, for signals sent to it.
    qint64 processId() const;
    QString error() const { return m_error; }
    bool running() const;

    QImage grab() const { return m_x.grab(m_window); }

    bool click(QRect control) const { return m_x.click(m_window, control.center()); }
    bool click(QPoint at) const { return m_x.click(m_window, at); }
    bool drag(QPoint from, QPoint to) const { return m_x.drag(m_window, from, to); }

    // The first picture of the window for which `condition` holds; a null
    // picture when none came in time.
    QImage waitFor(const std::function<bool(const QImage&)>& condition,
                   int timeoutMs = ActionTimeoutMs) const;

    // The picture once two shots in a row agree: nothing moves any more.
    QImage settled(int timeoutMs = ActionTimeoutMs) const;

    // Waits for the program to end by itself; its exit code, or -1 when it
    // did not end in time or crashed. Asked again, it answers the same.
    int exitCode(int timeoutMs = ExitTimeoutMs);

private:
    const XSession& m_x;
    QString m_program;
    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_window;
    QString m_error;
};
