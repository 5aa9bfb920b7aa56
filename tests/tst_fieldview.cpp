// The field as the pupil sees it: the real main window on the offscreen
// platform, its waits on a fake clock, so that an animation takes no real
// time and every wait is counted. Pixels come from grab() (the widgets
// painted anew) or from the window's backing store (what has really been
// painted so far).

#include "fakes/FakeClock.h"
#include "field/FieldView.h"
#include "field/Sprites.h"
#include "platform/AnimatedImage.h"
#include "platform/Appearance.h"
#include "platform/PictureBox.h"
#include "ui/MainWindow.h"
#include "ui/ProgramPanel.h"
#include "ui/RoundedButton.h"
#include "ui/SpeedPanel.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

// The colours that a step's trail leaves on the field: black along the path, grey beside it.
const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);

// Converting to RGB32 forces every pixel opaque, so grabs from different sources compare by colour
// alone.
QImage rgb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture that fails to load ends the whole run, so no test compares against an empty image.
AnimatedImage asset(const QString& name)
{
    AnimatedImage image;
    if (!image.loadAsset(name))
        qFatal("%s", qPrintable(image.errorString()));
    return image;
}

// Whether every opaque pixel of `picture`, put with its corner at `at`,
// shows in `shot`; pixels in `skip` or outside the shot are not looked at.
bool shows(const QImage& shot, QPoint at, const QImage& picture, const QRegion& skip = {})
{
    // Only fully opaque pixels of the picture are compared, and only their RGB bits, so
    // antialiased edges and alpha do not count. An empty picture always passes.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) != 255 || !shot.rect().contains(p) || skip.contains(p))
                continue;
            if ((shot.pixel(p) & RGB_MASK) != (pixel & RGB_MASK))
                return false;
        }
    }
    return true;
}

// Walks the bounds of before and compares raw pixel values, so after must be at least that large.
// Each differing pixel adds a 1×1 rect.
QRegion changedPixels(const QImage& before, const QImage& after)
{
    QRegion changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed += QRect(x, y, 1, 1);
    return changed;
}

// The main window as the pupil finds it: shown, activated, in a current
// directory of its own (it reads and writes its state file there), with the
// actor standing on node (0, 0) facing right at speed 1.
class Window {
public:
    // Runs after the members are built, so m_previous already holds the old directory and the fake
    // clock exists before the window is made.
    Window()
    {
        QDir::setCurrent(m_dir.path());
        w = std::make_unique<MainWindow>();
        w->show();
        // The exposure result is kept for the tests that read the backing store, which is only
        // filled once the window is exposed.
        exposed = QTest::qWaitForWindowExposed(w.get());
        w->onActivated();
    }
    // The window is destroyed first, while the fake clock and the temporary directory still exist;
    // any state it writes on the way out lands in that directory.
    ~Window()
    {
        w.reset();
        QDir::setCurrent(m_previous);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    FakeClock& clock() { return m_time.clock; }
    Field& field() { return w->field(); }
    FieldView& view() { return w->fieldView(); }
    // Goes through the slider, so the speed changes the same way it does when the pupil drags it.
    void setSpeed(int speed) { w->speedPanel->speedSlider->setValue(speed); }

    // setDirection and placeActor bring the actor's picture in line with the new node and heading,
    // which plain assignment of the fields would not.
    void putActor(int col, int row, Direction dir)
    {
        field().actorColumn = col;
        field().actorRow = row;
        field().setDirection(dir);
        view().placeActor();
    }

    // The field paper alone, repainted by grab(), in the field's own coordinates.
    QImage fieldPicture() const { return rgb(w->fieldPaper->grab()); }
    QImage shot() const { return rgb(w->grab()); }
    // Unlike shot(), this reads what has already reached the window's backing store; a frame still
    // waiting to be painted does not show.
    QImage painted() const { return rgb(w->screen()->grabWindow(w->winId())); }

    std::unique_ptr<MainWindow> w;
    bool exposed = false;

private:
    const QString m_previous = QDir::currentPath();
    QTemporaryDir m_dir;
    FakeClockFixture m_time;
};

// The kinds of action that the data tables below choose between.
enum class Action { Jump, Step, Turn, PlayShownFrame, PlayPose, Bubble };

} // namespace

