#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <vector>

class QByteArray;

// An animated GIF held as a list of full-size frames and a current frame.
//
// Every frame is kept exactly as stored, never composited onto the one before:
// pixels of the transparent colour stay transparent, and a frame smaller than
// the logical screen sits at its offset on an otherwise transparent canvas.
// A frame's delay is ten times the delay of its graphic control extension (in
// hundredths of a second); when several extensions precede one frame the
// largest delay counts, and a frame without one has delay 0.
class AnimatedImage {
public:
    // Replaces the whole image. On failure the image is left empty and
    // errorString() says what was wrong; broken data never crashes.
    bool loadFromData(const QByteArray& gifData);
    // Loads the built-in animation of that name (letter case ignored). Each
    // is decoded once; later loads share its frames.
    bool loadAsset(QStringView name);
    // Decodes the built-in animation of that name ahead of its first load.
    static bool PrepareAsset(QStringView name);
    // Whether the built-in animation of that name has been decoded yet.
    static bool IsAssetDecoded(QStringView name);
    void clear();

    bool isNull() const { return m_frames.empty(); }
    int frameCount() const { return int(m_frames.size()); }
    QSize size() const { return m_size; }

    int currentFrame() const { return m_current; }
    // Indexes outside 0 .. frameCount() - 1 are refused and change nothing.
    bool setCurrentFrame(int index);

    // Delay in milliseconds; 0 for an index outside the image.
    int delay(int index) const;
    // Format_ARGB32_Premultiplied, alpha 0 or 255 only; null outside the image.
    QImage frame(int index) const;
    QImage currentImage() const { return frame(m_current); }

    QString errorString() const { return m_error; }

private:
    struct Frame {
        QImage image;
        int delayMs = 0;
    };

    bool fail(const QString& message);

    std::vector<Frame> m_frames;
    QSize m_size;
    int m_current = 0;
    QString m_error;
};
