/*
 * Finds text in a playlist's item names, comments, events and group names, and replaces it after
 * confirmation. Preferences read at construction set which of these fields count. A replacement
 * first reduces the tree to the matching items, sorts the matches by field into one record, shows
 * their counts, and then edits exactly the collected objects. All edits of one run share one undo
 * group and one save.
 */
#include "playlist/PlaylistSearchReplace.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

using PlaylistSearchItems = PlaylistSearchReplace::ItemList;

// The non-header items of the trees, each once, in tree order.
PlaylistSearchItems playlistSearchLeaves(const PlaylistSearchItems& items)
{
    PlaylistSearchItems flat;
    flattenPlaylistItems(items, false, flat);
    std::unordered_set<const PlaylistHighlight*> seen;
    // Repeats do occur: when a group and a clip inside it both match, matchingItems lists both,
    // and flattening the group yields the clip a second time. Without this the clip would be
    // counted and renamed twice.
    std::erase_if(flat, [&](const auto& item) { return !seen.insert(item.get()).second; });
    return flat;
}

bool playlistSearchIsHeader(const PlaylistHighlight& item)
{
    return item.type == PlaylistHighlightItemType::Header;
}

} // namespace

PlaylistSearchReplace::PlaylistSearchReplace(std::weak_ptr<SearchReplaceDelegate> playlist)
    : SearchReplace(std::move(playlist))
{
    using Options = PreferenceIdentifier::SearchReplace::Playlist;
    // The second argument applies while nothing is stored: everything is searched except comments.
    searchHighlightNames = Preferences::getBool(Options::PlaylistSearchReplaceSearchHighlightNames, true);
    searchHighlightComments = Preferences::getBool(Options::PlaylistSearchReplaceSearchHighlightComments, false);
    searchEvents = Preferences::getBool(Options::PlaylistSearchReplaceSearchEvents, true);
    searchTimedEvents = Preferences::getBool(Options::PlaylistSearchReplaceSearchTimedEvents, true);
    searchGoupNames = Preferences::getBool(Options::PlaylistSearchReplaceSearchGoupNames, true);
}

// A header is judged by its group name alone, not by what it contains. Other items pass on the
// first field that is switched on and matches; events count only for items of type Highlight.
bool PlaylistSearchReplace::matchesItem(const PlaylistHighlight& item) const
{
    if (playlistSearchIsHeader(item))
        return searchGoupNames && matches(item.name());
    if (searchHighlightNames && matches(item.name()))
        return true;
    if (searchHighlightComments && item.comment() && matches(*item.comment()))
        return true;
    if (item.type != PlaylistHighlightItemType::Highlight || (!searchEvents && !searchTimedEvents))
        return false;
    // Whether an event has a time decides which of the two switches applies to it.
    return std::any_of(item.events().begin(), item.events().end(),
        [&](const auto& event) { return (event->time ? searchTimedEvents : searchEvents) && matches(event->name); });
}

// The result is a flat list in tree order, in which a matching group does not bring along children
// that do not match themselves. A missing or empty search text matches nothing.
PlaylistSearchItems PlaylistSearchReplace::matchingItems(const ItemList& topLevel) const
{
    PlaylistSearchItems result;
    if (!searchString() || searchString()->isEmpty())
        return result;
    PlaylistSearchItems all;
    flattenPlaylistItems(topLevel, true, all);
    // One test per item is the union of the five criteria; an item listed twice counts once.
    std::unordered_set<const PlaylistHighlight*> seen;
    for (const auto& item : all) {
        if (matchesItem(*item) && seen.insert(item.get()).second)
            result.push_back(item);
    }
    return result;
}

// Headers never appear in the result, because the search runs over leaves; collectReplacements
// gathers group names separately.
PlaylistSearchItems PlaylistSearchReplace::itemsWithMatchingName(const ItemList& items) const
{
    PlaylistSearchItems found;
    if (!searchHighlightNames || !searchString())
        return found;
    for (const auto& item : playlistSearchLeaves(items)) {
        if (matches(item->name()))
            found.push_back(item);
    }
    return found;
}

PlaylistSearchItems PlaylistSearchReplace::itemsWithMatchingComment(const ItemList& items) const
{
    PlaylistSearchItems found;
    if (!searchHighlightComments || !searchString())
        return found;
    for (const auto& item : playlistSearchLeaves(items)) {
        if (item->comment() && matches(*item->comment()))
            found.push_back(item);
    }
    return found;
}

// Returns the clips with at least one match and, beside them, the matching events themselves.
// `kind` selects both the preference to obey and the events to look at, so each call covers either
// timed or untimed events.
std::pair<PlaylistSearchItems, PlaylistSearchReplace::EventList> PlaylistSearchReplace::eventMatches(
    const ItemList& items, EventKind kind) const
{
    std::pair<PlaylistSearchItems, EventList> found;
    const bool timed = kind == EventKind::timed;
    if (!(timed ? searchTimedEvents : searchEvents) || !searchString())
        return found;
    std::unordered_set<const PlaylistEvent*> seen;
    for (const auto& item : playlistSearchLeaves(items)) {
        if (item->type != PlaylistHighlightItemType::Highlight)
            continue;
        bool any = false;
        for (const auto& event : item->events()) {
            // The insert stands last so that only matching events are recorded as seen; it fails
            // for an event already collected, which keeps each one single in the list.
            if (event->time.has_value() == timed && matches(event->name) && seen.insert(event.get()).second) {
                found.second.push_back(event);
                any = true;
            }
        }
        if (any)
            found.first.push_back(item);
    }
    return found;
}

// ---------------------------------------------------------------- replacing