// Declared so that Direction and Action can be table columns and be read by QFETCH.
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(Action)

class FieldViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stepLeavesItsTrailAndNothingElse_data();
    void stepLeavesItsTrailAndNothingElse();
    void jumpLeavesTheFieldUntouched();
    void spriteCornerOnTheStartNode_data();
    void spriteCornerOnTheStartNode();
    void everyFrameIsPaintedDuringItsWait_data();
    void everyFrameIsPaintedDuringItsWait();

    void bubbleBesideTheMouth_data();
    void bubbleBesideTheMouth();
    void bubbleSideFollowsThePanelEdge_data();
    void bubbleSideFollowsThePanelEdge();
    void bubbleTextIsCentredInItsBox_data();
    void bubbleTextIsCentredInItsBox();
    void bubbleShowsWhileWaitingAndGoesAfter();

    void waitsOfTheActions_data();
    void waitsOfTheActions();
    void speedChangeTakesEffectAtTheNextFrame();

    void terminateUnwindsQuietly_data();
    void terminateUnwindsQuietly();
    void pupilAnswerEndsTheWait_data();
    void pupilAnswerEndsTheWait();
};

void FieldViewTest::initTestCase()
{
    SetUpAppearance();
}

void FieldViewTest::cleanup()
{
    // Clears a terminate request that a failing test may have left set, so it cannot abort the
    // next test.
    ClearTerminateRequest();
}

void FieldViewTest::stepLeavesItsTrailAndNothingElse_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<Direction>("dir");
    // Rectangles in field-picture coordinates; a horizontal step puts the grey line above the
    // black one, a vertical step puts it on the left.
    QTest::addColumn<QRect>("black"); // on the field picture
    QTest::addColumn<QRect>("grey");
    QTest::addColumn<QPoint>("to"); // the node the actor lands on
    // Its picture's corner in the window: the node's point less the step
    // picture's anchor, e.g. node (1, 0) at (90, 104) less (0, 89) facing right.
    QTest::addColumn<QPoint>("actorAt");

    // Node (0, 0) lies at x = 70, so a right step's path covers x 70 to 90 inclusive, 21 pixels.
    QTest::newRow("right from (0, 0)")
        << 0 << 0 << Direction::Right << QRect(70, 14, 21, 1) << QRect(70, 13, 21, 1)
        << QPoint(1, 0) << QPoint(90, 15);
    // A step left from (1, 0) covers the same pixels as a step right from (0, 0).
    QTest::newRow("left from (1, 0)")
        << 1 << 0 << Direction::Left << QRect(70, 14, 21, 1) << QRect(70, 13, 21, 1)
        << QPoint(0, 0) << QPoint(-10, 15);
    QTest::newRow("down from (0, 0)")
        << 0 << 0 << Direction::Down << QRect(70, 14, 1, 21) << QRect(69, 14, 1, 21)
        << QPoint(0, 1) << QPoint(19, 37);
    QTest::newRow("up from (0, 1)")
        << 0 << 1 << Direction::Up << QRect(70, 14, 1, 21) << QRect(69, 14, 1, 21)
        << QPoint(0, 0) << QPoint(48, -16);
    // Nodes (21, 16) and (21, 17) lie at x = 70 + 420 = 490 and at y = 14 + 320 = 334 and 354, so
    // the path spans rows 334 to 354.
    QTest::newRow("up from (21, 17)")
        << 21 << 17 << Direction::Up << QRect(490, 334, 1, 21) << QRect(489, 334, 1, 21)
        << QPoint(21, 16) << QPoint(468, 304);
}

