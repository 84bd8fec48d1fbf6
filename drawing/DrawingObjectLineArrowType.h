#pragma once

#include "drawing/DrawingEnumeration.h"

// Where a line carries arrow heads, stored as "arrowType".
enum class DrawingObjectLineArrowType {
    none = 0,
    start = 1,
    end = 2,
    both = 3,
};

inline std::optional<DrawingObjectLineArrowType> drawingObjectLineArrowTypeFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectLineArrowType, DrawingObjectLineArrowType::both>(raw);
}
