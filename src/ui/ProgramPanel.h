#pragma once

#include "program/ProgramEditor.h"
#include "program/RunState.h"

#include <QHash>
#include <QWidget>

#include <array>

class FlatGlyphButton;
class OwnerDrawListBox;
class Program;
class PictureBox;
class ScrollBox;
class ShapeWidget;
struct ProgramLine;
struct RunState;

// What the program panel asks of the main window that holds it.
class ProgramPanelOwner {
public:
    virtual ~ProgramPanelOwner() = default;
    virtual void setEditMode(EditMode mode) = 0;
    // Ends the program, as closing the main window does.
    virtual void closeProgram() = 0;
    // The panel moved: the part of its binding that sticks out to the left
    // follows, its right edge at `right` and its top at `top`.
    virtual void placePanelEdge(int right, int top) = 0;
};

// The program panel: a spiral-bound notepad beside the field that shows the
// program one line per ruled row. Loop lines are bold, faulty ones red, and
// guides show the nesting. The selected row is where recording inserts; a
// run keeps the line being performed selected and in view.
class ProgramPanel : public QWidget, public ProgramListView {
    Q_OBJECT

public:
    ProgramPanel(QWidget* mainWindow, ProgramPanelOwner& owner, ProgramEditor& editor,
                 const RunState& run);

    static constexpr int RowHeight = 19;

    ShapeWidget* notepad = nullptr;
    PictureBox* panelEdgeTop = nullptr;
    PictureBox* panelEdgeBottom = nullptr;
    FlatGlyphButton* deleteButton = nullptr;
    FlatGlyphButton* clearButton = nullptr;
    PictureBox* panelEdgeLeft = nullptr;
    ScrollBox* listScroller = nullptr;
    std::array<ShapeWidget*, 20> ruledLines{};
    OwnerDrawListBox* programList = nullptr;

    // The smallest list width, and the box's width without a scroll bar.
    int listMinWidth = 0;
    // The row selected when recording last ended; −1 for none.
    int savedLine = -1;

    void showLine(int line) override;
    void layoutList() override;
    int lineWidth(int i) const;
    void updateButtons();
    int selectedLine() const;
    void beginRecording();
    void endRecording();

    // What the program editor asks of the list.
    int selectedItem() const override;
    void setScrollBoxVisible(bool visible) override;
    void insertItem(int index, const QString& text) override;
    void deleteItem(int index) override;
    void replaceItems(const QStringList& texts) override;
    void focusList() override;

    // The vertical scroll position of the box, in pixels.
    int scrollPosition() const;
    // The height of the box's client area, without a horizontal scroll bar.
    int clientHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawRow(QPainter& canvas, int row, const QRect& rect, const QColor& brush,
                 const QColor& text);
    void onListKeyPressed(QKeyEvent* event);
    void onListClicked();
    void onDeleteClicked();
    void onClearClicked();
    void followPosition();
    void placeWindow();
    int textWidth(const ProgramLine& line) const;

    ProgramPanelOwner& m_owner;
    ProgramEditor& m_editor;
    const Program& m_program;
    const RunState& m_run;
    QWidget* m_content = nullptr; // what the scroll box scrolls: the ruled lines and the list
    int m_listWidth = 0;
    int m_listHeight = 0; // of all rows, however many the box's window shows
    bool m_horizontalBar = false;
    int m_scrollRange = 0;
    bool m_contentPressed = false;
    // Pixel widths of line texts by code and count: a long program repeats
    // a handful of texts, and measuring text is what laying out costs.
    mutable QHash<quint16, int> m_textWidths;
};