void FieldViewTest::stepLeavesItsTrailAndNothingElse()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(Direction, dir);
    QFETCH(QRect, black);
    QFETCH(QRect, grey);
    QFETCH(QPoint, to);
    QFETCH(QPoint, actorAt);

    Window f;
    f.putActor(col, row, dir);
    const QImage fieldBefore = f.fieldPicture();
    const QImage windowBefore = f.shot();
    const QRect actorBefore = f.w->actorPicture->geometry();

    // A click on the real button runs the step through its whole handler, animation and all, on
    // the fake clock.
    QTest::mouseClick(f.w->stepButton, Qt::LeftButton); // "Зроби крок"

    QCOMPARE(f.field().actorColumn, to.x());
    QCOMPARE(f.field().actorRow, to.y());
    QCOMPARE(f.field().actorDirection, dir);
    QCOMPARE(f.view().currentSprite(), stepSprite(dir));
    // After the step the actor shows the first frame of its step sprite again.
    QCOMPARE(f.w->actorPicture->Animation().currentFrame(), 0);
    QCOMPARE(f.w->actorPicture->pos(), actorAt);
    // The trail picture is hidden once its line has been drawn into the field itself.
    QVERIFY(f.w->trailPicture->isHidden());

    const QImage fieldAfter = f.fieldPicture();
    // Exactly the two lines have changed on the field, and the loop below checks their colours
    // pixel by pixel.
    QCOMPARE(changedPixels(fieldBefore, fieldAfter), QRegion(black) + grey);
    for (const QRect& line : {black, grey})
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                QCOMPARE(fieldAfter.pixel(x, y), line == black ? Black : Grey);

    // Elsewhere in the window only the actor and the restart button (now
    // marking a touched field) may look different.
    const QRegion allowed = QRegion(actorBefore) + f.w->actorPicture->geometry() +
                            black.translated(f.w->fieldPaper->pos()) +
                            grey.translated(f.w->fieldPaper->pos()) +
                            f.w->restartButton->geometry();
    // Subtracting the allowed areas from every changed pixel must leave nothing.
    QVERIFY((changedPixels(windowBefore, f.shot()) - allowed).isEmpty());
}

void FieldViewTest::jumpLeavesTheFieldUntouched()
{
    Window f;
    const QImage before = f.fieldPicture();
    QTest::mouseClick(f.w->jumpButton, Qt::LeftButton); // "Стрибни"
    // Facing right on (0, 0) the jump lands on (1, 0) with the step sprite's corner at (90, 15),
    // the same place a step gets.
    QCOMPARE(f.field().actorColumn, 1);
    QCOMPARE(f.field().actorRow, 0);
    QCOMPARE(f.view().currentSprite(), QStringLiteral("ZStepRight"));
    QCOMPARE(f.w->actorPicture->pos(), QPoint(90, 15));
    // A jump draws no trail, so the field picture matches the one taken before, pixel for pixel.
    QCOMPARE(f.fieldPicture(), before);
}

void FieldViewTest::spriteCornerOnTheStartNode_data()
{
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<QPoint>("corner");
    // All three corners lie at x = 70; the jump sprite's corner sits 7 pixels higher than the
    // step's and the fault's 6 pixels lower, which follows from their anchors.
    QTest::newRow("ZStepRight") << QStringLiteral("ZStepRight") << QPoint(70, 15);
    QTest::newRow("ZJumpRight") << QStringLiteral("ZJumpRight") << QPoint(70, 8);
    QTest::newRow("ZFaultRight") << QStringLiteral("ZFaultRight") << QPoint(70, 21);
}

void FieldViewTest::spriteCornerOnTheStartNode()
{
    QFETCH(QString, sprite);
    QFETCH(QPoint, corner);
    Window f;
    f.view().loadSprite(sprite);
    QCOMPARE(f.w->actorPicture->pos(), corner);
    // Checks that the first frame is really painted at that corner, not only that the widget was
    // moved.
    QVERIFY(shows(f.shot(), corner, asset(sprite).frame(0)));
}

void FieldViewTest::everyFrameIsPaintedDuringItsWait_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("firstFrame");
    QTest::newRow("jump") << Action::Jump << 1;
    QTest::newRow("step") << Action::Step << 1;
    QTest::newRow("bubble") << Action::Bubble << 0;
}

