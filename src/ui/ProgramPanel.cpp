/*
 * Builds the side panel that shows the pupil's program as a ruled notepad page. An owner-drawn
 * list sits on a content widget inside a scroll box, with the ruled lines under it, and a delete
 * button and a clear button sit below. Line texts come from Program; layoutList sizes the page and
 * decides the scroll bars, and showLine selects a line and scrolls it into view. Clicks and keys
 * are wrapped in RunGuarded and go to the owner, which switches to recording, and to ProgramEditor
 * for deleting and clearing. RunState decides whether the buttons are enabled, and every move of
 * the panel is reported to the owner through placePanelEdge.
 */
#include "ui/ProgramPanel.h"

#include "platform/Assets.h"
#include "platform/Colors.h"
#include "platform/FlatGlyphButton.h"
#include "platform/OwnerDrawListBox.h"
#include "platform/PictureBox.h"
#include "platform/ScrollBox.h"
#include "platform/Shapes.h"
#include "platform/Wait.h"
#include "program/Program.h"
#include "program/ProgramTexts.h"
#include "program/RunState.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Height of the scroll box in pixels, the width taken by one scroll bar, and the y of the first
// ruled line on the page.
constexpr int BoxHeight = 437;
constexpr int ScrollBarSize = 16;
constexpr int FirstRuledLine = 75;

QFont listFont(bool bold)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

bool isBoldLine(CommandCode code)
{
    // Every code from Repeat to End, by numeric value, is measured in bold.
    return code >= Command::Repeat && code <= Command::End;
}

PictureBox* picture(QWidget* parent, QStringView asset, QPoint at, bool seeThrough)
{
    // See-through pictures get their transparent colour made clear. Plain ones are drawn as they
    // are.
    auto* box = new PictureBox(parent);
    if (seeThrough)
        box->SetSeeThroughBitmap(loadBitmapAsset(asset));
    else
        box->SetBitmap(loadBitmapAsset(asset));
    box->move(at);
    box->SetPassMouse(true);
    return box;
}

} // namespace

ProgramPanel::ProgramPanel(QWidget* mainWindow, ProgramPanelOwner& owner, ProgramEditor& editor,
                           const RunState& run)
    : QWidget(mainWindow), m_owner(owner), m_editor(editor), m_program(editor.program()), m_run(run)
{
    setObjectName(QStringLiteral("programPanel"));
    resize(217, 496);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, systemColorValue(SystemColor::BtnFace));
    setPalette(palette);

    // The white notepad page with a grey outline sits behind the scroll box.
    notepad = new ShapeWidget(this, CanvasPen{Palette::Shadow}, CanvasBrush{Qt::white});
    notepad->setGeometry(16, 16, 201, 458);
    panelEdgeTop = picture(this, AssetName::PanelEdgeTop, {0, 0}, false);
    panelEdgeBottom = picture(this, AssetName::PanelEdgeBottom, {0, 473}, false);

    deleteButton = new FlatGlyphButton(this);
    deleteButton->setGeometry(24, 461, 23, 23);
    deleteButton->setGlyph(loadBitmapAsset(AssetName::DeleteGlyph));
    deleteButton->setNumGlyphs(2);
    deleteButton->setToolTip(QStringLiteral("Зітри команду"));
    clearButton = new FlatGlyphButton(this);
    clearButton->setGeometry(50, 461, 23, 23);
    clearButton->setGlyph(loadBitmapAsset(AssetName::ClearGlyph));
    clearButton->setNumGlyphs(2);
    clearButton->setToolTip(QStringLiteral("Пиши нову програму"));

    // Created after the buttons, so as a later sibling it lies above them.
    panelEdgeLeft = picture(this, AssetName::PanelEdgeLeft, {0, 14}, true);

    listScroller = new ScrollBox(this);
    listScroller->setObjectName(QStringLiteral("listScroller"));
    listScroller->setGeometry(20, 18, 181, BoxHeight);
    listScroller->setFrameShape(QFrame::NoFrame);
    listScroller->setFocusPolicy(Qt::NoFocus);
    // Each scroll step is one row, so scrolling moves whole rows.
    listScroller->setWindowStep(RowHeight);
    listScroller->verticalScrollBar()->setSingleStep(RowHeight);
    listScroller->horizontalScrollBar()->setSingleStep(RowHeight);
    // Both bars start off, and layoutList turns them on when the page needs them.
    listScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = listScroller->palette();
    white.setColor(QPalette::Window, Qt::white);
    listScroller->setPalette(white);
    listScroller->viewport()->setAutoFillBackground(true);
    listScroller->viewport()->setPalette(white);

    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    m_content->setPalette(white);
    // The ruled lines are spaced one row apart from FirstRuledLine; line k = 2 lies at 75 + 2 ×
    // RowHeight. They live on the content widget under the list.
    for (int k = 0; k < int(ruledLines.size()); ++k) {
        ruledLines[k] = new ShapeWidget(m_content, CanvasPen{Palette::Ruling},
                                        CanvasBrush{Qt::white, Qt::NoBrush});
        ruledLines[k]->setGeometry(0, FirstRuledLine + RowHeight * k, 168, 1);
    }
    programList = new OwnerDrawListBox(m_content);
    programList->setObjectName(QStringLiteral("programList"));
    programList->setRowHeight(RowHeight);
    programList->setFont(listFont(false));
    programList->setTextColor(Palette::ProgramText);
    // Each row is painted by drawRow, using the background and text colours the list prepared for
    // it, such as the selection colours.
    programList->setDrawRow([this](QPainter& canvas, int row, const QRect& rect,
                                   const OwnerDrawListBox::RowCanvas& prepared) {
        drawRow(canvas, row, rect, prepared.brush, prepared.text);
    });
    listScroller->setContents(m_content);
    listScroller->setContentsSize(181, BoxHeight);
    connect(listScroller, &ScrollBox::windowMoved, this, &ProgramPanel::placeWindow);
    // These filters let clicks on the page outside the rows count as clicks in the list; see
    // eventFilter.
    m_content->installEventFilter(this);
    listScroller->viewport()->installEventFilter(this);

    // The list's minimum width reaches from its own left edge to 16 pixels short of the notepad's
    // right edge: 16 + 201 − 16 − 20 = 181.
    listMinWidth = notepad->x() + notepad->width() - 16 - listScroller->x();

    // Every user action is run through RunGuarded.
    connect(programList, &OwnerDrawListBox::userChangedSelection, this,
            [this] { RunGuarded([this] { onListClicked(); }); });
    connect(programList, &OwnerDrawListBox::keyDown, this,
            [this](QKeyEvent* event) { RunGuarded([&] { onListKeyPressed(event); }); });
    connect(deleteButton, &LatchButton::clicked, this,
            [this] { RunGuarded([this] { onDeleteClicked(); }); });
    connect(clearButton, &LatchButton::clicked, this,
            [this] { RunGuarded([this] { onClearClicked(); }); });

    // The panel stays hidden until the main window shows it.
    hide();
}

