#include "ui/UParams.h"

#include "platform/Colors.h"
#include "platform/Shapes.h"
#include "platform/SpeedButton.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

namespace {

QFont panelFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace

TfmParams::TfmParams(QWidget* owner, SpeedButton* toggle) : QWidget(owner), m_toggle(toggle)
{
    setObjectName(QStringLiteral("fmParams"));
    resize(241, 108);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SystemColorValue(SystemColor::BtnFace));
    setPalette(palette);

    auto* frame = new ShapeWidget(this, CanvasPen{}, CanvasBrush{Qt::white, Qt::NoBrush});
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->resize(size());

    auto* group = new QGroupBox(QStringLiteral("Швидкість"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setFont(panelFont());
    group->setGeometry(16, 8, 209, 89);

    auto* slow = new QLabel(QStringLiteral("Повільно"), group);
    slow->setObjectName(QStringLiteral("Label1"));
    slow->setFont(panelFont());
    slow->setGeometry(16, 56, 46, 13);
    auto* fast = new QLabel(QStringLiteral("Швидко"), group);
    fast->setObjectName(QStringLiteral("Label2"));
    fast->setFont(panelFont());
    fast->setGeometry(160, 56, 39, 13);

    tbSpeed = new QSlider(Qt::Horizontal, group);
    tbSpeed->setObjectName(QStringLiteral("tbSpeed"));
    tbSpeed->setGeometry(24, 24, 161, 33);
    tbSpeed->setRange(1, 6);
    tbSpeed->setValue(1);
    tbSpeed->setSingleStep(1);
    tbSpeed->setPageStep(2);
    tbSpeed->setTickInterval(1);
    tbSpeed->setTickPosition(QSlider::TicksBelow);
    tbSpeed->setFocusPolicy(Qt::StrongFocus);

    hide();
}

int TfmParams::speed() const
{
    return tbSpeed->value();
}

void TfmParams::setSpeed(int speed)
{
    // The track bar keeps its position within its range.
    tbSpeed->setValue(speed);
}

void TfmParams::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Its right edge lines up with the toggle's, its bottom 2 pixels above it.
    move(m_toggle->x() + m_toggle->width() - width(), m_toggle->y() - height() - 2);
}

void TfmParams::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_toggle->SetDown(false);
    // A clicked track bar keeps the focus when its panel hides, as no other
    // control takes it; its keys would then change the speed unseen.
    if (isAncestorOf(window()->focusWidget()))
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void TfmParams::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmParams::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel are its own and never reach the main window.
    event->accept();
}