void FieldViewTest::everyFrameIsPaintedDuringItsWait()
{
    // The pupil sees a frame only if it reached the screen before the wait
    // that follows it blocks: look at the backing store as each wait begins.
    QFETCH(Action, action);
    QFETCH(int, firstFrame);
    Window f;
    QVERIFY(f.exposed);
    // The bubble's frames are followed for Action::Bubble; for a jump or a step, the actor's.
    PictureBox* box = action == Action::Bubble ? f.w->bubble : f.w->actorPicture;
    PictureBox* zibbo = f.w->actorPicture;
    // The window as it looks without the actor, for what the trail lets through.
    zibbo->hide();
    const QImage field = f.shot();
    zibbo->show();
    const QPoint node = nodePoint(0, 0);
    QStringList wrong;
    // The first block increments frame to firstFrame, the frame that the first wait must follow.
    int frame = firstFrame - 1;
    // Runs as each wait starts to block; the backing store then holds what the pupil sees during
    // that wait.
    f.clock().onBlock = [&](int) {
        ++frame;
        const QImage screen = f.painted();
        if (box->Animation().currentFrame() != frame)
            wrong << QStringLiteral("frame %1 is not current").arg(frame);
        if (!shows(screen, box->pos(), box->Animation().currentImage()))
            wrong << QStringLiteral("frame %1 not painted").arg(frame);
        if (action != Action::Step)
            return;
        // The trail so far, 3 pixels a frame: black on the path, grey above
        // it, and the field through the rest of its box, wherever the actor
        // leaves it uncovered.
        const QImage actor = zibbo->Animation().currentImage();
        // A 43×43 box from 20 pixels before the node to 22 past it, covering the trail picture's
        // area around node (0, 0).
        const QRect trailBox(node - QPoint(20, 20), QSize(43, 43));
        for (int y = trailBox.top(); y <= trailBox.bottom(); ++y) {
            for (int x = trailBox.left(); x <= trailBox.right(); ++x) {
                const QPoint p(x, y);
                const QPoint inActor = p - zibbo->pos();
                // Pixels where the actor's frame is fully opaque hide the trail and are skipped.
                if (actor.rect().contains(inActor) && qAlpha(actor.pixel(inActor)) == 255)
                    continue;
                const int along = x - node.x();
                QRgb expected = field.pixel(p);
                // After frame n the trail covers 3·n pixels from the node: at frame 2, black on
                // the node's row and grey on the row above, for x = node.x to node.x + 5.
                if (along >= 0 && along < 3 * frame && (y == node.y() || y == node.y() - 1))
                    expected = y == node.y() ? Black : Grey;
                if (screen.pixel(p) != expected)
                    wrong << QStringLiteral("frame %1: trail box pixel (%2, %3)")
                                 .arg(frame)
                                 .arg(x)
                                 .arg(y);
            }
        }
    };
    switch (action) {
    case Action::Jump:
        QTest::mouseClick(f.w->jumpButton, Qt::LeftButton);
        break;
    case Action::Step:
        QTest::mouseClick(f.w->stepButton, Qt::LeftButton);
        break;
    default:
        f.view().say(QStringLiteral("Привіт!"), true, false);
        break;
    }
    // The last wait saw the animation's last frame, so no frame was shown without a wait of its
    // own.
    QCOMPARE(frame, box->Animation().frameCount() - 1);
    // Only the first ten problems are printed, so a bad run stays readable.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
}

void FieldViewTest::bubbleBesideTheMouth_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QPoint>("actor");
    QTest::addColumn<QPoint>("bubble");
    QTest::addColumn<QPoint>("label");
    // The label sits 26 pixels right of and 45 pixels below the bubble's corner in both rows; the
    // refusal row is the message row moved 6 pixels down.
    QTest::newRow("message") << true << QPoint(70, 15) << QPoint(129, 47) << QPoint(155, 92);
    // The pose's anchor lies 6 pixels higher in its picture.
    QTest::newRow("refusal") << false << QPoint(70, 21) << QPoint(129, 53) << QPoint(155, 98);
}

void FieldViewTest::bubbleBesideTheMouth()
{
    QFETCH(bool, success);
    QFETCH(QPoint, actor);
    QFETCH(QPoint, bubble);
    QFETCH(QPoint, label);
    Window f;
    f.view().say(QStringLiteral("Привіт!"), success, false);
    QCOMPARE(f.w->actorPicture->pos(), actor);
    QCOMPARE(f.w->bubble->pos(), bubble);
    // The label keeps the fixed 230×57 box that the text test below relies on.
    QCOMPARE(f.w->bubbleText->geometry(), QRect(label, QSize(230, 57)));
    QVERIFY(f.w->bubble->isVisible());
    QVERIFY(f.w->bubbleText->isVisible());
    const AnimatedImage cloud = asset(QStringLiteral("response_rd"));
    // Once say() returns, the cloud shows its frame 2, after three waits in waitsOfTheActions.
    QCOMPARE(f.w->bubble->Animation().currentFrame(), 2);
    // The label's area is skipped because the text is painted over the cloud.
    QVERIFY(shows(f.shot(), bubble, cloud.frame(2), f.w->bubbleText->geometry()));

    // Standing again hides both the cloud and its text.
    f.view().showStanding();
    QVERIFY(f.w->bubble->isHidden());
    QVERIFY(f.w->bubbleText->isHidden());
}

