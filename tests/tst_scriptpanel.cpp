// Mouse events travel through the window, as real ones do: the widget under
// the pointer gets the press, disabled widgets get nothing.
#define QTEST_QPA_MOUSE_HANDLING

#include "ImageTestKit.h"
#include "fakes/FakeClock.h"
#include "fakes/Fakes.h"
#include "platform/Appearance.h"
#include "platform/Colors.h"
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

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ImageTestKit;

namespace {

// Height of one list row in pixels: 18 pixel rows of text area plus one ruling row at the bottom,
// which is why the text helpers work with Row - 1 and the ruling sits at row * Row + Row - 1.
constexpr int Row = 19;
// Colour of the list's text and nesting guides; the tests compare grabbed pixels with it exactly.
const QColor ListText(0, 32, 96);   // 6299648
// Colour of the horizontal ruling drawn on the bottom pixel row of every row and down the empty
// page below the list.
const QColor Ruling(171, 230, 254); // 16705195
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);

// Grabbed images are converted to RGB32, which has no alpha, so a system colour is rebuilt from
// its RGB value with full alpha to compare equal to a grabbed pixel.
QColor Opaque(const QColor& c)
{
    return QColor(c.rgb());
}

// A program of `rows` rows: the fixed lines around jumps.
void SetRows(Program& program, int rows)
{
    // Header and Begin take rows 0 and 1, End the last row, and jumps fill rows 2 to rows - 2; for
    // example, rows = 6 gives three jumps and rows = 3 gives none.
    std::vector<ProgramLine> lines{{Command::Header, 0}, {Command::Begin, 0}};
    for (int i = 2; i < rows - 1; ++i)
        lines.push_back({Command::Jump, 0});
    lines.push_back({Command::End, 0});
    program.assign(std::move(lines));
}

// `depth` loops one inside the other around one action; the action's line
// stands at level depth + 1.
std::vector<ProgramLine> Nested(int depth, CommandCode action)
{
    // The result has 2 * depth + 4 lines, with the action at index 2 + depth; each closing Times
    // line carries the argument 2.
    std::vector<ProgramLine> lines{{Command::Header, 0}, {Command::Begin, 0}};
    for (int i = 0; i < depth; ++i)
        lines.push_back({Command::Repeat, 0});
    lines.push_back({action, 0});
    for (int i = 0; i < depth; ++i)
        lines.push_back({Command::Times, 2});
    lines.push_back({Command::End, 0});
    return lines;
}

// Finds a program whose widest line needs `wanted` pixels, or the nearest
// width in [low, high]; returns that width, 0 when none fits.
int SetProgramWithWidth(Program& program, const ProgramPanel& panel, int wanted, int low, int high)
{
    // Tries 4 actions times 20 depths, 80 candidate programs in all, loading each one into
    // `program` so that panel.lineWidth measures it. Zero stands for "none found yet". The strict
    // < keeps the first candidate tried when two widths are equally near `wanted`.
    int best = 0;
    std::vector<ProgramLine> bestLines;
    for (CommandCode action :
         {Command::Jump, Command::Step, Command::TurnLeft, Command::TurnRight}) {
        for (int depth = 0; depth < 20; ++depth) {
            program.assign(Nested(depth, action));
            // This is the index where Nested puts the action line.
            const int line = 2 + depth;
            const int width = panel.lineWidth(line);
            // A candidate counts only when its action line is the widest line of the whole
            // program, so the list's width follows that one line.
            int widest = 0;
            for (int i = 0; i < program.size(); ++i)
                widest = std::max(widest, panel.lineWidth(i));
            if (widest != width || width < low || width > high)
                continue;
            if (best == 0 || std::abs(width - wanted) < std::abs(best - wanted)) {
                best = width;
                bestLines = Nested(depth, action);
            }
        }
    }
    if (best != 0)
        program.assign(bestLines);
    return best;
}

// Anything that is neither page white nor ruling counts as ink, so a guide pixel counts as well.
// Callers start the scan right of the guides.
bool IsInk(const QColor& c)
{
    return c != White && c != Ruling;
}

// The x of the leftmost pixel of ink in row `row` at or right of `from`.
int FirstInk(const QImage& list, int row, int from)
{
    // Scans column by column and, within each column, only the row's top Row - 1 pixels, skipping
    // its ruling. The first hit is therefore the leftmost ink column; -1 means the row has no ink
    // at or after `from`.
    for (int x = from; x < list.width(); ++x)
        for (int y = row * Row; y < row * Row + Row - 1; ++y)
            if (IsInk(At(list, x, y)))
                return x;
    return -1;
}

