#pragma once

#include "timeline/SearchReplace.h"

#include <QString>

#include <memory>
#include <vector>

class Playlist;
class PlaylistEvent;
class PlaylistHighlight;

// What a replace would change in a playlist: the items whose name, comment or (for headers) group name matches
// and the matching untimed and timed events, each once.
struct PlaylistReplacement {
    std::vector<std::shared_ptr<PlaylistHighlight>> names;
    std::vector<std::shared_ptr<PlaylistHighlight>> comments;
    std::vector<std::shared_ptr<PlaylistEvent>> events;
    std::vector<std::shared_ptr<PlaylistEvent>> timedEvents;
    std::vector<std::shared_ptr<PlaylistHighlight>> groupNames;

    bool empty() const
    {
        return names.empty() && comments.empty() && events.empty() && timedEvents.empty() && groupNames.empty();
    }
};

// The search of a playlist: which parts of the items it looks at, read from the settings when it is made, and the
// replace over them. Matching is the base's plain-text rule. `onlyInSelection` has no meaning for a playlist and
// is never consulted. Main thread only.
class PlaylistSearchReplace : public SearchReplace {
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    using EventList = std::vector<std::shared_ptr<PlaylistEvent>>;
    enum class EventKind { untimed, timed };

    explicit PlaylistSearchReplace(std::weak_ptr<SearchReplaceDelegate> playlist);

    bool searchHighlightNames = true;
    bool searchHighlightComments = false;
    bool searchEvents = true;
    bool searchTimedEvents = true;
    bool searchGoupNames = true;

    // The items of the whole tree, headers included, each once, that match the query in the parts the switches
    // select; none without a query. The caller decides whether a search runs.
    ItemList matchingItems(const ItemList& topLevel) const;
    // One item alone: its name (a header's under group names), comment and, for a clip, its events.
    bool matchesItem(const PlaylistHighlight& item) const;

    // The non-header items of the trees whose name (comment) matches; none when the switch is off.
    ItemList itemsWithMatchingName(const ItemList& items) const;
    ItemList itemsWithMatchingComment(const ItemList& items) const;
    // The clips of the trees with at least one matching event of `kind`, and those events; none when its switch is
    // off. Events of headers, images and title slides are never searched.
    std::pair<ItemList, EventList> eventMatches(const ItemList& items, EventKind kind) const;

    // Replaces `query` by `replacement` in the playlist's matches after asking: an empty query is refused, an empty
    // replacement and then the counts are confirmed, "Nothing to replace..." is told when nothing matches. The
    // changes are one undo step ("replace") of the playlist's document; a completed replace ends the search, a
    // refusal or a No leaves it running. The questions are modal.
    void replace(const QString& query, const QString& replacement, const std::shared_ptr<Playlist>& playlist);

    // What replacing the current query would change in the whole playlist (not what a view shows).
    PlaylistReplacement collectReplacements(const Playlist& playlist) const;
    QString confirmationText(const QString& replacement, const PlaylistReplacement& found) const;
    // Applies `found` as one undo step named "replace" of the playlist's undo manager (without one, no undo).
    void applyReplacements(Playlist& playlist, const QString& replacement, const PlaylistReplacement& found) const;

private:
    // The changes themselves, each through the item's undoable edit.
    void applyEach(const QString& replacement, const PlaylistReplacement& found) const;
};