int ProgramPanel::selectedLine() const
{
    const int selected = programList->itemIndex();
    // With no row selected, as after endRecording, the line saved at that moment stands in.
    return selected >= 0 ? selected : savedLine;
}

int ProgramPanel::selectedItem() const
{
    return programList->itemIndex();
}

int ProgramPanel::scrollPosition() const
{
    return listScroller->verticalScrollBar()->value();
}

int ProgramPanel::clientHeight() const
{
    // This is 437 pixels, or 421 while a horizontal bar is shown.
    return BoxHeight - (m_horizontalBar ? ScrollBarSize : 0);
}

int ProgramPanel::textWidth(const ProgramLine& line) const
{
    // Only an "N разів" line's text depends on its count.
    const quint16 key = quint16(line.code << 8 | (line.code == Command::Times ? line.count : 0));
    const auto known = m_textWidths.constFind(key);
    if (known != m_textWidths.constEnd())
        return *known;
    const QString text = lineText(line);
    const int width = QFontMetrics(listFont(isBoldLine(line.code))).horizontalAdvance(text);
    m_textWidths.insert(key, width);
    return width;
}

int ProgramPanel::lineWidth(int i) const
{
    // Text width plus 10 pixels per nesting level plus a 10-pixel margin; for example, 60 + 2 × 10
    // + 10 = 90. Rows the program does not contain count as having no text.
    const int text = m_program.contains(i) ? textWidth(m_program[i]) : 0;
    return text + 10 * m_program.nestLevel(i) + 10;
}