// The text as the list should write it: top-left corner at (x, 0) of a
// white row, in the list's face.
QImage ReferenceText(const QString& text, bool bold, const QColor& colour, int x, int width)
{
    // The picture is Row - 1 high, the row without its ruling. The face, 12-pixel size, weight and
    // top-left alignment must match the list's own drawing, because callers expect zero differing
    // pixels.
    QImage image(width, Row - 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(12);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(x, 0, width - x, Row - 1), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

// Pixels of row `row` of the list (without its ruling) that differ from the
// reference, from column `from` on.
int TextDifference(const QImage& list, int row, const QImage& reference, int from)
{
    // Compares only columns from `from` up to the narrower of the two images, so guides left of
    // the text and any extra width are ignored.
    int differ = 0;
    for (int y = 0; y < Row - 1; ++y)
        for (int x = from; x < std::min(list.width(), reference.width()); ++x)
            if (list.pixel(x, row * Row + y) != reference.pixel(x, y))
                ++differ;
    return differ;
}

// Two passes, so that events posted while the first batch is handled, such as deferred layout or
// repaints, are delivered before the test reads geometry or grabs pixels.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The events carry only text, with Key_unknown, so the list sees a typed character and no key
// code. sendEvent delivers them at once, so their effects are visible when this returns.
void TypeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// Each test gets a fresh, shown and activated MainWindow. The current folder is a temporary one,
// so the window's saved state never touches the real folder.
class ProgramPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, init and cleanup around every test function, and runs each
    // test once per row that its _data slot adds.
    void initTestCase();
    void init();
    void cleanup();

    void layoutFollowsRowsAndWidth_data();
    void layoutFollowsRowsAndWidth();
    void wideListAddsThreePixelsForWholeRowScrolling();
    void showLineScrollsInWholeRows_data();
    void showLineScrollsInWholeRows();
    void showLineMinusOneClearsWithoutScrolling();
    void insertionAtTheEndKeepsTheNewRowInView();

    void guidesAndTextStandByNestingLevel();
    void loopAndFrameLinesAreBold();
    void faultyLoopLineIsRedButItsGuideIsNot();
    void selectedRowUsesHighlightColours();
    void pageIsRuledEveryNineteenPixels();
    void longListCarriesItsRulingDown();

    void updateButtonsFollowsSelection_data();
    void updateButtonsFollowsSelection();

    void keysMoveTheSelection_data();
    void keysMoveTheSelection();
    void deleteKeyOnFixedRowEntersRecordingOnly_data();
    void deleteKeyOnFixedRowEntersRecordingOnly();
    void deleteKeyOnCommandRowDeletesIt();
    void altF4ClosesButCtrlAltF4DoesNot();
    void firstLetterSearchCountsAsClick();

    void endAndBeginRecordingRememberTheRow();
    void recordingRightAfterStartInsertsAfterBegin();
    void clickBelowListEntersRecordingAtRememberedRow();
    void clickOnSelectedRowCallsNothing();
    void clickOnOtherRowEntersRecording();
    void companionPictureFollowsThePanel();

    void millionLinesAreAllReachable();
    void longProgramShowsTheRowsInView_data();
    void longProgramShowsTheRowsInView();

private:
    QImage ReferenceRow(std::initializer_list<ProgramLine> lines, int row, int selected);
    QImage RowInView(int row);
    ProgramPanel& panel() { return *m_main->programPanel; }
    OwnerDrawListBox& list() { return *m_main->programPanel->programList; }
    // Renders the whole list, rows outside the box included, in RGB32 so that pixels compare
    // directly with the opaque colours above.
    QImage grabList() { return list().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Rebuild()
    {
        // The panel only shows a changed program after the editor rebuilds the list; settling
        // afterwards lets the geometry and scroll bars catch up before a test checks them.
        m_main->editor().rebuildList();
        Settle();
    }

    // Made the current folder in initTestCase; the window's saved state is written here.
    QTemporaryDir m_dir;
    FakeClockFixture m_clock;
    // Recreated by init and destroyed by cleanup, so no test sees another's window.
    std::unique_ptr<MainWindow> m_main;
};

void ProgramPanelTest::initTestCase()
{
    // The appearance is set up before any window is made.
    SetUpAppearance();
    QVERIFY(m_dir.isValid());
    // The main window reads and writes its saved state in the current folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void ProgramPanelTest::init()
{
    // Removes the state saved by an earlier test, for instance by the Alt+F4 close, so every
    // window starts from defaults.
    QFile::remove(QStringLiteral("Zibbo.ini"));
    m_main = std::make_unique<MainWindow>();
    m_main->show();
    // Geometry and grabs are meaningful only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->onActivated();
    QVERIFY(m_main->activated);
    QVERIFY(panel().isVisible());
}

void ProgramPanelTest::cleanup()
{
    // Destroying the window first, then clearing the terminate request that Alt+F4 raises, keeps
    // that request from reaching the next test.
    m_main.reset();
    ClearTerminateRequest();
}

void ProgramPanelTest::layoutFollowsRowsAndWidth_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<bool>("verticalBar");

    // List height is rows * 19: 3 rows give 57 and 23 rows give 437, exactly the box height. The
    // 24th row (456) brings the vertical bar, and the box widens from 181 to 197 so its viewport
    // keeps 181.
    QTest::newRow("new program") << 3 << 57 << 181 << false;
    QTest::newRow("23 rows fill the box") << 23 << 437 << 181 << false;
    QTest::newRow("24 rows scroll") << 24 << 456 << 197 << true;
    QTest::newRow("40 rows") << 40 << 760 << 197 << true;
}

void ProgramPanelTest::layoutFollowsRowsAndWidth()
{
    QFETCH(int, rows);
    QFETCH(int, listHeight);
    QFETCH(int, boxWidth);
    QFETCH(bool, verticalBar);

    SetRows(m_main->program(), rows);
    Rebuild();
    // The list always sits at the viewport's origin and keeps the viewport's 181-pixel width when
    // no line is wider.
    QCOMPARE(list().geometry(), QRect(0, 0, 181, listHeight));
    // The box's position and 437-pixel height stay fixed; only its width changes with the vertical
    // bar.
    QCOMPARE(panel().listScroller->geometry(), QRect(20, 18, boxWidth, 437));
    QCOMPARE(panel().listScroller->verticalScrollBar()->isVisible(), verticalBar);
    QVERIFY(!panel().listScroller->horizontalScrollBar()->isVisible());
    QCOMPARE(panel().listScroller->viewport()->size(), QSize(181, 437));
    // The ruled lines drawn on the page always span the list's width.
    for (ShapeWidget* line : panel().ruledLines)
        QCOMPARE(line->width(), 181);
}

void ProgramPanelTest::wideListAddsThreePixelsForWholeRowScrolling()
{
    // A line a little wider than the list: 190 pixels where the font allows.
    const int width = SetProgramWithWidth(m_main->program(), panel(), 190, 182, 197);
    // Anything from 182 to 197 pixels is wider than the 181-pixel viewport, so it needs a
    // horizontal bar.
    QVERIFY2(width != 0, "no line of 182 to 197 pixels could be made");
    const int rows = m_main->program().size();
    Rebuild();

    // For such a line the list becomes 198 wide and 3 pixels taller than its rows. With the
    // horizontal bar the client area is 437 - 16 = 421 = 22 * 19 + 3, so the scroll range rows *
    // 19 + 3 - 421 = 19 * (rows - 22) stays a whole number of rows.
    QCOMPARE(list().size(), QSize(198, rows * Row + 3));
    QCOMPARE(panel().listScroller->width(), 197);
    QVERIFY(panel().listScroller->horizontalScrollBar()->isVisible());
    QCOMPARE(panel().clientHeight(), 421);
    QCOMPARE(panel().listScroller->viewport()->height(), 421);
    for (ShapeWidget* line : panel().ruledLines)
        QCOMPARE(line->width(), 198);

    // Much wider: the list takes the line's width.
    const int wide = SetProgramWithWidth(m_main->program(), panel(), 260, 240, 400);
    QVERIFY(wide != 0);
    Rebuild();
    // Past that band the list takes the line's exact width, while the box keeps its own width.
    QCOMPARE(list().width(), wide);
    QCOMPARE(panel().listScroller->width(), 197);

    // A long program with a wide line scrolls in whole rows to its very end.
    std::vector<ProgramLine> lines(m_main->program().lines().begin(),
                                   m_main->program().lines().end());
    // Thirty turns inserted after Begin make the program long enough to scroll vertically; the
    // wide nested line stays as it was.
    lines.insert(lines.begin() + 2, 30, ProgramLine{Command::TurnRight, 0});
    m_main->program().assign(lines);
    Rebuild();
    const int n = m_main->program().size();
    // Worked out at 287: the maximum is (n * 19 + 3) - 421 = 19 * (n - 22).
    QCOMPARE(panel().listScroller->verticalScrollBar()->maximum(), Row * (n - 22));
    // Showing the last row scrolls to the very end of the range, so its bottom lands on the box's
    // bottom edge.
    panel().showLine(n - 1);
    Settle();
    QCOMPARE(panel().scrollPosition(), Row * (n - 22));
    QCOMPARE(panel().listScroller->verticalScrollBar()->value(), Row * (n - 22));
}

void ProgramPanelTest::showLineScrollsInWholeRows_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");

    // 40 rows in a box of 437: the scroll range is 760 − 437 = 323 = 17 rows.
    QTest::newRow("row 10 from the top: rows 9 to 11 in view") << 0 << 10 << 0;
    // showLine keeps one whole neighbour row below the chosen row, so row 21 needs row 22, whose
    // bottom is at 437, and no scrolling.
    QTest::newRow("row 21 from the top: row 22 ends at the bottom") << 0 << 21 << 0;
    // Row 23 must be whole: 24 * 19 - 437 = 19.
    QTest::newRow("row 22 needs one row") << 0 << 22 << 19;
    // Rows 30 and 31 need 32 * 19 - 437 = 171, that is 9 whole rows.
    QTest::newRow("row 30 until row 31 is whole") << 0 << 30 << 171;
    // Row 39 has no row below it, so the position is clamped to the maximum, 40 * 19 - 437 = 323.
    QTest::newRow("last row ends at the bottom") << 0 << 39 << 323;
    // Row 0 has no row above it, so the position is 0 and no whole row can sit above it.
    QTest::newRow("row 0 from the bottom") << 323 << 0 << 0;
    // The neighbour above, row 9, goes to the top: 9 * 19 = 171.
    QTest::newRow("row 10 from the bottom: row 9 at the top") << 323 << 10 << 171;
    // At 171, rows 9 to 31 are whole in the box, and rows 24 to 26 are among them, so nothing
    // moves.
    QTest::newRow("row 25 already in view") << 171 << 25 << 171;
}

void ProgramPanelTest::showLineScrollsInWholeRows()
{
    QFETCH(int, start);
    QFETCH(int, line);
    QFETCH(int, position);

    SetRows(m_main->program(), 40);
    Rebuild();
    // 40 * 19 = 760, and 760 - 437 = 323.
    QCOMPARE(panel().listScroller->verticalScrollBar()->maximum(), 323);
    // The position is set through the scroll bar, as a user would set it; the panel's
    // scrollPosition must mirror the bar.
    panel().listScroller->verticalScrollBar()->setValue(start);
    QCOMPARE(panel().scrollPosition(), start);

    panel().showLine(line);
    Settle();
    QCOMPARE(panel().scrollPosition(), position);
    // showLine also selects the row.
    QCOMPARE(list().itemIndex(), line);
    // What the pupil sees: the list moved by that much in the viewport.
    QCOMPARE(list().mapTo(panel().listScroller->viewport(), QPoint(0, 0)).y(), -position);
    // The row's top relative to the box: it must lie wholly inside the client area.
    const int top = line * Row - position;
    QVERIFY(top >= 0 && top + Row <= panel().clientHeight());
}

// showLine(-1) clears the selection but leaves the scroll position alone, and the delete button
// goes off with nothing selected.
void ProgramPanelTest::showLineMinusOneClearsWithoutScrolling()
{
    SetRows(m_main->program(), 40);
    Rebuild();
    panel().showLine(30);
    QVERIFY(panel().deleteButton->isEnabled());
    const int position = panel().scrollPosition();
    panel().showLine(-1);
    Settle();
    QCOMPARE(list().itemIndex(), -1);
    QCOMPARE(panel().scrollPosition(), position);
    QVERIFY(!panel().deleteButton->isEnabled());
}

void ProgramPanelTest::insertionAtTheEndKeepsTheNewRowInView()
{
    SetRows(m_main->program(), 40);
    Rebuild();
    // Recording mode makes the step button insert after the selected row.
    m_main->onRecordClicked();
    // Row 38 needs row 39 whole: 40 * 19 - 437 = 323, which is already the maximum.
    panel().showLine(38);
    QCOMPARE(panel().scrollPosition(), 323);

    // The box is hidden while the list grows; the new position must hold.
    QTest::mouseClick(m_main->stepButton, Qt::LeftButton);
    Settle();
    QCOMPARE(m_main->program().size(), 41);
    QCOMPARE(list().itemIndex(), 39);
    QCOMPARE(panel().listScroller->verticalScrollBar()->maximum(), 342);
    QCOMPARE(panel().scrollPosition(), 342);
    QCOMPARE(list().mapTo(panel().listScroller->viewport(), QPoint(0, 0)).y(), -342);

    // Deleting near the end shrinks the range; the last row stays at the bottom.
    panel().showLine(39);
    // Deleting the new row 39 selects the row above it, 38. The range falls back to 323, and the
    // position is pulled down to it.
    QTest::mouseClick(panel().deleteButton, Qt::LeftButton);
    Settle();
    QCOMPARE(m_main->program().size(), 40);
    QCOMPARE(list().itemIndex(), 38);
    QCOMPARE(panel().scrollPosition(), 323);
    QCOMPARE(list().mapTo(panel().listScroller->viewport(), QPoint(0, 0)).y(), -323);
}

void ProgramPanelTest::guidesAndTextStandByNestingLevel()
{
    // endRecording clears the selection, so no highlight colours the grab.
    SetNestingExample(m_main->program());
    Rebuild();
    panel().endRecording();
    Settle();
    const QImage image = grabList();

    for (int row = 0; row < m_main->program().size(); ++row) {
        const CommandCode code = m_main->program()[row].code;
        // Header, Begin and End are always drawn at level 0, whatever nestLevel reports.
        const bool frame =
            code == Command::Header || code == Command::Begin || code == Command::End;
        const int level = frame ? 0 : m_main->program().nestLevel(row);
        // Text starts 4 pixels in, plus 10 per level: level 2 puts it at 24.
        const int x = 4 + 10 * level;
        // Left of the text only the guides, whole rows high, ruling row included.
        for (int col = 0; col < x; ++col) {
            // Guides are one-pixel columns at 5, 15, 25 and so on, one per level; level 2 has
            // guides at 5 and 15. Every other column left of the text is plain page.
            const bool guide = col >= 5 && (col - 5) % 10 == 0;
            for (int y = row * Row; y < row * Row + Row; ++y) {
                const QColor expected =
                    guide ? ListText : (y == row * Row + Row - 1 ? Ruling : White);
                if (At(image, col, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1 (%2): pixel %3,%4 is %5")
                                         .arg(row)
                                         .arg(lineText(m_main->program(), row))
                                         .arg(col)
                                         .arg(y)
                                         .arg(At(image, col, y).name())));
            }
        }
        // Glyph side bearings allow the first ink up to 2 pixels right of the computed text start.
        const int ink = FirstInk(image, row, x);
        QVERIFY2(
            ink >= x && ink <= x + 2,
            qPrintable(
                QStringLiteral("row %1: text begins at %2, expected %3").arg(row).arg(ink).arg(x)));
    }
    // The example's levels, read back from the picture.
    const int guides[] = {0, 0, 1, 1, 2, 2, 3, 2, 1, 0};
    for (int row = 0; row < m_main->program().size(); ++row) {
        int count = 0;
        for (int col = 5; col < 4 + 10 * guides[row]; col += 10)
            count += At(image, col, row * Row + 1) == ListText;
        QCOMPARE(count, guides[row]);
    }
}

void ProgramPanelTest::loopAndFrameLinesAreBold()
{
    SetNestingExample(m_main->program());
    Rebuild();
    panel().endRecording();
    Settle();
    const QImage image = grabList();

    for (int row = 0; row < m_main->program().size(); ++row) {
        const CommandCode code = m_main->program()[row].code;
        const bool frame =
            code == Command::Header || code == Command::Begin || code == Command::End;
        // The weight depends only on the code's order: Repeat and every code after it are drawn
        // bold.
        const bool bold = code >= Command::Repeat;
        const int x = frame ? 4 : 4 + 10 * m_main->program().nestLevel(row);
        // The drawn text must match the reference in its expected weight exactly and differ from
        // the other weight, which shows that the comparison can tell the weights apart.
        const int asDrawn = TextDifference(
            image, row,
            ReferenceText(lineText(m_main->program(), row), bold, ListText, x, image.width()), x);
        const int otherWeight = TextDifference(
            image, row,
            ReferenceText(lineText(m_main->program(), row), !bold, ListText, x, image.width()), x);
        QVERIFY2(asDrawn == 0, qPrintable(QStringLiteral("row %1 (%2): %3 pixels differ")
                                              .arg(row)
                                              .arg(lineText(m_main->program(), row))
                                              .arg(asDrawn)));
        QVERIFY(otherWeight > 0);
    }
}

void ProgramPanelTest::faultyLoopLineIsRedButItsGuideIsNot()
{
    // "повтори" right before "кінець": no line closes it.
    SetProgram(m_main->program(), {{Command::Header, 0},
                                   {Command::Begin, 0},
                                   {Command::Step, 0},
                                   {Command::Repeat, 0},
                                   {Command::End, 0}});
    // Because the Repeat is never closed, the program itself must report row 3 as faulty before
    // the drawing is checked.
    QVERIFY(m_main->program().lineIsFaulty(3));
    Rebuild();
    panel().endRecording();
    Settle();
    const QImage image = grabList();

    const int row = 3;
    // The faulty row's level-1 guide keeps the text colour from its top down through its ruling
    // row; only the text turns red.
    QCOMPARE(At(image, 5, row * Row + 1), ListText);
    QCOMPARE(At(image, 5, row * Row + Row - 1), ListText);
    // Commands inside Begin sit at level 1, so both rows start their text at 4 + 10 = 14.
    QCOMPARE(TextDifference(image, row,
                            ReferenceText(QStringLiteral("повтори"), true, Red, 14, image.width()),
                            14),
             0);
    // The line before it is drawn as usual.
    QCOMPARE(TextDifference(
                 image, 2,
                 ReferenceText(QStringLiteral("Зроби крок"), false, ListText, 14, image.width()),
                 14),
             0);
}

void ProgramPanelTest::selectedRowUsesHighlightColours()
{
    SetNestingExample(m_main->program());
    Rebuild();
    panel().showLine(4); // "Зроби крок" inside one loop
    // With focus, the list would draw a focus frame that changes the checked pixels.
    list().clearFocus(); // no focus frame in the picture
    Settle();
    const QImage image = grabList();
    const QColor highlight = Opaque(systemColorValue(SystemColor::Highlight));
    const QColor highlightText = Opaque(systemColorValue(SystemColor::HighlightText));

    const int top = 4 * Row;
    // The highlight fills the row from its left edge. The level-2 row's guides at columns 5 and 15
    // switch to the highlight text colour.
    QCOMPARE(At(image, 0, top), highlight);
    QCOMPARE(At(image, 10, top + 5), highlight);
    QCOMPARE(At(image, 5, top + 5), highlightText);
    QCOMPARE(At(image, 15, top + 5), highlightText);
    // The ruling still marks the row's bottom.
    QCOMPARE(At(image, 10, top + Row - 1), Ruling);
    QCOMPARE(At(image, 5, top + Row - 1), highlightText);
    // Its neighbours are not selected.
    QCOMPARE(At(image, 0, top - 2), White);
    QCOMPARE(At(image, 0, top + Row + 2), White);
}

void ProgramPanelTest::pageIsRuledEveryNineteenPixels()
{
    m_main->editor().newProgram();
    Settle();
    panel().endRecording();
    Settle();
    // A new program has 3 rows, so the list is 181 by 57 and most of the 437-pixel box is empty
    // page.
    QCOMPARE(list().size(), QSize(181, 57));
    const QImage page =
        panel().listScroller->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), QSize(181, 437));
    for (int y = 0; y < 437; ++y) {
        // Rulings fall at y = 18, 37, and so on every 19 pixels down the whole box, below the list
        // as well. The sample columns span the width.
        const bool ruled = y >= 18 && (y - 18) % Row == 0;
        for (int x : {0, 100, 150, 180}) {
            const QColor expected = ruled ? Ruling : White;
            if (At(page, x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(At(page, x, y).name(), expected.name())));
        }
    }
    // The last rule is at 436, the box's lowest pixel row.
    QCOMPARE(At(page, 90, 436), Ruling);
}

