#include "Art.h"
#include "Figure.h"
#include "platform/Assets.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int FrameCount = 8;
constexpr int StepDelayCs = 8; // 80 ms
constexpr double Node = 20;

// Where the figure stands in frame 0 of each sprite: its ground point and the
// pixel under the tuft's tip (the anchor; for left-facing sprites the anchor
// is one pixel past the last column, so the tip is drawn mirrored from the
// right-facing one).
struct Placement {
    int width, height;
    QPointF ground;
    QPointF tip; // pixel coordinates of the anchor pixel
};

// Right-facing and down/up-facing layouts; the left-facing ones are mirrors.
constexpr Placement StepRight{80, 93, {34, 91}, {0, 89}};
constexpr Placement StepDown{52, 117, {24, 94}, {51, 87}};
constexpr Placement StepUp{41, 121, {21.5, 111}, {22, 120}};
constexpr Placement JumpRight{80, 100, {34, 98}, {0, 96}};
constexpr Placement JumpDown{52, 130, {24, 107}, {51, 100}};
constexpr Placement JumpUp{42, 121, {19.5, 111}, {20, 120}};
constexpr Placement FaultRight{66, 87, {36, 85}, {0, 83}};
constexpr Placement FaultDown{54, 93, {27, 90.5}, {53, 84}};

QPointF pixelCentre(QPointF p)
{
    return p + QPointF(0.5, 0.5);
}

QImage render(int width, int height, const Pose& pose)
{
    QImage image = blankCanvas(width, height);
    QPainter painter(&image);
    drawFigure(painter, pose);
    return image;
}

QImage shifted(const QImage& source, int width, int height, QPoint offset)
{
    QImage image = blankCanvas(width, height);
    QPainter painter(&image);
    painter.drawImage(offset, source);
    return image;
}

// A walk that does not slide: of the two feet, one takes half a step, the
// other a whole step past it, then the first catches up. Positions are in
// pixels along the walk, per frame.
constexpr std::array<double, FrameCount> NearFootAlong{0, 5, 10, 10, 10, 10, 15, 20};
constexpr std::array<double, FrameCount> NearFootLift{0, 4, 0.5, 0, 0, 0, 4, 0};
constexpr std::array<double, FrameCount> FarFootAlong{0, 0, 0, 6, 13, 18, 20, 20};
constexpr std::array<double, FrameCount> FarFootLift{0, 0, 1.5, 5, 5, 2, 0, 0};
constexpr std::array<double, FrameCount> WalkBob{0, -1, 0, -1, -1, 0, -1, 0};

double travel(int frame)
{
    return Node * frame / (FrameCount - 1);
}

Pose standingPose(View view, const Placement& at)
{
    Pose pose;
    pose.view = view;
    pose.ground = at.ground;
    pose.tailTip = pixelCentre(at.tip);
    if (view == View::Side) {
        pose.nearFoot = {2, 0};
        pose.farFoot = {-2.5, 0};
        pose.nearArm = 16;
        pose.farArm = -10;
    } else {
        pose.nearFoot = {0, 0};
        pose.farFoot = {0, 0};
        pose.nearArm = 6;
        pose.farArm = 6;
    }
    return pose;
}

// One walking frame. `direction` is the unit step on the screen.
Pose walkPose(View view, const Placement& at, QPointF direction, int frame)
{
    Pose pose = standingPose(view, at);
    const double t = travel(frame);
    pose.ground = at.ground + direction * t;
    pose.tailTip = pixelCentre(at.tip) + direction * t;
    pose.bob = WalkBob[size_t(frame)];
    pose.nearLift = NearFootLift[size_t(frame)];
    pose.farLift = FarFootLift[size_t(frame)];
    const double nearRel = NearFootAlong[size_t(frame)] - t;
    const double farRel = FarFootAlong[size_t(frame)] - t;
    pose.tailCurl = 2.0 * std::sin(2 * std::numbers::pi * frame / (FrameCount - 1));
    if (view == View::Side) {
        pose.nearFoot.rx() += nearRel;
        pose.farFoot.rx() += farRel;
        // Arms swing against the leg on their side.
        pose.nearArm = 16 - 7 * nearRel;
        pose.farArm = -10 - 7 * farRel;
    } else {
        // Toward the viewer is +y; walking up moves the feet away from him.
        const double sign = direction.y() > 0 ? 1 : -1;
        pose.nearFoot.ry() += sign * nearRel;
        pose.farFoot.ry() += sign * farRel;
        // Seen from the front a swinging arm hardly moves sideways.
        pose.nearArm = 6 + 0.7 * farRel * sign;
        pose.farArm = 6 + 0.7 * nearRel * sign;
    }
    return pose;
}

