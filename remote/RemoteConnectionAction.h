#pragma once

#include <QVariant>

#include <optional>

// The action codes of the remote link, grouped by hundreds: link control, project, highlights, rows, scheme,
// report, variables, notifications, playlists, capture and playback commands.
enum class RemoteConnectionAction {
    ping = 0,
    authenticate = 1,
    connected = 2,
    security = 3,
    checkRoundTrip = 4,
    project = 10,
    highlights = 100,
    highlightAdd = 101,
    highlightEdit = 102,
    highlightDelete = 103,
    highlightAddWatch = 110,
    rowEdit = 200,
    rowDelete = 201,
    highlightScheme = 300,
    report = 400,
    variables = 500,
    notification = 600,
    relayNotification = 601,
    playlists = 700,
    playlistAdd = 701,
    playlistEdit = 702,
    playlistDelete = 703,
    playlistRefresh = 704,
    playlistHighlightAdd = 711,
    playlistHighlightEdit = 712,
    playlistHighlightDelete = 713,
    playlistHighlightMove = 714,
    startCapture = 900,
    pauseCapture = 901,
    startPlayback = 902,
    pausePlayback = 903,
    restartLiveFeed = 904,
};

// Nothing for a code outside the table.
std::optional<RemoteConnectionAction> remoteConnectionActionFromCode(qint64 code);
// Only integer values (not texts, reals or booleans) name an action.
std::optional<RemoteConnectionAction> remoteConnectionActionFromValue(const QVariant& value);
inline int remoteConnectionActionCode(RemoteConnectionAction action)
{
    return static_cast<int>(action);
}
bool isRemotePlaylistAction(RemoteConnectionAction action);