void ProgramPanelTest::longListCarriesItsRulingDown()
{
    SetRows(m_main->program(), 30);
    Rebuild();
    panel().endRecording();
    Settle();
    const QImage image = grabList();
    // The list is exactly 30 * 19 high, and its own ruling continues on every row past the box's
    // 437 pixels.
    QCOMPARE(image.height(), 30 * Row);
    for (int row = 0; row < 30; ++row) {
        QCOMPARE(At(image, 150, row * Row + Row - 1), Ruling);
        QCOMPARE(At(image, 150, row * Row + Row - 2), White);
    }
}

void ProgramPanelTest::updateButtonsFollowsSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("deleteEnabled");
    QTest::addColumn<bool>("clearEnabled");

    // A new 3-row program has no commands, so there is nothing to delete or clear.
    QTest::newRow("new program, heading") << 0 << 3 << false << false << false;
    QTest::newRow("new program, end line") << 2 << 3 << false << false << false;
    // The heading, Begin and End rows can never be deleted, but clear is available once the
    // program has commands.
    QTest::newRow("heading") << 0 << 6 << false << false << true;
    QTest::newRow("begin line") << 1 << 6 << false << false << true;
    QTest::newRow("first command") << 2 << 6 << false << true << true;
    QTest::newRow("last command") << 4 << 6 << false << true << true;
    QTest::newRow("end line") << 5 << 6 << false << false << true;
    // With no selection, delete is off while clear stays on.
    QTest::newRow("no selection") << -1 << 6 << false << false << true;
    // While the program runs, both buttons are off even on a command row.
    QTest::newRow("command while running") << 3 << 6 << true << false << false;
}

