#pragma once

#include <QCursor>

// The handle of a selection box that the mouse grabs: the eight resize handles of a box, and the points of
// drawings. Never stored.
enum class BoundingBoxAnchor { N, S, E, W, NE, NW, SW, SE, startPoint, endPoint, controlPoint, threeD, movePlayer };

// The cursor shown over a handle: a two-headed resize arrow along the handle's direction for the eight box handles
// (made once, hot spot in the middle), the crosshair for the points of drawings, pictures of a tilted box and of a
// walking player for the 3D and move-player handles (hot spot (15, 15)). Each is made once and shared; main thread
// only.
QCursor boundingBoxAnchorCursor(BoundingBoxAnchor anchor);
// The arrow image of a resize handle with its hot spot; a null pixmap for the other anchors.
QPixmap boundingBoxAnchorCursorImage(BoundingBoxAnchor anchor, QPoint* hotSpot = nullptr);
