/*
 * Shows either a still bitmap or the current frame of an AnimatedImage, and resizes the widget to
 * it after each change; a loaded animation wins over the bitmap. For a bitmap with a see-through
 * colour, m_masked caches the masked copy, which is rebuilt at the first paint after m_maskedStale
 * is set. A click is a left press followed by a left release inside the box.
 */
#include "platform/PictureBox.h"

#include "platform/SeeThrough.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // Nothing is erased beneath the picture, so transparent pixels show the parent.
    setAttribute(Qt::WA_NoSystemBackground);
    resize(0, 0);
}

void PictureBox::SetBitmap(const QImage& bitmap)
{
    m_animation.clear();
    m_bitmap = bitmap;
    Changed();
}

void PictureBox::Changed()
{
    // Only marking the cache stale means several edits cost one masking, done at the next paint.
    m_maskedStale = true;
    fitToPicture();
    update();
}

void PictureBox::SetSeeThroughColor(std::optional<QRgb> color)
{
    m_seeThrough = color;
    Changed();
}

void PictureBox::SetSeeThroughBitmap(const QImage& bitmap)
{
    m_animation.clear();
    m_bitmap = bitmap;
    // A null bitmap clears the see-through colour.
    SetSeeThroughColor(bitmap.isNull() ? std::nullopt
                                       : std::optional<QRgb>(bottomLeftColor(bitmap)));
}

bool PictureBox::LoadAnimation(QStringView assetName)
{
    m_bitmap = QImage();
    m_maskedStale = true;
    const bool loaded = m_animation.loadAsset(assetName);
    fitToPicture();
    update();
    return loaded;
}

void PictureBox::ClearAnimation()
{
    m_animation.clear();
    fitToPicture();
    update();
}

void PictureBox::SetFrame(int index)
{
    // Repeating the shown frame repaints nothing; a repaint follows only when setCurrentFrame
    // accepts the index.
    if (index == m_animation.currentFrame())
        return;
    if (m_animation.setCurrentFrame(index))
        update();
}

void PictureBox::SetPassMouse(bool pass)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, pass);
}

void PictureBox::fitToPicture()
{
    const QSize size = HasAnimation() ? m_animation.size() : m_bitmap.size();
    if (size != this->size())
        resize(size);
}

const QImage& PictureBox::shownImage()
{
    if (HasAnimation()) {
        // The frame is held in a member because the function returns a reference.
        m_masked = m_animation.currentImage();
        return m_masked;
    }
    if (!m_seeThrough)
        return m_bitmap;
    if (m_maskedStale) {
        m_masked = withSeeThrough(m_bitmap, *m_seeThrough);
        m_maskedStale = false;
    }
    return m_masked;
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    const QImage& image = shownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    // The widget is the image's size, so the exposed rectangle is also the source rectangle.
    painter.drawImage(event->rect(), image, event->rect());
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    // Any other button's press cancels a pending left press.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