void ProgramPanelTest::updateButtonsFollowsSelection()
{
    QFETCH(int, selected);
    QFETCH(int, rows);
    QFETCH(bool, running);
    QFETCH(bool, deleteEnabled);
    QFETCH(bool, clearEnabled);

    SetRows(m_main->program(), rows);
    Rebuild();
    // The running flag is set before showLine, because showing a line is what refreshes the
    // buttons.
    m_main->runState().running = running;
    panel().showLine(selected);
    QCOMPARE(panel().deleteButton->isEnabled(), deleteEnabled);
    QCOMPARE(panel().clearButton->isEnabled(), clearEnabled);
    m_main->runState().running = false;
}

void ProgramPanelTest::keysMoveTheSelection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    // Six rows: 0 heading, 1 begin, 2..4 commands, 5 end.
    QTest::newRow("End") << 2 << int(Qt::Key_End) << 5;
    QTest::newRow("Home") << 4 << int(Qt::Key_Home) << 0;
    QTest::newRow("Up") << 3 << int(Qt::Key_Up) << 2;
    // Up on the first row and Down on the last row leave the selection where it is.
    QTest::newRow("Up at row 0") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("Down") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("Down at the last row") << 5 << int(Qt::Key_Down) << 5;
    // Page Down is not handled by the list, and Left is ignored too.
    QTest::newRow("Page Down is not the list's") << 1 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("Left does nothing") << 3 << int(Qt::Key_Left) << 3;
}

