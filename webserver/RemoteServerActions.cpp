// What the remote server does with the actions of the companion apps it accepted. Every change goes through the
// project's model like the analyst's own (undo, refresh, and the row's announcement back to every device); what a
// device may not do, or sends malformed, changes nothing and is logged.

#include "webserver/RemoteServer.h"

#include "webserver/WebServer.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistItemTree.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "services/ColorExtensions.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

#include <cmath>
#include <limits>

namespace {

// Goes by the stored type and does not convert: a number, or a text such as "true", gives nullopt.
// Each caller then decides what a missing answer means: `addHighlights` takes it as false,
// `confirmConnection` ignores the whole message.
std::optional<bool> boolean(const QVariant& value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Takes the four integer types listed here and nothing else, so a double such as 3.0 or the text
// "3" counts as missing.
std::optional<qint64> integer(const QVariant& value)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int
        && value.typeId() != QMetaType::ULongLong && value.typeId() != QMetaType::UInt)
        return std::nullopt;
    return value.toLongLong();
}

// The action's numeric code as text. Log lines and request keys both use it, so a logged number is
// the code found at the start of the key.
QString actionName(RemoteConnectionAction action)
{
    return QString::number(remoteConnectionActionCode(action));
}

// What the device asks of the server for itself alone, as the key of its request: none for what is no request.
std::optional<QString> requestKey(RemoteConnectionAction action, const QVariantMap& payload)
{
    switch (action) {
    case RemoteConnectionAction::connected:
    case RemoteConnectionAction::checkRoundTrip:
    case RemoteConnectionAction::highlights:
    case RemoteConnectionAction::playlists:
        return actionName(action);
    // The playlist's UUID belongs to the key, so a device can have refreshes of several playlists
    // open together. A missing or unreadable UUID becomes the null UUID, which puts all such
    // requests under one key.
    case RemoteConnectionAction::playlistRefresh:
        // One playlist's refresh is not another's.
        return actionName(action) + QLatin1Char(' ')
            + recordUuid(payload.value(QStringLiteral("playlist"))).value_or(QUuid()).toString();
    default:
        return std::nullopt;
    }
}

} // namespace

// Handles one action from a device, after its gates in this order: the server sends, the
// connection has a shared secret, its rights cover the action, and a request gets its mark. Rights
// come before the mark so that a refused action does not take one of the device's request places.
void RemoteServer::handleAction(
    RemoteConnectionAction action, const QVariantMap& payload, const std::shared_ptr<RemoteConnection>& connection)
{
    if (!sends() || !connection || !connection->sharedSecret)
        return;
    if (!remoteConnectionSecurityAllows(connection->security(), action)) {
        logAbout(*connection, QStringLiteral("Dropped action %1 of %2: beyond its rights \"%3\"")
                .arg(actionName(action), peerText(connection->displayName.value_or(unknownName())),
                    remoteConnectionSecurityRaw(connection->security())));
        return;
    }
    // Two kinds of "nothing" must be kept apart here: nullopt means drop the action, while an
    // empty Request means the action asks for no answer and goes on into the switch.
    auto marked = markRequest(action, payload, *connection);
    if (!marked)
        return;
    Request request = std::move(*marked);
    switch (action) {
    // The request is lent, not moved, because `confirmConnection` gives a copy of it to each of
    // three senders. The other requests have one answer and are moved into it.
    case RemoteConnectionAction::connected:
        confirmConnection(connection, payload, request);
        return;
    case RemoteConnectionAction::checkRoundTrip:
        checkRoundTrip(connection, std::move(request));
        return;
    case RemoteConnectionAction::highlights:
        sendAllHighlights(connection, std::move(request));
        return;
    case RemoteConnectionAction::highlightAdd:
        addHighlights(payload, *connection);
        return;
    case RemoteConnectionAction::highlightEdit:
        editHighlight(payload, *connection);
        return;
    case RemoteConnectionAction::highlightDelete:
        // The device names the highlight by sending its whole record. An unreadable record, or a
        // project without a timeline, removes nothing.
        if (const auto record = ArchivedRemoteHighlight::fromVariant(payload.value(QStringLiteral("highlight")))) {
            if (const auto& timeline = m_document->timeline())
                timeline->removeRemoteHighlight(*record);
        }
        return;
    case RemoteConnectionAction::highlightAddWatch:
        addWatchHighlight(payload, *connection);
        return;
    // The connection goes along as the sender, so that `sendNotification` leaves it out and the
    // device does not get its own text back.
    case RemoteConnectionAction::relayNotification:
        if (const auto notification = recordText(payload.value(QStringLiteral("notification")))) {
            // Copied to every other device: a short text only.
            if (notification->size() > maximumNotificationLength)
                logAbout(*connection, QStringLiteral("Refused a notification of %1 characters").arg(notification->size()));
            else
                sendNotification(*notification, connection);
        }
        return;
    case RemoteConnectionAction::playlists:
        sendPlaylists(connection, std::move(request));
        return;
    // These six share one method because each must find its playlist first. Only the refresh has a
    // key in `requestKey`; the other five arrive with an empty request.
    case RemoteConnectionAction::playlistDelete:
    case RemoteConnectionAction::playlistRefresh:
    case RemoteConnectionAction::playlistHighlightAdd:
    case RemoteConnectionAction::playlistHighlightEdit:
    case RemoteConnectionAction::playlistHighlightDelete:
    case RemoteConnectionAction::playlistHighlightMove:
        editPlaylist(action, payload, connection, std::move(request));
        return;
    case RemoteConnectionAction::startCapture:
    case RemoteConnectionAction::pauseCapture:
    case RemoteConnectionAction::startPlayback:
    case RemoteConnectionAction::pausePlayback:
        controlTransport(action);
        return;
    default:
        // What only the application sends.
        return;
    }
}

