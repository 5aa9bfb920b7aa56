/*
 * Decodes GIFs from memory with giflib into full-size ARGB frames and keeps each decoded built-in
 * picture in a process-wide hash keyed by its upper-case name. loadAsset looks in that hash first,
 * and otherwise reads the bytes through assetData, decodes them with loadFromData and stores a
 * copy. loadFromData walks the GIF records in order: extension records leave a pending delay and
 * transparent index, and the next image record uses them and then resets them. Every failure goes
 * through fail, which empties the image and records the message.
 */
#include "platform/AnimatedImage.h"

#include "platform/Assets.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>

namespace {

// Limits that keep hostile headers from asking for absurd amounts of memory.
constexpr int MaxSide = 8192;
// Each frame is a full screen-sized canvas, so this caps screen pixels times frames; at 4 bytes a
// pixel that is 256 MiB.
constexpr qint64 MaxTotalPixels = 64 * 1024 * 1024;

// Read cursor handed to DGifOpen as user data; the byte array it points into must outlive the GIF
// handle.
struct MemorySource {
    const char* data = nullptr;
    qsizetype size = 0;
    qsizetype pos = 0;
};

// Copies at most the bytes left: with size 10, pos 8 and length 4 it copies 2 and returns 2, and
// once pos reaches size it returns 0.
int readFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (length <= 0)
        return 0;
    const qsizetype n = std::min<qsizetype>(length, source->size - source->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, source->data + source->pos, size_t(n));
    source->pos += n;
    return int(n);
}

// Deleter for the unique_ptr, so every early return closes the giflib handle; the close error is
// ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

QString gifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("unknown error %1").arg(code);
}

// Row order of an interlaced image: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // For height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    constexpr int start[] = {0, 4, 2, 1};
    constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

bool AnimatedImage::fail(const QString& message)
{
    // clear() also empties m_error, so the message must be set after it.
    clear();
    m_error = message;
    return false;
}

void AnimatedImage::clear()
{
    m_frames.clear();
    m_size = QSize();
    m_current = 0;
    m_error.clear();
}

namespace {

// The built-in pictures never change, so each is decoded once and later
// loads share its frames: a jump switches sprites twice while it is being
// timed, and decoding costs a millisecond or more each time.
QHash<QString, AnimatedImage>& decodedAssets()
{
    static QHash<QString, AnimatedImage> decoded;
    return decoded;
}

} // namespace

bool AnimatedImage::PrepareAsset(QStringView name)
{
    // The image is thrown away; only the cache entry that loadAsset leaves behind matters.
    AnimatedImage image;
    return image.loadAsset(name);
}

bool AnimatedImage::IsAssetDecoded(QStringView name)
{
    return decodedAssets().contains(name.toString().toUpper());
}

bool AnimatedImage::loadAsset(QStringView name)
{
    QHash<QString, AnimatedImage>& decoded = decodedAssets();
    const QString key = name.toString().toUpper();
    if (const auto found = decoded.constFind(key); found != decoded.constEnd()) {
        *this = *found;
        return true;
    }

    QString error;
    const QByteArray data = assetData(name, &error);
    // A null array means no such picture. An empty file arrives non-null and fails in loadFromData
    // as "no GIF data".
    if (data.isNull())
        return fail(error);
    // The arguments are evaluated before fail runs, so the decode message is read before fail
    // clears it.
    if (!loadFromData(data))
        return fail(QStringLiteral("%1: %2").arg(name, m_error));
    // Only successful decodes are cached, so a failed name is tried again on its next load.
    decoded.insert(key, *this);
    return true;
}