void PlaylistSearchReplace::replace(
    const QString& query, const QString& replacement, const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist)
        return;
    if (!confirmStart(query, replacement,
            localized("Do you want to replace '%@' with nothing, this may cause the system to remove elements if "
                      "the name becomes empty?",
                "find replace", query)))
        return;
    // Collected once, before the question: the counts the user confirms are those of the very
    // objects changed afterwards. Declining returns with the playlist untouched.
    const PlaylistReplacement found = collectReplacements(*playlist);
    if (found.empty()) {
        tellNothingToReplace();
        return;
    }
    if (!Functions::confirm(confirmationText(replacement, found)))
        return;
    applyReplacements(*playlist, replacement, found);
    stop();
}

// One item can land in several lists. With names and comments switched on, a clip with the text in
// both adds one to each count.
PlaylistReplacement PlaylistSearchReplace::collectReplacements(const Playlist& playlist) const
{
    PlaylistReplacement found;
    if (!searchString() || searchString()->isEmpty())
        return found;
    const PlaylistSearchItems matching = matchingItems(playlist.storedHighlights());
    found.names = itemsWithMatchingName(matching);
    found.comments = itemsWithMatchingComment(matching);
    found.events = eventMatches(matching, EventKind::untimed).second;
    found.timedEvents = eventMatches(matching, EventKind::timed).second;
    // The helpers above drop headers, so matching groups are picked from the list directly.
    if (searchGoupNames) {
        for (const auto& item : matching) {
            if (playlistSearchIsHeader(*item) && matches(item->name()))
                found.groupNames.push_back(item);
        }
    }
    return found;
}

QString PlaylistSearchReplace::confirmationText(const QString& replacement, const PlaylistReplacement& found) const
{
    const auto count = [](const auto& list) { return QString::number(qulonglong(list.size())); };
    // The arguments fill the placeholders in order, so their sequence must follow the text: search
    // text, replacement, then the five counts.
    return localized("Are you sure you want to replace %@ with %@ in the selected highlights:\n\n%@ highlight "
                     "names\n%@ highlight comments\n%@ highlight events\n%@ highlight timed events\n%@ group names",
        "find replace playlist, args in order: find text, replace text, highlight names count, highlight comment "
        "count, highlight events count, highlight times events count, group names",
        searchString().value_or(QString()), replacement, count(found.names), count(found.comments), count(found.events),
        count(found.timedEvents), count(found.groupNames));
}

void PlaylistSearchReplace::applyReplacements(
    Playlist& playlist, const QString& replacement, const PlaylistReplacement& found) const
{
    // Without an undo manager the edits still run, only without a group around them.
    UndoManager* undoManager = playlist.undoManager();
    if (undoManager)
        undoManager->beginUndoGrouping();

    // Each change goes through the item's undoable edit ("Change highlight name", "Change highlight comment",
    // "update events"), so that one undo of the group gives everything back and redo needs nothing of its own; the
    // playlist saves once for all of them.
    playlist.changeWithOneSave([&] { applyEach(replacement, found); });

    if (undoManager) {
        undoManager->setActionName(localized("replace", "Replace"));
        undoManager->endUndoGrouping();
    }
}

void PlaylistSearchReplace::applyEach(const QString& replacement, const PlaylistReplacement& found) const
{
    for (const auto* list : { &found.names, &found.groupNames }) {
        for (const auto& item : *list)
            item->rename(replaceOccurrences(item->name(), replacement));
    }
    for (const auto& item : found.comments) {
        if (item->comment())
            item->setComment(replaceOccurrences(*item->comment(), replacement));
    }
    // The matched events of one clip are renamed in one new list of copies, each at the place it held.
    std::map<PlaylistHighlight*, std::pair<std::shared_ptr<PlaylistHighlight>, std::vector<const PlaylistEvent*>>>
        eventsByClip;
    // The map is sorted by pointer value, which differs from run to run. This list keeps the order
    // in which clips were first met, so edits and their undo steps follow the order of the
    // matches.
    std::vector<PlaylistHighlight*> clipOrder;
    // Both event lists are merged per clip before anything is changed. A clip with one untimed and
    // one timed match therefore gets a single setEvents call that covers both.
    for (const auto* list : { &found.events, &found.timedEvents }) {
        for (const auto& event : *list) {
            // An event refers to its clip weakly; if the clip is gone there is nothing left to
            // rename.
            auto clip = event->highlight.lock();
            if (!clip)
                continue;
            auto& entry = eventsByClip[clip.get()];
            // A null pointer means operator[] has just created the entry. Storing the clip here
            // also keeps the raw pointer used as key valid through the second loop.
            if (!entry.first) {
                entry.first = clip;
                clipOrder.push_back(clip.get());
            }
            entry.second.push_back(event.get());
        }
    }
    for (PlaylistHighlight* key : clipOrder) {
        const auto& [clip, matched] = eventsByClip[key];
        PlaylistHighlight::EventList renamed;
        renamed.reserve(clip->events().size());
        for (const auto& event : clip->events()) {
            // Compares by identity, not by name. If only timed events are searched and "Goal"
            // becomes "Shot", an untimed "Goal" and a "Goal" at 12.0 give "Goal" and "Shot" at
            // 12.0.
            const bool hit = std::find(matched.begin(), matched.end(), event.get()) != matched.end();
            renamed.push_back(std::make_shared<PlaylistEvent>(
                hit ? replaceOccurrences(event->name, replacement) : event->name, event->time, clip));
        }
        clip->setEvents(std::move(renamed));
        // Dropped after the new events are set, so that it cannot be filled again from the old
        // ones in between.
        if (auto* standalone = clip->playlistDocument())
            standalone->dropEventViewerCache();
    }
}
