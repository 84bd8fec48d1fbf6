#pragma once

#include "drawing/DrawingEnumeration.h"

// How a fill/stroke shape paints its area, stored as "drawType".
enum class DrawingObjectDrawType {
    filled = 0,
    stroke = 1,
    inverted = 2,
    crossHatched = 3,
};

inline std::optional<DrawingObjectDrawType> drawingObjectDrawTypeFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectDrawType, DrawingObjectDrawType::crossHatched>(raw);
}