void FieldViewTest::bubbleSideFollowsThePanelEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("mouthX");
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QPoint>("bubble");
    // The threshold is half the edge's left, the fraction dropped; a mouth
    // beyond it gets the bubble on its left.
    QTest::newRow("284 against 284")
        << 569 << 284 << QStringLiteral("response_rd") << QPoint(299, 47);
    // 285 is beyond 284, so the bubble goes left at 285 − 15 − 280 = −10, off the window's left
    // side.
    QTest::newRow("285 against 284")
        << 569 << 285 << QStringLiteral("response_ld") << QPoint(285 - 15 - 280, 47);
    // Moving the edge one pixel right raises the threshold to 285, and the same mouth gets the
    // bubble on the right again, at 300.
    QTest::newRow("285 against 285")
        << 570 << 285 << QStringLiteral("response_rd") << QPoint(300, 47);
}

void FieldViewTest::bubbleSideFollowsThePanelEdge()
{
    QFETCH(int, edge);
    QFETCH(int, mouthX);
    QFETCH(QString, cloud);
    QFETCH(QPoint, bubble);
    Window f;
    f.w->panelEdgeLeft->move(edge, 32);
    f.w->actorPicture->move(mouthX - 44, 15); // facing right on row 0: mouth at (44, 17)
    f.view().say(QStringLiteral("Привіт!"), true, false);
    QCOMPARE(f.w->bubble->pos(), bubble);
    // The program panel lies above the field and may cover the bubble's end.
    QVERIFY(shows(f.shot(), bubble, asset(cloud).frame(2),
                  QRegion(f.w->bubbleText->geometry()) + f.w->programPanel->geometry()));
}

