// The built-in pictures: every one is there under its name, with the size,
// frames, delays and transparency the program relies on.

#include "ImageTestKit.h"
#include "platform/AnimatedImage.h"
#include "platform/Assets.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ImageTestKit;

namespace {

QImage bitmap(QStringView name)
{
    QString error;
    QImage image = loadBitmapAsset(name, &error);
    if (image.isNull())
        qWarning("%s", qPrintable(error));
    return image;
}

// The format as stored, before any conversion.
QImage::Format storedFormat(QStringView name)
{
    QByteArray data = assetData(name);
    QBuffer buffer(&data);
    return QImageReader(&buffer).imageFormat();
}

bool isGreyish(QRgb c)
{
    return std::abs(qRed(c) - qBlue(c)) < 24 && std::abs(qRed(c) - qGreen(c)) < 24;
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void animations_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("delay");
        auto row = [](const char* name, int w, int h, int frames, int delay) {
            QTest::newRow(name) << QString::fromLatin1(name) << QSize(w, h) << frames << delay;
        };
        row("ZStepUp", 41, 121, 8, 80);
        row("ZStepDown", 52, 117, 8, 80);
        row("ZStepLeft", 80, 93, 8, 80);
        row("ZStepRight", 80, 93, 8, 80);
        row("ZJumpUp", 42, 121, 8, 80);
        row("ZJumpDown", 52, 130, 8, 80);
        row("ZJumpLeft", 80, 100, 8, 80);
        row("ZJumpRight", 80, 100, 8, 80);
        row("ZFaultLeft", 66, 87, 1, 0);
        row("ZFaultRight", 66, 87, 1, 0);
        row("ZFaultDown", 54, 93, 1, 0);
        row("response_rd", 280, 126, 3, 10);
        row("response_ru", 280, 126, 3, 10);
        row("response_ld", 280, 126, 3, 10);
        row("response_lu", 280, 126, 3, 10);
    }

