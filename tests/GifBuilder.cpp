/*
 * Encodes recorded steps into a GIF held in memory, using giflib's encoder. The control, image and
 * comment calls only append a Record. finish opens an encoder whose output callback appends to a
 * QByteArray, writes the screen descriptor with the global palette, then writes each record in the
 * order it was added, so a control record applies to whichever image follows it. Each giflib call
 * is checked, and the first one that fails throws std::runtime_error naming its step.
 */
#include "GifBuilder.h"

#include <gif_lib.h>
#include <stdexcept>

namespace {

// The write callback given to EGifOpen: UserData is the QByteArray passed there, and returning the
// full length tells giflib that every byte was taken.
int appendToArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

ColorMapObject* makeMap(const std::vector<QRgb>& colours)
{
    // giflib colour maps hold a power of two entries, at least 2: three colours give 4 entries,
    // five give 8, and an empty list still gives 2.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    // Entries beyond the given colours stay black.
    std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] = {GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                      GifByteType(qBlue(colours[i]))};
    return GifMakeMapObject(size, entries.data());
}

// Turns a giflib status into an exception carrying `what`, so a test sees which step failed.
void check(int result, const char* what)
{
    if (result != GIF_OK)
        throw std::runtime_error(what);
}

} // namespace

GifBuilder::GifBuilder(int width, int height, std::vector<QRgb> palette)
    : m_width(width), m_height(height), m_palette(std::move(palette))
{
}

GifBuilder& GifBuilder::control(int delayCs, int transparentIndex)
{
    Record r;
    r.kind = Record::Control;
    r.delayCs = delayCs;
    r.transparent = transparentIndex;
    m_records.push_back(r);
    return *this;
}

GifBuilder& GifBuilder::image(QRect area, const std::vector<int>& indexes, bool interlaced,
                              const std::vector<QRgb>& localPalette)
{
    Record r;
    r.kind = Record::Image;
    r.area = area;
    r.indexes = indexes;
    r.interlaced = interlaced;
    r.localPalette = localPalette;
    m_records.push_back(r);
    return *this;
}

GifBuilder& GifBuilder::comment(const char* text)
{
    Record r;
    r.kind = Record::Comment;
    r.text = text;
    m_records.push_back(r);
    return *this;
}

QByteArray GifBuilder::finish()
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToArray, &error);
    if (!gif)
        throw std::runtime_error("EGifOpen");
    // true selects the GIF89 header, which the extensions and comments need.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = makeMap(m_palette);
    // Colour resolution 8 and background index 0 for the logical screen.
    check(EGifPutScreenDesc(gif, m_width, m_height, 8, 0, global), "screen");
    GifFreeMapObject(global);
    for (const Record& r : m_records) {
        switch (r.kind) {
        case Record::Control: {
            GraphicsControlBlock block{};
            block.DisposalMode = DISPOSAL_UNSPECIFIED;
            // Delay is in hundredths of a second; a transparent index of -1, the default, is
            // giflib's value for no transparent colour.
            block.DelayTime = r.delayCs;
            block.TransparentColor = r.transparent;
            GifByteType bytes[4];
            EGifGCBToExtension(&block, bytes);
            check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes), "control");
            break;
        }
        case Record::Comment:
            check(EGifPutComment(gif, r.text.constData()), "comment");
            break;
        case Record::Image: {
            ColorMapObject* local = r.localPalette.empty() ? nullptr : makeMap(r.localPalette);
            check(EGifPutImageDesc(gif, r.area.x(), r.area.y(), r.area.width(), r.area.height(),
                                   r.interlaced, local),
                  "image");
            if (local)
                GifFreeMapObject(local);
            // giflib expects the rows in the order they are stored in the file.
            std::vector<int> rows;
            if (r.interlaced) {
                // Interlaced rows are stored in four passes: every 8th row from 0, every 8th from
                // 4, every 4th from 2, then every 2nd from 1. A height of 5 gives the order 0, 4,
                // 2, 1, 3.
                for (int start : {0, 4, 2, 1}) {
                    const int step = start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2;
                    for (int y = start; y < r.area.height(); y += step)
                        rows.push_back(y);
                }
            } else {
                for (int y = 0; y < r.area.height(); ++y)
                    rows.push_back(y);
            }
            std::vector<GifPixelType> line(size_t(r.area.width()));
            for (int y : rows) {
                for (int x = 0; x < r.area.width(); ++x)
                    line[size_t(x)] = GifPixelType(r.indexes[size_t(y * r.area.width() + x)]);
                check(EGifPutLine(gif, line.data(), r.area.width()), "line");
            }
            break;
        }
        }
    }
    check(EGifCloseFile(gif, &error), "close");
    return out;
}
