#pragma once

// Helpers for tests that look at latch buttons: a stage of one known colour,
// grabbing a button as it shows on its parent, bringing it into a state,
// counting repaints, and the reference pixels of a caption.
//
// Define QTEST_QPA_MOUSE_HANDLING before including this header to have QTest's
// mouse events travel through the window (hit-testing, the implicit grab of
// the pressed widget, nothing for disabled widgets) as real ones do.

#include "ImageTestKit.h"
#include "ui/RoundedButton.h"

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <functional>

namespace ButtonTestKit {

using namespace ImageTestKit;

inline const QColor StageColor(30, 160, 90);

// A top-level widget filled with StageColor: whatever a button leaves
// undrawn shows this colour.
class Stage : public QWidget {
public:
    explicit Stage(QSize size = QSize(200, 100))
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, StageColor);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(size);
    }

    bool ShowExposed()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }
};

// Arial at a pixel size, as the main window's buttons use it, but without
// antialiasing, so that every caption pixel has exactly the font colour.
inline QFont CrispFont(int pixelSize = 12, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline RoundedButton* AddButton(QWidget* parent, const QRect& geometry, const QString& caption = {})
{
    auto* button = new RoundedButton(parent);
    button->setGeometry(geometry);
    button->setFont(CrispFont());
    button->setCaption(caption);
    button->show();
    return button;
}

// The widget's area as it shows on its parent, see-through pixels included.
inline QImage GrabOnParent(const QWidget* widget)
{
    return widget->parentWidget()
        ->grab(widget->geometry())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Brings the button into `state` the way the pupil or the program would: a
// held button is pressed at (5, 5) and stays pressed until LeaveState(); a
// latched one goes down in `group`.
inline void EnterState(LatchButton* button, ButtonState state, int group = 1)
{
    switch (state) {
    case ButtonState::Up:
        break;
    case ButtonState::Disabled:
        button->setEnabled(false);
        break;
    case ButtonState::Down:
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case ButtonState::Latched:
        button->setGroupIndex(group);
        button->setDown(true);
        break;
    }
}

inline void LeaveState(LatchButton* button, ButtonState state)
{
    if (state == ButtonState::Down)
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// `text` drawn in `color` with the text-output `flags` into `rect`, clipped
// to it, on a transparent image of `size`.
inline QImage TextLayer(QSize size, const QFont& font, const QRect& rect, int flags,
                        const QString& text, const QColor& color)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setFont(font);
    painter.setPen(color);
    painter.setClipRect(rect);
    painter.drawText(rect, flags, text);
    return layer;
}

inline QImage Overlay(QImage base, const QImage& layer)
{
    QPainter painter(&base);
    painter.drawImage(0, 0, layer);
    painter.end();
    return base.convertToFormat(QImage::Format_RGB32);
}

} // namespace ButtonTestKit