// Returns an empty Request for an action without a key, nullopt for a request to be dropped, and
// otherwise a newly opened request that travels with the answer.
std::optional<RemoteServer::Request> RemoteServer::markRequest(
    RemoteConnectionAction action, const QVariantMap& payload, RemoteConnection& connection) const
{
    const auto key = requestKey(action, payload);
    if (!key)
        return Request();
    const QString dropped = QStringLiteral("Dropped request %1 of %2: ")
                                .arg(actionName(action), peerText(connection.displayName.value_or(unknownName())));
    // A repeat is dropped only while the first answer is still on its way; afterwards the same key
    // may be opened again. This keeps a device that asks faster than the link sends from piling up
    // equal snapshots.
    if (connection.isAnswering(*key)) {
        logAbout(connection, dropped + QStringLiteral("its answer to the same request has not left yet"));
        return std::nullopt;
    }
    // Counts the open requests under all keys, which bounds what differing keys can add up to,
    // such as refreshes of many playlists. With the maximum already open, the next one is refused.
    if (connection.unansweredRequests() >= RemoteConnection::maximumUnansweredRequests) {
        logAbout(connection, dropped + QStringLiteral("%1 of its requests are not answered yet")
                .arg(RemoteConnection::maximumUnansweredRequests));
        return std::nullopt;
    }
    // Opened only after both checks, so a dropped request leaves nothing open on the connection.
    return connection.openRequest(*key);
}

// The device reports how its connection attempt ended. True completes the connection and sends the
// first snapshots, false reports an error code, and a missing or non-boolean "connected" changes
// nothing.
void RemoteServer::confirmConnection(
    const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload, const Request& request)
{
    const auto connected = boolean(payload.value(QStringLiteral("connected")));
    if (!connected)
        return;
    if (*connected) {
        connection->setStatus(RemoteConnectionStatus::connected);
        m_webServer->setHasConnection(true);
        const auto address = recordText(payload.value(QStringLiteral("ip")));
        const auto port = integer(payload.value(QStringLiteral("port")));
        // The port is a condition only and is not stored. A port of -1, the value
        // `sendAuthenticateReply` writes when no web port is bound, leaves the remembered address
        // as it was.
        if (address && port && *port >= 0)
            m_webServer->setSuccesfullIp(*address);
        // The device's first picture of the project. Each of the three senders returns at once for
        // a watch, so a watch gets none of them here.
        sendAllHighlights(connection, request);
        sendVariables(connection, request);
        sendPlaylists(connection, request);
        return;
    }
    // A failure without an integer code is ignored entirely: no reply, no change of status.
    const auto code = integer(payload.value(QStringLiteral("error")));
    if (!code)
        return;
    connection->send(RemoteConnectionAction::authenticate);
    // The authenticate message above goes out for any code. Only a code the server knows is
    // recorded and sets the error status; an unknown one leaves the status alone, and the client
    // display is updated either way.
    if (const auto error = remoteConnectionErrorFromCode(*code)) {
        connection->recordError(*error, localizedDescription(*error));
        connection->setStatus(RemoteConnectionStatus::error);
    }
    postUpdateRemoteClients();
}

