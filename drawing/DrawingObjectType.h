#pragma once

#include "drawing/DrawingEnumeration.h"

// The kind of a drawing object, stored as "type" by its raw value (0 is never written). Each kind is described
// once, in DrawingKind.cpp.
enum class DrawingObjectType {
    none = 0,
    text = 1,
    line = 2,
    oval = 3,
    rect = 4,
    area = 5,
    freehand = 6,
    spotlight = 7,
    pointer = 8,
    spotlightConnector = 9,
    movePlayer = 10,
    zoom = 11,
    calloutPlayer = 12,
    quadrant = 13,
};

// The kinds of the table in DrawingKind.cpp and 0; any other raw value gives nothing.
std::optional<DrawingObjectType> drawingObjectTypeFromRaw(long long raw);