void ProgramPanelTest::keysMoveTheSelection()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    SetRows(m_main->program(), 6);
    Rebuild();
    // The test enters recording first so it can check that moving by keys leaves the mode
    // unchanged.
    m_main->onRecordClicked();
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    panel().showLine(from);
    QTest::keyClick(&list(), Qt::Key(key));
    QCOMPARE(list().itemIndex(), to);
    // Moving by keys is no click: the mode stays.
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QCOMPARE(m_main->program().size(), 6);
}

void ProgramPanelTest::deleteKeyOnFixedRowEntersRecordingOnly_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("heading") << 0;
    QTest::newRow("begin line") << 1;
    QTest::newRow("end line") << 4;
    QTest::newRow("no selection") << -1;
}

void ProgramPanelTest::deleteKeyOnFixedRowEntersRecordingOnly()
{
    QFETCH(int, selected);

    // These five rows are 0 heading, 1 begin, 2 and 3 jumps, 4 end.
    SetRows(m_main->program(), 5);
    Rebuild();
    panel().showLine(selected);
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QVERIFY(!m_main->bubbleText->isVisible());

    // On a fixed row or with no selection, Delete switches only from Direct to Recording and shows
    // the recording bubble; the program and the list keep all 5 rows.
    QTest::keyClick(&list(), Qt::Key_Delete);
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QVERIFY(m_main->bubbleText->isVisible());
    QCOMPARE(m_main->bubbleText->text(), QStringLiteral("Записую програму..."));
    QCOMPARE(m_main->program().size(), 5);
    QCOMPARE(list().count(), 5);
}

