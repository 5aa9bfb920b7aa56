#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

// What the generator produces: animations (written as GIFs) and stills
// (written as PNGs), each under its stored, upper-case name.
struct Animation {
    QString name;
    std::vector<QImage> frames; // ARGB32_Premultiplied, all the same size
    int delayCs = 0;            // per frame, in hundredths of a second
};

struct Still {
    QString name;
    QImage image;
};

// A new transparent canvas.
QImage blankCanvas(int width, int height);

// Reports a defect in a drawn picture (art cut off at an edge, text leaving
// its bubble); any report makes the generator, and so the build, fail.
void reportArtProblem(const QString& message);
int artProblemCount();

// Actor sprites, in the order of the anchor table.
std::vector<Animation> actorSprites();
// The face of the character for the application icon, drawn at size × size.
QImage appIcon(int size);

std::vector<Animation> thoughtBubbles();

QImage fieldPaper();     // "Canva"
QImage landscapeStrip(); // the top of the main window
QImage bottomPanel();    // bottomPanel
std::vector<Still> notepadEdges();
std::vector<Still> buttonGlyphs();

// Review pictures, written beside the build, never embedded.
QImage contactSheet(const std::vector<Animation>& animations, const std::vector<Still>& stills);
QImage mockComposition(const std::vector<Animation>& animations, const std::vector<Still>& stills);
