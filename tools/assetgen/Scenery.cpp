#include "Art.h"
#include "Noise.h"
#include "Palette.h"
#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

const QColor Sand(241, 222, 170);
const QColor SandEdge(214, 188, 128);
const QColor Cardboard(204, 168, 116);
const QColor CardboardEdge(146, 112, 68);
const QColor CardboardShadow(176, 140, 92);
const QColor PageOutline(128, 128, 128);

int clamp255(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

QColor shifted(const QColor& c, double dr, double dg, double db)
{
    return QColor(clamp255(c.red() + dr), clamp255(c.green() + dg), clamp255(c.blue() + db));
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor(clamp255(a.red() + (b.red() - a.red()) * t),
                  clamp255(a.green() + (b.green() - a.green()) * t),
                  clamp255(a.blue() + (b.blue() - a.blue()) * t));
}

// Paper: large soft clouds of tone, a fine tooth, and a few fibres. All of it
// within a few levels of the base colour, so that it reads as paper and
// never as a pattern.
void paperTexture(QImage& image, const QColor& base, std::uint64_t seed, double strength)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double cloud = fractalNoise(x, y, 120, 3, seed);
            const double tooth = fractalNoise(x, y, 5, 2, seed + 101);
            const double grain = valueNoise(x * 0.8 + 0.5, y * 0.8 + 0.5, seed + 202);
            const double l = strength * (2.4 * cloud + 1.1 * tooth + 0.7 * grain);
            line[x] = shifted(base, l, l, l * 0.8).rgb();
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Random r(seed + 303);
    const int fibres = image.width() * image.height() / 2400;
    for (int i = 0; i < fibres; ++i) {
        const QPointF a(r.uniform(0, image.width()), r.uniform(0, image.height()));
        const double angle = r.uniform(0, 6.2832), length = r.uniform(6, 20);
        const QPointF b = a + QPointF(std::cos(angle), std::sin(angle)) * length;
        const QPointF c = (a + b) / 2 + QPointF(r.uniform(-3, 3), r.uniform(-3, 3));
        QPainterPath fibre(a);
        fibre.quadTo(c, b);
        const bool dark = r.uniform(0, 1) < 0.5;
        QColor colour = dark ? shifted(base, -22, -24, -30) : shifted(base, 5, 8, 20);
        colour.setAlpha(int((dark ? 50 : 110) * strength));
        p.setPen(QPen(colour, 0.7, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(fibre);
    }
}

// A soft white cloud built from overlapping puffs.
void drawSkyCloud(QPainter& p, QPointF at, double size)
{
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill); // overlapping puffs add up
    const double puffs[][3] = {{-1.0, 0.25, 0.42}, {-0.45, -0.1, 0.55}, {0.15, -0.28, 0.62},
                               {0.7, -0.02, 0.5},  {1.05, 0.28, 0.36},  {0.0, 0.3, 0.45}};
    for (const auto& puff : puffs)
        cloud.addEllipse(at + QPointF(puff[0], puff[1]) * size, puff[2] * size,
                         puff[2] * size * 0.85);
    QPainterPath base;
    base.addRect(QRectF(at.x() - 2 * size, at.y() + 0.42 * size, 4 * size, size));
    cloud = cloud.subtracted(base).simplified();
    p.setPen(QPen(QColor(196, 222, 244), 1.4));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(cloud);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 245, 253));
    p.drawPath(cloud.subtracted(cloud.translated(0, -3)));
}

QPainterPath hill(double (*height)(double), double bottom)
{
    QPainterPath path(QPointF(-2, bottom));
    for (int x = -2; x <= 802; x += 2)
        path.lineTo(x, height(x));
    path.lineTo(802, bottom);
    path.closeSubpath();
    return path;
}

double farHill(double x)
{
    return 50 + 6 * std::sin(x / 70 + 1) + 4 * std::sin(x / 31 + 2);
}

double midHill(double x)
{
    return 60 + 7 * std::sin(x / 95 + 0.3) + 3 * std::sin(x / 40 + 1.7);
}

