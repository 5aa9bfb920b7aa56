#pragma once

#include <QPointF>

class QPainter;

// Зіббо: a round orange critter with big eyes, little round ears, blue shoes
// and a long tail that ends in an inky brush tuft. The tuft is what draws the
// trail, so its tip is the sprite's anchor in every picture.
//
// All measures are pixels of the final sprite. The figure is placed by its
// ground point: the middle of the body, at the level of the shoe soles.

enum class View {
    Side,  // profile facing right (left is the mirror image)
    Front, // facing the viewer (facing down on the field)
    Back,  // seen from behind (facing up on the field)
};

enum class Mood {
    Happy,   // open smile
    Effort,  // jumping: determined, small open mouth
    Helpless // the refusal: raised brows, wobbly mouth
};

struct Pose {
    View view = View::Side;
    QPointF ground;      // ground point under the body
    double bob = 0;      // body, head and arms move up (negative) or down
    double crouch = 0;   // knees bend and the body sinks by this much
    double headSink = 0; // the head sinks into the shoulders (a shrug)
    // Feet, relative to the ground point: x along the body (side view: forward
    // is +x; front and back views: +x is the viewer's right), y toward the
    // viewer on the ground (front and back views only). lift raises a foot.
    QPointF nearFoot{2, 0}, farFoot{-2, 0};
    double nearLift = 0, farLift = 0;
    // Arm swing in degrees from hanging straight down; positive swings the hand
    // forward (side view) or outward (front and back views).
    double nearArm = 8, farArm = -8;
    double armLift = 0;     // raises the hands (front and back views)
    bool openHands = false; // palms up, for the shrug
    QPointF tailTip;        // where the tuft points, in sprite pixels
    double tailCurl = 0;    // small sway of the tail's middle
    double turn = 0;        // front view only: the face turns toward +x (0 to 0.5)
    Mood mood = Mood::Happy;
};

void drawFigure(QPainter& painter, const Pose& pose);

// The face alone, centred in a square of the given size (the app icon).
void drawFace(QPainter& painter, double size);