void ProgramPanelTest::deleteKeyOnCommandRowDeletesIt()
{
    SetProgram(m_main->program(), {{Command::Header, 0},
                                   {Command::Begin, 0},
                                   {Command::Jump, 0},
                                   {Command::Step, 0},
                                   {Command::End, 0}});
    Rebuild();
    m_main->onRecordClicked();
    panel().showLine(3);
    // Deleting the step at row 3 leaves End at row 3 and moves the selection to the row above it,
    // the jump at row 2.
    QTest::keyClick(&list(), Qt::Key_Delete);
    QCOMPARE(m_main->program().size(), 4);
    QCOMPARE(m_main->program()[2].code, Command::Jump);
    QCOMPARE(list().count(), 4);
    QCOMPARE(list().itemIndex(), 2);
}

void ProgramPanelTest::altF4ClosesButCtrlAltF4DoesNot()
{
    // Neither Ctrl+Alt+F4 nor plain F4 closes the window or requests termination; only Alt+F4
    // does.
    QTest::keyClick(&list(), Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(m_main->isVisible());
    QVERIFY(!TerminateRequested());
    QTest::keyClick(&list(), Qt::Key_F4);
    QVERIFY(m_main->isVisible());

    QTest::keyClick(&list(), Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!m_main->isVisible());
    QVERIFY(TerminateRequested());
    // Closing saved the program.
    QVERIFY(QFile::exists(QStringLiteral("Zibbo.ini")));
}

void ProgramPanelTest::firstLetterSearchCountsAsClick()
{
    SetNestingExample(m_main->program()); // "Зроби крок" is row 4, "кінець" row 9
    Rebuild();
    panel().endRecording();
    QCOMPARE(list().itemIndex(), -1);
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);

    // Typing a letter selects a row whose text begins with it, ignoring case: lowercase з finds
    // Зроби at row 4 and uppercase К finds кінець at row 9. This counts as a click, so the mode
    // turns to Recording.
    TypeText(&list(), QStringLiteral("з"));
    QCOMPARE(list().itemIndex(), 4);
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QVERIFY(panel().deleteButton->isEnabled());

    TypeText(&list(), QStringLiteral("К"));
    QCOMPARE(list().itemIndex(), 9);
    // End is a fixed row, so delete goes off.
    QVERIFY(!panel().deleteButton->isEnabled());
    // No row begins with this letter: nothing changes.
    TypeText(&list(), QStringLiteral("ж"));
    QCOMPARE(list().itemIndex(), 9);
}

void ProgramPanelTest::endAndBeginRecordingRememberTheRow()
{
    SetRows(m_main->program(), 10);
    Rebuild();
    m_main->onRecordClicked();
    QVERIFY(list().hasFocus());
    panel().showLine(5);

    // endRecording saves the selected row in savedLine and clears the list's selection, though
    // selectedLine() still reports row 5. It then hands the focus to the main window.
    panel().endRecording();
    QCOMPARE(panel().savedLine, 5);
    QCOMPARE(list().itemIndex(), -1);
    QCOMPARE(panel().selectedLine(), 5);
    QVERIFY(!list().hasFocus());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_main.get()));

    // beginRecording restores both the saved row and the focus.
    panel().beginRecording();
    QVERIFY(list().hasFocus());
    QCOMPARE(list().itemIndex(), 5);
}

