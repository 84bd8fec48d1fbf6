#include "playlist/PlaylistSearchReplace.h"

#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

PlaylistSearchReplace::PlaylistSearchReplace(std::weak_ptr<SearchReplaceDelegate> playlist)
    : SearchReplace(std::move(playlist))
{
    using Options = PreferenceIdentifier::SearchReplace::Playlist;
    searchHighlightNames = Preferences::getBool(Options::PlaylistSearchReplaceSearchHighlightNames, true);
    searchHighlightComments = Preferences::getBool(Options::PlaylistSearchReplaceSearchHighlightComments, false);
    searchEvents = Preferences::getBool(Options::PlaylistSearchReplaceSearchEvents, true);
    searchTimedEvents = Preferences::getBool(Options::PlaylistSearchReplaceSearchTimedEvents, true);
    searchGoupNames = Preferences::getBool(Options::PlaylistSearchReplaceSearchGoupNames, true);
}

bool PlaylistSearchReplace::matchesItem(const PlaylistHighlight& item) const
{
    if (item.type == PlaylistHighlightItemType::Header)
        return searchGoupNames && matches(item.name());
    if (searchHighlightNames && matches(item.name()))
        return true;
    if (searchHighlightComments && item.comment() && matches(*item.comment()))
        return true;
    for (const auto& event : item.events()) {
        const bool wanted = event->time ? searchTimedEvents : searchEvents;
        if (wanted && matches(event->name))
            return true;
    }
    return false;
}

std::vector<std::shared_ptr<PlaylistHighlight>> PlaylistSearchReplace::matchingItems(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& topLevel) const
{
    std::vector<std::shared_ptr<PlaylistHighlight>> all;
    std::vector<std::shared_ptr<PlaylistHighlight>> result;
    if (!searching())
        return result;
    flattenPlaylistItems(topLevel, true, all);
    for (const auto& item : all) {
        if (matchesItem(*item))
            result.push_back(item);
    }
    return result;
}