// The hop: crouch, take off, rise, top, fall, land crouching, stand.
constexpr std::array<double, FrameCount> JumpAlong{0, 0, 3, 7, 10, 14, 20, 20};
constexpr std::array<double, FrameCount> JumpHeight{0, 0, 2, 6, 8, 5, 0, 0};
constexpr std::array<double, FrameCount> JumpCrouch{0, 3.5, 0, 0, 0, 0, 3.5, 0};
constexpr std::array<double, FrameCount> JumpStretch{0, 0, -1.5, -1, 0, 0.5, 0, 0};
constexpr std::array<double, FrameCount> JumpTuck{0, 0, 0, 2.5, 4, 1, 0, 0};

Pose jumpPose(View view, const Placement& at, QPointF direction, int frame)
{
    Pose pose = standingPose(view, at);
    const size_t f = size_t(frame);
    const double along = JumpAlong[f];
    const double height = JumpHeight[f];
    pose.ground = at.ground + direction * along + QPointF(0, -height);
    pose.tailTip = pixelCentre(at.tip) + direction * along + QPointF(0, -height);
    pose.crouch = JumpCrouch[f];
    pose.bob = JumpStretch[f];
    pose.nearLift = pose.farLift = JumpTuck[f];
    pose.mood = (frame == 1 || frame == 2 || frame == 6) ? Mood::Effort : Mood::Happy;
    if (height > 0) { // in the air the tail swings up, off the paper, and out to its side
        if (view == View::Side)
            pose.tailTip += QPointF(-direction.x() * 2, -3);
        else
            pose.tailTip += QPointF(5, -4);
    }
    if (view == View::Side) {
        // Arms swing back for the crouch, then out front and back like wings.
        constexpr std::array<double, FrameCount> near{16, -45, 60, 100, 110, 80, 30, 16};
        constexpr std::array<double, FrameCount> far{-10, -60, -30, -95, -110, -70, -20, -10};
        pose.nearArm = near[f];
        pose.farArm = far[f];
        if (JumpTuck[f] > 0) { // knees up, feet under the body
            pose.nearFoot.rx() += 1;
            pose.farFoot.rx() -= 1;
        }
        if (frame == 5) { // reaching for the ground ahead
            pose.nearFoot.rx() += 3;
            pose.farFoot.rx() += 1;
        }
    } else {
        // Arms fly up: out to the sides from the front; from behind, where
        // the picture is narrow, straight up past the ears.
        constexpr std::array<double, FrameCount> front{6, 25, 150, 160, 165, 150, 35, 6};
        constexpr std::array<double, FrameCount> back{6, 8, 170, 175, 176, 170, 8, 6};
        pose.nearArm = pose.farArm = view == View::Front ? front[f] : back[f];
        if (JumpCrouch[f] > 0) { // knees apart
            pose.nearFoot.rx() += 1.5;
            pose.farFoot.rx() -= 1.5;
        }
    }
    return pose;
}

Pose faultPose(View view, const Placement& at)
{
    // Facing right the refusal turns to the viewer over its shoulder, so that
    // the shrug reads as well as from the front.
    Pose pose = standingPose(View::Front, at);
    pose.mood = Mood::Helpless;
    pose.openHands = true;
    pose.nearArm = pose.farArm = view == View::Side ? 118 : 128;
    pose.nearFoot = {1, 0};
    pose.farFoot = {-1, 0};
    if (view == View::Side) {
        pose.turn = 0.45;
        pose.crouch = 2;
        pose.headSink = 4;
    } else {
        pose.crouch = 1;
        pose.headSink = 2;
    }
    return pose;
}

QImage mirrored(const QImage& image)
{
    return image.mirrored(true, false);
}

Animation animation(QStringView name, int delayCs)
{
    Animation a;
    a.name = name.toString().toUpper();
    a.delayCs = delayCs;
    return a;
}

// The sprites of one facing: step, jump and, where there is one, the refusal.
struct Facing {
    View view;
    QPointF direction;
    Placement step, jump;
};

Animation stepSprite(QStringView name, const Facing& f)
{
    Animation a = animation(name, StepDelayCs);
    const QImage standing = render(f.step.width, f.step.height, standingPose(f.view, f.step));
    a.frames.push_back(standing);
    for (int i = 1; i < FrameCount - 1; ++i)
        a.frames.push_back(
            render(f.step.width, f.step.height, walkPose(f.view, f.step, f.direction, i)));
    // The last frame is the first one exactly one node further on.
    a.frames.push_back(
        shifted(standing, f.step.width, f.step.height, (f.direction * Node).toPoint()));
    return a;
}

