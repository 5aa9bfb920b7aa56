/*
 * Shows the program as a list on a ruled notepad page and lets the user pick, delete and clear its
 * lines. A scroll box holds a content widget carrying the ruled lines and the owner-drawn list;
 * layoutList sizes that content and decides the scroll bars, placeWindow keeps the list and rules
 * in step with the box's window, and showLine scrolls a line into view and selects it. Edits go to
 * the ProgramEditor, while mode changes, closing and the placement of the main window's edge image
 * go to the ScriptPanelOwner. Every signal handler runs through RunGuarded, and the buttons and
 * edits do nothing while the RunState is busy or the owner is running.
 */
#include "ui/UScript.h"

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

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Height of the scroll box in pixels; the client height is this less any horizontal bar.
constexpr int BoxHeight = 437;
constexpr int ScrollBarSize = 16;
// Content y of the first ruled line; each further rule lies RowHeight lower, so rule k sits at 75
// + RowHeight·k.
constexpr int FirstRuledLine = 75;

const QRgb RulingColor = qRgb(171, 230, 254); // 16705195

QFont listFont(bool bold)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// Chooses the font textWidth measures with, and relies on the Command codes from Repeat to End
// being numbered consecutively.
bool isBoldLine(CommandCode code)
{
    return code >= Command::Repeat && code <= Command::End;
}

PictureBox* picture(QWidget* parent, QStringView asset, QPoint at, bool seeThrough)
{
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

TfmScript::TfmScript(QWidget* mainWindow, ScriptPanelOwner& owner, ProgramEditor& editor,
                     const RunState& run)
    : QWidget(mainWindow), m_owner(owner), m_editor(editor), m_program(editor.program()), m_run(run)
{
    setObjectName(QStringLiteral("fmScript"));
    resize(217, 496);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SystemColorValue(SystemColor::BtnFace));
    setPalette(palette);

    shpNotepad = new ShapeWidget(this, CanvasPen{QColor(128, 128, 128)}, CanvasBrush{Qt::white});
    shpNotepad->setGeometry(16, 16, 201, 458);
    ImgScriptEdgeU = picture(this, AssetName::ScriptEdgeU, {0, 0}, false);
    ImgScriptEdgeD = picture(this, AssetName::ScriptEdgeD, {0, 473}, false);

    btDelete = new FlatGlyphButton(this);
    btDelete->setGeometry(24, 461, 23, 23);
    btDelete->SetGlyph(loadBitmapAsset(AssetName::DeleteGlyph));
    btDelete->SetNumGlyphs(2);
    btDelete->setToolTip(QStringLiteral("Зітри команду"));
    btClear = new FlatGlyphButton(this);
    btClear->setGeometry(50, 461, 23, 23);
    btClear->SetGlyph(loadBitmapAsset(AssetName::ClearGlyph));
    btClear->SetNumGlyphs(2);
    btClear->setToolTip(QStringLiteral("Пиши нову програму"));

    // Created after the notepad and buttons and before the box, so it stacks above the former and
    // beneath the box, as later siblings stack higher.
    ImgScriptEdgeL = picture(this, AssetName::ScriptEdgeL, {0, 14}, true);

    sbScript = new ScrollBox(this);
    sbScript->setObjectName(QStringLiteral("sbScript"));
    sbScript->setGeometry(20, 18, 181, BoxHeight);
    sbScript->setFrameShape(QFrame::NoFrame);
    sbScript->setFocusPolicy(Qt::NoFocus);
    // Window and bar steps of one row keep scrolling in whole rows.
    sbScript->SetWindowStep(RowHeight);
    sbScript->verticalScrollBar()->setSingleStep(RowHeight);
    sbScript->horizontalScrollBar()->setSingleStep(RowHeight);
    // Both bars stay off until layoutList decides on them.
    sbScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbScript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = sbScript->palette();
    white.setColor(QPalette::Window, Qt::white);
    sbScript->setPalette(white);
    sbScript->viewport()->setAutoFillBackground(true);
    sbScript->viewport()->setPalette(white);

    // Has no parent until SetContents hands it to the box.
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    m_content->setPalette(white);
    for (int k = 0; k < int(ruledLines.size()); ++k) {
        ruledLines[k] = new ShapeWidget(m_content, CanvasPen{QColor(RulingColor)},
                                        CanvasBrush{Qt::white, Qt::NoBrush});
        ruledLines[k]->setGeometry(0, FirstRuledLine + RowHeight * k, 168, 1);
    }
    lbScript = new OwnerDrawListBox(m_content);
    lbScript->setObjectName(QStringLiteral("lbScript"));
    lbScript->SetRowHeight(RowHeight);
    lbScript->setFont(listFont(false));
    lbScript->SetTextColor(ColorFromNumber(6299648));
    lbScript->SetDrawRow([this](QPainter& canvas, int row, const QRect& rect,
                                const OwnerDrawListBox::RowCanvas& prepared) {
        lbScriptDrawItem(canvas, row, rect, prepared.brush, prepared.text);
    });
    sbScript->SetContents(m_content);
    sbScript->SetContentsSize(181, BoxHeight);
    // Every move of the box's window repositions the list and the rules.
    connect(sbScript, &ScrollBox::windowMoved, this, &TfmScript::placeWindow);
    // Lets eventFilter turn clicks beside the list into list clicks.
    m_content->installEventFilter(this);
    sbScript->viewport()->installEventFilter(this);

    // The notepad's right edge less 16, measured from the box: 16 + 201 − 16 − 20 = 181, which is
    // also the width the contents start with.
    ListMinWidth = shpNotepad->x() + shpNotepad->width() - 16 - sbScript->x();

    connect(lbScript, &OwnerDrawListBox::userChangedSelection, this,
            [this] { RunGuarded([this] { lbScriptClick(); }); });
    connect(lbScript, &OwnerDrawListBox::keyDown, this,
            [this](QKeyEvent* event) { RunGuarded([&] { lbScriptKeyDown(event); }); });
    connect(btDelete, &SpeedButton::clicked, this,
            [this] { RunGuarded([this] { btDeleteClick(); }); });
    connect(btClear, &SpeedButton::clicked, this,
            [this] { RunGuarded([this] { btClearClick(); }); });

    hide();
}

