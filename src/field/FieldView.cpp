#include "field/FieldView.h"

#include "field/Bubble.h"
#include "field/Busy.h"
#include "field/Sprites.h"
#include "field/Trail.h"
#include "platform/Assets.h"
#include "platform/PictureBox.h"
#include "platform/Wait.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

QPoint anchorOf(const QString& sprite)
{
    for (const auto& anchor : ActorSpriteAnchors)
        if (anchor.name == sprite)
            return {anchor.x, anchor.y};
    return {};
}

QList<QStringView> fieldAnimations()
{
    using namespace AssetName;
    return {ZJumpUp,    ZJumpRight, ZJumpDown,  ZJumpLeft,  ZStepUp,
            ZStepRight, ZStepDown,  ZStepLeft,  ZFaultLeft, ZFaultRight,
            ZFaultDown, ResponseRD, ResponseRU, ResponseLD, ResponseLU};
}

namespace {

void prepareFrom(QPointer<QObject> context, qsizetype next)
{
    const QList<QStringView> names = fieldAnimations();
    // Those decoded already, by an action or an earlier call, are passed over.
    while (next < names.size() && AnimatedImage::IsAssetDecoded(names[next]))
        ++next;
    if (!context || next >= names.size())
        return;
    // A zero timer fires once the pending events are handled: one picture
    // per turn of the loop keeps a click from waiting for all of them.
    QTimer::singleShot(0, context.data(), [context, next] {
        AnimatedImage::PrepareAsset(fieldAnimations()[next]);
        prepareFrom(context, next + 1);
    });
}

} // namespace

void prepareFieldAnimationsWhenIdle(QObject* context)
{
    prepareFrom(context, 0);
}

void FieldView::attach(const FieldLayers& layers, FieldViewHooks hooks)
{
    m_layers = layers;
    m_hooks = std::move(hooks);
}

void FieldView::loadSprite(const QString& name)
{
    if (name == m_currentSprite)
        return;
    m_layers.actor->LoadAnimation(name);
    m_currentSprite = name;
    placeActor();
}

void FieldView::placeActor()
{
    const QPoint node = nodePoint(m_field.actorColumn, m_field.actorRow);
    m_layers.actor->move(node - anchorOf(m_currentSprite));
}

void FieldView::setFrame(PictureBox* box, int n)
{
    if (!box->HasAnimation())
        return;
    if (n < 0)
        n += box->Animation().frameCount();
    box->SetFrame(n);
}

void FieldView::playTo(PictureBox* box, int n)
{
    BusyGuard busy(m_field.runState());
    if (!box->HasAnimation())
        return;
    const AnimatedImage& animation = box->Animation();
    if (n < 0)
        n += animation.frameCount();
    n = std::clamp(n, 0, animation.frameCount() - 1);
    const int step = n > animation.currentFrame() ? 1 : -1;
    // One wait on every frame shown, the last one included; the speed is read
    // anew for each, so a change shows from the next frame on.
    while (animation.currentFrame() != n) {
        waitMs(animation.delay(animation.currentFrame()) / speed());
        box->SetFrame(animation.currentFrame() + step);
    }
    waitMs(animation.delay(n) / speed());
}

void FieldView::showSprite(const QString& name, int n)
{
    loadSprite(name);
    setFrame(m_layers.actor, n);
}

void FieldView::playSprite(const QString& name, int from, int to)
{
    loadSprite(name);
    setFrame(m_layers.actor, from);
    playTo(m_layers.actor, to);
}

void FieldView::showFacing(Direction d)
{
    loadSprite(stepSprite(d));
}

void FieldView::jump()
{
    // An abort during the flight leaves the node as it was.
    playSprite(jumpSprite(m_field.actorDirection), 1, -1);
    m_field.advance();
    showSprite(stepSprite(m_field.actorDirection), 0);
    placeActor();
}

void FieldView::stepWithTrail()
{
    const Direction dir = m_field.actorDirection;
    loadSprite(stepSprite(dir));
    const StepDelta delta = directionDelta(dir);
    const QPoint node = nodePoint(m_field.actorColumn, m_field.actorRow);

    PictureBox* trail = m_layers.trail;
    trail->move(node - QPoint(TrailOrigin, TrailOrigin));
    trail->show();
    trail->EditBitmap().fill(Qt::white);
    trail->Changed();

    // The frames carry the figure forward while the trail grows with it;
    // the field picture itself is touched once, when the step is over.
    PictureBox* actor = m_layers.actor;
    const int frames = actor->Animation().frameCount();
    QPoint point(TrailOrigin, TrailOrigin);
    for (int i = 1; i < frames; ++i) {
        actor->SetFrame(i);
        point = drawTrailSegment(trail->EditBitmap(), point, delta, frames);
        trail->Changed();
        waitMs(actor->Animation().delay(i) / speed());
    }
    actor->SetFrame(0);

    PictureBox* paper = m_layers.paper;
    copyTrail(trail->Bitmap(), paper->EditBitmap(), trail->pos() - paper->pos());
    paper->Changed();
    trail->hide();
    m_field.advance();
    placeActor();
}

void FieldView::setFieldTouched(bool touched)
{
    if (m_hooks.markField)
        m_hooks.markField(touched);
}

void FieldView::say(const QString& text, bool success, bool wait)
{
    BusyGuard busy(m_field.runState());
    const Direction dir = m_field.actorDirection;
    if (!success) {
        const QString pose = faultSprite(dir);
        if (!pose.isEmpty())
            playSprite(pose, 0, -1);
    }

    PictureBox* bubble = m_layers.bubble;
    QLabel* label = m_layers.bubbleText;
    if (!text.isEmpty()) {
        const QPoint actor = m_layers.actor->pos();
        const int edge = m_layers.panelEdge->x();
        // Loaded anew every time, so the same message grows again.
        const BubbleSide side = bubbleSide(actor, dir, m_field.actorRow, edge);
        bubble->LoadAnimation(bubbleSprite(side));
        const BubblePlacement place = placeBubble(actor, dir, side, bubble->size());
        bubble->move(place.topLeft);
        bubble->show();
        setFrame(bubble, 0);
        playTo(bubble, -1);
        QString shown = text;
        shown.replace(u'\r', u'\n');
        label->setText(shown);
        label->move(place.textTopLeft);
        label->show();
    }
    if (!wait)
        return;
    WaitForPupil();
    bubble->hide();
    label->hide();
}

void FieldView::showStanding()
{
    m_layers.bubble->hide();
    m_layers.bubbleText->hide();
    showSprite(stepSprite(m_field.actorDirection), 0);
}

void FieldView::reloadField()
{
    // Trails are drawn pixel by pixel, so the field is kept in a plain
    // 32-bit format whatever the stored picture uses.
    m_layers.paper->SetBitmap(loadBitmapAsset(AssetName::FieldPaper).convertToFormat(QImage::Format_RGB32));
}

void FieldView::waitMs(int ms)
{
    ::WaitMs(ms);
}

int FieldView::speed() const
{
    return std::max(1, m_hooks.speed ? m_hooks.speed() : 1);
}

void FieldView::updateControls()
{
    if (m_hooks.updateControls)
        m_hooks.updateControls();
}
