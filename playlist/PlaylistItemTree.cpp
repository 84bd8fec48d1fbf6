#include "playlist/PlaylistItemTree.h"

#include "playlist/PlaylistHighlight.h"

#include <algorithm>

void flattenPlaylistItems(const std::vector<std::shared_ptr<PlaylistHighlight>>& items, bool keepHeaders,
    std::vector<std::shared_ptr<PlaylistHighlight>>& out)
{
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Header) {
            if (keepHeaders)
                out.push_back(item);
            flattenPlaylistItems(item->children(), keepHeaders, out);
        } else {
            out.push_back(item);
        }
    }
}

void collectPlaylistItemsWithChildren(const std::shared_ptr<PlaylistHighlight>& item, bool alsoSecond,
    std::vector<std::shared_ptr<PlaylistHighlight>>& first, std::vector<std::shared_ptr<PlaylistHighlight>>& second)
{
    if (std::find(first.begin(), first.end(), item) != first.end())
        return;
    first.push_back(item);
    if (alsoSecond)
        second.push_back(item);
    if (item->type == PlaylistHighlightItemType::Header) {
        for (const auto& child : item->children())
            collectPlaylistItemsWithChildren(child, false, first, second);
    }
}
