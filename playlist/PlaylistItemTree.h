#pragma once

#include <QStringList>

#include <memory>
#include <vector>

class PlaylistHighlight;

// Appends, depth first in list order, every non-header item of `items` and below; headers too, before their
// descendants, with `keepHeaders`.
void flattenPlaylistItems(const std::vector<std::shared_ptr<PlaylistHighlight>>& items, bool keepHeaders,
    std::vector<std::shared_ptr<PlaylistHighlight>>& out);

// Adds `item` and, for a header, its descendants to `first` without duplicates; `item` itself also to `second`
// with `alsoSecond`. An item already in `first` adds nothing.
void collectPlaylistItemsWithChildren(const std::shared_ptr<PlaylistHighlight>& item, bool alsoSecond,
    std::vector<std::shared_ptr<PlaylistHighlight>>& first, std::vector<std::shared_ptr<PlaylistHighlight>>& second);

// The video and picture file names of the items and their trees, for the stand-alone package's clean-up.
QStringList playlistPackageFileNames(const std::vector<std::shared_ptr<PlaylistHighlight>>& items);

// The items that lie inside no other listed header, each once, in list order (a selection, parents first).
std::vector<std::shared_ptr<PlaylistHighlight>> topmostPlaylistItems(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& items);

// Rows of `items`: 1 for each non-header; a header counts 1 with `includeFolders`, and its children as well when it
// is expanded or with `includeCollapsed`.
int countPlaylistRows(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& items, bool includeCollapsed, bool includeFolders);
