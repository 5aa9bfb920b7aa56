#pragma once

#include "field/Direction.h"
#include "field/FieldGeometry.h"

#include <QPoint>

class QImage;

// The trail of a step is drawn into a small bitmap while the actor walks and
// copied onto the field once the step is over. The starting node is the
// bitmap's pixel (TrailOrigin, TrailOrigin); white is see-through.
inline constexpr int TrailSize = 43;
inline constexpr int TrailOrigin = 20;

// Draws the segment of one animation frame: from `from` one (frameCount − 1)th
// of a node towards the facing, the black line on the path and the grey one
// beside it (one pixel up for a horizontal step, one left for a vertical
// one). Lines leave out their end point, where the next segment starts.
// Returns the end point, rounded to the nearest pixel, halves to even.
QPoint drawTrailSegment(QImage& trail, QPoint from, StepDelta delta, int frameCount);

// Copies every pixel of the trail that is not white onto `field` with the
// trail's top-left corner at `at`.
void copyTrail(const QImage& trail, QImage& field, QPoint at);
