#include "ui/SpeedPanel.h"

#include "platform/Colors.h"
#include "platform/LatchButton.h"
#include "platform/Shapes.h"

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

SpeedPanel::SpeedPanel(QWidget* owner, LatchButton* toggle) : QWidget(owner), m_toggle(toggle)
{
    setObjectName(QStringLiteral("speedPanel"));
    resize(241, 108);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, systemColorValue(SystemColor::BtnFace));
    setPalette(palette);

    auto* frame = new ShapeWidget(this, CanvasPen{}, CanvasBrush{Qt::white, Qt::NoBrush});
    frame->setObjectName(QStringLiteral("frame"));
    frame->resize(size());

    auto* group = new QGroupBox(QStringLiteral("Швидкість"), this);
    group->setObjectName(QStringLiteral("speedGroup"));
    group->setFont(panelFont());
    group->setGeometry(16, 8, 209, 89);

    auto* slow = new QLabel(QStringLiteral("Повільно"), group);
    slow->setObjectName(QStringLiteral("slowLabel"));
    slow->setFont(panelFont());
    slow->setGeometry(16, 56, 46, 13);
    auto* fast = new QLabel(QStringLiteral("Швидко"), group);
    fast->setObjectName(QStringLiteral("fastLabel"));
    fast->setFont(panelFont());
    fast->setGeometry(160, 56, 39, 13);

    speedSlider = new QSlider(Qt::Horizontal, group);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    speedSlider->setGeometry(24, 24, 161, 33);
    speedSlider->setRange(1, 6);
    speedSlider->setValue(1);
    speedSlider->setSingleStep(1);
    speedSlider->setPageStep(2);
    speedSlider->setTickInterval(1);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setFocusPolicy(Qt::StrongFocus);

    hide();
}

int SpeedPanel::speed() const
{
    return speedSlider->value();
}

void SpeedPanel::setSpeed(int speed)
{
    // The track bar keeps its position within its range.
    speedSlider->setValue(speed);
}

void SpeedPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Its right edge lines up with the toggle's, its bottom 2 pixels above it.
    move(m_toggle->x() + m_toggle->width() - width(), m_toggle->y() - height() - 2);
}

void SpeedPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_toggle->setDown(false);
    // A clicked track bar keeps the focus when its panel hides, as no other
    // control takes it; its keys would then change the speed unseen.
    if (isAncestorOf(window()->focusWidget()))
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void SpeedPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpeedPanel::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel are its own and never reach the main window.
    event->accept();
}