int TfmScript::SelectedLine() const
{
    // With no row selected, as after EndRecording, the line saved there stands in.
    const int selected = lbScript->ItemIndex();
    return selected >= 0 ? selected : SavedLine;
}

int TfmScript::selectedItem() const
{
    return lbScript->ItemIndex();
}

int TfmScript::ScrollPosition() const
{
    return sbScript->verticalScrollBar()->value();
}

int TfmScript::ClientHeight() const
{
    // 437, or 421 while a horizontal bar shows.
    return BoxHeight - (m_horizontalBar ? ScrollBarSize : 0);
}

int TfmScript::textWidth(const ProgramLine& line) const
{
    // Only an "N разів" line's text depends on its count.
    const quint16 key = quint16(line.code << 8 | (line.code == Command::Times ? line.count : 0));
    // Widths are cached per key, so each code is measured once, and a Times line once per count.
    const auto known = m_textWidths.constFind(key);
    if (known != m_textWidths.constEnd())
        return *known;
    const QString text = lineText(line);
    const int width = QFontMetrics(listFont(isBoldLine(line.code))).horizontalAdvance(text);
    m_textWidths.insert(key, width);
    return width;
}

int TfmScript::LineWidth(int i) const
{
    // Text width plus 10 pixels per nesting level plus 10; for example text 60 wide at level 2
    // gives 60 + 20 + 10 = 90. Rows outside the program count only their indentation.
    const int text = m_program.contains(i) ? textWidth(m_program[i]) : 0;
    return text + 10 * m_program.nestLevel(i) + 10;
}

void TfmScript::layoutList()
{
    // Scroll positions are pixels and must stay within an int; no program
    // the loader accepts comes near that.
    constexpr qint64 MaxHeight = std::numeric_limits<int>::max();
    const qint64 h = RowHeight;
    const int n = lbScript->Count();
    // The widest line decides the content width, never less than ListMinWidth.
    int w = ListMinWidth;
    for (int i = 0; i < n; ++i)
        w = std::max(w, LineWidth(i));
    qint64 ht = n * h;

    // Too many rows or too wide a line widens the box by one bar width, from 181 to 197.
    const bool needsScrolling = ht > BoxHeight || w > ListMinWidth;
    const int boxWidth = needsScrolling ? ListMinWidth + ScrollBarSize : ListMinWidth;
    // A width just over the minimum, say 190, becomes 198, so the contents still exceed the
    // widened box and get a horizontal bar.
    if (w > ListMinWidth && w <= boxWidth)
        w = boxWidth + 1;
    // A horizontal bar takes 16 pixels; 3 more keep the largest scroll
    // position a whole number of rows.
    if (w > ListMinWidth)
        ht += h - ScrollBarSize;

    m_listWidth = w;
    m_listHeight = int(std::min(ht, MaxHeight));
    for (ShapeWidget* line : ruledLines)
        line->resize(w, 1);

    // The box shows a bar in each direction in which its contents exceed its
    // client area; each bar shrinks the client area for the other.
    const QSize contents(
        w, std::max(m_listHeight, FirstRuledLine + RowHeight * int(ruledLines.size() - 1) + 1));
    bool horizontal = false, vertical = false;
    // Each bar depends on the other; three passes let the pair settle, for example a width of 198
    // against 197 turns on the horizontal bar, which lowers the height the vertical bar is judged
    // against to 421.
    for (int pass = 0; pass < 3; ++pass) {
        horizontal = contents.width() > boxWidth - (vertical ? ScrollBarSize : 0);
        vertical = contents.height() > BoxHeight - (horizontal ? ScrollBarSize : 0);
    }
    m_horizontalBar = horizontal;
    // Never negative; zero when everything fits.
    m_scrollRange = std::max(0, contents.height() - ClientHeight());

    sbScript->resize(boxWidth, BoxHeight);
    sbScript->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    sbScript->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    sbScript->SetContentsSize(contents.width(), contents.height());
    placeWindow();
    // Set at once, so that showLine can rely on it even while the box is
    // hidden and its own update is still pending.
    sbScript->verticalScrollBar()->setRange(0, m_scrollRange);
    sbScript->horizontalScrollBar()->setRange(
        0, std::max(0, contents.width() - (boxWidth - (vertical ? ScrollBarSize : 0))));
}

