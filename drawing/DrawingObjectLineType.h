#pragma once

#include "drawing/DrawingEnumeration.h"

// How a line is drawn, stored as "lineType".
enum class DrawingObjectLineType {
    solid = 0,
    dashed = 1,
    hidden = 2,
};

inline std::optional<DrawingObjectLineType> drawingObjectLineTypeFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectLineType, DrawingObjectLineType::hidden>(raw);
}
