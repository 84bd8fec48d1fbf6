#pragma once

#include <memory>
#include <vector>

class Highlight;
class HighlightProtocol;
class Playlist;
class PlaylistHighlight;
class ProjectDocument;
class Row;

// Sending one highlight into a playlist from the buttons of the project and review windows. Into a stand-alone
// playlist the media come along: project highlights and items through the playlist's import (their footage cut
// into its package), items of another stand-alone package with their video, still-frame and title-slide files.
// Main thread.
class PlaylistButtons {
public:
    PlaylistButtons() = delete;

    // A timeline highlight made again from a project's item, on a row of its own that no timeline lists (added
    // to `rows`, which the caller keeps while it uses the highlight): its times, comment, events, still frames,
    // drawings and the project's matching layout.
    static std::shared_ptr<Highlight> timelineHighlight(
        const PlaylistHighlight& item, ProjectDocument& project, std::vector<std::shared_ptr<Row>>& rows);
    // Adds as it stands: a timeline highlight as a new item, a playlist item as a copy with its still frames; into
    // `group` last, else at `index` (or at the end with `append`); the playlist saves.
    static void addHighlightToPlaylist(const std::shared_ptr<HighlightProtocol>& highlight, int index, bool append,
        const std::shared_ptr<PlaylistHighlight>& group, const std::shared_ptr<Playlist>& playlist);
    // The clip a review window plays into `target` (and `group`), by what it is and where it goes.
    static void addHighlights(const std::shared_ptr<HighlightProtocol>& clip, const std::shared_ptr<Playlist>& target,
        const std::shared_ptr<PlaylistHighlight>& group);
};
