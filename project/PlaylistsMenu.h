#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Playlist;
class PlaylistHighlight;

// One entry of a menu that sends something to a playlist: the playlist, or one of its group headers, with the
// caller's tag; windows turn the list into their menu.
struct PlaylistMenuEntry {
    bool separator = false;
    QString title;
    std::weak_ptr<Playlist> playlist;
    // The group header the entry stands for; none for the playlist itself.
    std::weak_ptr<PlaylistHighlight> header;
    std::optional<int> tag;
    std::vector<PlaylistMenuEntry> submenu;
};
using PlaylistMenu = std::vector<PlaylistMenuEntry>;

// The open stand-alone playlists by name (an untitled one as "Standalone playlist"), for windows without a project.
PlaylistMenu standalonePlaylistsMenu(std::optional<int> tag = std::nullopt);