void FieldViewTest::bubbleTextIsCentredInItsBox_data()
{
    QTest::addColumn<QString>("text");
    // Every message the actor speaks.
    for (const char* text : {"Не можу зробити крок.", "Не можу стрибнути.", "Записую програму...",
                             "Програма не містить\rжодної команди!",
                             "Не можу виконати програму.\rПрограма містить помилку!",
                             "Я закінчив виконання програми. \rНу як? Я впорався?",
                             "Я виконав програму. Але вона\rмістить логічні помилки!"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void FieldViewTest::bubbleTextIsCentredInItsBox()
{
    QFETCH(QString, text);
    Window f;
    f.view().say(text, true, false);
    QLabel* label = f.w->bubbleText;
    QCOMPARE(label->size(), QSize(230, 57));
    const QFontInfo font(label->font());
    // The label must draw in bold 13-pixel type, as the checks below assume.
    QCOMPARE(font.pixelSize(), 13);
    QVERIFY(font.bold());
    for (QChar c : text)
        QVERIFY2(c == u'\r' || QFontMetrics(label->font()).inFont(c), qPrintable(QString(c)));

    // Every line is wrapped inside the box and fits in its height.
    QString shown = text;
    // QFontMetrics breaks lines only at '\n', so each '\r' is swapped for one before measuring.
    shown.replace(u'\r', u'\n');
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, 230, 1000), Qt::AlignHCenter | Qt::TextWordWrap, shown);
    // The wrapped text, measured at the label's width of 230, must fit in its 57-pixel height.
    QVERIFY2(needed.height() <= 57, qPrintable(QString::number(needed.height())));

    // The letters as painted: the first line at the top, each line centred.
    QImage letters(label->size(), QImage::Format_ARGB32);
    letters.fill(Qt::transparent);
    // With no background drawn, only the letters add alpha to the transparent image.
    label->render(&letters, {}, {}, QWidget::DrawChildren); // no background
    QList<QRect> lines;
    bool inLine = false;
    // Consecutive rows with ink make up one line's rect; a row with no ink ends the line.
    for (int y = 0; y < letters.height(); ++y) {
        QRect ink;
        for (int x = 0; x < letters.width(); ++x)
            if (qAlpha(letters.pixel(x, y)) >= 128)
                ink |= QRect(x, y, 1, 1);
        if (ink.isNull()) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines << ink;
        else
            lines.last() |= ink;
        inLine = true;
    }
    // Wrapping may add lines, so there must be at least one band of ink per line that the message
    // asks for.
    QVERIFY(lines.size() >= text.count(u'\r') + 1);
    const QFontMetrics metrics(label->font());
    // The first line starts at the top of the box, so the text is not centred vertically.
    QVERIFY2(lines.first().top() <= metrics.ascent() - metrics.capHeight(),
             qPrintable(QString::number(lines.first().top())));
    for (const QRect& line : lines) {
        const int centre2 = line.left() + line.right() + 1; // twice the centre
        // Comparing twice the centre with 230, twice the box's middle, keeps to whole numbers; a
        // slack of 4 lets each line sit up to 2 pixels off centre.
        QVERIFY2(qAbs(centre2 - 230) <= 4,
                 qPrintable(QStringLiteral("line %1..%2").arg(line.left()).arg(line.right())));
    }
}

void FieldViewTest::bubbleShowsWhileWaitingAndGoesAfter()
{
    Window f;
    const QImage before = f.shot();
    QImage during;
    f.clock().onBlock = [&](int ms) {
        // A wait of −1 is the one that waits for the pupil; only the first such wait is captured.
        if (ms != -1 || !during.isNull())
            return;
        during = f.painted();
        // Queued, the key arrives only when the blocked wait runs its event loop, and so ends that
        // wait.
        QTimer::singleShot(0, f.w.get(), [&] { QTest::keyClick(f.w.get(), Qt::Key_A); });
    };
    f.view().say(QStringLiteral("Привіт!"), true, true);
    QVERIFY(shows(during, QPoint(129, 47), asset(QStringLiteral("response_rd")).frame(2),
                  f.w->bubbleText->geometry()));
    QVERIFY(f.w->bubble->isHidden());
    QVERIFY(f.w->bubbleText->isHidden());
    // After the answer the cloud and text are gone, and the window looks as it did before say().
    QCOMPARE(f.shot(), before);
}

void FieldViewTest::waitsOfTheActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("blocks");
    // Seven frame waits each, 80 ms at speed 1 and 13 at speed 6, which fits 80 divided by the
    // speed, the fraction dropped.
    const QList<int> frames1(7, 80), frames6(7, 13);
    QTest::newRow("jump at 1") << Action::Jump << false << 1 << frames1;
    QTest::newRow("jump at 6") << Action::Jump << false << 6 << frames6;
    // Only a jump in a run adds the command pause after its frames, 500 or 83 as in the field
    // tests.
    QTest::newRow("jump in a run at 1") << Action::Jump << true << 1 << frames1 + QList{500};
    QTest::newRow("jump in a run at 6") << Action::Jump << true << 6 << frames6 + QList{83};
    QTest::newRow("step at 1") << Action::Step << false << 1 << frames1;
    // A step in a run still adds no pause after its frames.
    QTest::newRow("step in a run at 6") << Action::Step << true << 6 << frames6;
    QTest::newRow("turn") << Action::Turn << false << 1 << QList<int>{};
    QTest::newRow("turn in a run at 1") << Action::Turn << true << 1 << QList{500};
    QTest::newRow("turn in a run at 6") << Action::Turn << true << 6 << QList{83};
    // Playing to frame 0 waits one frame.
    QTest::newRow("to the frame shown at 1") << Action::PlayShownFrame << false << 1 << QList{80};
    QTest::newRow("to the frame shown at 6") << Action::PlayShownFrame << false << 6 << QList{13};
    // Playing the fault pose to its end with −1 adds no wait at all.
    QTest::newRow("pose to its end") << Action::PlayPose << false << 1 << QList<int>{};
    QTest::newRow("bubble at 1") << Action::Bubble << false << 1 << QList{10, 10, 10};
    // The bubble's three growth frames wait 10 ms each at speed 1 and 1 ms at speed 6 (10 / 6).
    QTest::newRow("bubble at 6") << Action::Bubble << false << 6 << QList{1, 1, 1};
}

