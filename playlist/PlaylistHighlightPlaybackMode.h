#pragma once

#include <cstdint>
#include <optional>

// How presentation mode plays a playlist item, stored as its raw value.
enum class PlaylistHighlightPlaybackMode : std::int64_t { Normal = 0, RepeatOnce = 1, Repeat = 2 };

// Nothing outside 0-2.
inline std::optional<PlaylistHighlightPlaybackMode> playlistHighlightPlaybackModeFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return PlaylistHighlightPlaybackMode(raw);
}
