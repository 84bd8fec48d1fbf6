#pragma once

#include <cstdint>
#include <optional>

// The kind of a playlist item, stored as its raw value.
enum class PlaylistHighlightItemType : std::int64_t { Highlight = 0, Header = 1, Image = 2, TitleSlide = 3 };

// Nothing outside 0-3.
inline std::optional<PlaylistHighlightItemType> playlistHighlightItemTypeFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return PlaylistHighlightItemType(raw);
}