double nearHill(double x)
{
    return 72 + 3.5 * std::sin(x / 60 + 2.1) + 1.8 * std::sin(x / 23);
}

double sandTop(double x)
{
    return 80.5 + 1.2 * std::sin(x / 37) + 0.8 * std::sin(x / 11 + 0.6);
}

void drawBush(QPainter& p, QPointF base, double size, const QColor& leaf, const QColor& light,
              const QColor& line)
{
    QPainterPath bush;
    bush.setFillRule(Qt::WindingFill);
    bush.addEllipse(base + QPointF(-0.9, -0.45) * size, 0.62 * size, 0.55 * size);
    bush.addEllipse(base + QPointF(0, -0.85) * size, 0.7 * size, 0.66 * size);
    bush.addEllipse(base + QPointF(0.85, -0.4) * size, 0.6 * size, 0.52 * size);
    QPainterPath cut;
    cut.addRect(QRectF(base.x() - 3 * size, base.y(), 6 * size, 2 * size));
    bush = bush.subtracted(cut).simplified();
    p.setPen(QPen(line, 1.4));
    p.setBrush(leaf);
    p.drawPath(bush);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(base + QPointF(-0.25, -1.05) * size, 0.3 * size, 0.22 * size);
    p.drawEllipse(base + QPointF(-1.05, -0.6) * size, 0.22 * size, 0.16 * size);
}

void drawTree(QPainter& p, QPointF base, double size)
{
    p.setPen(QPen(QColor(92, 64, 40), 1.2));
    p.setBrush(QColor(150, 104, 62));
    p.drawRect(QRectF(base.x() - 0.12 * size, base.y() - 0.9 * size, 0.24 * size, 0.9 * size));
    drawBush(p, base + QPointF(0, -0.6 * size), size * 0.75, QColor(88, 168, 72),
             QColor(130, 200, 100), QColor(52, 118, 52));
}

} // namespace

QImage fieldPaper()
{
    QImage image(577, 377, QImage::Format_RGB32);
    paperTexture(image, Colours::Paper, 11, 1.7);
    return image;
}

