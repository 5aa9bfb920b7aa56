// The GIF reader: every frame alone and full size, the delay rule, the current
// frame, lookup by name, and broken data refused without harm.

#include "GifBuilder.h"
#include "platform/AnimatedImage.h"
#include "platform/Assets.h"

#include <QTest>

namespace {

// Palette indexes used by every builder call below: 0 is white, 1 red, 2 green and 3 blue, so
// index lists such as {2, 0} read as green then white-or-transparent.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255);
const std::vector<QRgb> Palette{White, Red, Green, Blue};

// Pixel indexes for a whole rectangle in one colour; for example filled(12, 1) covers the 4 × 3
// screen in red.
std::vector<int> filled(int count, int index)
{
    return std::vector<int>(size_t(count), index);
}

// Two frames on a 4 × 3 screen: a full red one, then a 2 × 1 green one at
// (1, 1) whose neighbour pixel uses the transparent index 0.
QByteArray twoFrames()
{
    // The first control block gives frame 0 a delay of 8 hundredths (80 ms) and no transparency;
    // the second gives frame 1 a delay of 12 and makes index 0 transparent, so the pixel at (2, 1)
    // must come out clear, not white.
    return GifBuilder(4, 3, Palette)
        .control(8)
        .image({0, 0, 4, 3}, filled(12, 1))
        .control(12, 0)
        .image({1, 1, 2, 1}, {2, 0})
        .finish();
}

bool isTransparent(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// Returns the pixel only when fully opaque and 0 otherwise, so a QCOMPARE against a colour fails
// for a transparent or half-transparent pixel even if its RGB matches.
QRgb opaque(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) == 255 ? p : 0;
}

} // namespace

class TestAnimatedImage : public QObject {
    Q_OBJECT

private slots:
    // Frame 1 covers only (1, 1) to (2, 1); the loop checks that every pixel outside it stays
    // transparent rather than keeping frame 0's red.
    void framesAreFullSizeAndNeverComposited()
    {
        AnimatedImage gif;
        QVERIFY2(gif.loadFromData(twoFrames()), qPrintable(gif.errorString()));
        QCOMPARE(gif.frameCount(), 2);
        QCOMPARE(gif.size(), QSize(4, 3));
        QCOMPARE(gif.frame(0).size(), QSize(4, 3));
        QCOMPARE(gif.frame(1).size(), QSize(4, 3));
        QCOMPARE(opaque(gif.frame(0), 0, 0), Red);
        // The second frame shows only its own pixels: green at its offset,
        // its transparent pixel transparent, and nothing of the red frame.
        const QImage second = gif.frame(1);
        QCOMPARE(opaque(second, 1, 1), Green);
        QVERIFY(isTransparent(second, 2, 1));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (!(x == 1 && y == 1))
                    QVERIFY2(isTransparent(second, x, y),
                             qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    }

    // GIF delays are stored in hundredths of a second and reported in milliseconds, so 1 gives 10
    // and 6000 gives 60000. When several control blocks precede one image the largest delay wins
    // in either order, and a comment block between them does not reset it.
    void delayRule_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<int>("expected");
        QTest::newRow("one extension")
            << GifBuilder(2, 2, Palette).control(8).image({0, 0, 2, 2}, filled(4, 1)).finish()
            << 80;
        QTest::newRow("no extension")
            << GifBuilder(2, 2, Palette).image({0, 0, 2, 2}, filled(4, 1)).finish() << 0;
        QTest::newRow("zero delay")
            << GifBuilder(2, 2, Palette).control(0).image({0, 0, 2, 2}, filled(4, 1)).finish() << 0;
        QTest::newRow("one hundredth")
            << GifBuilder(2, 2, Palette).control(1).image({0, 0, 2, 2}, filled(4, 1)).finish()
            << 10;
        QTest::newRow("largest of several, rising") << GifBuilder(2, 2, Palette)
                                                           .control(5)
                                                           .control(12)
                                                           .image({0, 0, 2, 2}, filled(4, 1))
                                                           .finish()
                                                    << 120;
        QTest::newRow("largest of several, falling") << GifBuilder(2, 2, Palette)
                                                            .control(12)
                                                            .comment("x")
                                                            .control(5)
                                                            .image({0, 0, 2, 2}, filled(4, 1))
                                                            .finish()
                                                     << 120;
        QTest::newRow("long delay")
            << GifBuilder(2, 2, Palette).control(6000).image({0, 0, 2, 2}, filled(4, 1)).finish()
            << 60000;
    }

    void delayRule()
    {
        QFETCH(QByteArray, gif);
        QFETCH(int, expected);
        AnimatedImage image;
        QVERIFY2(image.loadFromData(gif), qPrintable(image.errorString()));
        QCOMPARE(image.delay(0), expected);
    }