void ProgramPanelTest::recordingRightAfterStartInsertsAfterBegin()
{
    // At start savedLine is 0 and nothing is selected, so the Record click selects the heading.
    // The step still goes after Begin, at row 2, not after the heading at row 1.
    QCOMPARE(panel().savedLine, 0);
    QCOMPARE(list().itemIndex(), -1);
    QTest::mouseClick(m_main->recordButton, Qt::LeftButton);
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QCOMPARE(list().itemIndex(), 0);
    QTest::mouseClick(m_main->stepButton, Qt::LeftButton);
    QCOMPARE(m_main->program().size(), 4);
    QCOMPARE(m_main->program()[2].code, Command::Step);
    QCOMPARE(list().itemIndex(), 2);
}

void ProgramPanelTest::clickBelowListEntersRecordingAtRememberedRow()
{
    SetRows(m_main->program(), 6);
    Rebuild();
    m_main->onRecordClicked();
    panel().showLine(3);
    // The second call leaves recording, returning to Direct and clearing the selection while row 3
    // is remembered.
    m_main->onRecordClicked();
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QCOMPARE(list().itemIndex(), -1);

    // y = 300 lies below the six rows, which end at 114, on the empty ruled page. A click there
    // still enters recording at the remembered row and gives the list focus.
    QTest::mouseClick(panel().listScroller->viewport(), Qt::LeftButton, {}, QPoint(90, 300));
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QCOMPARE(list().itemIndex(), 3);
    QVERIFY(list().hasFocus());
}

void ProgramPanelTest::clickOnSelectedRowCallsNothing()
{
    SetRows(m_main->program(), 6);
    Rebuild();
    // After a restart the mode is Direct with row 1 selected and the list without focus.
    m_main->onRestartClicked(); // direct mode with "початок" selected
    QCOMPARE(list().itemIndex(), 1);
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QVERIFY(!list().hasFocus());

    // Row + 9 is the middle of row 1, the already selected row. The click changes neither the mode
    // nor the selection and shows no bubble, but it does give the list focus.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(60, Row + 9));
    QCOMPARE(m_main->runState().editMode, EditMode::Direct);
    QCOMPARE(list().itemIndex(), 1);
    QVERIFY(!m_main->bubbleText->isVisible());
    QVERIFY(list().hasFocus());
}

void ProgramPanelTest::clickOnOtherRowEntersRecording()
{
    SetRows(m_main->program(), 6);
    Rebuild();
    panel().endRecording();
    // With nothing selected, a click in the middle of row 3 enters recording there. The row is a
    // command, so delete is on.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(60, 3 * Row + 9));
    QCOMPARE(m_main->runState().editMode, EditMode::Recording);
    QCOMPARE(list().itemIndex(), 3);
    QVERIFY(m_main->bubbleText->isVisible());
    QVERIFY(panel().deleteButton->isEnabled());
}

void ProgramPanelTest::companionPictureFollowsThePanel()
{
    QCOMPARE(panel().pos(), QPoint(575, 20));
    QCOMPARE(panel().size(), QSize(217, 496));
    QVERIFY(m_main->panelEdgeLeft->isVisible());
    // The companion sits 6 pixels left of and 14 below the panel's corner (575 - 6 = 569, 20 + 14
    // = 34).
    QCOMPARE(m_main->panelEdgeLeft->geometry(), QRect(569, 34, 26, 440));
    // The companion lies under the panel: only its leftmost 6 columns show.
    QVERIFY(m_main->children().indexOf(m_main->panelEdgeLeft) <
            m_main->children().indexOf(&panel()));

    panel().move(500, 40);
    // After the move, the same -6, +14 offset holds: 494, 54.
    QCOMPARE(m_main->panelEdgeLeft->pos(), QPoint(494, 54));
}

// Row `row` of a short program as the list draws it, with row `selected`
// selected.
QImage ProgramPanelTest::ReferenceRow(std::initializer_list<ProgramLine> lines, int row,
                                      int selected)
{
    // Replaces the current program, so references must be made before the program under test is
    // loaded. The copy is one full 19-pixel row, ruling included.
    SetProgram(m_main->program(), lines);
    Rebuild();
    panel().showLine(selected);
    Settle();
    return grabList().copy(0, row * Row, list().width(), Row);
}

// Row `row` as the pupil sees it in the box; a null picture when it is not
// wholly in view.
QImage ProgramPanelTest::RowInView(int row)
{
    // Settling first applies any pending scroll or repaint. `top` is the row's y inside the
    // viewport; a row that is not wholly within the client height yields a null image.
    Settle();
    const qint64 top = qint64(row) * Row - panel().scrollPosition();
    if (top < 0 || top + Row > panel().clientHeight())
        return {};
    const QImage view =
        panel().listScroller->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return view.copy(0, int(top), list().width(), Row);
}

namespace {

// The 1,000,000 lines of the longest program the loader takes: jumps, with
// a step just before the end line.
constexpr int Million = 1000000;
void SetMillionLines(Program& program)
{
    // Header and Begin take rows 0 and 1, jumps take rows 2 to 999,997, the step takes row 999,998
    // and End takes row 999,999.
    std::vector<ProgramLine> lines(Million, ProgramLine{Command::Jump, 0});
    lines[0] = {Command::Header, 0};
    lines[1] = {Command::Begin, 0};
    lines[Million - 2] = {Command::Step, 0};
    lines[Million - 1] = {Command::End, 0};
    program.assign(std::move(lines));
}

} // namespace

