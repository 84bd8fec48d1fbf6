#pragma once

#include "drawing/DrawingEnumeration.h"

// Where a sub-video window puts its drawing toolbar: the setting "drawingToolPosition".
enum class DrawingToolPosition { Default = 0, Left = 1, Right = 2 };

// Any stored value but 1 and 2 is the default place.
inline DrawingToolPosition drawingToolPositionFromRaw(long long raw)
{
    if (raw == 1)
        return DrawingToolPosition::Left;
    if (raw == 2)
        return DrawingToolPosition::Right;
    return DrawingToolPosition::Default;
}
