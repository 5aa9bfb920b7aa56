#include "field/FieldView.h"

#include "field/Bubble.h"
#include "field/Busy.h"
#include "field/Trail.h"
#include "platform/Assets.h"
#include "platform/PictureBox.h"
#include "platform/Wait.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

QPoint AnchorOf(const QString& sprite)
{
    for (const auto& anchor : ActorSpriteAnchors)
        if (anchor.name == sprite)
            return {anchor.x, anchor.y};
    return {};
}

QList<QStringView> FieldAnimations()
{
    using namespace AssetName;
    return {ZJumpUp,    ZJumpRight, ZJumpDown,  ZJumpLeft,  ZStepUp,
            ZStepRight, ZStepDown,  ZStepLeft,  ZFaultLeft, ZFaultRight,
            ZFaultDown, ResponseRD, ResponseRU, ResponseLD, ResponseLU};
}

namespace {

void prepareFrom(QPointer<QObject> context, qsizetype next)
{
    const QList<QStringView> names = FieldAnimations();
    // Those decoded already, by an action or an earlier call, are passed over.
    while (next < names.size() && AnimatedImage::IsAssetDecoded(names[next]))
        ++next;
    if (!context || next >= names.size())
        return;
    // A zero timer fires once the pending events are handled: one picture
    // per turn of the loop keeps a click from waiting for all of them.
    QTimer::singleShot(0, context.data(), [context, next] {
        AnimatedImage::PrepareAsset(FieldAnimations()[next]);
        prepareFrom(context, next + 1);
    });
}

} // namespace

void PrepareFieldAnimationsWhenIdle(QObject* context)
{
    prepareFrom(context, 0);
}

void FieldView::Attach(const FieldLayers& layers, FieldViewHooks hooks)
{
    m_layers = layers;
    m_hooks = std::move(hooks);
}

void FieldView::LoadSprite(const QString& name)
{
    if (name == m_currentSprite)
        return;
    m_layers.zibbo->LoadAnimation(name);
    m_currentSprite = name;
    PlaceActor();
}

void FieldView::PlaceActor()
{
    const QPoint node = CellToPoint(m_field.ActorCol, m_field.ActorRow);
    m_layers.zibbo->move(node - AnchorOf(m_currentSprite));
}

void FieldView::SetFrame(PictureBox* box, int n)
{
    if (!box->HasAnimation())
        return;
    if (n < 0)
        n += box->Animation().frameCount();
    box->SetFrame(n);
}

void FieldView::PlayTo(PictureBox* box, int n)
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
        WaitMs(animation.delay(animation.currentFrame()) / GetSpeed());
        box->SetFrame(animation.currentFrame() + step);
    }
    WaitMs(animation.delay(n) / GetSpeed());
}

void FieldView::ShowSprite(const QString& name, int n)
{
    LoadSprite(name);
    SetFrame(m_layers.zibbo, n);
}

void FieldView::PlaySprite(const QString& name, int from, int to)
{
    LoadSprite(name);
    SetFrame(m_layers.zibbo, from);
    PlayTo(m_layers.zibbo, to);
}

void FieldView::Jump()
{
    // An abort during the flight leaves the node as it was.
    PlaySprite(JumpSprite(m_field.ActorDir), 1, -1);
    m_field.Advance();
    ShowSprite(StepSprite(m_field.ActorDir), 0);
    PlaceActor();
}

void FieldView::StepWithTrail()
{
    const Direction dir = m_field.ActorDir;
    LoadSprite(StepSprite(dir));
    const StepDelta delta = DirectionDelta(dir);
    const QPoint node = CellToPoint(m_field.ActorCol, m_field.ActorRow);

    PictureBox* trace = m_layers.trace;
    trace->move(node - QPoint(TrailOrigin, TrailOrigin));
    trace->show();
    trace->EditBitmap().fill(Qt::white);
    trace->Changed();

    // The frames carry the figure forward while the trail grows with it;
    // the field picture itself is touched once, when the step is over.
    PictureBox* zibbo = m_layers.zibbo;
    const int frames = zibbo->Animation().frameCount();
    QPoint point(TrailOrigin, TrailOrigin);
    for (int i = 1; i < frames; ++i) {
        zibbo->SetFrame(i);
        point = DrawTrailSegment(trace->EditBitmap(), point, delta, frames);
        trace->Changed();
        WaitMs(zibbo->Animation().delay(i) / GetSpeed());
    }
    zibbo->SetFrame(0);

    PictureBox* canva = m_layers.canva;
    CopyTrail(trace->Bitmap(), canva->EditBitmap(), trace->pos() - canva->pos());
    canva->Changed();
    trace->hide();
    m_field.Advance();
    PlaceActor();
}

void FieldView::SetFieldTouched(bool touched)
{
    if (m_hooks.markField)
        m_hooks.markField(touched);
}

void FieldView::Say(const QString& text, bool success, bool wait)
{
    BusyGuard busy(m_field.runState());
    const Direction dir = m_field.ActorDir;
    if (!success) {
        const QString pose = FaultPose(dir);
        if (!pose.isEmpty())
            PlaySprite(pose, 0, -1);
    }

    PictureBox* bubble = m_layers.response;
    QLabel* label = m_layers.responseText;
    if (!text.isEmpty()) {
        const QPoint actor = m_layers.zibbo->pos();
        const int edge = m_layers.panelEdge->x();
        // Loaded anew every time, so the same message grows again.
        bubble->LoadAnimation(BubbleName(actor, dir, m_field.ActorRow, edge));
        const BubblePlacement place =
            PlaceBubble(actor, dir, m_field.ActorRow, edge, bubble->size());
        bubble->move(place.topLeft);
        bubble->show();
        SetFrame(bubble, 0);
        PlayTo(bubble, -1);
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

void FieldView::ShowStanding()
{
    m_layers.response->hide();
    m_layers.responseText->hide();
    ShowSprite(StepSprite(m_field.ActorDir), 0);
}

void FieldView::ReloadField()
{
    // Trails are drawn pixel by pixel, so the field is kept in a plain
    // 32-bit format whatever the stored picture uses.
    m_layers.canva->SetBitmap(loadBitmapAsset(u"Canva").convertToFormat(QImage::Format_RGB32));
}

void FieldView::WaitMs(int ms)
{
    ::WaitMs(ms);
}

int FieldView::GetSpeed() const
{
    return std::max(1, m_hooks.speed ? m_hooks.speed() : 1);
}

void FieldView::UpdateControls()
{
    if (m_hooks.updateControls)
        m_hooks.updateControls();
}