    void animations()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QFETCH(int, delay);
        AnimatedImage gif;
        QVERIFY2(gif.loadAsset(name), qPrintable(gif.errorString()));
        QCOMPARE(gif.size(), size);
        QCOMPARE(gif.frameCount(), frames);
        QCOMPARE(gif.currentFrame(), 0);
        for (int i = 0; i < frames; ++i) {
            QCOMPARE(gif.delay(i), delay);
            const QImage frame = gif.frame(i);
            QCOMPARE(frame.size(), size);
            // Each frame shows something and lets the layers below show around it.
            QVERIFY2(HasTransparentPixel(frame), qPrintable(QStringLiteral("frame %1").arg(i)));
            QVERIFY2(OpaqueCount(frame) > size.width() * size.height() / 20,
                     qPrintable(QStringLiteral("frame %1").arg(i)));
        }
    }

    void stills_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("seeThrough");
        auto row = [](QStringView name, int w, int h, bool seeThrough) {
            QTest::newRow(name.toLatin1().constData())
                << name.toString() << QSize(w, h) << seeThrough;
        };
        row(AssetName::FieldPaper, 577, 377, false);
        row(AssetName::MainBackground, 800, 90, false);
        row(AssetName::BottomPanel, 800, 145, false);
        row(AssetName::MainPanelEdge, 26, 440, true);
        row(AssetName::PanelEdgeLeft, 20, 460, true);
        row(AssetName::PanelEdgeTop, 217, 17, false);
        row(AssetName::PanelEdgeBottom, 217, 23, false);
        for (int s : AssetName::AppIconSizes)
            row(AssetName::appIcon(s), s, s, true);
    }

    void stills()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, seeThrough);
        const QImage image = bitmap(name);
        QCOMPARE(image.size(), size);
        if (!seeThrough) {
            QVERIFY(!image.hasAlphaChannel());
            return;
        }
        QVERIFY(HasTransparentPixel(image));
        QVERIFY(OpaqueCount(image) > 0);
        // Such a picture may also be shown by the rule "the bottom-left pixel's
        // colour is see-through": that pixel is transparent, and no opaque
        // pixel has the colour a transparent one has without its alpha.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(argb.pixel(0, argb.height() - 1)), 0);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = argb.pixel(x, y);
                if (qAlpha(c) == 0)
                    QCOMPARE(c, QRgb(0));
                else if (qAlpha(c) == 255)
                    QVERIFY(qRgb(qRed(c), qGreen(c), qBlue(c)) != qRgb(0, 0, 0));
            }
    }

    void canvaIsPlainOpaquePaper()
    {
        QCOMPARE(storedFormat(AssetName::FieldPaper),
                 QImage::Format_RGB32); // 24-bit colour, no alpha
        const QImage canva = bitmap(AssetName::FieldPaper);
        // Cream: light and warm everywhere.
        for (int y = 0; y < canva.height(); ++y)
            for (int x = 0; x < canva.width(); ++x) {
                const QRgb c = canva.pixel(x, y);
                QVERIFY(qRed(c) >= 225 && qGreen(c) >= 215 && qBlue(c) >= 180 &&
                        qBlue(c) < qRed(c));
            }
        // No grid or any other ruling: no row or column stands out from the paper.
        auto lineMean = [&](bool row, int i) {
            double sum = 0;
            const int n = row ? canva.width() : canva.height();
            for (int j = 0; j < n; ++j) {
                const QRgb c = row ? canva.pixel(j, i) : canva.pixel(i, j);
                sum += qRed(c) + qGreen(c) + qBlue(c);
            }
            return sum / (3.0 * n);
        };
        for (bool row : {true, false}) {
            const int count = row ? canva.height() : canva.width();
            for (int i = 1; i + 1 < count; ++i) {
                const double here = lineMean(row, i);
                const double around = (lineMean(row, i - 1) + lineMean(row, i + 1)) / 2;
                QVERIFY2(std::abs(here - around) < 1.5,
                         qPrintable(QStringLiteral("%1 %2").arg(row).arg(i)));
            }
        }
    }

    void bottomPanelKeepsItsColours()
    {
        // The picture is opaque, shown with "bottom-left colour is see-through":
        // that colour must not occur anywhere else in it.
        const QImage panel = bitmap(AssetName::BottomPanel);
        const QRgb key = panel.pixel(0, panel.height() - 1);
        int matches = 0;
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x)
                matches += panel.pixel(x, y) == key;
        QCOMPARE(matches, 1);
        // Sand along the top, blue below.
        const QRgb sand = panel.pixel(400, 8), sea = panel.pixel(400, 100);
        QVERIFY(qRed(sand) > qBlue(sand) + 30);
        QVERIFY(qBlue(sea) > qRed(sea) + 60);
    }

    void bindingMeetsAcrossThePanelEdge()
    {
        // mainWindow's picture at (569, 34) ends flush with the panel's own at
        // (575 + 0, 20 + 14): its columns 6 to 25 lie under the panel's 0 to 19.
        const QImage outside =
            bitmap(AssetName::MainPanelEdge).convertToFormat(QImage::Format_ARGB32);
        const QImage inside =
            bitmap(AssetName::PanelEdgeLeft).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < outside.height() - 1; ++y)
            for (int x = 6; x < 26; ++x)
                QCOMPARE(outside.pixel(x, y), inside.pixel(x - 6, y));
        // The wire crosses the seam: wherever the panel's first column shows
        // the wire's front, the outside part's last column shows it too (the
        // back of each loop goes behind the board, so only the outside shows that).
        int crossings = 0, broken = 0;
        bool inWire = false;
        for (int y = 0; y < outside.height(); ++y) {
            const QRgb a = outside.pixel(5, y), b = inside.pixel(0, y);
            const bool wireOutside = qAlpha(a) == 255 && isGreyish(a);
            const bool wireInside = qAlpha(b) == 255 && isGreyish(b);
            broken += wireInside && !wireOutside;
            if (wireInside && !inWire)
                ++crossings;
            inWire = wireInside;
        }
        QVERIFY2(crossings >= 20, qPrintable(QString::number(crossings)));
        QCOMPARE(broken, 0);
        // Outside the panel nothing but wire: the rest is see-through.
        for (int y = 0; y < outside.height(); ++y)
            for (int x = 0; x < 6; ++x) {
                const QRgb c = outside.pixel(x, y);
                QVERIFY(qAlpha(c) == 0 || isGreyish(c));
            }
    }

    void notepadEdgesFrameThePage()
    {
        // The page (a shape at (16, 16), 201 × 458, grey outline) continues
        // into the top and bottom pictures: its outline rows are there.
        const QImage top = bitmap(AssetName::PanelEdgeTop);
        const QImage bottom = bitmap(AssetName::PanelEdgeBottom);
        for (int x = 16; x < 217; ++x) {
            QCOMPARE(top.pixel(x, 16), qRgb(128, 128, 128));
            QCOMPARE(bottom.pixel(x, 0), qRgb(128, 128, 128));
        }
        // Left of the page all three show the same board: the top picture's
        // row 16 is the binding strip's row 2, and the bottom picture goes on
        // where the strip ends.
        const QImage binding = bitmap(AssetName::PanelEdgeLeft);
        auto isBoard = [](QRgb c) {
            return qAlpha(c) == 255 && qRed(c) > qBlue(c) + 40;
        };
        for (int x = 0; x < 14; ++x) {
            QCOMPARE(top.pixel(x, 16), binding.pixel(x, 2));
            QVERIFY(isBoard(top.pixel(x, 8)));
            QVERIFY(isBoard(bottom.pixel(x, 10)));
            QVERIFY(isBoard(binding.pixel(x, 458)));
        }
    }

    void glyphStrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("cells");
        QTest::newRow("timesUpButton") << AssetName::TimesUpGlyph.toString() << QSize(20, 15) << 4;
        QTest::newRow("timesDownButton")
            << AssetName::TimesDownGlyph.toString() << QSize(20, 15) << 4;
        QTest::newRow("timesButton") << AssetName::TimesGlyph.toString() << QSize(117, 27) << 4;
        QTest::newRow("deleteButton") << AssetName::DeleteGlyph.toString() << QSize(16, 16) << 2;
        QTest::newRow("clearButton") << AssetName::ClearGlyph.toString() << QSize(16, 16) << 2;
    }

    void glyphStrips()
    {
        QFETCH(QString, name);
        QFETCH(QSize, cell);
        QFETCH(int, cells);
        const QImage strip = bitmap(name);
        QCOMPARE(strip.size(), QSize(cell.width() * cells, cell.height()));
        QVERIFY(!strip.hasAlphaChannel());
        const QRgb key = strip.pixel(0, strip.height() - 1);
        for (int c = 0; c < cells; ++c) {
            int seeThrough = 0;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    seeThrough += strip.pixel(c * cell.width() + x, y) == key;
            // Every cell has a shape with see-through pixels around it.
            QVERIFY2(seeThrough > 0 && seeThrough < cell.width() * cell.height() * 85 / 100,
                     qPrintable(QStringLiteral("cell %1: %2").arg(c).arg(seeThrough)));
        }
        auto cellImage = [&](int c) {
            return strip.copy(c * cell.width(), 0, cell.width(), cell.height());
        };
        if (cells == 4) {
            // Pressed and latched look pressed: not like the released cell.
            QVERIFY(cellImage(2) != cellImage(0));
            QCOMPARE(cellImage(3), cellImage(2));
            QVERIFY(cellImage(1).pixel(2, 2) == cellImage(0).pixel(2, 2));
        } else {
            QVERIFY(cellImage(1) != cellImage(0)); // the disabled look is grey
        }
    }

    void loopCountGlyphMatchesTheLoopButtons()
    {
        // Its body has the loop buttons' face colour (206, 202, 176), a square
        // left end and a rounded right end.
        const QImage strip = bitmap(AssetName::TimesGlyph);
        QCOMPARE(strip.pixel(50, 12), qRgb(206, 202, 176));
        const QRgb key = strip.pixel(0, 26);
        QVERIFY(strip.pixel(0, 0) != key);      // square top-left corner
        QVERIFY(strip.pixel(114, 0) == key);    // rounded top-right corner
        QVERIFY(strip.pixel(3, 25) != key);     // the shadow of the released cell
        QCOMPARE(strip.pixel(117 * 2, 0), key); // pressed: the face moved onto the shadow
    }

    void deleteGlyphIsRedThenGrey()
    {
        const QImage strip = bitmap(AssetName::DeleteGlyph);
        auto reds = [&](int cell) {
            int n = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb c = strip.pixel(cell * 16 + x, y);
                    n += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
                }
            return n;
        };
        QVERIFY(reds(0) > 20);
        QCOMPARE(reds(1), 0);
    }

    void bubblesGrowTowardTheText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("response_rd") << QStringLiteral("response_rd") << QPoint(0, 0);
        QTest::newRow("response_ru") << QStringLiteral("response_ru") << QPoint(0, 125);
        QTest::newRow("response_ld") << QStringLiteral("response_ld") << QPoint(279, 0);
        QTest::newRow("response_lu") << QStringLiteral("response_lu") << QPoint(279, 125);
    }

    void bubblesGrowTowardTheText()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, corner);
        AnimatedImage gif;
        QVERIFY(gif.loadAsset(name));
        // Small, larger, full.
        QVERIFY(OpaqueCount(gif.frame(0)) < OpaqueCount(gif.frame(1)));
        QVERIFY(OpaqueCount(gif.frame(1)) < OpaqueCount(gif.frame(2)));
        // In the last frame the cloud lies, light, behind the whole text area.
        const QImage full = gif.frame(2);
        for (int y = 45; y < 45 + 57; ++y)
            for (int x = 26; x < 26 + 230; ++x) {
                const QRgb c = full.pixel(x, y);
                QVERIFY2(qAlpha(c) == 255 && qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        // The chain of circles reaches the corner nearest the speaker, and
        // only that corner.
        auto nearestOpaque = [&](QPoint to) {
            double best = 1e9;
            for (int y = 0; y < full.height(); ++y)
                for (int x = 0; x < full.width(); ++x)
                    if (qAlpha(full.pixel(x, y)) == 255)
                        best = std::min(best, std::hypot(x - to.x(), y - to.y()));
            return best;
        };
        for (QPoint other : {QPoint(0, 0), QPoint(0, 125), QPoint(279, 0), QPoint(279, 125)}) {
            const double distance = nearestOpaque(other);
            if (other == corner)
                QVERIFY2(distance <= 3, qPrintable(QString::number(distance)));
            else
                QVERIFY2(distance >= 8, qPrintable(QString::number(distance)));
        }
        // The chain shows from the first frame on.
        QCOMPARE(qAlpha(gif.frame(0).pixel(corner.x() == 0 ? 3 : 276, corner.y() == 0 ? 3 : 122)),
                 255);
    }

    void storedNamesAreUpperCaseAndComplete()
    {
        QSet<QString> expected;
        for (QStringView name :
             {AssetName::ZStepUp,         AssetName::ZStepDown,      AssetName::ZStepLeft,
              AssetName::ZStepRight,      AssetName::ZJumpUp,        AssetName::ZJumpDown,
              AssetName::ZJumpLeft,       AssetName::ZJumpRight,     AssetName::ZFaultLeft,
              AssetName::ZFaultRight,     AssetName::ZFaultDown,     AssetName::ResponseRD,
              AssetName::ResponseRU,      AssetName::ResponseLD,     AssetName::ResponseLU,
              AssetName::FieldPaper,      AssetName::MainBackground, AssetName::BottomPanel,
              AssetName::MainPanelEdge,   AssetName::PanelEdgeLeft,  AssetName::PanelEdgeTop,
              AssetName::PanelEdgeBottom, AssetName::TimesUpGlyph,   AssetName::TimesDownGlyph,
              AssetName::TimesGlyph,      AssetName::DeleteGlyph,    AssetName::ClearGlyph})
            expected.insert(name.toString().toUpper());
        for (int s : AssetName::AppIconSizes)
            expected.insert(AssetName::appIcon(s).toUpper());
        const QStringList stored = QDir(QStringLiteral(":/assets")).entryList(QDir::Files);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), expected);
        QCOMPARE(assetPath(u"response_rd"), QStringLiteral(":/assets/RESPONSE_RD"));
    }

    void bitmapLookupIgnoresCase()
    {
        const QImage stored = bitmap(u"CANVA");
        QVERIFY(!stored.isNull());
        QCOMPARE(bitmap(u"canva"), stored);
        QCOMPARE(bitmap(u"Canva"), stored);
        QCOMPARE(bitmap(u"FMSCRIPT_btDelete"), bitmap(AssetName::DeleteGlyph));
    }
};

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
