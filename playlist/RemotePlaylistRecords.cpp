/*
 * Builds the records sent to companion apps from live playlist objects. playlistSummary flattens
 * the item tree into a list, turns each item into a plain record and each record into a variant,
 * while the tree survives through the parent's uuid in the record.
 */
#include "playlist/RemotePlaylistRecords.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "remote/RemoteRecordCoding.h"

#include <algorithm>

RemotePlaylistHighlight remotePlaylistHighlightOf(const PlaylistHighlight& item)
{
    RemotePlaylistHighlight record;
    record.uuid = item.uuid;
    // An item at the top level leaves the parent at its default.
    if (const auto parent = item.parent())
        record.parent = parent->uuid;
    record.type = static_cast<std::int64_t>(item.type);
    record.name = item.name();
    record.color = item.color();
    // An item may run backwards: start 12 and end 8 are recorded as 8 to 12.
    record.start = std::min(item.start(), item.end());
    record.end = std::max(item.start(), item.end());
    record.comment = item.comment();
    record.events.reserve(item.events().size());
    for (const auto& event : item.events())
        record.events.push_back(RemoteEvent { event->name, event->time });
    return record;
}

QVariantMap playlistSummary(const Playlist& playlist, bool includeHighlights)
{
    QVariantMap summary {
        { QStringLiteral("uuid"), playlist.synchedPlaylist.uuid },
        { QStringLiteral("name"), playlist.name() },
        { QStringLiteral("accesslevel"), SyncedPlaylist::text(playlist.synchedPlaylist.accessLevel) },
    };
    // Without highlights the key is missing; with them, a playlist without items gives an empty
    // list.
    if (includeHighlights) {
        std::vector<std::shared_ptr<PlaylistHighlight>> items;
        flattenPlaylistItems(playlist.highlights(), true, items);
        QVariantList records;
        records.reserve(static_cast<qsizetype>(items.size()));
        for (const auto& item : items)
            records.append(ArchivedRemotePlaylistHighlight::toVariant(remotePlaylistHighlightOf(*item)));
        summary.insert(QStringLiteral("highlights"), records);
    }
    return summary;
}