void ProgramPanel::layoutList()
{
    // Scroll positions are pixels and must stay within an int; no program
    // the loader accepts comes near that.
    constexpr qint64 MaxHeight = std::numeric_limits<int>::max();
    const qint64 h = RowHeight;
    const int n = programList->count();
    int w = listMinWidth;
    for (int i = 0; i < n; ++i)
        w = std::max(w, lineWidth(i));
    qint64 ht = n * h;

    // A page taller than the box, or wider than the minimum, widens the box by 16 pixels to make
    // room for a vertical bar.
    const bool needsScrolling = ht > BoxHeight || w > listMinWidth;
    const int boxWidth = needsScrolling ? listMinWidth + ScrollBarSize : listMinWidth;
    // A width that fits into the widened box would get no horizontal bar, although the height
    // below reserves room for one. Raising the width just past the box forces the bar. With a
    // minimum of 181 and a box of 197, a width of 190 becomes 198.
    if (w > listMinWidth && w <= boxWidth)
        w = boxWidth + 1;
    // A horizontal bar takes 16 pixels; 3 more keep the largest scroll
    // position a whole number of rows.
    if (w > listMinWidth)
        ht += h - ScrollBarSize;

    m_listWidth = w;
    // The height is clamped so it fits an int.
    m_listHeight = int(std::min(ht, MaxHeight));
    for (ShapeWidget* line : ruledLines)
        line->resize(w, 1);

    // The box shows a bar in each direction in which its contents exceed its
    // client area; each bar shrinks the client area for the other.
    const QSize contents(
        w, std::max(m_listHeight, FirstRuledLine + RowHeight * int(ruledLines.size() - 1) + 1));
    bool horizontal = false, vertical = false;
    // From pass to pass each flag can only turn on, never off, so three passes are enough for both
    // to settle.
    for (int pass = 0; pass < 3; ++pass) {
        horizontal = contents.width() > boxWidth - (vertical ? ScrollBarSize : 0);
        vertical = contents.height() > BoxHeight - (horizontal ? ScrollBarSize : 0);
    }
    m_horizontalBar = horizontal;
    // The scroll range is the part of the page that the client area cannot show, never below zero.
    m_scrollRange = std::max(0, contents.height() - clientHeight());

    listScroller->resize(boxWidth, BoxHeight);
    listScroller->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
    listScroller->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    listScroller->setContentsSize(contents.width(), contents.height());
    // The list and ruled lines are placed only after the new page size is known.
    placeWindow();
    // Set at once, so that showLine can rely on it even while the box is
    // hidden and its own update is still pending.
    listScroller->verticalScrollBar()->setRange(0, m_scrollRange);
    listScroller->horizontalScrollBar()->setRange(
        0, std::max(0, contents.width() - (boxWidth - (vertical ? ScrollBarSize : 0))));
}

void ProgramPanel::showLine(int a)
{
    // −1 clears the selection without scrolling.
    if (a != -1) {
        const qint64 h = RowHeight;
        const int n = programList->count();
        const int m = (a > 0 && a < n - 1) ? 2 : 1;
        const qint64 c = clientHeight();
        qint64 p = scrollPosition();
        while (h * (a + m) > c + p && p < m_scrollRange)
            p = std::min<qint64>(p + h, m_scrollRange);
        while (h * (a - m + 1) < p && p > 0)
            p = std::max<qint64>(p - h, 0);
        listScroller->verticalScrollBar()->setValue(int(p));
    }
    programList->setItemIndex(a);
    updateButtons();
}

void ProgramPanel::updateButtons()
{
    // During a run both buttons are disabled, whatever is selected.
    if (m_run.running) {
        deleteButton->setEnabled(false);
        clearButton->setEnabled(false);
        return;
    }
    const int selected = programList->itemIndex();
    // Only rows after the first two and before the last can be deleted.
    deleteButton->setEnabled(selected > 1 && selected < programList->count() - 1);
    clearButton->setEnabled(!m_program.isEmptyProgram());
}

void ProgramPanel::beginRecording()
{
    // If the list already has focus, recording is under way and its selection is left as it is.
    if (programList->hasFocus())
        return;
    programList->setFocus(Qt::OtherFocusReason);
    showLine(selectedLine());
}

void ProgramPanel::endRecording()
{
    // The selection is kept in savedLine so that the next beginRecording brings it back.
    savedLine = selectedLine();
    showLine(-1);
    // The keyboard focus goes to the main window itself.
    if (QWidget* main = parentWidget())
        main->setFocus(Qt::OtherFocusReason);
}

void ProgramPanel::setScrollBoxVisible(bool visible)
{
    listScroller->setVisible(visible);
}

void ProgramPanel::insertItem(int index, const QString& text)
{
    programList->insertItem(index, text);
}

void ProgramPanel::deleteItem(int index)
{
    programList->removeItem(index);
}

void ProgramPanel::replaceItems(const QStringList& texts)
{
    programList->setItems(texts);
}

void ProgramPanel::focusList()
{
    programList->setFocus(Qt::OtherFocusReason);
}