bool AnimatedImage::loadFromData(const QByteArray& gifData)
{
    clear();
    if (gifData.isEmpty())
        return fail(QStringLiteral("no GIF data"));

    MemorySource source{gifData.constData(), gifData.size(), 0};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readFromMemory, &openError));
    if (!gif)
        return fail(QStringLiteral("not a readable GIF: %1").arg(gifError(openError)));

    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    // The screen size fixes every canvas, so it is checked before any frame is read.
    if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > MaxSide || screenHeight > MaxSide)
        return fail(
            QStringLiteral("unusable GIF screen size %1 × %2").arg(screenWidth).arg(screenHeight));
    const qint64 framePixels = qint64(screenWidth) * screenHeight;

    std::vector<Frame> frames;
    // Graphic control data gathered since the last image; it belongs to the next one.
    int pendingDelay = -1;
    int pendingTransparent = -1;
    bool finished = false;

    while (!finished) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return fail(QStringLiteral("broken GIF: %1").arg(gifError(gif->Error)));

        switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return fail(QStringLiteral("broken GIF image: %1").arg(gifError(gif->Error)));
            const GifImageDesc& desc = gif->Image;
            if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > MaxSide ||
                desc.Height > MaxSide || desc.Left < 0 || desc.Top < 0)
                return fail(QStringLiteral("GIF frame %1 has an unusable size").arg(frames.size()));
            // With a 100 × 100 screen, 6710 frames fit, and the 6711th frame fails.
            if (qint64(frames.size() + 1) * framePixels > MaxTotalPixels)
                return fail(QStringLiteral("GIF has too many or too large frames"));
            // A frame's own colour table wins over the global one.
            const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!colours || !colours->Colors || colours->ColorCount <= 0)
                return fail(QStringLiteral("GIF frame %1 has no colour table").arg(frames.size()));

            std::vector<GifPixelType> pixels(size_t(desc.Width) * size_t(desc.Height));
            // Interlaced lines arrive in pass order, and each is written to its real row.
            for (int y : rowOrder(desc.Height, desc.Interlace)) {
                if (DGifGetLine(gif.get(), pixels.data() + size_t(y) * size_t(desc.Width),
                                desc.Width) == GIF_ERROR)
                    return fail(
                        QStringLiteral("broken GIF pixel data: %1").arg(gifError(gif->Error)));
            }

            // A fresh transparent canvas per frame: nothing is carried over from the previous
            // frame.
            QImage canvas(screenWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
            if (canvas.isNull())
                return fail(QStringLiteral("not enough memory for a GIF frame"));
            canvas.fill(Qt::transparent);
            // Parts of a frame outside the logical screen are cut off.
            const int right = std::min(screenWidth, desc.Left + desc.Width);
            const int bottom = std::min(screenHeight, desc.Top + desc.Height);
            for (int y = desc.Top; y < bottom; ++y) {
                auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                const GifPixelType* src = pixels.data() + size_t(y - desc.Top) * size_t(desc.Width);
                for (int x = desc.Left; x < right; ++x) {
                    const int index = src[x - desc.Left];
                    // Indexes beyond the colour table are treated like the transparent one.
                    if (index == pendingTransparent || index >= colours->ColorCount)
                        continue;
                    const GifColorType& c = colours->Colors[index];
                    // qRgb gives alpha 255, so premultiplied and plain values are the same here.
                    line[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
            // A delay of 5 hundredths becomes 50 ms; a frame with no graphic control extension
            // gets 0.
            frames.push_back({std::move(canvas), pendingDelay < 0 ? 0 : pendingDelay * 10});
            // Reset so that the next image does not inherit this one's control data.
            pendingDelay = -1;
            pendingTransparent = -1;
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return fail(QStringLiteral("broken GIF extension: %1").arg(gifError(gif->Error)));
            if (code == GRAPHICS_EXT_FUNC_CODE) {
                GraphicsControlBlock control;
                if (!block || DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR)
                    return fail(QStringLiteral("malformed GIF graphic control extension"));
                // Starting from −1, max keeps the largest delay among several extensions before
                // one image.
                pendingDelay = std::max(pendingDelay, control.DelayTime);
                pendingTransparent = control.TransparentColor;
            }
            // Each extension's remaining sub-blocks must be read so the reader reaches the next
            // record; other extension kinds are skipped this way.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return fail(
                        QStringLiteral("broken GIF extension: %1").arg(gifError(gif->Error)));
            }
            break;
        }
        case TERMINATE_RECORD_TYPE:
            finished = true;
            break;
        default:
            return fail(QStringLiteral("unexpected GIF record"));
        }
    }

    // A file that ends after extensions only holds nothing to show.
    if (frames.empty())
        return fail(QStringLiteral("GIF holds no image"));
    // The members change only here, after the whole file has been read.
    m_frames = std::move(frames);
    m_size = QSize(screenWidth, screenHeight);
    return true;
}

bool AnimatedImage::setCurrentFrame(int index)
{
    if (index < 0 || index >= frameCount())
        return false;
    m_current = index;
    return true;
}

int AnimatedImage::delay(int index) const
{
    if (index < 0 || index >= frameCount())
        return 0;
    return m_frames[size_t(index)].delayMs;
}

QImage AnimatedImage::frame(int index) const
{
    if (index < 0 || index >= frameCount())
        return QImage();
    return m_frames[size_t(index)].image;
}
