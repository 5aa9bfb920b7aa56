// Draws every picture of the program and writes it into the output folder:
// animations as GIFs, stills as PNGs, each under its stored upper-case name.
// A contact sheet and a mock-up of the main window go to the review folder.
//
//   assetgen <output folder> <review folder>

#include "Art.h"
#include "GifWriter.h"
#include "platform/AnimatedImage.h"
#include "platform/Assets.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

namespace {

bool writePng(const QString& path, const QImage& image)
{
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "assetgen: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the review pictures use fonts; the assets themselves are pure shapes.
    // It draws off screen only; never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: assetgen <output folder> <review folder>\n");
        return 2;
    }
    const QDir out(args[1]);
    const QDir review(args[2]);
    if (!QDir().mkpath(out.path()) || !QDir().mkpath(review.path())) {
        std::fprintf(stderr, "assetgen: cannot create the output folders\n");
        return 1;
    }

    const std::vector<Animation> sprites = actorSprites();
    const std::vector<Animation> bubbles = thoughtBubbles();

    std::vector<const Animation*> spriteSet;
    for (const Animation& a : sprites)
        spriteSet.push_back(&a);
    std::vector<const Animation*> bubbleSet;
    for (const Animation& a : bubbles)
        bubbleSet.push_back(&a);
    // One palette for all actor sprites keeps the character's colours identical in each.
    const GifPalette spritePalette = buildPalette(spriteSet);
    const GifPalette bubblePalette = buildPalette(bubbleSet);

    bool ok = true;
    std::vector<Animation> animations;
    for (const auto& [set, palette] :
         {std::pair{&sprites, &spritePalette}, std::pair{&bubbles, &bubblePalette}})
        for (const Animation& a : *set) {
            const QString path = out.filePath(a.name + QStringLiteral(".gif"));
            const QString error = writeGif(path, a, *palette);
            if (!error.isEmpty()) {
                std::fprintf(stderr, "assetgen: %s\n", qPrintable(error));
                ok = false;
                continue;
            }
            // Review what the program will show: the GIF as our own reader decodes it.
            QFile file(path);
            AnimatedImage decoded;
            if (!file.open(QIODevice::ReadOnly) || !decoded.loadFromData(file.readAll()) ||
                decoded.frameCount() != int(a.frames.size()) ||
                decoded.size() != a.frames.front().size() || decoded.delay(0) != a.delayCs * 10) {
                std::fprintf(stderr, "assetgen: %s does not read back as written %s\n",
                             qPrintable(path), qPrintable(decoded.errorString()));
                ok = false;
                continue;
            }
            Animation shown{a.name, {}, a.delayCs};
            for (int i = 0; i < decoded.frameCount(); ++i)
                shown.frames.push_back(decoded.frame(i));
            animations.push_back(std::move(shown));
        }

    std::vector<Still> stills;
    QImage canva = fieldPaper().convertToFormat(QImage::Format_RGB888); // 24-bit, no alpha
    stills.push_back({AssetName::FieldPaper.toString().toUpper(), canva});
    stills.push_back({AssetName::MainBackground.toString().toUpper(), landscapeStrip()});
    stills.push_back({AssetName::BottomPanel.toString().toUpper(), bottomPanel()});
    for (Still& s : notepadEdges())
        stills.push_back(std::move(s));
    for (Still& s : buttonGlyphs())
        stills.push_back(std::move(s));
    for (int size : AssetName::AppIconSizes)
        stills.push_back({AssetName::appIcon(size).toUpper(), appIcon(size)});
    for (const Still& s : stills)
        ok = writePng(out.filePath(s.name + QStringLiteral(".png")), s.image) && ok;

    ok = writePng(review.filePath(QStringLiteral("contact_sheet.png")),
                  contactSheet(animations, stills)) &&
         ok;
    ok = writePng(review.filePath(QStringLiteral("composition.png")),
                  mockComposition(animations, stills)) &&
         ok;
    return ok && artProblemCount() == 0 ? 0 : 1;
}
