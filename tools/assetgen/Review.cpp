/*
 * Renders two review pictures from generated assets. contactSheet places every animation and still
 * in wrapping rows with a title, magnified when small, over a checkerboard. mockComposition paints
 * a full mock window from named stills and animation frames in a fixed order, where later drawing
 * covers earlier. Both look assets up by case-insensitive name and skip any that are missing.
 */
#include "Art.h"
#include "platform/Assets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The 8-pixel tiles alternate by the parity of tile column plus tile row, counted from r's corner.
// The clip stops the last row and column of tiles from spilling outside r.
void checkerboard(QPainter& p, const QRect& r)
{
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y <= r.bottom(); y += 8)
        for (int x = r.left(); x <= r.right(); x += 8)
            p.fillRect(QRect(x, y, 8, 8), ((x - r.left()) / 8 + (y - r.top()) / 8) % 2
                                              ? QColor(205, 205, 215)
                                              : QColor(235, 235, 242));
    p.restore();
}

// Both sides must be within a limit. For example 50×30 gives 4, 200×100 gives 2, and 400×100 gives
// 1.
int zoomFor(const QSize& size)
{
    if (size.width() <= 60 && size.height() <= 40)
        return 4;
    if (size.width() <= 300 && size.height() <= 140)
        return 2;
    return 1;
}

