#pragma once

#include <optional>

// Where a text sits in its box, row by row: 0-2 along the minimum-y edge, 3-5 in the middle, 6-8 along the
// maximum-y edge, each row left, centre, right.
enum class TextContextAlignment : int {
    minYLeft = 0,
    minYCenter = 1,
    minYRight = 2,
    middleLeft = 3,
    center = 4,
    middleRight = 5,
    maxYLeft = 6,
    maxYCenter = 7,
    maxYRight = 8,
};

inline std::optional<TextContextAlignment> textContextAlignment(long long rawValue)
{
    if (rawValue < 0 || rawValue > 8)
        return std::nullopt;
    return static_cast<TextContextAlignment>(rawValue);
}
