/*
 * Turns the numbers a peer sends into actions and sorts out the playlist ones. A received value
 * first passes a type check, then a search of one table, so only a listed code becomes an
 * enumerator and anything else comes back empty.
 */
#include "remote/RemoteConnectionAction.h"

#include <algorithm>
#include <iterator>

namespace {

// An action left out here can still be sent by its code but is not recognised when received. The
// codes have gaps, such as 5 to 9, so a range check could not replace the list.
constexpr RemoteConnectionAction allRemoteActions[] = {
    RemoteConnectionAction::ping,
    RemoteConnectionAction::authenticate,
    RemoteConnectionAction::connected,
    RemoteConnectionAction::security,
    RemoteConnectionAction::checkRoundTrip,
    RemoteConnectionAction::project,
    RemoteConnectionAction::highlights,
    RemoteConnectionAction::highlightAdd,
    RemoteConnectionAction::highlightEdit,
    RemoteConnectionAction::highlightDelete,
    RemoteConnectionAction::highlightAddWatch,
    RemoteConnectionAction::rowEdit,
    RemoteConnectionAction::rowDelete,
    RemoteConnectionAction::highlightScheme,
    RemoteConnectionAction::report,
    RemoteConnectionAction::variables,
    RemoteConnectionAction::notification,
    RemoteConnectionAction::relayNotification,
    RemoteConnectionAction::playlists,
    RemoteConnectionAction::playlistAdd,
    RemoteConnectionAction::playlistEdit,
    RemoteConnectionAction::playlistDelete,
    RemoteConnectionAction::playlistRefresh,
    RemoteConnectionAction::playlistHighlightAdd,
    RemoteConnectionAction::playlistHighlightEdit,
    RemoteConnectionAction::playlistHighlightDelete,
    RemoteConnectionAction::playlistHighlightMove,
    RemoteConnectionAction::startCapture,
    RemoteConnectionAction::pauseCapture,
    RemoteConnectionAction::startPlayback,
    RemoteConnectionAction::pausePlayback,
    RemoteConnectionAction::restartLiveFeed,
};

} // namespace

std::optional<RemoteConnectionAction> remoteConnectionActionFromCode(qint64 code)
{
    // Compared as 64-bit numbers: narrowing the code to int first could turn 4294967296 into 0,
    // which is ping.
    const auto found = std::find_if(std::begin(allRemoteActions), std::end(allRemoteActions),
        [code](RemoteConnectionAction action) { return static_cast<qint64>(action) == code; });
    if (found == std::end(allRemoteActions))
        return std::nullopt;
    return *found;
}

std::optional<RemoteConnectionAction> remoteConnectionActionFromValue(const QVariant& value)
{
    // Tested before converting, because toLongLong would turn true into 1 (authenticate) and an
    // invalid value into 0 (ping).
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return remoteConnectionActionFromCode(value.toLongLong());
}

bool isRemotePlaylistAction(RemoteConnectionAction action)
{
    const int code = remoteConnectionActionCode(action);
    return code >= 700 && code < 800;
}
