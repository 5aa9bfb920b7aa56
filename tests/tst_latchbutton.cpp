// Mouse events travel through the window, as real ones do: the widget under
// the pointer gets the press, the pressed widget keeps the moves and the
// release, disabled widgets get nothing.
#define QTEST_QPA_MOUSE_HANDLING

#include "ButtonTestKit.h"
#include "platform/Colors.h"
#include "ui/RoundedButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ButtonTestKit;

namespace {

// Black and CaptionBlue let the tests find outline pixels and caption ink by exact colour. White
// and Gray are the two colours of a disabled caption, and Key is the see-through colour of the
// glyph strips.
const QColor Black(0, 0, 0);
const QColor CaptionBlue(0, 0, 255);
const QColor White(255, 255, 255);
const QColor Gray(128, 128, 128);
const QColor Key(255, 0, 255);

// As plain RGB, so that they compare equal to grabbed pixels.
QColor Face()
{
    return QColor(systemColorValue(SystemColor::BtnFace).rgb());
}

QColor Shadow()
{
    return QColor(systemColorValue(SystemColor::BtnShadow).rgb());
}

// Every caption is expected on one line, with & processing and vertical centring. Each test adds
// only the horizontal alignment.
constexpr int CaptionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;

// Pixel (x, y) of cell `cell` of the test strips: a colour from which cell
// and position can be read back, or the see-through colour at each cell's
// bottom-left pixel and in a 3 × 3 block in its middle.
QColor CellPixel(int cell, int x, int y)
{
    // Key pixels sit at (0, 14) and in the block x 8 to 10, y 6 to 8. So both a corner pixel and
    // an inner block must let the stage show through.
    if ((x == 0 && y == 14) || (x >= 8 && x <= 10 && y >= 6 && y <= 8))
        return Key;
    // Red encodes the cell, green the x position and blue the y position. Cell 1 at (3, 2) is (90,
    // 37, 30). The largest values, cell 3 at (19, 14), stay within 255 at (190, 181, 150).
    return QColor(40 + 50 * cell, 10 + 9 * x, 10 + 10 * y);
}

// `cells` cells of 20 × 15 side by side, plus as many spare columns at the
// right end as the division into cells leaves over; no cell may show them.
QImage GlyphStrip(int cells)
{
    // Three cells give a width of 62. Divided by 3, that leaves cells of 20 pixels and two spare
    // yellow columns. One cell gives exactly 20 pixels and no spare column.
    QImage strip(20 * cells + cells - 1, 15, QImage::Format_RGB32);
    strip.fill(QColor(250, 250, 0));
    for (int cell = 0; cell < cells; ++cell) {
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 20; ++x)
                strip.setPixelColor(20 * cell + x, y, CellPixel(cell, x, y));
        }
    }
    return strip;
}

// Outline and face together make up the button body without its shadow. The pressed-look tests
// follow this body as it moves.
bool IsShape(const QColor& c)
{
    return c == Black || c == Face();
}

} // namespace

using Write = std::function<void(RoundedButton&)>;
// The metatype declaration lets QTest carry a std::function in a data column, as
// repaintOnlyOnChange needs.
Q_DECLARE_METATYPE(Write)

class LatchButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests tell face, shadow, outline and stage apart by colour.
        const QList<QColor> colours{Face(), Shadow(), Black, StageColor, White, Gray};
        // Each pair is compared once. If the platform palette made two of these colours equal, the
        // colour counts below could not tell the parts apart, so the run stops here.
        for (qsizetype i = 0; i < colours.size(); ++i) {
            for (qsizetype j = i + 1; j < colours.size(); ++j)
                QVERIFY(colours[i] != colours[j]);
        }
    }

    void constructorValues()
    {
        RoundedButton button;
        QCOMPARE(button.size(), QSize(75, 25));
        // Brush and shadow hold system colour names, not resolved colours;
        // systemColoursAreResolvedWhenDrawn checks when they get resolved.
        QCOMPARE(button.brush(), (CanvasBrush{SystemColor::BtnFace, Qt::SolidPattern}));
        QCOMPARE(button.pen(), (CanvasPen{Qt::black, 1, Qt::SolidLine}));
        QCOMPARE(button.roundX(), 10);
        QCOMPARE(button.roundY(), 10);
        QCOMPARE(button.shadowColor(), Color(SystemColor::BtnShadow));
        QCOMPARE(button.shadowOffsX(), 2);
        QCOMPARE(button.shadowOffsY(), 2);
        QCOMPARE(button.alignment(), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(button.state(), ButtonState::Up);
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    }

    void releasedLook()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        const QImage image = GrabOnParent(button);

        // Only stage, outline, face and shadow colours.
        QCOMPARE(BoundingBox(image, [](QRgb p) { return IsShape(QColor(p)); }),
                 QRect(QPoint(0, 0), QPoint(72, 22)));
        const QRect shadow = BoxOf(image, Shadow());
        QCOMPARE(shadow.right(), 74);
        QCOMPARE(shadow.bottom(), 24);
        QVERIFY(shadow.left() >= 2 && shadow.top() >= 2);
        // The four counts add up to every pixel of the button, so the drawing uses no blended edge
        // colours.
        QCOMPARE(CountOf(image, Face()) + CountOf(image, Black) + CountOf(image, Shadow()) +
                     CountOf(image, StageColor),
                 75 * 25);

        // Sampling stops short of the rounded corners, where the outline curves away from the
        // edges.
        for (int x = 5; x <= 67; ++x) {
            QCOMPARE(At(image, x, 0), Black);
            QCOMPARE(At(image, x, 22), Black);
            QCOMPARE(At(image, x, 11), Face());
        }
        for (int y = 5; y <= 17; ++y) {
            QCOMPARE(At(image, 0, y), Black);
            QCOMPARE(At(image, 72, y), Black);
            QCOMPARE(At(image, 1, y), Face());
            QCOMPARE(At(image, 71, y), Face());
            QCOMPARE(At(image, 73, y), Shadow());
            QCOMPARE(At(image, 74, y), Shadow());
        }
        for (int x = 5; x <= 70; ++x) {
            QCOMPARE(At(image, x, 23), Shadow());
            QCOMPARE(At(image, x, 24), Shadow());
        }
        // The face's corner follows the 10 × 10 ellipse: 3, 1, 1, 0 columns
        // cut off in its first rows.
        QCOMPARE(At(image, 2, 0), StageColor);
        QCOMPARE(At(image, 3, 0), Black);
        QCOMPARE(At(image, 0, 1), StageColor);
        QCOMPARE(At(image, 1, 1), Black);
        QCOMPARE(At(image, 0, 2), StageColor);
        QCOMPARE(At(image, 0, 3), Black);
        // Rounded corners let the stage through.
        for (QPoint p : {QPoint(0, 0), QPoint(72, 0), QPoint(0, 22), QPoint(74, 24), QPoint(74, 0),
                         QPoint(73, 1), QPoint(0, 24), QPoint(1, 23)})
            QCOMPARE(At(image, p.x(), p.y()), StageColor);
    }

    void heldDownLook()
    {
        Stage stage;
        auto* released = AddButton(&stage, QRect(10, 10, 75, 25));
        auto* held = AddButton(&stage, QRect(10, 50, 75, 25));
        QVERIFY(stage.ShowExposed());
        // The press is not released, so the button stays in its down state for the grab. The
        // release comes only after both grabs are taken.
        QTest::mousePress(held, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(held->state(), ButtonState::Down);
        const QImage up = GrabOnParent(released);
        const QImage down = GrabOnParent(held);
        QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(30, 10));

        QCOMPARE(CountOf(down, Shadow()), 0);
        QCOMPARE(BoundingBox(down, [](QRgb p) { return IsShape(QColor(p)); }),
                 QRect(QPoint(2, 2), QPoint(74, 24)));
        // The same face, moved onto the shadow's place.
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 75; ++x) {
                // Each pixel of the held button must be one of two things: the released button's
                // body pixel two up and two left of it, or stage. So the shadow area is not
                // painted, and the body is otherwise unchanged.
                const bool fromFace = x >= 2 && y >= 2 && IsShape(At(up, x - 2, y - 2));
                QCOMPARE(At(down, x, y), fromFace ? At(up, x - 2, y - 2) : StageColor);
            }
        }
    }

    void squareCorners()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        button->setRoundX(0);
        button->setRoundY(0);
        QVERIFY(stage.ShowExposed());
        const QImage image = GrabOnParent(button);
        // With zero radii, all four body corners are outline pixels and the shadow's corners are
        // filled. The two corners the shadow leaves uncovered show the stage.
        for (QPoint p : {QPoint(0, 0), QPoint(72, 0), QPoint(0, 22), QPoint(72, 22)})
            QCOMPARE(At(image, p.x(), p.y()), Black);
        for (QPoint p : {QPoint(74, 2), QPoint(74, 24), QPoint(2, 24), QPoint(73, 23)})
            QCOMPARE(At(image, p.x(), p.y()), Shadow());
        for (QPoint p : {QPoint(73, 0), QPoint(74, 1), QPoint(0, 23), QPoint(1, 24)})
            QCOMPARE(At(image, p.x(), p.y()), StageColor);
    }

    void systemColoursAreResolvedWhenDrawn()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        // The palette is restored before the comparison. A failing QCOMPARE returns at once and
        // would otherwise leave the changed palette for later tests.
        const QPalette saved = QApplication::palette();
        QPalette changed = saved;
        changed.setColor(QPalette::Button, QColor(10, 20, 30));
        QApplication::setPalette(changed);
        const QImage image = GrabOnParent(button);
        QApplication::setPalette(saved);
        // (36, 11) is in the middle of the face. Getting the new Button colour there shows that
        // the face colour is read from the palette at paint time, not stored.
        QCOMPARE(At(image, 36, 11), QColor(10, 20, 30));
    }

    // The caption is the text drawn on one line with prefix processing,
    // vertically centred and placed by Alignment in the whole button, moved
    // by the offsets while down; nothing else changes.
    void captionPlacement_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("flags");
        const QRect whole(0, 0, 75, 25);
        // The moved rectangle runs to x 76, past the button's last column 74. The right-aligned
        // down row relies on this to show clipping.
        const QRect moved(2, 2, 75, 25);
        QTest::newRow("up, centred")
            << int(ButtonState::Up) << int(Qt::AlignHCenter) << whole << int(Qt::AlignHCenter);
        QTest::newRow("up, left") << int(ButtonState::Up) << int(Qt::AlignLeft) << whole
                                  << int(Qt::AlignLeft);
        QTest::newRow("up, right")
            << int(ButtonState::Up) << int(Qt::AlignRight) << whole << int(Qt::AlignRight);
        QTest::newRow("down, centred")
            << int(ButtonState::Down) << int(Qt::AlignHCenter) << moved << int(Qt::AlignHCenter);
        QTest::newRow("down, right: clipped at the edge")
            << int(ButtonState::Down) << int(Qt::AlignRight) << moved << int(Qt::AlignRight);
        QTest::newRow("latched, left")
            << int(ButtonState::Latched) << int(Qt::AlignLeft) << moved << int(Qt::AlignLeft);
    }
    void captionPlacement()
    {
        QFETCH(int, state);
        QFETCH(int, alignment);
        QFETCH(QRect, rect);
        QFETCH(int, flags);
        Stage stage;
        auto* plain = AddButton(&stage, QRect(10, 10, 75, 25));
        // The caption uses non-Latin letters, so text drawing beyond ASCII is part of the
        // comparison.
        auto* captioned = AddButton(&stage, QRect(10, 50, 75, 25), QStringLiteral("Стрибни"));
        captioned->setFontColor(CaptionBlue);
        captioned->setAlignment(Qt::Alignment(alignment));
        QVERIFY(stage.ShowExposed());
        EnterState(plain, ButtonState(state));
        EnterState(captioned, ButtonState(state), 2);
        QCOMPARE(int(captioned->state()), state);
        // The expected picture is a captionless button in the same state with the text layer laid
        // over it. So the caption may change no other pixel.
        const QImage expected = Overlay(
            GrabOnParent(plain), TextLayer(QSize(75, 25), CrispFont(), rect, CaptionFlags | flags,
                                           captioned->caption(), CaptionBlue));
        const QImage actual = GrabOnParent(captioned);
        // States are left before the comparison. A failure returns from the test at once, and this
        // order keeps it from leaving a button pressed.
        LeaveState(plain, ButtonState(state));
        LeaveState(captioned, ButtonState(state));
        QCOMPARE(actual, expected);

        const QRect ink = BoxOf(actual, CaptionBlue);
        QVERIFY(!ink.isEmpty());
        // Centred ink may have one pixel more free space on one side than the other, for an odd
        // leftover.
        if (alignment == Qt::AlignHCenter) {
            const int left = ink.left() - rect.left();
            const int right = rect.right() - ink.right();
            QVERIFY2(qAbs(left - right) <= 1,
                     qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        }
        // rect.right() exceeds 74 only for the moved rectangle, so this check applies to the down
        // and latched rows with right alignment.
        if (rect.right() > 74 && alignment == Qt::AlignRight)
            QCOMPARE(ink.right(), 74); // cut at the button's edge
    }

    void disabledCaptionIsEmbossed()
    {
        Stage stage;
        auto* plain = AddButton(&stage, QRect(10, 10, 75, 25));
        // The reference button stays enabled, to show that the disabled shape equals the released
        // one.
        auto* reference = AddButton(&stage, QRect(10, 40, 75, 25));
        auto* captioned = AddButton(&stage, QRect(100, 10, 75, 25), QStringLiteral("Стрибни"));
        captioned->setFontColor(CaptionBlue);
        QVERIFY(stage.ShowExposed());
        plain->setEnabled(false);
        captioned->setEnabled(false);
        QCOMPARE(captioned->state(), ButtonState::Disabled);
        const QImage disabledShape = GrabOnParent(plain);
        QCOMPARE(disabledShape, GrabOnParent(reference)); // the shape is the released one

        const QString text = captioned->caption();
        // The white copy, one pixel right and down, goes on first. Grey at the normal place is
        // laid over it, so grey wins wherever the two overlap.
        QImage expected =
            Overlay(disabledShape, TextLayer(QSize(75, 25), CrispFont(), QRect(1, 1, 75, 25),
                                             CaptionFlags | Qt::AlignHCenter, text, White));
        expected = Overlay(expected, TextLayer(QSize(75, 25), CrispFont(), QRect(0, 0, 75, 25),
                                               CaptionFlags | Qt::AlignHCenter, text, Gray));
        const QImage actual = GrabOnParent(captioned);
        QCOMPARE(actual, expected);
        // No pixel keeps the font colour while the button is disabled.
        QCOMPARE(CountOf(actual, CaptionBlue), 0);
        const QRect white = BoxOf(actual, White);
        const QRect gray = BoxOf(actual, Gray);
        // The white copy's box ends one pixel further right and down than the grey one's, which
        // shows its offset.
        QCOMPARE(white.bottomRight(), gray.bottomRight() + QPoint(1, 1));
    }

    void ampersandUnderlinesTheNextCharacter()
    {
        Stage stage(QSize(300, 100));
        // Mnemonic processing should show "&Ab&&c" as "Ab&c". A single & marks the next letter for
        // underlining, and a doubled one prints an ampersand.
        auto* button = AddButton(&stage, QRect(10, 10, 120, 25), QStringLiteral("&Ab&&c"));
        button->setFontColor(CaptionBlue);
        QVERIFY(stage.ShowExposed());
        const QImage actual = GrabOnParent(button);
        // The reference layer draws the shown text without mnemonic processing, so it has no
        // underline. AlignCenter matches the caption's default centring.
        const QImage text =
            TextLayer(QSize(120, 25), CrispFont(), QRect(0, 0, 120, 25),
                      Qt::TextSingleLine | Qt::AlignCenter, QStringLiteral("Ab&c"), CaptionBlue);
        // Every pixel of "Ab&c" is there, plus an underline below the "A".
        QRect aBox;
        QRect extra;
        QFontMetrics metrics(CrispFont());
        const QRect textBox = BoxOf(text.convertToFormat(QImage::Format_RGB32), CaptionBlue);
        // The A's extent is taken as the left edge of the ink plus the advance of A in the same
        // font.
        const int aRight = textBox.left() + metrics.horizontalAdvance(QLatin1Char('A'));
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 120; ++x) {
                const bool inText = QColor::fromRgba(text.pixel(x, y)) == CaptionBlue;
                const bool inButton = At(actual, x, y) == CaptionBlue;
                if (inText) {
                    QVERIFY(inButton);
                    if (x < aRight)
                        aBox |= QRect(x, y, 1, 1);
                } else if (inButton) {
                    extra |= QRect(x, y, 1, 1);
                }
            }
        }
        // The extra pixels are whatever the button draws beyond the text, that is, the underline.
        // It is at most two rows high, starts no higher than two rows above the A's bottom, and
        // stays within the A's columns give or take one.
        QVERIFY(!extra.isEmpty());
        QVERIFY(extra.height() <= 2);
        QVERIFY(extra.top() > aBox.bottom() - 2);
        QVERIFY(extra.left() >= aBox.left() - 1 && extra.right() <= aRight);
    }

    void lineBreakStaysOnOneLine()
    {
        Stage stage(QSize(300, 100));
        // Single-line drawing turns the line break into a space. So both captions must give
        // identical pictures, no taller than one line of the font.
        auto* broken = AddButton(&stage, QRect(10, 10, 150, 25), QStringLiteral("Зроби\nкрок"));
        auto* spaced = AddButton(&stage, QRect(10, 50, 150, 25), QStringLiteral("Зроби крок"));
        broken->setFontColor(CaptionBlue);
        spaced->setFontColor(CaptionBlue);
        QVERIFY(stage.ShowExposed());
        const QImage image = GrabOnParent(broken);
        QCOMPARE(image, GrabOnParent(spaced));
        QVERIFY(BoxOf(image, CaptionBlue).height() <= QFontMetrics(CrispFont()).height());
    }

    // Which cell of the strip shows, and whether it is cell 0 moved by the
    // offsets, for every state and strip length.
    void glyphCells_data()
    {
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("shifted");
        // Rows are strip lengths and columns are states. Each pair gives the cell shown and
        // whether it is cell 0 moved by the offsets. With two cells, for example, down shows cell
        // 0 moved, while disabled shows cell 1.
        const int table[4][4][2] = {
            // up     disabled  down     exclusive
            {{0, 0}, {0, 0}, {0, 1}, {0, 1}}, // 1 cell
            {{0, 0}, {1, 0}, {0, 1}, {0, 1}}, // 2 cells
            {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, // 3 cells
            {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, // 4 cells
        };
        const char* names[] = {"up", "disabled", "down", "exclusive"};
        for (int n = 1; n <= 4; ++n) {
            // State numbers are cast to ButtonState, so the columns follow that enum's first four
            // values in order.
            for (int state = 0; state < 4; ++state) {
                QTest::addRow("%d cells, %s", n, names[state])
                    << n << state << table[n - 1][state][0] << bool(table[n - 1][state][1]);
            }
        }
    }
    void glyphCells()
    {
        QFETCH(int, numGlyphs);
        QFETCH(int, state);
        QFETCH(int, cell);
        QFETCH(bool, shifted);
        Stage stage;
        // The button is exactly one 20 × 15 cell, so every grabbed pixel gets checked.
        auto* button = AddButton(&stage, QRect(10, 10, 20, 15));
        button->setGlyph(GlyphStrip(numGlyphs));
        button->setNumGlyphs(numGlyphs);
        QVERIFY(stage.ShowExposed());
        EnterState(button, ButtonState(state));
        QCOMPARE(int(button->state()), state);
        const QImage image = GrabOnParent(button);
        LeaveState(button, ButtonState(state));

        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 20; ++x) {
                QColor expected = StageColor;
                // Moved pixels take cell 0's colour from two up and two left. The first two rows
                // and columns show the stage.
                if (!shifted)
                    expected = CellPixel(cell, x, y);
                else if (x >= 2 && y >= 2)
                    expected = CellPixel(0, x - 2, y - 2);
                // Key pixels are see-through wherever they land, moved or not.
                if (expected == Key)
                    expected = StageColor;
                QVERIFY2(At(image, x, y) == expected,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // The glyph sits at the top-left corner, unscaled, on a button larger
    // than a cell; no face or shadow is drawn.
    void glyphOnALargerButton()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        button->setGlyph(GlyphStrip(4));
        button->setNumGlyphs(4);
        QVERIFY(stage.ShowExposed());
        const QImage image = GrabOnParent(button);
        // (19, 14) is cell 0's last pixel, drawn unscaled. Nothing else of the strip, and no face,
        // appears outside the 20 × 15 box.
        QCOMPARE(At(image, 19, 14), CellPixel(0, 19, 14));
        QCOMPARE(BoundingBox(image, [](QRgb p) { return QColor(p) != StageColor; }),
                 QRect(0, 0, 20, 15));
    }

    void captionOverGlyph()
    {
        Stage stage(QSize(300, 100));
        // Each of the four cells is 117 × 27 inside a 117 × 28 button. The single Key pixel at (0,
        // 26) checks that the see-through colour still applies under a caption.
        QImage strip(4 * 117, 27, QImage::Format_RGB32);
        strip.fill(QColor(206, 202, 176));
        strip.setPixelColor(0, 26, Key);
        // The plain button gets the same glyph and font but no caption, giving the picture that
        // lies under the text.
        auto* plain = AddButton(&stage, QRect(10, 10, 117, 28));
        auto* captioned = AddButton(&stage, QRect(150, 10, 117, 28), QStringLiteral("4 рази"));
        for (auto* button : {plain, captioned}) {
            button->setFont(CrispFont(12, true));
            button->setGlyph(strip);
            button->setNumGlyphs(4);
        }
        QVERIFY(stage.ShowExposed());
        const QImage expected =
            Overlay(GrabOnParent(plain),
                    TextLayer(QSize(117, 28), CrispFont(12, true), QRect(0, 0, 117, 28),
                              CaptionFlags | Qt::AlignHCenter, captioned->caption(), Black));
        QCOMPARE(GrabOnParent(captioned), expected);
        // With no font colour set, the caption is expected in black.
        QVERIFY(CountOf(expected, Black) > 0);
        QCOMPARE(At(expected, 0, 26), StageColor);
    }

    void latchedButtonDisabledAndEnabledAgain()
    {
        Stage stage;
        auto* released = AddButton(&stage, QRect(10, 10, 75, 25));
        auto* latched = AddButton(&stage, QRect(10, 50, 75, 25));
        latched->setGroupIndex(1);
        // With a group index set, setDown latches the button even before it is shown.
        latched->setDown(true);
        QVERIFY(stage.ShowExposed());
        QCOMPARE(latched->state(), ButtonState::Latched);
        const QImage pressedLook = GrabOnParent(latched);
        QCOMPARE(CountOf(pressedLook, Shadow()), 0);

        latched->setEnabled(false);
        QCOMPARE(latched->state(), ButtonState::Disabled);
        QVERIFY(latched->isDown());
        // While disabled, the button keeps isDown but looks like a released button, shadow
        // included.
        QCOMPARE(GrabOnParent(latched), GrabOnParent(released));

        latched->setEnabled(true);
        QCOMPARE(latched->state(), ButtonState::Latched);
        // Enabling it again restores the latched look without a new setDown.
        QCOMPARE(GrabOnParent(latched), pressedLook);
    }

    // The press, track and release rules. Actions: p/r/m x y for press,
    // release, move of the left button at button coordinates; P/R for the
    // right button.
    void stateTable_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("allowAllUp");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("downAfter");
        QTest::addColumn<int>("clicks");

        // In the plain rows, a click leaves the button up and emits clicked once. Dragging out
        // raises the button, and dragging back lowers it.
        QTest::newRow("click") << 0 << false << false << "p 10 10; r 10 10" << int(ButtonState::Up)
                               << false << 1;
        QTest::newRow("held") << 0 << false << false << "p 10 10" << int(ButtonState::Down) << false
                              << 0;
        QTest::newRow("dragged out rises")
            << 0 << false << false << "p 10 10; m 100 10" << int(ButtonState::Up) << false << 0;
        QTest::newRow("dragged back goes down")
            << 0 << false << false << "p 10 10; m 100 10; m 20 5" << int(ButtonState::Down) << false
            << 0;
        QTest::newRow("released outside: no click")
            << 0 << false << false << "p 10 10; m 100 10; r 100 10" << int(ButtonState::Up) << false
            << 0;
        // A release outside counts as no click, even when no move came in between.
        QTest::newRow("released outside without a move")
            << 0 << false << false << "p 10 10; r 10 -3" << int(ButtonState::Up) << false << 0;
        QTest::newRow("dragged out and back, released inside")
            << 0 << false << false << "p 10 10; m 100 10; m 74 24; r 74 24" << int(ButtonState::Up)
            << false << 1;
        // The hit area is the 75 × 25 rectangle: (74, 24) counts as inside and (75, 24) as
        // outside.
        QTest::newRow("last pixel is inside")
            << 0 << false << false << "p 0 0; r 74 24" << int(ButtonState::Up) << false << 1;
        QTest::newRow("one past the last pixel is outside")
            << 0 << false << false << "p 0 0; r 75 24" << int(ButtonState::Up) << false << 0;
        // Right-button presses and releases neither lower the button nor click it.
        QTest::newRow("right button takes no press")
            << 0 << false << false << "P 10 10" << int(ButtonState::Up) << false << 0;
        QTest::newRow("right button gives no click")
            << 0 << false << false << "P 10 10; R 10 10" << int(ButtonState::Up) << false << 0;
        // With a group index, a click latches the button. A latched button stays latched while
        // held or dragged out, and only AllowAllUp lets a click raise it.
        QTest::newRow("group: click latches")
            << 1 << false << false << "p 10 10; r 10 10" << int(ButtonState::Latched) << true << 1;
        QTest::newRow("group: held before latching")
            << 1 << false << false << "p 10 10" << int(ButtonState::Down) << false << 0;
        QTest::newRow("group: released outside stays up")
            << 1 << false << false << "p 10 10; m 100 10; r 100 10" << int(ButtonState::Up) << false
            << 0;
        QTest::newRow("group: latched stays latched while held")
            << 1 << false << true << "p 10 10; m 100 10" << int(ButtonState::Latched) << true << 0;
        QTest::newRow("group: latched, click without AllowAllUp")
            << 1 << false << true << "p 10 10; r 10 10" << int(ButtonState::Latched) << true << 1;
        QTest::newRow("group: latched, click with AllowAllUp")
            << 1 << true << true << "p 10 10; r 10 10" << int(ButtonState::Up) << false << 1;
        QTest::newRow("group: latched, released outside")
            << 1 << true << true << "p 10 10; m 100 10; r 100 10" << int(ButtonState::Latched)
            << true << 0;
        QTest::newRow("group: AllowAllUp toggles")
            << 1 << true << false << "p 10 10; r 10 10; p 10 10; r 10 10" << int(ButtonState::Up)
            << false << 2;
        // Three clicks with AllowAllUp go latched, up, latched. So the button ends down, with
        // three clicks counted.
        QTest::newRow("group: AllowAllUp toggles down again")
            << 1 << true << false << "p 9 9; r 9 9; p 9 9; r 9 9; p 9 9; r 9 9"
            << int(ButtonState::Latched) << true << 3;
    }
    void stateTable()
    {
        QFETCH(int, group);
        QFETCH(bool, allowAllUp);
        QFETCH(bool, down);
        QFETCH(QString, actions);
        QFETCH(int, state);
        QFETCH(bool, downAfter);
        QFETCH(int, clicks);

        Stage stage;
        auto* button = AddButton(&stage, QRect(40, 40, 75, 25));
        button->setGroupIndex(group);
        button->setAllowAllUp(allowAllUp);
        // down is set before showing. Without a group index the button ignores it, as
        // downByProgram checks.
        button->setDown(down);
        QVERIFY(stage.ShowExposed());
        QSignalSpy clicked(button, &LatchButton::clicked);
        bool leftHeld = false;
        // Each action must be a letter and two coordinates separated by single spaces. Anything
        // else fails the size check.
        for (const QString& action : actions.split(QLatin1Char(';'))) {
            const QStringList parts = action.trimmed().split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 3);
            const QPoint at(parts[1].toInt(), parts[2].toInt());
            const QChar kind = parts[0].at(0);
            if (kind == u'p') {
                // leftHeld records whether the last left-button action was a press without a
                // matching release.
                QTest::mousePress(button, Qt::LeftButton, {}, at);
                leftHeld = true;
            } else if (kind == u'r') {
                QTest::mouseRelease(button, Qt::LeftButton, {}, at);
                leftHeld = false;
            } else if (kind == u'm') {
                QTest::mouseMove(button, at);
            } else if (kind == u'P') {
                QTest::mousePress(button, Qt::RightButton, {}, at);
            } else if (kind == u'R') {
                QTest::mouseRelease(button, Qt::RightButton, {}, at);
            }
        }
        // The state is read before a still-held button is released at (100, 10), which is outside
        // it. So this cleanup release neither changes the result nor adds a click.
        const ButtonState seen = button->state();
        if (leftHeld)
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(int(seen), state);
        QCOMPARE(button->isDown(), downAfter);
        QCOMPARE(clicked.count(), clicks);
    }

    void downByProgram()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        button->setDown(true);
        QVERIFY(!button->isDown()); // no group, no latch
        QCOMPARE(button->state(), ButtonState::Up);
        button->setGroupIndex(3);
        button->setDown(true);
        QCOMPARE(button->state(), ButtonState::Latched);
        button->setDown(false);
        QCOMPARE(button->state(), ButtonState::Up);
        button->setDown(true);
        // Clearing the group index drops the latch.
        button->setGroupIndex(0);
        QVERIFY(!button->isDown());
        QCOMPARE(button->state(), ButtonState::Up);
    }

    void groupHasOneButtonDown()
    {
        Stage stage(QSize(400, 150));
        // otherParent shares index 1 but has a different parent, and otherGroup shares the parent
        // but has index 2. The group below should release neither of them.
        QWidget other(&stage);
        other.setGeometry(0, 100, 400, 50);
        RoundedButton* group[3];
        for (int i = 0; i < 3; ++i) {
            group[i] = AddButton(&stage, QRect(10 + 80 * i, 10, 75, 25));
            group[i]->setGroupIndex(1);
        }
        auto* otherGroup = AddButton(&stage, QRect(250, 50, 75, 25));
        otherGroup->setGroupIndex(2);
        otherGroup->setDown(true);
        auto* otherParent = AddButton(&other, QRect(10, 10, 75, 25));
        otherParent->setGroupIndex(1);
        otherParent->setDown(true);
        QVERIFY(stage.ShowExposed());

        QTest::mouseClick(group[0], Qt::LeftButton);
        QVERIFY(group[0]->isDown());
        QTest::mouseClick(group[1], Qt::LeftButton);
        QVERIFY(group[1]->isDown());
        QVERIFY(!group[0]->isDown());
        QCOMPARE(group[0]->state(), ButtonState::Up);
        // A down set by program also releases the group's other button.
        group[2]->setDown(true);
        QVERIFY(!group[1]->isDown());
        QCOMPARE(group[1]->state(), ButtonState::Up);
        QCOMPARE(group[2]->state(), ButtonState::Latched);
        QVERIFY(otherGroup->isDown());
        QVERIFY(otherParent->isDown());
    }

    void disabledDuringItsOwnPressGivesNoClick()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        QSignalSpy pressed(button, &LatchButton::mousePressed);
        QSignalSpy clicked(button, &LatchButton::clicked);
        // Starting from Disabled makes the check below fail if the handler never ran.
        ButtonState stateInHandler = ButtonState::Disabled;
        connect(button, &LatchButton::mousePressed, button, [&](Qt::MouseButton, QPoint) {
            stateInHandler = button->state();
            button->setEnabled(false);
        });
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
        QCOMPARE(stateInHandler, ButtonState::Up); // the signal comes before the press is taken
        QCOMPARE(button->state(), ButtonState::Disabled);
        // The press was dropped while the button was disabled. So re-enabling it before the
        // release still gives no click, and the button stays up.
        button->setEnabled(true);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 12));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
        QCOMPARE(pressed[0][1].toPoint(), QPoint(30, 12));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button->state(), ButtonState::Up);
    }

    void anyMouseButtonIsAnnounced()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        QSignalSpy pressed(button, &LatchButton::mousePressed);
        // Right and middle presses are announced with mousePressed even though they do not press
        // the button.
        QTest::mouseClick(button, Qt::RightButton, {}, QPoint(3, 4));
        QTest::mouseClick(button, Qt::MiddleButton, {}, QPoint(5, 6));
        QCOMPARE(pressed.count(), 2);
        QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(pressed[1][1].toPoint(), QPoint(5, 6));
    }

    void disablingCancelsATrackedPress()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        QSignalSpy clicked(button, &LatchButton::clicked);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
        QCOMPARE(button->state(), ButtonState::Down);
        button->setEnabled(false);
        QCOMPARE(button->state(), ButtonState::Disabled);
        button->setEnabled(true);
        QCOMPARE(button->state(), ButtonState::Up);
        // After re-enabling, the old press is no longer tracked, so a move and a release inside
        // neither lower the button nor click it.
        QTest::mouseMove(button, QPoint(31, 12));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(31, 12));
        QCOMPARE(button->state(), ButtonState::Up);
        QCOMPARE(clicked.count(), 0);
    }

    void hidingEndsATrackedPress()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        QVERIFY(stage.ShowExposed());
        QSignalSpy clicked(button, &LatchButton::clicked);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
        // Hiding and showing again leaves the button up, and the release of the old press gives no
        // click.
        button->hide();
        button->show();
        QCOMPARE(button->state(), ButtonState::Up);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 12));
        QCOMPARE(clicked.count(), 0);
    }

    void flatButtonRepaintsOnHover_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::newRow("flat") << true;
        QTest::newRow("not flat") << false;
    }
    void flatButtonRepaintsOnHover()
    {
        QFETCH(bool, flat);
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        button->setFlat(flat);
        PaintCounter paints(button);
        QVERIFY(stage.ShowExposed());
        QTRY_VERIFY(paints.count > 0);
        // The wait lets pending paints from showing finish before the count is reset.
        QTest::qWait(50);
        paints.count = 0;
        // The enter event is sent straight to the button, so the pointer itself does not move.
        // Only a flat button repaints for it.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        // mouseInside follows the enter and leave events, and neither event changes the state.
        QVERIFY(button->mouseInside());
        if (flat) {
            QTRY_VERIFY(paints.count > 0);
        } else {
            // A repaint that never comes cannot be waited for, so the non-flat case waits a fixed
            // 100 ms and checks that none arrived.
            QTest::qWait(100);
            QCOMPARE(paints.count, 0);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->mouseInside());
        QCOMPARE(button->state(), ButtonState::Up);
    }

    void pressDoesNotTakeTheFocus()
    {
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25));
        auto* focused = new QWidget(&stage);
        focused->setGeometry(100, 10, 50, 20);
        focused->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(stage.ShowExposed());
        focused->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        // After a click, the button's NoFocus policy leaves the focus with the other widget.
        QCOMPARE(stage.focusWidget(), focused);
    }

    // Writes with the stored value request no repaint; other values do.
    void repaintOnlyOnChange_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("repaints");
        auto row = [](const char* name, Write write, bool repaints) {
            QTest::newRow(name) << write << repaints;
        };
        // Rows named same write the stored value. That is the caption Ok given to AddButton, one
        // glyph, or the defaults checked in constructorValues.
        row(
            "RoundX same", [](RoundedButton& b) { b.setRoundX(10); }, false);
        row(
            "RoundX new", [](RoundedButton& b) { b.setRoundX(11); }, true);
        row(
            "RoundY same", [](RoundedButton& b) { b.setRoundY(10); }, false);
        row(
            "RoundY new", [](RoundedButton& b) { b.setRoundY(0); }, true);
        row(
            "ShadowColor same", [](RoundedButton& b) { b.setShadowColor(SystemColor::BtnShadow); },
            false);
        row(
            "ShadowColor new", [](RoundedButton& b) { b.setShadowColor(Gray); }, true);
        row(
            "ShadowOffsX same", [](RoundedButton& b) { b.setShadowOffsX(2); }, false);
        row(
            "ShadowOffsX new", [](RoundedButton& b) { b.setShadowOffsX(3); }, true);
        row(
            "ShadowOffsY same", [](RoundedButton& b) { b.setShadowOffsY(2); }, false);
        row(
            "ShadowOffsY new", [](RoundedButton& b) { b.setShadowOffsY(1); }, true);
        row(
            "Alignment same", [](RoundedButton& b) { b.setAlignment(Qt::AlignHCenter); }, false);
        row(
            "Alignment new", [](RoundedButton& b) { b.setAlignment(Qt::AlignLeft); }, true);
        // The brush and pen rows write the button's own value back, which must count as no change.
        row(
            "Brush, its own", [](RoundedButton& b) { b.setBrush(b.brush()); }, false);
        row(
            "Brush new", [](RoundedButton& b) { b.setBrush({Gray}); }, true);
        row(
            "Pen, its own", [](RoundedButton& b) { b.setPen(b.pen()); }, false);
        row(
            "Pen new", [](RoundedButton& b) { b.setPen({QColor(102, 51, 0)}); }, true);
        row(
            "Enabled same", [](RoundedButton& b) { b.setEnabled(true); }, false);
        row(
            "Enabled new", [](RoundedButton& b) { b.setEnabled(false); }, true);
        row(
            "Caption same", [](RoundedButton& b) { b.setCaption(QStringLiteral("Ok")); }, false);
        row(
            "Caption new", [](RoundedButton& b) { b.setCaption(QStringLiteral("Нi")); }, true);
        row(
            "Down same", [](RoundedButton& b) { b.setDown(false); }, false);
        row(
            "NumGlyphs same", [](RoundedButton& b) { b.setNumGlyphs(1); }, false);
        row(
            "font colour new", [](RoundedButton& b) { b.setFontColor(Qt::red); }, true);
    }
    void repaintOnlyOnChange()
    {
        QFETCH(Write, write);
        QFETCH(bool, repaints);
        Stage stage;
        auto* button = AddButton(&stage, QRect(10, 10, 75, 25), QStringLiteral("Ok"));
        PaintCounter paints(button);
        QVERIFY(stage.ShowExposed());
        QTRY_VERIFY(paints.count > 0);
        QTest::qWait(50);
        paints.count = 0;
        // For rows that do not repaint, the state must not change either.
        const ButtonState before = button->state();
        write(*button);
        if (repaints) {
            QTRY_VERIFY(paints.count > 0);
        } else {
            QTest::qWait(100);
            QCOMPARE(paints.count, 0);
            QCOMPARE(button->state(), before);
        }
    }
};

QTEST_MAIN(LatchButtonTest)
#include "tst_latchbutton.moc"
