#pragma once

#include <optional>

// The kinds of element of a title-slide layout, with the raw values of their dictionary form (1 belongs to none).
enum class PlaylistTitleSlideLayoutType { Title = 0, Subtitle = 2, Text = 3, Logo = 4, Margins = 5, Image = 6 };

inline std::optional<PlaylistTitleSlideLayoutType> titleSlideLayoutType(long long raw)
{
    switch (raw) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return static_cast<PlaylistTitleSlideLayoutType>(raw);
    default:
        return std::nullopt;
    }
}
