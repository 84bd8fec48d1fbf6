/*
 * Walks playlist trees to flatten them, gather selections, name package files and count visible
 * rows. flattenPlaylistItems is the shared traversal: it appends to the caller's vector without
 * clearing it, and the file name and topmost queries build on it. Items are told apart by
 * identity, not by content.
 */
#include "playlist/PlaylistItemTree.h"

#include "playlist/PlaylistHighlight.h"
#include "video/Angles.h"

#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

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
    // The early return covers `second` too: after header H with child a was collected, a call for
    // a with `alsoSecond` adds it to neither list.
    if (std::find(first.begin(), first.end(), item) != first.end())
        return;
    first.push_back(item);
    if (alsoSecond)
        second.push_back(item);
    if (item->type == PlaylistHighlightItemType::Header) {
        // Children pass false, so `second` receives only the item the caller named, while `first`
        // receives the whole tree.
        for (const auto& child : item->children())
            collectPlaylistItemsWithChildren(child, false, first, second);
    }
}

QStringList playlistPackageFileNames(const std::vector<std::shared_ptr<PlaylistHighlight>>& items)
{
    std::vector<std::shared_ptr<PlaylistHighlight>> flat;
    flattenPlaylistItems(items, false, flat);
    QStringList names;
    for (const auto& item : flat) {
        if (item->type == PlaylistHighlightItemType::Highlight && item->standaloneAngles) {
            for (const QString& url : item->standaloneAngles->videoURLs())
                names << QFileInfo(url).fileName();
        } else if (item->type == PlaylistHighlightItemType::Image && item->imageUUID) {
            // Only the UUID is put in upper case, the extension stays lower case; on a
            // case-sensitive file system the name must match exactly.
            names << item->imageUUID->toString(QUuid::WithoutBraces).toUpper() + ".png";
        }
    }
    return names;
}

std::vector<std::shared_ptr<PlaylistHighlight>> topmostPlaylistItems(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& items)
{
    std::vector<std::shared_ptr<PlaylistHighlight>> result;
    std::unordered_set<const PlaylistHighlight*> seen;
    std::vector<std::shared_ptr<PlaylistHighlight>> below;
    // With H holding a, the list {H, a, b, b} gives {H, b}. This relies on parents coming first:
    // in {a, H} both would stay.
    for (const auto& item : items) {
        if (!item || seen.contains(item.get()))
            continue;
        result.push_back(item);
        seen.insert(item.get());
        below.clear();
        // Headers are kept here so that a nested header listed on its own is recognised as covered
        // as well.
        flattenPlaylistItems(item->children(), true, below);
        for (const auto& child : below)
            seen.insert(child.get());
    }
    return result;
}

int countPlaylistRows(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& items, bool includeCollapsed, bool includeFolders)
{
    int count = 0;
    for (const auto& item : items) {
        if (!item)
            continue;
        if (item->type != PlaylistHighlightItemType::Header) {
            ++count;
            continue;
        }
        if (includeFolders)
            ++count;
        // An expanded header with two clips counts 3 with `includeFolders` and 2 without;
        // collapsed, it counts 1 or 0 unless `includeCollapsed` is set.
        if (item->state == 1 || includeCollapsed)
            count += countPlaylistRows(item->children(), includeCollapsed, includeFolders);
    }
    return count;
}
