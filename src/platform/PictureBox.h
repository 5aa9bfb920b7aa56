#pragma once

#include "platform/AnimatedImage.h"

#include <QImage>
#include <QWidget>

#include <optional>

// A picture control: shows a still bitmap or exactly the current frame of
// an animated image, and always takes the size of its picture. Transparent
// pixels (and, for a bitmap, pixels of its see-through colour) show what
// lies below. A picture that must let the mouse through passes presses on
// to whatever lies beneath it.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent);

    // A still picture. The box shows it until another picture replaces it.
    void SetBitmap(const QImage& bitmap);
    const QImage& Bitmap() const { return m_bitmap; }
    // Draws on the still picture in place; call Changed() when done.
    QImage& EditBitmap() { return m_bitmap; }
    void Changed();

    // Pixels of this colour are not drawn (bitmaps only).
    void SetSeeThroughColor(std::optional<QRgb> color);
    // A still picture whose bottom-left pixel's colour is see-through.
    void SetSeeThroughBitmap(const QImage& bitmap);

    // An animated image; its current frame is what shows.
    bool LoadAnimation(QStringView assetName);
    void ClearAnimation();
    bool HasAnimation() const { return !m_animation.isNull(); }
    const AnimatedImage& Animation() const { return m_animation; }
    void SetFrame(int index);

    void SetPassMouse(bool pass);

signals:
    // A left press released over the picture.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitToPicture();
    const QImage& shownImage();

    QImage m_bitmap;
    std::optional<QRgb> m_seeThrough;
    QImage m_masked; // m_bitmap with its see-through colour made transparent
    bool m_maskedStale = true;
    AnimatedImage m_animation;
    bool m_pressed = false;
};
