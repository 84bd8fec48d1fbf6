#pragma once

#include "drawing/DrawingEnumeration.h"

// The outline of a zoom lens, stored as "zoomShape".
enum class DrawingObjectZoomShape {
    oval = 0,
    rect = 1,
};

inline std::optional<DrawingObjectZoomShape> drawingObjectZoomShapeFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectZoomShape, DrawingObjectZoomShape::rect>(raw);
}