    // The control block before the first image makes index 1 (red) transparent and sets 300 ms;
    // the second image has no block of its own, so it must get delay 0 and show red as opaque.
    void extensionsBelongToTheNextFrameOnly()
    {
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(GifBuilder(2, 1, Palette)
                                     .control(30, 1)
                                     .image({0, 0, 2, 1}, {1, 2})
                                     .image({0, 0, 2, 1}, {1, 2})
                                     .finish()));
        QCOMPARE(gif.delay(0), 300);
        QCOMPARE(gif.delay(1), 0);
        QVERIFY(isTransparent(gif.frame(0), 0, 0));
        QCOMPARE(opaque(gif.frame(1), 0, 0), Red); // no transparency carried over
    }

    // Row y uses index y, and each index has its own colour, so reading one pixel per row shows
    // whether the interlaced rows were put back at their true positions rather than in stored
    // order.
    void interlacedRowsComeOutInPlace()
    {
        // Ten rows, each its own colour, stored interlaced.
        std::vector<QRgb> colours;
        for (int i = 0; i < 10; ++i)
            colours.push_back(qRgb(i * 20, 255 - i * 20, 7));
        std::vector<int> indexes;
        for (int y = 0; y < 10; ++y)
            indexes.insert(indexes.end(), {y, y, y});
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(
            GifBuilder(3, 10, colours).image({0, 0, 3, 10}, indexes, true).finish()));
        for (int y = 0; y < 10; ++y)
            QCOMPARE(opaque(gif.frame(0), 1, y), colours[size_t(y)]);
    }

    // The local table replaces the global one for this image: index 0 gives blue, not the global
    // white, and index 3 falls past the two local entries.
    void localPaletteAndOutOfRangeIndexes()
    {
        // A local table of two colours; index 3 lies beyond it and shows nothing.
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(GifBuilder(3, 1, Palette)
                                     .image({0, 0, 3, 1}, {0, 1, 3}, false, {Blue, Green})
                                     .finish()));
        QCOMPARE(opaque(gif.frame(0), 0, 0), Blue);
        QCOMPARE(opaque(gif.frame(0), 1, 0), Green);
        QVERIFY(isTransparent(gif.frame(0), 2, 0));
    }

    // The image starts at (2, 2) on a 3 × 3 screen, so only its first pixel lands on screen; the
    // frame keeps the screen size instead of growing.
    void frameBeyondTheScreenIsCut()
    {
        AnimatedImage gif;
        QVERIFY(
            gif.loadFromData(GifBuilder(3, 3, Palette).image({2, 2, 3, 3}, filled(9, 3)).finish()));
        QCOMPARE(gif.size(), QSize(3, 3));
        QCOMPARE(opaque(gif.frame(0), 2, 2), Blue);
        QVERIFY(isTransparent(gif.frame(0), 1, 1));
    }

    // Failed setCurrentFrame calls leave the current frame at 1, and queries for frames that do
    // not exist give delay 0 and a null image instead of failing.
    void currentFrame()
    {
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(twoFrames()));
        QCOMPARE(gif.currentFrame(), 0);
        QVERIFY(gif.setCurrentFrame(1));
        QCOMPARE(gif.currentFrame(), 1);
        QCOMPARE(gif.currentImage(), gif.frame(1));
        QVERIFY(!gif.setCurrentFrame(2));
        QVERIFY(!gif.setCurrentFrame(-1));
        QCOMPARE(gif.currentFrame(), 1);
        QCOMPARE(gif.delay(5), 0);
        QVERIFY(gif.frame(-1).isNull());
        // Loading again starts over at frame 0.
        QVERIFY(gif.loadFromData(twoFrames()));
        QCOMPARE(gif.currentFrame(), 0);
    }

    // The same stored sprite must load under any letter case of its name, always 80 × 93 with 8
    // frames.
    void assetsAreFoundWhateverTheCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as the program writes it") << QStringLiteral("ZStepRight");
        QTest::newRow("as stored") << QStringLiteral("ZSTEPRIGHT");
        QTest::newRow("lower case") << QStringLiteral("zstepright");
        QTest::newRow("mixed") << QStringLiteral("zStEpRiGhT");
    }

    void assetsAreFoundWhateverTheCase()
    {
        QFETCH(QString, name);
        AnimatedImage gif;
        QVERIFY2(gif.loadAsset(name), qPrintable(gif.errorString()));
        QCOMPARE(gif.size(), QSize(80, 93));
        QCOMPARE(gif.frameCount(), 8);
    }

    // A failed asset load clears frames from the earlier successful load, and its error text names
    // the missing asset.
    void missingAssetIsAnError()
    {
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(twoFrames()));
        QVERIFY(!gif.loadAsset(u"ZStepSideways"));
        QVERIFY(gif.isNull());
        QVERIFY(gif.errorString().contains(QStringLiteral("ZStepSideways")));
        QVERIFY(!gif.loadAsset(u""));
        QString error;
        QVERIFY(loadBitmapAsset(u"NoSuchPicture", &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    // Byte offsets follow the GIF layout: a 13-byte header whose bytes 6 to 9 hold screen width
    // and height, then the 4-colour global table of 12 bytes, then the first control block of 8
    // bytes.
    void brokenData_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = twoFrames();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a picture at all, just words");
        QTest::newRow("header only") << QByteArray("GIF89a");
        QTest::newRow("png signature") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

        QByteArray zeroScreen = good;
        zeroScreen[6] = zeroScreen[7] = zeroScreen[8] = zeroScreen[9] = 0;
        QTest::newRow("zero screen") << zeroScreen;
        QByteArray hugeScreen = good;
        hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = char(0xff);
        QTest::newRow("huge screen") << hugeScreen;

        // The first image descriptor follows the header, the 4-colour table and one extension.
        const int descriptor = good.indexOf(char(0x2c), 13 + 12 + 8);
        QByteArray zeroImage = good;
        zeroImage[descriptor + 5] = zeroImage[descriptor + 6] = 0;
        QTest::newRow("zero-width image") << zeroImage;
        QByteArray hugeImage = good;
        hugeImage[descriptor + 5] = hugeImage[descriptor + 6] = char(0xff);
        hugeImage[descriptor + 7] = hugeImage[descriptor + 8] = char(0xff);
        QTest::newRow("huge image") << hugeImage;

        // Drops the 12 table bytes and clears the top bit of the header's flag byte, so the file
        // declares no global table and none is present.
        QByteArray noTable = good.left(13) + good.mid(13 + 12);
        noTable[10] = char(noTable[10] & 0x7f);
        QTest::newRow("no colour table") << noTable;

        QByteArray shortControl = good;
        // Byte 2 of the control block is its length, normally 4.
        shortControl[13 + 12 + 2] = 3; // a graphic control block of 3 bytes
        QTest::newRow("malformed control block") << shortControl;

        QByteArray strangeRecord = good;
        // The last byte is the trailer; any other record type there must be refused.
        strangeRecord[strangeRecord.size() - 1] = char(0x99);
        QTest::newRow("unknown record") << strangeRecord;

        QTest::newRow("no image") << GifBuilder(2, 2, Palette).control(5).finish();
    }

    // Each case first loads a good file, so a refusal must also drop the frames already held:
    // frame count 0 and a null current image.
    void brokenData()
    {
        QFETCH(QByteArray, data);
        AnimatedImage gif;
        QVERIFY(gif.loadFromData(twoFrames()));
        QVERIFY(!gif.loadFromData(data));
        QVERIFY(!gif.errorString().isEmpty());
        QVERIFY(gif.isNull());
        QCOMPARE(gif.frameCount(), 0);
        QVERIFY(gif.currentImage().isNull());
    }

    // Every prefix is refused, down to the empty one and up to a file missing only its last byte;
    // the final load of the whole file shows the refusals come from the cut alone.
    void everyTruncationIsRefused()
    {
        const QByteArray good = twoFrames();
        for (int length = 0; length < good.size(); ++length) {
            AnimatedImage gif;
            QVERIFY2(!gif.loadFromData(good.left(length)), qPrintable(QString::number(length)));
            QVERIFY(!gif.errorString().isEmpty());
        }
        AnimatedImage whole;
        QVERIFY(whole.loadFromData(good));
    }

    void realAssetsSurviveDamage()
    {
        // Truncations and flipped bytes of a real sprite: the reader either
        // refuses them or gives a consistent image, and never crashes.
        const QByteArray sprite = assetData(u"ZJumpDown");
        QVERIFY(!sprite.isEmpty());
        // A fixed seed makes the 400 rounds identical on every run, so a failing round can be
        // reproduced.
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
            return seed = seed * 1664525u + 1013904223u;
        };
        for (int round = 0; round < 400; ++round) {
            QByteArray damaged = sprite;
            // Even rounds cut the sprite to a length below its full size; odd rounds overwrite
            // four random positions with the top byte of the next value.
            if (round % 2 == 0) {
                damaged.truncate(int(next() % std::uint32_t(sprite.size())));
            } else {
                for (int i = 0; i < 4; ++i)
                    damaged[int(next() % std::uint32_t(sprite.size()))] = char(next() >> 24);
            }
            AnimatedImage gif;
            // A damaged file may still load; if it does, it needs at least one frame, and every
            // frame must have the screen size.
            if (gif.loadFromData(damaged)) {
                QVERIFY(gif.frameCount() > 0);
                for (int i = 0; i < gif.frameCount(); ++i)
                    QCOMPARE(gif.frame(i).size(), gif.size());
            } else {
                QVERIFY(gif.isNull());
                QVERIFY(!gif.errorString().isEmpty());
            }
        }
    }
};

// The tests only read QImage pixels and raw bytes, so a core application without a GUI runs them.
QTEST_GUILESS_MAIN(TestAnimatedImage)
#include "tst_animatedimage.moc"
