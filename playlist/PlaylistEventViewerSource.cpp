/*
 * Turns a playlist's item tree into a flat source for the event viewer, with one line per item,
 * opened by `beginLine` and closed by `endHighlight`.
 */
#include "playlist/PlaylistEventViewerSource.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"

EventViewerSource playlistEventViewerSource(const Playlist& playlist)
{
    EventViewerSource source;
    source.kind = EventViewerSource::Kind::playlist;
    std::vector<std::shared_ptr<PlaylistHighlight>> items;
    flattenPlaylistItems(playlist.highlights(), false, items);
    for (const auto& item : items) {
        source.beginLine(item->name(), item->color());
        source.addHighlight(item);
        for (const auto& event : item->events()) {
            // The time is tested for presence, not value: an event at 0 seconds still counts as
            // timed.
            source.addEvent(
                event->name, std::uint8_t((event->time ? EventViewerSource::timed : 0) | EventViewerSource::visible));
        }
        source.endHighlight();
    }
    return source;
}
