#pragma once

#include <algorithm>

// The side the writer writes for a wanted one: its 4:2:0 pictures need even sides, at least 2.
inline int evenPictureSide(int side)
{
    return std::max(2, side / 2 * 2);
}