void TfmScript::showLine(int a)
{
    if (a != -1) {
        const qint64 h = RowHeight;
        const int n = lbScript->Count();
        // One row of margin for the first and last lines, two for the rest, so a neighbour stays
        // visible where there is one.
        const int m = (a > 0 && a < n - 1) ? 2 : 1;
        const qint64 c = ClientHeight();
        qint64 p = ScrollPosition();
        // Scrolls down a row at a time until line a and its margin rows end within the window,
        // never past the range; for a = 30 with m = 2 the window must reach 32 rows.
        while (h * (a + m) > c + p && p < m_scrollRange)
            p = std::min<qint64>(p + h, m_scrollRange);
        // Then scrolls up until the margin row above line a is at or below the window's top; a =
        // −1 skips both loops and only clears the selection.
        while (h * (a - m + 1) < p && p > 0)
            p = std::max<qint64>(p - h, 0);
        sbScript->verticalScrollBar()->setValue(int(p));
    }
    lbScript->SetItemIndex(a);
    UpdateButtons();
}

void TfmScript::UpdateButtons()
{
    if (m_owner.IsRunning()) {
        btDelete->setEnabled(false);
        btClear->setEnabled(false);
        return;
    }
    const int selected = lbScript->ItemIndex();
    // The first two lines and the last one can never be deleted.
    btDelete->setEnabled(selected > 1 && selected < lbScript->Count() - 1);
    btClear->setEnabled(!m_program.isEmptyProgram());
}

void TfmScript::BeginRecording()
{
    // Already recording with the list focused, so the selection is left as it is.
    if (lbScript->hasFocus())
        return;
    lbScript->setFocus(Qt::OtherFocusReason);
    // Restores the line saved by EndRecording.
    showLine(SelectedLine());
}

void TfmScript::EndRecording()
{
    // Keeps the selected line for the next BeginRecording before the selection is cleared.
    SavedLine = SelectedLine();
    showLine(-1);
    // The keyboard focus goes to the main window itself.
    if (QWidget* main = parentWidget())
        main->setFocus(Qt::OtherFocusReason);
}

void TfmScript::setScrollBoxVisible(bool visible)
{
    sbScript->setVisible(visible);
}

void TfmScript::insertItem(int index, const QString& text)
{
    lbScript->InsertItem(index, text);
}

void TfmScript::deleteItem(int index)
{
    lbScript->RemoveItem(index);
}

void TfmScript::replaceItems(const QStringList& texts)
{
    lbScript->SetItems(texts);
}

void TfmScript::focusList()
{
    lbScript->setFocus(Qt::OtherFocusReason);
}