// Answers with half the time that passed since the last project message or authenticate reply
// marked by `markRoundTrip`. The mark is one for the whole server, and reading it clears it.
void RemoteServer::checkRoundTrip(const std::shared_ptr<RemoteConnection>& connection, Request request)
{
    // One project message answers one check.
    const auto since = std::exchange(m_roundTripTime, std::nullopt);
    // Without a mark there is nothing to measure: the mode was not one of the two that set it, or
    // an earlier check has used it. The device then gets no answer.
    if (!since)
        return;
    // Milliseconds to seconds, then halved for one direction: a check 240 ms after the mark gives
    // 240 / 1000 / 2 = 0.12 s. Both times are UTC, so a change of time zone or daylight saving
    // does not enter.
    const double delay = double(since->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 / 2.0;
    logAbout(*connection, QStringLiteral("Calculated roundTrip to be ") + QString::number(delay));
    connection->send(RemoteConnectionAction::checkRoundTrip, { { QStringLiteral("roundTrip"), delay } }, std::move(request));
}

// Takes either a list under "highlights" or one record under "highlight"; if both are present, the
// list wins.
void RemoteServer::addHighlights(const QVariantMap& payload, RemoteConnection& connection)
{
    const auto& timeline = m_document->timeline();
    if (!timeline)
        return;
    // Overlap must be asked for: a missing flag, or one that is not a boolean, counts as false.
    const bool allowOverlap = boolean(payload.value(QStringLiteral("overlapHighlight"))).value_or(false);
    std::vector<RemoteHighlight> received;
    const QVariant list = payload.value(QStringLiteral("highlights"));
    if (list.typeId() == QMetaType::QVariantList) {
        // Counted before any record is decoded, and too long a list is refused whole. Taking only
        // its beginning would leave the device believing that everything had arrived.
        if (list.toList().size() > maximumReceivedHighlights) {
            logAbout(connection, QStringLiteral("Refused %1 highlights from a device, more than %2")
                    .arg(list.toList().size())
                    .arg(maximumReceivedHighlights));
            return;
        }
        received = ArchivedRemoteHighlight::listFromVariant(list);
    } else if (auto one = ArchivedRemoteHighlight::fromVariant(payload.value(QStringLiteral("highlight")))) {
        received.push_back(std::move(*one));
    } else {
        return;
    }
    // The timeline's intake drops records that are no highlight (times that are no numbers, no row name).
    for (const auto& highlight : received)
        timeline->addRemoteHighlight(highlight, allowOverlap);
    // One refresh after the loop serves the whole batch, instead of one for each highlight.
    m_document->refreshTimeline(false);
}

// An edit is a removal followed by an addition, so the new record may name another row than the
// old one. Both records must be readable before anything is touched.
void RemoteServer::editHighlight(const QVariantMap& payload, RemoteConnection& connection)
{
    const auto& timeline = m_document->timeline();
    const auto before = ArchivedRemoteHighlight::fromVariant(payload.value(QStringLiteral("highlight")));
    const auto after = ArchivedRemoteHighlight::fromVariant(payload.value(QStringLiteral("newHighlight")));
    if (!timeline || !before || !after)
        return;
    // The old highlight goes only for a new one that can come.
    if (!std::isfinite(after->start) || !std::isfinite(after->end)) {
        logAbout(connection, QStringLiteral("Dropped an edit of a highlight: its new times are no numbers"));
        return;
    }
    // The old highlight is found by its row's name and its two times. If no row has that name, the
    // removal is skipped and the new highlight is still added.
    if (const auto row = timeline->rowNamed(before->name))
        row->removeHighlight(before->start, before->end);
    // Overlap is allowed whatever the payload says, unlike in `addHighlights`, where the device
    // decides.
    timeline->addRemoteHighlight(*after, true);
    m_document->refreshTimeline(false);
}

// The watch sends only a name, a color and two distances in time; the position comes from the
// server's own video. Any field missing or unreadable, or no video, means no highlight.
void RemoteServer::addWatchHighlight(const QVariantMap& payload, RemoteConnection& connection)
{
    const auto& timeline = m_document->timeline();
    const MainVideo* video = m_document->mainVideo();
    const auto name = recordText(payload.value(QStringLiteral("name")));
    const auto colorText = recordText(payload.value(QStringLiteral("color")));
    const auto color = colorText ? fromHex(*colorText) : std::nullopt;
    const auto before = recordNumber(payload.value(QStringLiteral("beforeTime")));
    const auto after = recordNumber(payload.value(QStringLiteral("afterTime")));
    if (!timeline || !video || !name || !color || !before || !after)
        return;
    // Checked before the arithmetic: an infinite or NaN distance would give a highlight without
    // usable times.
    if (!std::isfinite(*before) || !std::isfinite(*after)) {
        logAbout(connection, QStringLiteral("Dropped a watch's highlight: its times before and after are no numbers"));
        return;
    }
    const double now = video->currentTime();
    RemoteHighlight highlight;
    highlight.name = *name;
    highlight.color = *color;
    // With now = 100, before = 5 and after = 3, the highlight runs from 95 to 103. Negative
    // distances can swap the two ends: before = -5 and after = -10 give 105 and 90. Taking the
    // smaller as start and the larger as end keeps them in order.
    highlight.start = std::min(now - *before, now + *after);
    highlight.end = std::max(now - *before, now + *after);
    timeline->addRemoteHighlight(highlight, true);
    m_document->refreshTimeline(false);
}

// Looks only among the playlists the document offers for remote use, by their sync UUID. The
// returned pointer shares ownership, so the playlist stays alive during the edit.
std::shared_ptr<Playlist> RemoteServer::sharedPlaylist(const QVariant& value) const
{
    const auto wanted = recordUuid(value);
    if (!wanted)
        return nullptr;
    for (const auto& playlist : m_document->remotePlaylists()) {
        if (playlist && playlist->synchedPlaylist.uuid == *wanted)
            return playlist;
    }
    return nullptr;
}

void RemoteServer::editPlaylist(RemoteConnectionAction action, const QVariantMap& payload,
    const std::shared_ptr<RemoteConnection>& connection, Request request)
{
    const auto playlist = sharedPlaylist(payload.value(QStringLiteral("playlist")));
    if (!playlist)
        return;
    const bool writable = playlist->synchedPlaylist.accessLevel == SyncedPlaylist::AccessLevel::readwrite;
    // The only one of these actions that answers a request, so it alone takes the request along.
    // It needs no highlight record and is done before one is looked for.
    if (action == RemoteConnectionAction::playlistRefresh) {
        sendPlaylistRefresh(*playlist, connection, std::move(request));
        return;
    }
    // Empties the playlist; nothing here takes the playlist itself out of the document.
    if (action == RemoteConnectionAction::playlistDelete) {
        if (writable)
            playlist->removeAllHighlights();
        else
            logAbout(*connection, QStringLiteral("Kept playlist %1: not shared for writing").arg(playlist->name()));
        return;
    }
    // The four remaining actions all work on one item, so an unreadable record ends them here.
    const auto record = ArchivedRemotePlaylistHighlight::fromVariant(payload.value(QStringLiteral("highlight")));
    if (!record)
        return;
    switch (action) {
    case RemoteConnectionAction::playlistHighlightAdd: {
        Playlist::ItemList items;
        // The limit is checked against the flattened items, not against the length of the top
        // level alone.
        flattenPlaylistItems(playlist->highlights(), true, items);
        if (qsizetype(items.size()) >= maximumReceivedHighlights) {
            logAbout(*connection, QStringLiteral("Refused an item for playlist %1: it holds %2 items already")
                    .arg(playlist->name())
                    .arg(maximumReceivedHighlights));
            return;
        }
        // A missing index becomes -1. The range check below comes before the cast because
        // narrowing could turn a huge index into a valid one: 4294967296 cut to 32 bits is 0 and
        // would insert at the front.
        const qint64 index = integer(payload.value(QStringLiteral("index"))).value_or(-1);
        // Any index outside the items appends.
        playlist->remoteInsertItems(*record, index >= 0 && index <= std::numeric_limits<int>::max() ? int(index) : -1);
        return;
    }
    case RemoteConnectionAction::playlistHighlightEdit:
        // When the item could not be updated, the device shows something the server does not have.
        // Sending it the whole playlist brings it back in line; no request goes along, as the
        // device did not ask for one.
        if (!playlist->remoteUpdateItem(*record))
            sendPlaylistRefresh(*playlist, connection);
        return;
    case RemoteConnectionAction::playlistHighlightDelete:
        playlist->remoteRemoveItems(*record);
        return;
    case RemoteConnectionAction::playlistHighlightMove:
        // A missing "afterHighlight" is passed on as nullopt and is not treated as malformed. A
        // move that fails is answered with the whole playlist, as a failed edit is.
        if (!playlist->remoteMoveItem(*record, recordUuid(payload.value(QStringLiteral("afterHighlight")))))
            sendPlaylistRefresh(*playlist, connection);
        return;
    default:
        return;
    }
}

// Capture mode decides which pair of actions has effect: the capture actions work only in it, the
// playback actions only outside it. An action for the other mode is ignored without a log line.
void RemoteServer::controlTransport(RemoteConnectionAction action)
{
    MainVideo* video = m_document->mainVideo();
    const bool capturing = m_document->captureMode();
    switch (action) {
    // Start and pause first look at the recording state, so a repeated tap, or the same command
    // from two devices, does not start or stop twice.
    case RemoteConnectionAction::startCapture:
        if (capturing && video && !video->recording())
            video->startRecording();
        return;
    case RemoteConnectionAction::pauseCapture:
        if (capturing && video && video->recording())
            video->stopRecording();
        return;
    case RemoteConnectionAction::startPlayback:
        // The pane resumes at the rate it remembered when it paused (1 when none).
        if (!capturing) {
            if (VideoPane* pane = m_document->videoPane())
                pane->resumePlayback();
        }
        return;
    case RemoteConnectionAction::pausePlayback:
        if (!capturing) {
            if (VideoPane* pane = m_document->videoPane())
                pane->pausePlayback();
        }
        return;
    default:
        return;
    }
}
