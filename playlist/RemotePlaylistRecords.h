#pragma once

#include "remote/RemotePlaylistHighlight.h"

#include <QVariantMap>

class Playlist;
class PlaylistHighlight;

// The link's record of a playlist item: its identity, kind and parent group, its own name and colour, times
// ordered, comment and events.
RemotePlaylistHighlight remotePlaylistHighlightOf(const PlaylistHighlight& item);

// A shared playlist as the companion apps list it: "uuid" of its sharing record, "name", "accesslevel" and, with
// `includeHighlights`, "highlights": a record per item, groups before their children, depth first.
QVariantMap playlistSummary(const Playlist& playlist, bool includeHighlights);