void TfmScript::lbScriptDrawItem(QPainter& canvas, int row, const QRect& rect, const QColor& brush,
                                 const QColor& text)
{
    canvas.fillRect(rect, brush);
    // The row's own ruling on its bottom pixel row continues the page's rules.
    canvas.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(RulingColor));

    // Rows beyond the program get only background and ruling.
    if (!m_program.contains(row))
        return;
    const CommandCode code = m_program[row].code;
    QFont font = canvas.font();
    QColor textColor = text;
    int x = 4;
    // Header, Begin and End are bold and unindented, with no guides.
    if (code == Command::Header || code == Command::Begin || code == Command::End) {
        font.setBold(true);
    } else {
        if (code == Command::Repeat || code == Command::UntilEdge || code == Command::Times) {
            font.setBold(true);
            // Only these loop lines turn red when faulty.
            if (m_program.lineIsFaulty(row))
                textColor = QColor(255, 0, 0);
        }
        // The guides keep the colour the text had before a fault made it red.
        const int level = m_program.nestLevel(row);
        // One 1-pixel guide per nesting level at x = 5 + 10k; at level 2 guides sit at 5 and 15
        // and the text starts at 24.
        for (int k = 0; k < level; ++k)
            canvas.fillRect(QRect(rect.left() + 5 + 10 * k, rect.top(), 1, rect.height()), text);
        x = 4 + 10 * level;
    }
    canvas.setFont(font);
    canvas.setPen(textColor);
    const QFontMetrics metrics(font);
    // The baseline lies one ascent below the row's top.
    canvas.drawText(QPoint(rect.left() + x, rect.top() + metrics.ascent()),
                    lineText(m_program, row));
}

void TfmScript::lbScriptKeyDown(QKeyEvent* event)
{
    const int lines = m_program.size();
    switch (event->key()) {
    case Qt::Key_End:
        showLine(lines - 1);
        break;
    case Qt::Key_Home:
        showLine(0);
        break;
    case Qt::Key_Up:
        // Up and Down step from SelectedLine, so with no selection they start from the saved line.
        if (SelectedLine() > 0)
            showLine(SelectedLine() - 1);
        break;
    case Qt::Key_Down:
        if (SelectedLine() < lines - 1)
            showLine(SelectedLine() + 1);
        break;
    case Qt::Key_Delete:
        btDeleteClick();
        break;
    case Qt::Key_F4:
        // Alt+F4 without Ctrl closes the program through the owner.
        if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier))
            m_owner.CloseProgram();
        break;
    default:
        break;
    }
}

void TfmScript::lbScriptClick()
{
    // Any choice in the list switches the owner to recording.
    m_owner.SetEditMode(emRecord);
    UpdateButtons();
}

void TfmScript::btDeleteClick()
{
    // Ignored during a run; otherwise recording mode is set before the editor deletes the selected
    // line.
    if (m_run.isBusy())
        return;
    m_owner.SetEditMode(emRecord);
    m_editor.deleteSelected();
}

void TfmScript::btClearClick()
{
    // Ignored during a run; otherwise recording mode is set before the editor starts a new
    // program.
    if (m_run.isBusy())
        return;
    m_owner.SetEditMode(emRecord);
    m_editor.newProgram();
}

void TfmScript::placeWindow()
{
    // The list and the ruled lines show the part of the page that the box's
    // window covers.
    const int top = sbScript->WindowTop();
    lbScript->SetWindowTop(top);
    // The list is only as tall as the window shows; for a list 600 high, top 100 and extent 437
    // gives 437, top 300 gives 300.
    lbScript->setGeometry(0, 0, m_listWidth,
                          std::clamp(m_listHeight - top, 0, sbScript->WindowExtent()));
    // The rules move up by the same top, keeping them under the rows.
    for (int k = 0; k < int(ruledLines.size()); ++k)
        ruledLines[k]->move(0, FirstRuledLine + RowHeight * k - top);
}

void TfmScript::followPosition()
{
    // Reports where the right edge and top of the left edge image lie in the main window's
    // coordinates.
    m_owner.PlaceScriptEdge(x() + ImgScriptEdgeL->width(), y() + ImgScriptEdgeL->y());
}

void TfmScript::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show from the program itself, not from the system, always places the panel at 575, 20.
    if (!event->spontaneous()) {
        move(575, 20);
        followPosition();
    }
}

void TfmScript::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Each move keeps the owner's edge image in step.
    followPosition();
}

void TfmScript::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the program through the owner instead of reaching the base handler.
        m_owner.CloseProgram();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmScript::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel are its own and never reach the main window.
    event->accept();
}

bool TfmScript::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the box outside the list (below the rows, on the ruled
    // lines) counts as a click in the list.
    if (watched == m_content || watched == sbScript->viewport()) {
        // A disabled panel (during a run) takes no clicks; filters see
        // presses on disabled widgets all the same.
        if (!static_cast<QWidget*>(watched)->isEnabled()) {
            // Dropping a press on a disabled widget keeps a later release from counting as a
            // click.
            m_contentPressed = false;
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            m_contentPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            // The press is taken, and only a left press is remembered.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click needs a remembered left press and a left release inside the widget; every
            // release is consumed.
            const bool click =
                m_contentPressed && mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            m_contentPressed = false;
            if (click)
                RunGuarded([this] { lbScriptClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
