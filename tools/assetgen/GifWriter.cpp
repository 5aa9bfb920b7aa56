/*
 * Turns premultiplied ARGB frames into indexed GIFs with giflib. buildPalette counts each opaque
 * pixel colour across all the given animations and greedily picks up to 255 colours after the
 * reserved index 0. writeGif then maps each pixel of one animation to that palette, caching the
 * nearest index per colour in a hash that lives for one call. Pixels below the alpha threshold
 * become index 0, which each frame's graphic control extension names as transparent.
 */
#include "GifWriter.h"

#include "Art.h"

#include <QHash>

#include <algorithm>
#include <gif_lib.h>
#include <limits>

namespace {

// Alpha at or above this counts as opaque; the histogram and the writer both use it, so every
// pixel the writer maps to a colour was also counted.
constexpr int OpaqueAlpha = 128;

// Weighted squared RGB distance that ignores alpha; for example, (10,0,0) against black gives 3 ×
// 100 = 300, and the largest possible value, 9 × 255², still fits in an int.
int distance2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    // Green weighs most for the eye; a light weighting keeps outlines dark.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Undoes premultiplication and forces alpha to 255, so colours are hashed and compared without
// their coverage.
QRgb opaqueColour(QRgb premultiplied)
{
    return qUnpremultiply(premultiplied) | 0xff000000u;
}

} // namespace

GifPalette buildPalette(const std::vector<const Animation*>& animations)
{
    QHash<QRgb, qint64> histogram;
    for (const Animation* animation : animations)
        for (const QImage& frame : animation->frames)
            for (int y = 0; y < frame.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x)
                    if (qAlpha(line[x]) >= OpaqueAlpha)
                        ++histogram[opaqueColour(line[x])];
            }

    struct Entry {
        QRgb colour;
        qint64 count;
        qint64 nearest; // squared distance to the closest chosen colour
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(histogram.size()));
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        entries.push_back({it.key(), it.value(), std::numeric_limits<qint64>::max()});
    // A stable order makes the output reproducible.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.count != b.count ? a.count > b.count : a.colour < b.colour;
    });

    GifPalette palette;
    // Index 0 holds only the transparent slot: the nearest-colour search in writeGif starts at 1,
    // so no opaque pixel is mapped to it.
    palette.colours.push_back(qRgb(255, 0, 255)); // transparent
    // Greedy: always add the colour that the current palette serves worst,
    // weighted by how often it occurs. The most frequent (flat) colours come
    // first and are therefore exact.
    while (palette.colours.size() < 256 && !entries.empty()) {
        qint64 bestScore = -1;
        size_t best = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            // An entry's nearest is still max only before the first pick, so the first pick is the
            // most frequent colour. After that the score is distance × count: a colour 300 away
            // seen 50 times (15000) beats one 1000 away seen 10 times (10000).
            const qint64 score = entries[i].nearest == std::numeric_limits<qint64>::max()
                                     ? std::numeric_limits<qint64>::max() / 2 + entries[i].count
                                     : entries[i].nearest * entries[i].count;
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // A zero score means every counted colour is already exactly in the palette, so the loop
        // stops with fewer than 256 entries.
        if (bestScore == 0)
            break;
        const QRgb chosen = entries[best].colour;
        palette.colours.push_back(chosen);
        for (Entry& e : entries)
            e.nearest = std::min<qint64>(e.nearest, distance2(e.colour, chosen));
    }
    return palette;
}

QString writeGif(const QString& path, const Animation& animation, const GifPalette& palette)
{
    if (animation.frames.empty())
        return QStringLiteral("%1: no frames").arg(animation.name);
    const int width = animation.frames.front().width();
    const int height = animation.frames.front().height();

    // Slots beyond the palette stay zeroed (black), so the colour map always has the full 256
    // entries that 8-bit indices can address.
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.colours.size() && i < 256; ++i)
        colours[i] = {GifByteType(qRed(palette.colours[i])),
                      GifByteType(qGreen(palette.colours[i])),
                      GifByteType(qBlue(palette.colours[i]))};
    ColorMapObject* map = GifMakeMapObject(256, colours);

    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return QStringLiteral("%1: %2").arg(path, QString::fromLatin1(GifErrorString(error)));
    }
    // GIF89 is needed for the graphic control extensions written with each frame.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);

    QHash<QRgb, GifPixelType> lookup;
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (const QImage& frame : animation.frames) {
        if (!ok)
            break;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = animation.delayCs;
        // Index 0 is the transparent colour, and background disposal clears each frame before the
        // next is drawn.
        control.TransparentColor = 0;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(line[x]) < OpaqueAlpha) {
                    row[size_t(x)] = 0;
                    continue;
                }
                const QRgb colour = opaqueColour(line[x]);
                auto found = lookup.constFind(colour);
                if (found == lookup.constEnd()) {
                    int best = 1;
                    int bestDistance = std::numeric_limits<int>::max();
                    for (size_t i = 1; i < palette.colours.size(); ++i) {
                        const int d = distance2(colour, palette.colours[i]);
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = int(i);
                        }
                    }
                    // Each distinct colour is searched once; later pixels of that colour, in any
                    // frame, reuse the cached index.
                    found = lookup.insert(colour, GifPixelType(best));
                }
                row[size_t(x)] = *found;
            }
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    // The error is read before closing, since EGifCloseFile frees the handle; a write error is
    // reported in preference to one from closing.
    const int writeError = gif->Error;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (!ok)
        return QStringLiteral("%1: %2").arg(
            path, QString::fromLatin1(GifErrorString(writeError ? writeError : error)));
    return QString();
}