// Returns the first case-insensitive match, or nullptr. The pointer points into list and stays
// valid only while that vector is unchanged.
const Animation* findAnimation(const std::vector<Animation>& list, QStringView name)
{
    for (const Animation& a : list)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

const Still* findStill(const std::vector<Still>& list, QStringView name)
{
    for (const Still& s : list)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

// Lays everything out first so that the sheet's height is known before the image is created.
QImage contactSheet(const std::vector<Animation>& animations, const std::vector<Still>& stills)
{
    constexpr int Margin = 12, Gap = 8, Label = 18, Width = 1700;
    // Lay out first, then paint.
    struct Item {
        QString title;
        std::vector<QImage> images;
        int zoom;
        QPoint at;
    };
    std::vector<Item> items;
    // Titles and zoom come from each animation's first frame, so each animation needs at least one
    // frame. Zoom 4 is cut to 2 because all frames sit side by side. delayCs times 10 gives the
    // millisecond figure in the title.
    for (const Animation& a : animations)
        items.push_back(
            {QStringLiteral("%1  %2×%3  %4 frames  %5 ms")
                 .arg(a.name)
                 .arg(a.frames.front().width())
                 .arg(a.frames.front().height())
                 .arg(a.frames.size())
                 .arg(a.delayCs * 10),
             a.frames,
             zoomFor(a.frames.front().size()) == 4 ? 2 : zoomFor(a.frames.front().size()),
             {}});
    for (const Still& s : stills)
        items.push_back(
            {QStringLiteral("%1  %2×%3").arg(s.name).arg(s.image.width()).arg(s.image.height()),
             {s.image},
             zoomFor(s.image.size()),
             {}});

    // x and y are the next item's corner. rowHeight is the tallest item in the current row,
    // including its label.
    int x = Margin, y = Margin, rowHeight = 0;
    for (Item& item : items) {
        int w = 0, h = 0;
        for (const QImage& image : item.images) {
            w += image.width() * item.zoom + Gap;
            h = std::max(h, image.height() * item.zoom);
        }
        // Drops the trailing gap and keeps every item at least 200 wide.
        w = std::max(w - Gap, 200);
        // Wraps only when the row already holds something. An item wider than the sheet therefore
        // sits alone on its row instead of leaving an empty row. Example: x = 1500 and w = 300
        // gives 1800 > 1688, so the item wraps.
        if (x > Margin && x + w > Width - Margin) {
            x = Margin;
            y += rowHeight + Gap * 2;
            rowHeight = 0;
        }
        item.at = {x, y};
        x += w + Gap * 3;
        rowHeight = std::max(rowHeight, h + Label);
    }
    // The last row's height is still pending in rowHeight, so it is added here.
    QImage sheet(Width, y + rowHeight + Margin, QImage::Format_RGB32);
    sheet.fill(QColor(250, 250, 252));
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    for (const Item& item : items) {
        p.setPen(Qt::black);
        // The title baseline sits 12 px down, and the images start Label (18) px below the item's
        // corner.
        p.drawText(item.at + QPoint(0, 12), item.title);
        int fx = item.at.x();
        for (const QImage& image : item.images) {
            const QRect r(fx, item.at.y() + Label, image.width() * item.zoom,
                          image.height() * item.zoom);
            checkerboard(p, r);
            p.drawImage(r, image);
            fx += r.width() + Gap;
        }
    }
    return sheet;
}

QImage mockComposition(const std::vector<Animation>& animations, const std::vector<Still>& stills)
{
    QImage image(801, 612, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    auto still = [&](QStringView name, QPoint at) {
        if (const Still* s = findStill(stills, name))
            p.drawImage(at, s->image);
    };
    // Field nodes lie on a 20 px grid with node (0, 0) at (70, 104). For example, (6, 7) maps to
    // (190, 244).
    auto cellToPoint = [](int col, int row) {
        return QPoint(col * 20 + 70, row * 20 + 104);
    };
    // Shifts the frame by its anchor so that the anchor lands on the node. It draws once for each
    // matching anchor entry, and the frame index is not range-checked.
    auto sprite = [&](QStringView name, int frame, int col, int row) {
        const Animation* a = findAnimation(animations, name);
        if (!a)
            return;
        for (const SpriteAnchor& anchor : ActorSpriteAnchors)
            if (anchor.name.compare(name, Qt::CaseInsensitive) == 0)
                p.drawImage(cellToPoint(col, row) - QPoint(anchor.x, anchor.y),
                            a->frames[size_t(frame)]);
    };
    // Draws a grey shadow offset by 2 px, then a face 3 px smaller, with radius round / 2 and
    // antialiasing off. save and restore keep the pen, brush and font of the surrounding drawing.
    auto button = [&](QRect r, const QString& caption, QColor face, QColor pen, int round,
                      bool bold) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(128, 128, 128));
        p.drawRoundedRect(r.translated(2, 2).adjusted(0, 0, -2, -2), round / 2, round / 2);
        p.setPen(pen);
        p.setBrush(face);
        p.drawRoundedRect(r.adjusted(0, 0, -3, -3), round / 2, round / 2);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(12);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, caption);
        p.restore();
    };

    p.fillRect(QRect(0, 88, 801, 382), QColor(252, 242, 205));
    still(AssetName::FieldPaper, {0, 90});
    // A few trails, drawn the way the program draws them.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(QPoint(70, 103), QPoint(130, 103));
    p.setPen(Qt::black);
    p.drawLine(QPoint(70, 104), QPoint(130, 104));
    p.drawLine(QPoint(130, 104), QPoint(130, 184));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(QPoint(129, 104), QPoint(129, 184));
    still(AssetName::BottomPanel, {0, 467});
    const QColor cmd(204, 204, 153), cmdPen(102, 51, 0), loop(206, 202, 176), grey(204, 204, 204);
    button({15, 492, 105, 30}, QStringLiteral("Стрибни"), cmd, cmdPen, 30, false);
    button({135, 492, 97, 30}, QStringLiteral("Зроби крок"), cmd, cmdPen, 30, false);
    button({247, 492, 145, 30}, QStringLiteral("Повернись ліворуч"), cmd, cmdPen, 30, false);
    button({407, 492, 145, 30}, QStringLiteral("Повернись праворуч"), cmd, cmdPen, 30, false);
    button({280, 536, 89, 41}, QStringLiteral("повтори"), loop, Qt::black, 20, true);
    button({416, 528, 135, 28}, QStringLiteral("поки не край поля"), loop, Qt::black, 20, true);
    button({584, 560, 201, 28}, QStringLiteral("Виконай програму"), grey, cmdPen, 20, true);
    button({584, 528, 201, 28}, QStringLiteral("Записуй програму"), grey, cmdPen, 20, false);
    button({15, 553, 121, 33}, QStringLiteral("Почни з початку"), QColor(239, 239, 239), Qt::black,
           0, false);
    button({143, 553, 113, 33}, QStringLiteral("Параметри . . ."), QColor(239, 239, 239), Qt::black,
           0, false);
    // The still is a strip of `cells` equal-width cells, and this takes cell number `cell`. The
    // width uses integer division, so a 42-wide strip of 4 gives 10-pixel cells. Pixels that match
    // the whole strip's bottom-left colour become transparent, which is the same rule bottomPanel
    // keeps.
    auto glyph = [&](QStringView name, int cells, int cell, QPoint at) {
        const Still* s = findStill(stills, name);
        if (!s)
            return;
        const int cw = s->image.width() / cells;
        const QRgb key = s->image.pixel(0, s->image.height() - 1);
        QImage part = s->image.copy(cell * cw, 0, cw, s->image.height())
                          .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if (part.pixel(x, y) == key)
                    part.setPixel(x, y, 0);
        p.drawImage(at, part);
    };
    glyph(AssetName::TimesUpGlyph, 4, 0, {416, 560});
    glyph(AssetName::TimesDownGlyph, 4, 0, {416, 572});
    glyph(AssetName::TimesGlyph, 4, 0, {433, 560});
    {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(433, 560, 117, 28), Qt::AlignCenter, QStringLiteral("4 рази"));
        QFont dots(QStringLiteral("Arial"));
        dots.setPixelSize(16);
        dots.setBold(true);
        p.setFont(dots);
        p.drawText(QRect(382, 546, 20, 19), Qt::AlignCenter, QStringLiteral(". . ."));
    }
    // Drawn after the field and bottom panel, so it covers them wherever it is opaque.
    still(AssetName::MainBackground, {0, 0});

    sprite(AssetName::ZStepDown, 3, 6, 7);
    sprite(AssetName::ZJumpRight, 4, 10, 3);
    sprite(AssetName::ZStepUp, 5, 14, 10);
    sprite(AssetName::ZFaultDown, 0, 3, 14);
    sprite(AssetName::ZStepLeft, 0, 19, 15);
    sprite(AssetName::ZStepRight, 0, 0, 0);
    // The bubble at node (0, 0) facing right, as a message is shown there.
    if (const Animation* bubble = findAnimation(animations, AssetName::ResponseRD)) {
        // Works out as (70, 104) − (0, 89) + (44, 17) + (15, 15) = (129, 47).
        const QPoint corner = cellToPoint(0, 0) - QPoint(0, 89) + QPoint(44, 17) + QPoint(15, 15);
        p.drawImage(corner, bubble->frames.back());
        QFont f(QStringLiteral("Comic Sans MS"));
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(corner + QPoint(26, 45), QSize(230, 57)),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Я закінчив виконання програми. \nНу як? Я впорався?"));
    }

    // The program panel and the part of its binding outside it.
    still(AssetName::MainPanelEdge, {569, 34});
    // The panel is 217×496, the same size as PanelWidth × PanelHeight in Scenery.cpp. The white
    // page rectangle starts 16 px in.
    const QPoint panel(575, 20);
    p.fillRect(QRect(panel, QSize(217, 496)), QColor(239, 239, 239));
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::white);
    p.drawRect(QRect(panel + QPoint(16, 16), QSize(200, 457)));
    // The left edge comes last so that its binding covers the top and bottom edges and the glyphs
    // where they meet.
    still(AssetName::PanelEdgeTop, panel);
    still(AssetName::PanelEdgeBottom, panel + QPoint(0, 473));
    glyph(AssetName::DeleteGlyph, 2, 0, panel + QPoint(24 + 3, 461 + 3));
    glyph(AssetName::ClearGlyph, 2, 0, panel + QPoint(50 + 3, 461 + 3));
    still(AssetName::PanelEdgeLeft, panel + QPoint(0, 14));
    p.setPen(QColor(171, 230, 254));
    // These rules run from panel y 93 every 19 px. The line drawn under each program row below
    // starts at y 36 and joins them from y 93 on.
    for (int k = 0; k < 20; ++k)
        p.drawLine(panel + QPoint(20, 18 + 75 + 19 * k),
                   panel + QPoint(20 + 180, 18 + 75 + 19 * k));
    QFont list(QStringLiteral("Comic Sans MS"));
    list.setPixelSize(16);
    const QStringList lines{QStringLiteral("Програма:"),  QStringLiteral("початок"),
                            QStringLiteral("Зроби крок"), QStringLiteral("повтори"),
                            QStringLiteral("Стрибни"),    QStringLiteral("поки не край поля"),
                            QStringLiteral("кінець")};
    for (int i = 0; i < lines.size(); ++i) {
        // Code 8 marks the header and the begin and end lines, and 4 marks loop lines, so both are
        // bold. The indent is 4 for code 8, 24 for the command inside the loop (i == 4,
        // "Стрибни"), and 14 for the rest.
        const int code = i == 0 || i == 1 || i == 6 ? 8 : i == 3 || i == 5 ? 4 : 0;
        list.setBold(code >= 4);
        p.setFont(list);
        p.setPen(QColor(171, 230, 254));
        p.drawLine(panel + QPoint(20, 18 + 19 * (i + 1) - 1),
                   panel + QPoint(200, 18 + 19 * (i + 1) - 1));
        p.setPen(QColor(0, 32, 96));
        const int indent = code == 8 ? 4 : (i == 4 ? 24 : 14);
        // The baseline is 15 px into each 19 px row.
        p.drawText(panel + QPoint(20 + indent, 18 + 19 * i + 15), lines[i]);
    }
    return image;
}
