#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>

#include <vector>

// Writes small GIFs in memory with giflib's encoder, for tests of the reader.
class GifBuilder {
public:
    GifBuilder(int width, int height, std::vector<QRgb> palette);

    // A graphic control extension before the next image.
    GifBuilder& control(int delayCs, int transparentIndex = -1);
    // An image of palette indexes, row by row, placed at area.topLeft().
    GifBuilder& image(QRect area, const std::vector<int>& indexes, bool interlaced = false,
                      const std::vector<QRgb>& localPalette = {});
    GifBuilder& comment(const char* text);

    // The finished file; the builder is spent afterwards.
    QByteArray finish();

private:
    struct Record {
        enum Kind { Control, Image, Comment } kind = Control;
        int delayCs = 0;
        int transparent = -1;
        QRect area;
        std::vector<int> indexes;
        bool interlaced = false;
        std::vector<QRgb> localPalette;
        QByteArray text;
    };

    int m_width;
    int m_height;
    std::vector<QRgb> m_palette;
    std::vector<Record> m_records;
};
