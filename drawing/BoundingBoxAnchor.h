#pragma once

#include <QCursor>

#include <optional>

// The handle of a selection box that the mouse grabs: the eight resize handles of a box, and the points of
// drawings. Never stored.
enum class BoundingBoxAnchor { N, S, E, W, NE, NW, SW, SE, startPoint, endPoint, controlPoint, threeD, movePlayer };

// The cursor shown over a handle: the application's resize cursor of the handle's direction for the eight box
// handles, the crosshair for the points of drawings, pictures of a tilted box and of a walking player for the 3D
// and move-player handles (hot spot (15, 15)). Each is made once and shared; main thread only.
QCursor boundingBoxAnchorCursor(BoundingBoxAnchor anchor);
// The resize cursor of a box handle turned by `rotation` (radians, clockwise on screen): the nearest of the eight
// directions. Nothing for the other anchors.
std::optional<QCursor> boundingBoxResizeCursor(BoundingBoxAnchor anchor, double rotation);