QImage landscapeStrip()
{
    QImage image(800, 90, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 66);
    sky.setColorAt(0, QColor(150, 204, 245));
    sky.setColorAt(1, QColor(222, 241, 252));
    p.fillRect(image.rect(), sky);

    // The sun sits in the gap between the field and the notepad.
    const QPointF sun(512, 25);
    QRadialGradient glow(sun, 34);
    glow.setColorAt(0, QColor(255, 246, 200, 200));
    glow.setColorAt(1, QColor(255, 246, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 34, 34);
    p.setPen(QPen(QColor(255, 204, 72), 2.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const double a = i * 3.14159265 / 6 + 0.2;
        p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 18.5,
                   sun + QPointF(std::cos(a), std::sin(a)) * 24);
    }
    p.setPen(QPen(QColor(238, 164, 44), 1.6));
    p.setBrush(QColor(255, 214, 76));
    p.drawEllipse(sun, 14.5, 14.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 232, 140));
    p.drawEllipse(sun + QPointF(-4, -4), 5, 4);

    drawSkyCloud(p, {150, 22}, 24);
    drawSkyCloud(p, {345, 14}, 17);
    drawSkyCloud(p, {420, 38}, 11);
    drawSkyCloud(p, {690, 13}, 19);

    p.setPen(QPen(QColor(150, 204, 146), 1.2));
    p.setBrush(QColor(178, 224, 170));
    p.drawPath(hill(farHill, 92));
    Random r(5);
    // Little round trees on the far hills.
    for (double x : {60.0, 232.0, 268.0, 455.0, 610.0, 742.0})
        drawTree(p, {x, farHill(x) + 3}, 9 + r.uniform(0, 3));

    p.setPen(QPen(QColor(98, 170, 78), 1.5));
    p.setBrush(QColor(140, 206, 108));
    p.drawPath(hill(midHill, 92));
    for (double x = 20; x < 800; x += r.uniform(70, 130))
        drawBush(p, {x, midHill(x) + 4}, 7 + r.uniform(0, 3), QColor(96, 176, 78),
                 QColor(140, 210, 110), QColor(62, 132, 58));

    p.setPen(QPen(QColor(80, 156, 64), 1.6));
    p.setBrush(QColor(116, 192, 86));
    p.drawPath(hill(nearHill, 92));
    for (double x = 45; x < 800; x += r.uniform(85, 150))
        drawBush(p, {x, nearHill(x) + 6}, 9 + r.uniform(0, 4), QColor(74, 158, 64),
                 QColor(116, 196, 92), QColor(44, 110, 48));
    // Flowers in the grass.
    const QColor petals[] = {QColor(255, 255, 255), QColor(255, 222, 80), QColor(255, 150, 170)};
    for (int i = 0; i < 70; ++i) {
        const double x = r.uniform(0, 800);
        const double y = r.uniform(nearHill(x) + 3, sandTop(x) - 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(petals[i % 3]);
        p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    }

    // Sand at the foot, fading into the paper below.
    QPainterPath sand(QPointF(-2, 92));
    for (int x = -2; x <= 802; x += 2)
        sand.lineTo(x, sandTop(x));
    sand.lineTo(802, 92);
    sand.closeSubpath();
    QLinearGradient sandFade(0, 80, 0, 90);
    sandFade.setColorAt(0, Sand);
    sandFade.setColorAt(0.55, Sand);
    sandFade.setColorAt(1, mix(Sand, Colours::Paper, 0.75));
    p.setPen(QPen(SandEdge, 1.3));
    p.setBrush(sandFade);
    p.drawPath(sand);
    for (int i = 0; i < 160; ++i) {
        const double x = r.uniform(0, 800);
        const double y = r.uniform(sandTop(x) + 2, 88);
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 ? QColor(222, 198, 146) : QColor(250, 238, 200));
        p.drawEllipse(QPointF(x, y), 0.8, 0.7);
    }
    return image;
}