Animation jumpSprite(QStringView name, const Facing& f)
{
    Animation a = animation(name, StepDelayCs);
    const QImage standing = render(f.step.width, f.step.height, standingPose(f.view, f.step));
    const QPoint offset = (f.jump.ground - f.step.ground).toPoint();
    a.frames.push_back(shifted(standing, f.jump.width, f.jump.height, offset));
    for (int i = 1; i < FrameCount - 1; ++i)
        a.frames.push_back(
            render(f.jump.width, f.jump.height, jumpPose(f.view, f.jump, f.direction, i)));
    a.frames.push_back(
        shifted(standing, f.jump.width, f.jump.height, offset + (f.direction * Node).toPoint()));
    return a;
}

Animation mirroredSprite(QStringView name, const Animation& source)
{
    Animation a = animation(name, source.delayCs);
    for (const QImage& frame : source.frames)
        a.frames.push_back(mirrored(frame));
    return a;
}

Animation still(QStringView name, const QImage& image)
{
    Animation a = animation(name, 0);
    a.frames.push_back(image);
    return a;
}

// Art that touches the edge of its picture has been cut off; only the tuft
// may touch it, where the anchor lies on the edge.
void reportCutOff(const Animation& sprite)
{
    QPoint anchor;
    for (const SpriteAnchor& a : ActorSpriteAnchors)
        if (a.name.compare(sprite.name, Qt::CaseInsensitive) == 0)
            anchor = {a.x, a.y};
    for (size_t i = 0; i < sprite.frames.size(); ++i) {
        const QImage& frame = sprite.frames[i];
        const int w = frame.width(), h = frame.height();
        const QPoint tip(std::min(anchor.x(), w - 1), std::min(anchor.y(), h - 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x != 0 && y != 0 && x != w - 1 && y != h - 1)
                    continue;
                if (qAlpha(frame.pixel(x, y)) < 128)
                    continue;
                // The tuft moves with the figure; allow it along the whole path.
                const bool nearPath = std::abs(y - tip.y()) <= 3 || std::abs(x - tip.x()) <= 3;
                if (!nearPath)
                    reportArtProblem(QStringLiteral("%1 frame %2 touches the edge at (%3, %4)")
                                         .arg(sprite.name)
                                         .arg(i)
                                         .arg(x)
                                         .arg(y));
            }
    }
}

} // namespace

namespace {
int problems = 0;
}

void reportArtProblem(const QString& message)
{
    ++problems;
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(message));
}

int artProblemCount()
{
    return problems;
}

QImage blankCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::vector<Animation> actorSprites()
{
    const Facing right{View::Side, {1, 0}, StepRight, JumpRight};
    const Facing down{View::Front, {0, 1}, StepDown, JumpDown};
    const Facing up{View::Back, {0, -1}, StepUp, JumpUp};

    std::vector<Animation> sprites;
    sprites.push_back(stepSprite(AssetName::ZStepUp, up));
    sprites.push_back(stepSprite(AssetName::ZStepDown, down));
    const Animation stepRight = stepSprite(AssetName::ZStepRight, right);
    sprites.push_back(mirroredSprite(AssetName::ZStepLeft, stepRight));
    sprites.push_back(stepRight);
    sprites.push_back(jumpSprite(AssetName::ZJumpUp, up));
    sprites.push_back(jumpSprite(AssetName::ZJumpDown, down));
    const Animation jumpRight = jumpSprite(AssetName::ZJumpRight, right);
    sprites.push_back(mirroredSprite(AssetName::ZJumpLeft, jumpRight));
    sprites.push_back(jumpRight);
    const QImage faultRight =
        render(FaultRight.width, FaultRight.height, faultPose(View::Side, FaultRight));
    sprites.push_back(still(AssetName::ZFaultLeft, mirrored(faultRight)));
    sprites.push_back(still(AssetName::ZFaultRight, faultRight));
    sprites.push_back(still(AssetName::ZFaultDown, render(FaultDown.width, FaultDown.height,
                                                          faultPose(View::Front, FaultDown))));
    for (const Animation& sprite : sprites)
        reportCutOff(sprite);
    return sprites;
}

QImage appIcon(int size)
{
    QImage image = blankCanvas(size, size);
    QPainter painter(&image);
    drawFace(painter, size);
    return image;
}