void FieldViewTest::waitsOfTheActions()
{
    QFETCH(Action, action);
    QFETCH(bool, running);
    QFETCH(int, speed);
    QFETCH(QList<int>, blocks);
    Window f;
    f.setSpeed(speed);
    f.w->runState().running = running;
    switch (action) {
    case Action::Jump:
        f.field().performCommand(Command::Jump);
        break;
    case Action::Step:
        f.field().performCommand(Command::Step);
        break;
    case Action::Turn:
        f.field().performCommand(Command::TurnLeft);
        break;
    case Action::PlayShownFrame:
        f.view().playTo(f.w->actorPicture, 0);
        break;
    case Action::PlayPose:
        f.view().loadSprite(QStringLiteral("ZFaultRight"));
        f.view().playTo(f.w->actorPicture, -1);
        break;
    case Action::Bubble:
        f.view().say(QStringLiteral("Привіт!"), true, false);
        break;
    }
    f.w->runState().running = false;
    QCOMPARE(f.clock().blocks, blocks);
    // No depth is left held after any of the actions.
    QCOMPARE(f.w->runState().busyDepth, 0);
}

void FieldViewTest::speedChangeTakesEffectAtTheNextFrame()
{
    Window f;
    QSlider* speed = f.w->speedPanel->speedSlider;
    f.clock().onBlock = [&](int) {
        // Once three waits are recorded, the arrow key raises the slider by one to speed 2.
        if (f.clock().blocks.size() == 3)
            QTest::keyClick(speed, Qt::Key_Right);
    };
    f.field().performCommand(Command::Jump);
    QCOMPARE(speed->value(), 2);
    // The three frames before the key keep 80 ms, and each of the remaining four waits 40 ms, so
    // the speed is read afresh for every frame.
    QCOMPARE(f.clock().blocks, (QList<int>{80, 80, 80, 40, 40, 40, 40}));
}

void FieldViewTest::terminateUnwindsQuietly_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Direction>("dir");
    QTest::addColumn<int>("abortAt"); // the block during which the request comes
    QTest::newRow("jump") << QStringLiteral("jumpButton") << Direction::Right << 3;
    QTest::newRow("step") << QStringLiteral("stepButton") << Direction::Right << 3;
    // Refused facing up on row 0: three frames of growth, then the wait.
    QTest::newRow("bubble") << QStringLiteral("stepButton") << Direction::Up << 4;
}

void FieldViewTest::terminateUnwindsQuietly()
{
    QFETCH(QString, button);
    QFETCH(Direction, dir);
    QFETCH(int, abortAt);
    Window f;
    f.putActor(0, 0, dir);
    const QImage field = f.fieldPicture();
    // The depth held before the click, which must be restored once the abort has unwound.
    const int busy = f.w->runState().busyDepth;
    f.clock().onBlock = [&](int ms) {
        if (f.clock().blocks.size() != abortAt)
            return;
        // A wait for the pupil sleeps until an event comes: let the request
        // come as one.
        if (ms == -1)
            QTimer::singleShot(0, f.w.get(), [] { RequestTerminate(); });
        else
            RequestTerminate();
    };

    // Through the real handler: an abort escaping into Qt would end the test.
    QTest::mouseClick(f.w->findChild<RoundedButton*>(button), Qt::LeftButton);
    // The request is still set after the click returns, which shows the abort was caught inside
    // the handler; it is cleared before the checks.
    QVERIFY(TerminateRequested());
    ClearTerminateRequest();

    // No wait starts after the one during which the request came.
    QCOMPARE(f.clock().blocks.size(), abortAt);
    QCOMPARE(f.w->runState().busyDepth, busy);
    QCOMPARE(f.field().actorColumn, 0);
    QCOMPARE(f.field().actorRow, 0);
    QCOMPARE(f.field().actorDirection, dir);
    // The field picture is unchanged: an abort leaves no trail drawn on the field.
    QCOMPARE(f.fieldPicture(), field);
    if (button == QLatin1String("jumpButton")) {
        QCOMPARE(f.view().currentSprite(), QStringLiteral("ZJumpRight"));
        // The jump's sprite is left on the frame it was showing at the abort, equal to the number
        // of waits so far.
        QCOMPARE(f.w->actorPicture->Animation().currentFrame(), abortAt);
    } else if (dir == Direction::Right) {
        // The trail stays as far as it was drawn, on show, not on the field.
        QVERIFY(f.w->trailPicture->isVisible());
        const QImage& trail = f.w->trailPicture->Bitmap();
        int black = 0;
        for (int x = 0; x < trail.width(); ++x)
            black += (trail.pixel(x, 20) & RGB_MASK) == (Black & RGB_MASK);
        QCOMPARE(black, 3 * abortAt);
    } else {
        QVERIFY(f.w->bubble->isVisible());
        QVERIFY(f.w->bubbleText->isVisible());
    }
}