QImage bottomPanel()
{
    constexpr int W = 800, H = 145;
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    auto shore = [](double x) {
        return 17 + 2 * std::sin(x / 41) + 1.2 * std::sin(x / 13 + 1);
    };

    QLinearGradient sea(0, 14, 0, H);
    sea.setColorAt(0, QColor(126, 190, 238));
    sea.setColorAt(0.45, QColor(74, 138, 212));
    sea.setColorAt(1, QColor(36, 82, 162));
    p.fillRect(image.rect(), sea);

    // Light ripples, sparse and faint so that the buttons stay calm.
    Random r(17);
    for (int i = 0; i < 46; ++i) {
        const QPointF at(r.uniform(0, W), r.uniform(30, H - 6));
        const double len = r.uniform(8, 18);
        QPainterPath ripple(at);
        ripple.quadTo(at + QPointF(len / 4, -2), at + QPointF(len / 2, 0));
        ripple.quadTo(at + QPointF(3 * len / 4, 2), at + QPointF(len, 0));
        p.setPen(
            QPen(QColor(200, 230, 255, 70 - int(at.y() / 4)), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ripple);
    }

    // The beach: sand from the paper's edge down to the water, with foam.
    QPainterPath beach(QPointF(-2, -1));
    beach.lineTo(W + 2, -1);
    for (int x = W + 2; x >= -2; x -= 2)
        beach.lineTo(x, shore(x));
    beach.closeSubpath();
    QLinearGradient sandFade(0, 0, 0, 8);
    sandFade.setColorAt(0, mix(Sand, Colours::Paper, 0.75));
    sandFade.setColorAt(1, Sand);
    p.setPen(Qt::NoPen);
    p.setBrush(sandFade);
    p.drawPath(beach);
    for (int i = 0; i < 130; ++i) {
        const double x = r.uniform(0, W);
        const double y = r.uniform(3, shore(x) - 2);
        p.setBrush(i % 2 ? QColor(222, 198, 146) : QColor(250, 238, 200));
        p.drawEllipse(QPointF(x, y), 0.8, 0.7);
    }
    // A few pebbles and shells.
    for (int i = 0; i < 14; ++i) {
        const double x = r.uniform(10, W - 10);
        const double y = r.uniform(5, shore(x) - 5);
        p.setPen(QPen(QColor(170, 150, 120), 1.0));
        p.setBrush(i % 3 ? QColor(214, 204, 186) : QColor(250, 214, 200));
        p.drawEllipse(QPointF(x, y), r.uniform(1.6, 2.6), r.uniform(1.1, 1.7));
    }
    // Foam along the water's edge.
    QPainterPath foam;
    foam.setFillRule(Qt::WindingFill);
    for (double x = -4; x < W + 6; x += 7)
        foam.addEllipse(QPointF(x, shore(x) + 0.5), 4.2, 2.6);
    foam = foam.simplified();
    p.setPen(QPen(QColor(176, 214, 240), 1.2));
    p.setBrush(QColor(252, 254, 255));
    p.drawPath(foam);
    p.end();

    // The picture is opaque, but its control treats the colour of the
    // bottom-left pixel as see-through: make that colour appear nowhere else.
    QRgb key = image.pixel(0, H - 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((x != 0 || y != H - 1) && image.pixel(x, y) == key)
                image.setPixel(x, y, key ^ 0x000001);
    return image;
}

namespace {

// The notepad: a kraft board behind a white page, bound by a wire spiral on
// its left. Everything is drawn in the panel's coordinates so that the three
// edge pictures and the main window's companion meet without a seam.
constexpr int PanelWidth = 217, PanelHeight = 496;
constexpr QRect Page(16, 16, 201, 458);
constexpr int StackSheets = 4; // sheets whose edges show below the page

QColor boardAt(int x, int y)
{
    if (x == 0 || y == 0 || y == PanelHeight - 1)
        return CardboardEdge;
    const double n = 5 * fractalNoise(x, y, 18, 3, 41) + 2.5 * valueNoise(x * 0.7, y * 0.7, 42);
    return shifted(Cardboard, n, n * 0.9, n * 0.7);
}

// The board, the page's edges and the stack of sheets under it, as the panel
// shows them.
QImage panelBackdrop()
{
    QImage image = blankCanvas(PanelWidth, PanelHeight);
    const int stackBottom = Page.bottom() + 2 * StackSheets;
    for (int y = 0; y < PanelHeight; ++y)
        for (int x = 0; x < PanelWidth; ++x) {
            const bool onPage = x >= Page.left() && y >= Page.top() && y <= Page.bottom();
            const bool onStack = x >= Page.left() && y > Page.bottom() && y <= stackBottom;
            if (onPage) {
                const bool outline = y == Page.top() || y == Page.bottom() || x == Page.left();
                image.setPixel(x, y, outline ? PageOutline.rgb() : qRgb(255, 255, 255));
                continue;
            }
            if (onStack) {
                // Each sheet under the top one shows a white edge and a grey line.
                const int row = y - Page.bottom() - 1;
                image.setPixel(x, y, row % 2 == 0 ? qRgb(250, 250, 247) : qRgb(196, 196, 190));
                continue;
            }
            QColor c = boardAt(x, y);
            // The page casts a narrow shadow onto the board.
            const bool besideLeft =
                x >= Page.left() - 2 && y >= Page.top() - 2 && y <= stackBottom + 2;
            const bool aboveTop = y >= Page.top() - 2 && y < Page.top() && x >= Page.left() - 2;
            const bool belowStack = y > stackBottom && y <= stackBottom + 2 && x >= Page.left() - 2;
            if (besideLeft || aboveTop || belowStack)
                c = mix(c, CardboardShadow, 0.8);
            image.setPixel(x, y, c.rgb());
        }
    return image;
}

// The wire coil: one loop every 16 pixels, each coming out of a punched hole
// near the page's edge, curling round the board's edge and going behind it.
// Drawn into a canvas that starts 6 pixels left of the panel (the part that
// sticks out over the main window).
constexpr int Overhang = 6;
constexpr int RingFirst = 26, RingPitch = 16, RingCount = 27;

void drawCoil(QPainter& p, bool front)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < RingCount; ++k) {
        const double yc = RingFirst + RingPitch * k;
        const QPointF hole(Overhang + 18.2, yc + 3.2);
        if (!front) {
            // Behind the board: only the part past its edge is ever seen.
            QPainterPath back(QPointF(2.0, yc + 3.5));
            back.quadTo(QPointF(4.5, yc + 7.2), QPointF(Overhang + 4, yc + 6.8));
            p.setPen(QPen(QColor(64, 66, 78), 3.6, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(back);
            p.setPen(QPen(QColor(128, 132, 144), 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(back);
            continue;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(92, 80, 70));
        p.drawEllipse(hole, 1.7, 2.1);
        QPainterPath wire(hole + QPointF(-0.6, 0.4));
        wire.cubicTo(QPointF(Overhang + 11, yc - 6.5), QPointF(0.6, yc - 5.5),
                     QPointF(1.4, yc + 2.2));
        wire.quadTo(QPointF(1.8, yc + 3.6), QPointF(2.6, yc + 4.2));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(64, 66, 78), 3.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wire);
        p.setPen(QPen(QColor(190, 194, 204), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wire);
        p.setPen(QPen(QColor(246, 247, 251), 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire.translated(0.2, -0.7));
    }
}

} // namespace

std::vector<Still> notepadEdges()
{
    const QImage backdrop = panelBackdrop();

    // The binding strip: panel rows 14 to 473, plus the overhang on the left.
    constexpr int StripTop = 14, StripHeight = 460;
    QImage binding = blankCanvas(Overhang + 20, StripHeight);
    {
        QPainter p(&binding);
        p.translate(0, -StripTop);
        drawCoil(p, false);
        p.drawImage(Overhang, 0, backdrop.copy(0, 0, 20, PanelHeight));
        drawCoil(p, true);
    }

    // Past the board's edge the coil lies over the field: keep its pixels
    // either opaque or see-through, nothing in between.
    for (int y = 0; y < binding.height(); ++y)
        for (int x = 0; x < Overhang; ++x) {
            const QRgb c = binding.pixel(x, y);
            binding.setPixel(x, y, qAlpha(c) < 128 ? 0 : (qUnpremultiply(c) | 0xff000000u));
        }

    QImage panelEdge = binding.copy(Overhang, 0, 20, StripHeight);
    // The page itself is a shape under this picture: where the coil leaves the
    // page untouched, let it show through.
    for (int y = 0; y < panelEdge.height(); ++y)
        for (int x = Page.left(); x < panelEdge.width(); ++x) {
            const int panelY = y + StripTop;
            if (panelY >= Page.top() && panelY <= Page.bottom() &&
                panelEdge.pixel(x, y) == backdrop.pixel(x, panelY))
                panelEdge.setPixel(x, y, 0);
        }
    // The see-through colour of such a picture is its bottom-left pixel's:
    // keep that pixel transparent (the bottom edge picture lies under it).
    panelEdge.setPixel(0, panelEdge.height() - 1, 0);

    QImage companion = binding.copy(0, 0, Overhang + 20, 440);
    for (int y = 0; y < companion.height(); ++y)
        for (int x = Overhang; x < companion.width(); ++x)
            companion.setPixel(x, y, panelEdge.pixel(x - Overhang, y));
    companion.setPixel(0, companion.height() - 1, 0);

    const QImage top = backdrop.copy(0, 0, PanelWidth, 17);
    const QImage bottom = backdrop.copy(0, 473, PanelWidth, 23);

    return {
        {AssetName::MainPanelEdge.toString().toUpper(), companion},
        {AssetName::PanelEdgeLeft.toString().toUpper(), panelEdge},
        {AssetName::PanelEdgeTop.toString().toUpper(), top.convertToFormat(QImage::Format_RGB32)},
        {AssetName::PanelEdgeBottom.toString().toUpper(),
         bottom.convertToFormat(QImage::Format_RGB32)},
    };
}
