#pragma once

#include "timeline/SearchReplace.h"

#include <memory>
#include <vector>

class PlaylistHighlight;

// The search of a playlist: which parts of the items it looks at, read from the settings when it is made.
class PlaylistSearchReplace : public SearchReplace {
public:
    explicit PlaylistSearchReplace(std::weak_ptr<SearchReplaceDelegate> playlist);

    bool searchHighlightNames = true;
    bool searchHighlightComments = false;
    bool searchEvents = true;
    bool searchTimedEvents = true;
    bool searchGoupNames = true;

    // The items of the whole tree, headers included, each once, that match the running search in the parts the
    // switches select; none without a search.
    std::vector<std::shared_ptr<PlaylistHighlight>> matchingItems(
        const std::vector<std::shared_ptr<PlaylistHighlight>>& topLevel) const;
    bool matchesItem(const PlaylistHighlight& item) const;
};