void ProgramPanel::drawRow(QPainter& canvas, int row, const QRect& rect, const QColor& brush,
                           const QColor& text)
{
    canvas.fillRect(rect, brush);
    // The row's own ruling on its bottom pixel row continues the page's rules.
    canvas.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Palette::Ruling);

    if (!m_program.contains(row))
        return;
    const CommandCode code = m_program[row].code;
    QFont font = canvas.font();
    QColor textColor = text;
    int x = 4;
    // Header, Begin and End lines are bold, sit at x = 4 and get no guides. Every other line gets
    // one vertical guide per nesting level and its text indented by 10 pixels per level. At level
    // 2 the guides are at 5 and 15 and the text starts at 24.
    if (code == Command::Header || code == Command::Begin || code == Command::End) {
        font.setBold(true);
    } else {
        if (code == Command::Repeat || code == Command::UntilEdge || code == Command::Times) {
            font.setBold(true);
            if (m_program.lineIsFaulty(row))
                textColor = Palette::Fault;
        }
        // The guides keep the colour the text had before a fault made it red.
        const int level = m_program.nestLevel(row);
        for (int k = 0; k < level; ++k)
            canvas.fillRect(QRect(rect.left() + 5 + 10 * k, rect.top(), 1, rect.height()), text);
        x = 4 + 10 * level;
    }
    canvas.setFont(font);
    canvas.setPen(textColor);
    const QFontMetrics metrics(font);
    canvas.drawText(QPoint(rect.left() + x, rect.top() + metrics.ascent()),
                    lineText(m_program, row));
}

void ProgramPanel::onListKeyPressed(QKeyEvent* event)
{
    const int lines = m_program.size();
    // End, Home and the arrows move the selection through showLine and stop at the first and last
    // lines. Delete acts as the delete button, and Alt+F4 without Ctrl ends the program.
    switch (event->key()) {
    case Qt::Key_End:
        showLine(lines - 1);
        break;
    case Qt::Key_Home:
        showLine(0);
        break;
    case Qt::Key_Up:
        if (selectedLine() > 0)
            showLine(selectedLine() - 1);
        break;
    case Qt::Key_Down:
        if (selectedLine() < lines - 1)
            showLine(selectedLine() + 1);
        break;
    case Qt::Key_Delete:
        onDeleteClicked();
        break;
    case Qt::Key_F4:
        if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier))
            m_owner.closeProgram();
        break;
    default:
        break;
    }
}

void ProgramPanel::onListClicked()
{
    // Any click in the list switches the main window to recording.
    m_owner.setEditMode(EditMode::Recording);
    updateButtons();
}

void ProgramPanel::onDeleteClicked()
{
    // While a run is busy, delete and clear do nothing.
    if (m_run.isBusy())
        return;
    m_owner.setEditMode(EditMode::Recording);
    m_editor.deleteSelected();
}

void ProgramPanel::onClearClicked()
{
    if (m_run.isBusy())
        return;
    m_owner.setEditMode(EditMode::Recording);
    m_editor.newProgram();
}

void ProgramPanel::placeWindow()
{
    // The list and the ruled lines show the part of the page that the box's
    // window covers.
    const int top = listScroller->windowTop();
    programList->setWindowTop(top);
    // The list's height is whatever is left of the list below the window's top, never below zero
    // and never more than the window's extent.
    programList->setGeometry(0, 0, m_listWidth,
                             std::clamp(m_listHeight - top, 0, listScroller->windowExtent()));
    for (int k = 0; k < int(ruledLines.size()); ++k)
        ruledLines[k]->move(0, FirstRuledLine + RowHeight * k - top);
}

void ProgramPanel::followPosition()
{
    // Reports the right edge and the top of the left edge picture, in the main window's
    // coordinates, so the owner can place the part that sticks out.
    m_owner.placePanelEdge(x() + panelEdgeLeft->width(), y() + panelEdgeLeft->y());
}

void ProgramPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show asked for by the program, not one coming from the window system, puts the panel
    // back at its starting place.
    if (!event->spontaneous()) {
        move(575, 20);
        followPosition();
    }
}

void ProgramPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    followPosition();
}

void ProgramPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape anywhere in the panel ends the program.
    if (event->key() == Qt::Key_Escape) {
        m_owner.closeProgram();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgramPanel::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel are its own and never reach the main window.
    event->accept();
}

bool ProgramPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the box outside the list (below the rows, on the ruled
    // lines) counts as a click in the list.
    if (watched == m_content || watched == listScroller->viewport()) {
        // A disabled panel (during a run) takes no clicks; filters see
        // presses on disabled widgets all the same.
        if (!static_cast<QWidget*>(watched)->isEnabled()) {
            // The press flag is cleared and the event goes on unfiltered.
            m_contentPressed = false;
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is consumed, and only a left press can lead to a click.
            m_contentPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click needs a left press on the same widget and a left release inside it.
            const bool click =
                m_contentPressed && mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            m_contentPressed = false;
            if (click)
                RunGuarded([this] { onListClicked(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