void FieldViewTest::pupilAnswerEndsTheWait_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ends");
    QTest::newRow("key press") << QStringLiteral("key press") << true;
    QTest::newRow("key release") << QStringLiteral("key release") << true;
    QTest::newRow("left press") << QStringLiteral("left press") << true;
    // A right press, the wheel or a mere move does not end the wait; keys and a left press do.
    QTest::newRow("right press") << QStringLiteral("right press") << false;
    QTest::newRow("wheel") << QStringLiteral("wheel") << false;
    QTest::newRow("mouse move") << QStringLiteral("mouse move") << false;
}

void FieldViewTest::pupilAnswerEndsTheWait()
{
    QFETCH(QString, input);
    QFETCH(bool, ends);
    Window f;
    // Facing up on row 0 the step is refused, so the actor speaks and waits for the pupil.
    f.putActor(0, 0, Direction::Up);
    MainWindow* w = f.w.get();
    QWidget* field = w->fieldPaper;
    const QPoint at(200, 200);
    // Sends one kind of input, to the window for keys and to the field for the mouse.
    const auto send = [&] {
        if (input == QLatin1String("key press")) {
            QTest::keyPress(w, Qt::Key_A);
        } else if (input == QLatin1String("key release")) {
            QTest::keyRelease(w, Qt::Key_A);
        } else if (input == QLatin1String("left press")) {
            QTest::mousePress(field, Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("right press")) {
            QTest::mousePress(field, Qt::RightButton, {}, at);
        } else if (input == QLatin1String("wheel")) {
            QWheelEvent wheel(at, field->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &wheel);
        } else {
            QMouseEvent move(QEvent::MouseMove, at + QPoint(5, 5),
                             field->mapToGlobal(at + QPoint(5, 5)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(field, &move);
        }
    };

    // Each input comes once the wait blocks: the first while it waits for
    // the first time, a key to end it when it waits again.
    QStringList log;
    int waits = 0;
    // Only waits for the pupil (−1) count: the first gets the input under test and the second a
    // key click that must end the wait.
    f.clock().onBlock = [&](int ms) {
        if (ms != -1)
            return;
        ++waits;
        if (waits == 1)
            QTimer::singleShot(0, w, [&] {
                send();
                log << input;
            });
        else if (waits == 2)
            QTimer::singleShot(0, w, [&] {
                QTest::keyClick(w, Qt::Key_A);
                log << QStringLiteral("key");
            });
    };
    f.field().performCommand(Command::Step); // refused facing up on row 0
    log << QStringLiteral("answered");

    // An input that ends the wait is followed directly by "answered"; one that does not needs the
    // key first.
    const QStringList expected =
        ends ? QStringList{input, QStringLiteral("answered")}
             : QStringList{input, QStringLiteral("key"), QStringLiteral("answered")};
    QCOMPARE(log, expected);
    QVERIFY(w->bubble->isHidden());
    QCOMPARE(w->runState().busyDepth, 0);
    // Releases whatever the input left held down, so no button or key stays pressed when the
    // window is destroyed.
    if (input.endsWith(QLatin1String("press")) && input != QLatin1String("key press"))
        QTest::mouseRelease(field, input.startsWith(u'l') ? Qt::LeftButton : Qt::RightButton, {},
                            at);
    if (input == QLatin1String("key press"))
        QTest::keyRelease(w, Qt::Key_A);
}

QTEST_MAIN(FieldViewTest)
#include "tst_fieldview.moc"
