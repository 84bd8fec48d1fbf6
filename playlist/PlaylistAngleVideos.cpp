/*
 * Flattens the item tree first and then walks the flat list once, so the videos follow the items'
 * depth-first order. Nothing removes duplicates: a video listed by two items appears twice.
 */
#include "playlist/PlaylistAngleVideos.h"

#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "video/Angles.h"

std::vector<std::shared_ptr<AngleVideo>> playlistAngleVideos(const std::vector<std::shared_ptr<PlaylistHighlight>>& items)
{
    std::vector<std::shared_ptr<PlaylistHighlight>> flat;
    flattenPlaylistItems(items, false, flat);
    std::vector<std::shared_ptr<AngleVideo>> videos;
    for (const auto& item : flat) {
        if (item->type != PlaylistHighlightItemType::Highlight || !item->standaloneAngles)
            continue;
        // Held in a local so that both iterators below come from one list.
        const auto own = item->standaloneAngles->allVideos();
        videos.insert(videos.end(), own.begin(), own.end());
    }
    return videos;
}
