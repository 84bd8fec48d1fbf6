#pragma once

#include "drawing/DrawingEnumeration.h"

// The look of a pointer, stored as "pointerType".
enum class DrawingObjectPointerType {
    hotzone = 0,
    arrow = 1,
    cross = 2,
};

inline std::optional<DrawingObjectPointerType> drawingObjectPointerTypeFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectPointerType, DrawingObjectPointerType::cross>(raw);
}