void ProgramPanelTest::millionLinesAreAllReachable()
{
    // Recording: the list has the focus and takes the keys.
    m_main->onRecordClicked();
    QVERIFY(list().hasFocus());
    // All references come from programs of three or four lines and are made before the
    // million-line program is loaded, because ReferenceRow replaces the program.
    const std::initializer_list<ProgramLine> frame{
        {Command::Header, 0}, {Command::Begin, 0}, {Command::End, 0}};
    const QImage endSelected = ReferenceRow(frame, 2, 2);
    const QImage headingSelected = ReferenceRow(frame, 0, 0);
    const QImage stepSelected = ReferenceRow(
        {{Command::Header, 0}, {Command::Begin, 0}, {Command::Step, 0}, {Command::End, 0}}, 2, 2);
    const std::initializer_list<ProgramLine> jump{
        {Command::Header, 0}, {Command::Begin, 0}, {Command::Jump, 0}, {Command::End, 0}};
    const QImage jumpSelected = ReferenceRow(jump, 2, 2);
    const QImage endBelowSelection = ReferenceRow(jump, 3, 2);

    SetMillionLines(m_main->program());
    Rebuild();
    QVERIFY(list().hasFocus());

    // End: "кінець" is selected and ends at the bottom of the box.
    QTest::keyClick(&list(), Qt::Key_End);
    QCOMPARE(list().itemIndex(), Million - 1);
    QCOMPARE(panel().scrollPosition(), Million * Row - panel().clientHeight());
    // The row drawn this far down must match, pixel for pixel, the same row selected in a
    // three-line program.
    QCOMPARE(RowInView(Million - 1), endSelected);

    // The line above it, selected and in view, is the one Delete deletes.
    QTest::keyClick(&list(), Qt::Key_Up);
    QCOMPARE(list().itemIndex(), Million - 2);
    QCOMPARE(RowInView(Million - 2), stepSelected);
    // Delete removes the step at 999,998, so End moves up into that slot and the selection goes to
    // the jump above it at 999,997. The End row below is then drawn unselected.
    QTest::keyClick(&list(), Qt::Key_Delete);
    QCOMPARE(m_main->program().size(), Million - 1);
    QCOMPARE(m_main->program()[Million - 3].code, Command::Jump);
    QCOMPARE(m_main->program()[Million - 2].code, Command::End);
    QCOMPARE(list().itemIndex(), Million - 3);
    QCOMPARE(RowInView(Million - 3), jumpSelected);
    QCOMPARE(RowInView(Million - 2), endBelowSelection);

    // A click on the row above selects it.
    const int above = Million - 4;
    // The middle of the row in viewport coordinates: its top minus the scroll position, plus 9.
    // The click goes to whatever widget is under the pointer, here the list.
    const qint64 y = qint64(above) * Row - panel().scrollPosition() + Row / 2;
    QTest::mouseClick(panel().listScroller->viewport(), Qt::LeftButton, {}, QPoint(60, int(y)));
    QCOMPARE(list().itemIndex(), above);
    QCOMPARE(RowInView(above), jumpSelected);

    // Home returns to row 0 and scroll position 0.
    QTest::keyClick(&list(), Qt::Key_Home);
    QCOMPARE(panel().scrollPosition(), 0);
    QCOMPARE(list().itemIndex(), 0);
    QCOMPARE(RowInView(0), headingSelected);
}

void ProgramPanelTest::longProgramShowsTheRowsInView_data()
{
    QTest::addColumn<int>("position");

    // The scroll range of 1,000,000 rows is 19,000,000 − 437.
    const int last = Million * Row - 437;
    QTest::newRow("near the top") << 100;
    QTest::newRow("within the first 2^20 pixels") << 500003;
    QTest::newRow("beyond them") << 1234567;
    QTest::newRow("the middle") << 9500003;
    QTest::newRow("beyond 2^24 pixels") << 17000000;
    QTest::newRow("a little before the end") << last - 5;
    QTest::newRow("the end") << last;
}

void ProgramPanelTest::longProgramShowsTheRowsInView()
{
    QFETCH(int, position);

    const std::initializer_list<ProgramLine> tail{{Command::Header, 0},
                                                  {Command::Begin, 0},
                                                  {Command::Jump, 0},
                                                  {Command::Step, 0},
                                                  {Command::End, 0}};
    // These references have no selection, matching the list after endRecording: rows 2, 3 and 4 of
    // a five-line program are a jump, a step and the end line.
    const QImage jump = ReferenceRow(tail, 2, -1);
    const QImage step = ReferenceRow(tail, 3, -1);
    const QImage end = ReferenceRow(tail, 4, -1);
    SetMillionLines(m_main->program());
    Rebuild();
    panel().endRecording();
    // Where the pupil drags the thumb to.
    panel().listScroller->verticalScrollBar()->setValue(position);
    QCOMPARE(panel().scrollPosition(), position);

    // Every row wholly in view is drawn where it belongs ...
    const int first = (position + Row - 1) / Row;
    const int last = (position + panel().clientHeight()) / Row - 1;
    QVERIFY(last - first >= 21);
    for (int row = first; row <= last; ++row)
        QCOMPARE(RowInView(row), row == Million - 1 ? end : row == Million - 2 ? step : jump);
    // ... and so is the row cut by the top of the box.
    const QImage view =
        panel().listScroller->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(view.copy(0, 0, list().width(), 1), jump.copy(0, position % Row, list().width(), 1));
}

QTEST_MAIN(ProgramPanelTest)
#include "tst_scriptpanel.moc"
