// What the remote server writes to the companion apps: the project figures, the authenticate reply, the
// highlights snapshot and every model change. Payloads are complete before they reach `broadcast` or a
// connection; the link archives and frames them on its own queue.

#include "webserver/RemoteServer.h"

#include "webserver/WebServer.h"
#include "platform/Dispatch.h"
#include "platform/KeyedCoding.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/RemotePlaylistRecords.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "services/ColorExtensions.h"
#include "services/SystemInformation.h"
#include "timeline/Highlight.h"
#include "timeline/RemoteHighlightRecord.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <limits>

namespace {

// Told to the devices in every project message and authenticate reply. It is a qint64 so that it
// enters the payload as a 64-bit integer, as the mode does.
constexpr qint64 maximumReplaySeconds = 300;
// Recording, or playing after capture: the next round-trip check measures from the message that said so.
constexpr int modeLiveCapturing = 2;
// Both numbers are compared with the mode in the project's figures, so a change to that numbering
// must be made here too.
constexpr int modePostPlaying = 4;

// Upper case without braces, so {ab12...} becomes AB12.... It serves the UUIDs of the document and
// its angles; playlist and item UUIDs enter their payloads unformatted.
QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The twelve figures that the project message and the authenticate reply share.
QVariantMap figuresPayload(const RemoteProjectFigures& figures, const QString& hostName, const QString& unknownName)
{
    QVariantList angles;
    for (const auto& [title, uuid] : figures.angles)
        angles.append(QVariantMap { { QStringLiteral("title"), title }, { QStringLiteral("uuid"), uuidText(uuid) } });
    // Two values have substitutes: without a playback rate the integer 1 is sent, and an empty
    // project name becomes the given unknown name. The capture name is sent even when empty.
    return {
        { QStringLiteral("mode"), qint64(figures.mode) },
        { QStringLiteral("currentTime"), figures.currentTime },
        { QStringLiteral("playbackRate"), figures.playbackRate ? QVariant(*figures.playbackRate) : QVariant(qint64(1)) },
        { QStringLiteral("totalTime"), figures.totalTime },
        { QStringLiteral("currentCaptureTime"), figures.currentCaptureTime },
        { QStringLiteral("name"), figures.name.isEmpty() ? unknownName : figures.name },
        { QStringLiteral("captureName"), figures.captureName },
        { QStringLiteral("hostName"), hostName },
        { QStringLiteral("angles"), angles },
        { QStringLiteral("document"), uuidText(figures.document) },
        { QStringLiteral("hasLiveStream"), figures.hasLiveStream },
        { QStringLiteral("maxReplaySeconds"), maximumReplaySeconds },
    };
}

// A null connection is no watch. The snapshot senders rely on this: a null target means everyone,
// and they must not stop for it.
bool isWatch(const std::shared_ptr<RemoteConnection>& connection)
{
    return connection && connection->deviceType == RemoteClientDeviceType::watchOS;
}

// The one way a highlight enters a message, used by the snapshot and by the single changes alike.
// Its form is the one `ArchivedRemoteHighlight::fromVariant` reads when a device sends a highlight
// back.
QVariant highlightRecord(const Highlight& highlight)
{
    return ArchivedRemoteHighlight::toVariant(remoteHighlightOf(highlight));
}

} // namespace

// True only while the server is not inactive and its document still exists. Code that goes on to
// use `m_document` asks this first, and asks again in work posted to the main thread.
bool RemoteServer::sends() const
{
    return m_status != RemoteServerStatus::inactive && m_document.get();
}

// One path for answers and announcements: with a target the message goes to that connection alone,
// with none it is broadcast.
void RemoteServer::sendTo(const std::shared_ptr<RemoteConnection>& target, RemoteConnectionAction action,
    const QVariantMap& payload, Request request)
{
    // The request is not used in a broadcast, since it belongs to a single connection.
    if (!target) {
        broadcast(action, payload);
        return;
    }
    if (sends())
        target->send(action, payload, std::move(request));
}

// Remembers only the latest time. Other modes leave an earlier mark standing instead of clearing
// it; `checkRoundTrip` is what uses it up.
void RemoteServer::markRoundTrip(int mode)
{
    if (mode == modeLiveCapturing || mode == modePostPlaying)
        m_roundTripTime = QDateTime::currentDateTimeUtc();
}

void RemoteServer::sendProject()
{
    if (!sends())
        return;
    // Holds the server weakly, so posted work neither keeps it alive nor touches it after its end.
    // `weak_from_this` yields something only for a server owned by a shared_ptr.
    runOnMain([weak = weak_from_this()] {
        const auto self = weak.lock();
        // Asked again because the server may have stopped, or the document gone, between posting
        // this work and running it.
        if (!self || !self->sends())
            return;
        const RemoteProjectFigures figures = self->m_document->remoteProjectFigures();
        self->broadcast(RemoteConnectionAction::project, figuresPayload(figures, self->deviceName(), unknownName()));
        // Set after the broadcast call, so the time spent collecting the figures is not counted as
        // travel time.
        self->markRoundTrip(figures.mode);
    });
}

// Builds "device|project", for example "Studio|Final". The name is renewed even while the server
// is inactive or has no document; only the project message that follows depends on `sends`.
void RemoteServer::updateServiceName()
{
    const auto* project = m_document.get();
    const QString name = project ? project->remoteProjectFigures().name : QString();
    m_serviceName = deviceName() + QLatin1Char('|') + (name.isEmpty() ? unknownName() : name);
    sendProject();
}

// Sends the shared project figures plus what only a newly authenticated device needs: addresses,
// port, versions, its shared secret and its rights.
void RemoteServer::sendAuthenticateReply(
    const std::shared_ptr<RemoteConnection>& connection, const QStringList& addresses, double captureTime)
{
    if (!sends())
        return;
    const RemoteProjectFigures figures = m_document->remoteProjectFigures();
    QVariantMap reply = figuresPayload(figures, deviceName(), unknownName());
    // No bound web port is sent as -1, which `confirmConnection` does not count as a port when a
    // device reports it back.
    const auto webPort = m_webServer->boundPort();
    // Inserting a map replaces values whose keys exist already. The "currentCaptureTime" from the
    // figures therefore gives way to the `captureTime` passed in, and this insert must come after
    // `figuresPayload`.
    reply.insert({
        { QStringLiteral("availableIPs"), addresses },
        { QStringLiteral("port"), webPort ? qint64(*webPort) : qint64(-1) },
        // The application's version as text here; every other message carries the counter.
        { QStringLiteral("version"), appVersionString() },
        { QStringLiteral("build"), buildNumber() },
        { QStringLiteral("macOS"), osVersionString() },
        { QStringLiteral("sharedSecret"), connection->sharedSecret.value_or(QString()) },
        { QStringLiteral("currentCaptureTime"), captureTime },
        { QStringLiteral("security"), remoteConnectionSecurityRaw(connection->security()) },
    });
    // Sent on this connection and not broadcast, because the secret and the rights in it belong to
    // this device alone.
    connection->send(RemoteConnectionAction::authenticate, reply);
    markRoundTrip(figures.mode);
}

// Sends every listed highlight to one device, or to all when the target is null. Watches are left
// out when they are the target.
void RemoteServer::sendAllHighlights(const std::shared_ptr<RemoteConnection>& target, Request request)
{
    if (isWatch(target) || !sends())
        return;
    // The captured target keeps the connection object alive until the work runs. The lambda is not
    // mutable, so its request is const and is copied, not moved, into `sendTo`.
    runOnMain([weak = weak_from_this(), target, request = std::move(request)] {
        const auto self = weak.lock();
        if (!self || !self->sends())
            return;
        const auto& timeline = self->m_document->timeline();
        const MainVideo* video = self->m_document->mainVideo();
        // Without a video there is no upper time limit for the list, so no snapshot is sent at
        // all.
        if (!timeline || !video)
            return;
        // Minus infinity opens the lower end: the test is a strict "after < start", and a limit of
        // 0 would lose a highlight that starts at 0.
        const QVariantList records = listedHighlights(*timeline, -std::numeric_limits<double>::infinity(),
            video->maxVideoTime(), [](const Highlight& highlight) { return QVariant(highlightRecord(highlight)); });
        self->sendTo(target, RemoteConnectionAction::highlights,
            { { QStringLiteral("highlights"), records }, { QStringLiteral("version"), self->m_version } }, request);
    });
}

// Lists the highlights of the visible rows that lie within the limits, row by row. The callback
// makes each record and may return nullopt to leave one out.
QVariantList RemoteServer::listedHighlights(Timeline& timeline, double after, double maxTime,
    const std::function<std::optional<QVariant>(const Highlight&)>& record)
{
    QVariantList records;
    for (const auto& row : timeline.rows()) {
        if (!row->isVisible)
            continue;
        // The row's read lock is held while the callback runs, so the callback must be short and
        // must not change the row.
        row->readWriteLock().read([&] {
            for (const auto& highlight : row->highlights()) {
                const double start = highlight->start();
                const double end = highlight->end();
                // With after = 10 and maxTime = 60, a highlight from 12 to 60 is listed. One
                // starting at exactly 10 is not, nor is one from 55 to 61, which ends too late,
                // nor one from 30 to 30, which has no length.
                if (after < start && start < maxTime && end <= maxTime && start != end) {
                    if (auto made = record(*highlight))
                        records.append(std::move(*made));
                }
            }
        });
    }
    return records;
}

void RemoteServer::sendHighlightAdded(const Highlight& highlight)
{
    broadcast(RemoteConnectionAction::highlightAdd, { { QStringLiteral("highlight"), highlightRecord(highlight) } });
}

// Both records go out because the old one tells the device which highlight to replace.
// `editHighlight` reads the same two keys when the edit comes from a device.
void RemoteServer::sendHighlightEdited(const Highlight& before, const Highlight& after)
{
    broadcast(RemoteConnectionAction::highlightEdit,
        { { QStringLiteral("highlight"), highlightRecord(before) },
            { QStringLiteral("newHighlight"), highlightRecord(after) } });
}

void RemoteServer::sendHighlightDeleted(const Highlight& highlight)
{
    broadcast(RemoteConnectionAction::highlightDelete, { { QStringLiteral("highlight"), highlightRecord(highlight) } });
}

// Messages address a row by its name, so the old name goes under "row" to find it and the new one
// under "name". For a change of color alone the two can be equal.
void RemoteServer::sendRowEdited(const QString& oldName, const QString& newName, const QColor& color)
{
    broadcast(RemoteConnectionAction::rowEdit,
        { { QStringLiteral("row"), oldName }, { QStringLiteral("name"), newName },
            { QStringLiteral("color"), hexString(color) } });
}

// Sends the scheme's text and color variables, built on the main thread under the same weak hold
// and second check as the highlights.
void RemoteServer::sendVariables(const std::shared_ptr<RemoteConnection>& target, Request request)
{
    if (isWatch(target) || !sends())
        return;
    runOnMain([weak = weak_from_this(), target, request = std::move(request)] {
        const auto self = weak.lock();
        if (!self || !self->sends())
            return;
        const auto scheme = self->m_document->remoteHighlightscheme();
        if (!scheme)
            return;
        QVariantList variables;
        for (const auto& variable : scheme->variables()) {
            // A variable without a replacement name is left out. Color variables have no such
            // condition and need only exist.
            if (variable && variable->replacementName())
                variables.append(KeyedCoding::toVariant(variable));
        }
        QVariantList colorVariables;
        for (const auto& variable : scheme->variablesColor()) {
            if (variable)
                colorVariables.append(KeyedCoding::toVariant(variable));
        }
        // A scheme with neither kind sends no message, so a device cannot count on an answer here.
        // The highlights snapshot differs: it goes out even with an empty list.
        if (variables.isEmpty() && colorVariables.isEmpty())
            return;
        self->sendTo(target, RemoteConnectionAction::variables,
            { { QStringLiteral("variables"), variables }, { QStringLiteral("colorVariables"), colorVariables },
                { QStringLiteral("version"), self->m_version } },
            request);
    });
}

// Without a sender the text is the server's own and is broadcast. With one it is relayed, and the
// sender is skipped.
void RemoteServer::sendNotification(const QString& text, const std::shared_ptr<RemoteConnection>& sender)
{
    const QVariantMap payload { { QStringLiteral("notification"), text } };
    if (!sender) {
        broadcast(RemoteConnectionAction::notification, payload);
        return;
    }
    // The relay builds its own list of receivers instead of going through `broadcast`, so it must
    // check the server's state itself.
    if (!sends())
        return;
    // Relayed: the others only, uncounted.
    std::vector<RemoteConnection::Outgoing> outgoing;
    // The receivers are those chosen for the notification action, and the sender is recognized by
    // pointer. The comparison has to come before the move, which empties `connection`.
    for (auto& connection : clientsForAction(RemoteConnectionAction::notification)) {
        if (connection != sender)
            outgoing.push_back({ std::move(connection), payload });
    }
    RemoteConnection::sendEach(RemoteConnectionAction::notification, outgoing);
}

// Unlike the highlights and variables, this is read and sent directly on the calling thread, so
// the caller must be where the document may be read.
void RemoteServer::sendPlaylists(const std::shared_ptr<RemoteConnection>& target, Request request)
{
    if (isWatch(target) || !sends())
        return;
    QVariantList playlists;
    for (const auto& playlist : m_document->remotePlaylists()) {
        if (playlist && playlist->isShared())
            playlists.append(playlistSummary(*playlist, true));
    }
    // No shared playlist means no message, not an empty list.
    if (!playlists.isEmpty())
        sendTo(target, RemoteConnectionAction::playlists, { { QStringLiteral("playlists"), playlists } },
            std::move(request));
}

// As in the other playlist senders, a playlist that is not shared is not announced to the devices.
void RemoteServer::sendPlaylistAdded(const Playlist& playlist)
{
    if (playlist.isShared())
        broadcast(RemoteConnectionAction::playlistAdd, { { QStringLiteral("playlist"), playlistSummary(playlist, true) } });
}

void RemoteServer::sendPlaylistEdited(const Playlist& playlist)
{
    if (playlist.isShared())
        broadcast(RemoteConnectionAction::playlistEdit, { { QStringLiteral("playlist"), playlistSummary(playlist, false) } });
}

// Serves three cases: the answer to a device's request, the correction after an edit or move that
// failed (a target but no request), and a broadcast when the target is null.
void RemoteServer::sendPlaylistRefresh(
    const Playlist& playlist, const std::shared_ptr<RemoteConnection>& target, Request request)
{
    if (playlist.isShared())
        sendTo(target, RemoteConnectionAction::playlistRefresh,
            { { QStringLiteral("playlist"), playlistSummary(playlist, true) } }, std::move(request));
}

// Sends the item and its place, given as the item it follows. An item that belongs to no playlist
// is not announced.
void RemoteServer::sendPlaylistHighlightAdded(const PlaylistHighlight& item)
{
    const auto playlist = item.playlist();
    if (!playlist || !playlist->isShared())
        return;
    QVariantMap payload {
        { QStringLiteral("playlist"), playlist->synchedPlaylist.uuid },
        { QStringLiteral("highlight"), ArchivedRemotePlaylistHighlight::toVariant(remotePlaylistHighlightOf(item)) },
    };
    const int index = item.indexInParent();
    const auto group = item.parent();
    // The index counts within the item's own parent, so the siblings must come from the same
    // level: the group's children, or the playlist's top level when there is no group.
    const auto& siblings = group ? group->children() : playlist->highlights();
    // An item at index 2 names siblings[1] as the one before it. At index 0 the key is left out,
    // as nothing comes before the item. The upper bound keeps index - 1 inside the list.
    if (index >= 1 && index <= int(siblings.size()))
        payload.insert(QStringLiteral("afterHighlight"), siblings[std::size_t(index - 1)]->uuid);
    broadcast(RemoteConnectionAction::playlistHighlightAdd, payload);
}

void RemoteServer::sendPlaylistHighlightEdited(const PlaylistHighlight& item)
{
    const auto playlist = item.playlist();
    if (!playlist || !playlist->isShared())
        return;
    broadcast(RemoteConnectionAction::playlistHighlightEdit,
        { { QStringLiteral("playlist"), playlist->synchedPlaylist.uuid },
            { QStringLiteral("highlight"),
                ArchivedRemotePlaylistHighlight::toVariant(remotePlaylistHighlightOf(item)) } });
}

// Two UUIDs are enough to remove an item. The playlist is reached through the item, so this must
// run while the item still knows its playlist; otherwise nothing is sent.
void RemoteServer::sendPlaylistHighlightDeleted(const PlaylistHighlight& item)
{
    const auto playlist = item.playlist();
    if (!playlist || !playlist->isShared())
        return;
    broadcast(RemoteConnectionAction::playlistHighlightDelete,
        { { QStringLiteral("playlist"), playlist->synchedPlaylist.uuid },
            { QStringLiteral("highlight"), item.uuid } });
}

// --- the model's changes, as the project's dispatch hands them on

void RemoteServer::highlightAdded(const std::shared_ptr<Highlight>& highlight)
{
    // The senders take references, so this and the following hooks stop null pointers before
    // handing a change on.
    if (highlight)
        sendHighlightAdded(*highlight);
}

void RemoteServer::highlightEdited(const std::shared_ptr<Highlight>& before, const std::shared_ptr<Highlight>& after)
{
    if (before && after)
        sendHighlightEdited(*before, *after);
}

void RemoteServer::highlightDeleted(const std::shared_ptr<Highlight>& highlight)
{
    if (highlight)
        sendHighlightDeleted(*highlight);
}

void RemoteServer::rowDeleted(const QString& rowName)
{
    broadcast(RemoteConnectionAction::rowDelete, { { QStringLiteral("row"), rowName } });
}

void RemoteServer::rowEdited(const QString& oldName, const QString& newName, const QColor& color)
{
    sendRowEdited(oldName, newName, color);
}

void RemoteServer::playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item)
{
    if (item)
        sendPlaylistHighlightAdded(*item);
}

void RemoteServer::playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item)
{
    if (item)
        sendPlaylistHighlightEdited(*item);
}

void RemoteServer::playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item)
{
    if (item)
        sendPlaylistHighlightDeleted(*item);
}

// The null target makes this a broadcast, whereas a refresh asked for by a device goes to that
// device alone.
void RemoteServer::playlistRefresh(const std::shared_ptr<Playlist>& playlist)
{
    if (playlist)
        sendPlaylistRefresh(*playlist, nullptr);
}

// Tests the sharing itself, as no separate sender does it for a deleted playlist. The playlist
// must still have its sync data at this point, because only its UUID is sent.
void RemoteServer::playlistDeleted(const std::shared_ptr<Playlist>& playlist)
{
    if (playlist && playlist->isShared())
        broadcast(RemoteConnectionAction::playlistDelete,
            { { QStringLiteral("playlist"), playlist->synchedPlaylist.uuid } });
}

void RemoteServer::playlistAdded(const std::shared_ptr<Playlist>& playlist)
{
    if (playlist)
        sendPlaylistAdded(*playlist);
}

void RemoteServer::playlistEdited(const std::shared_ptr<Playlist>& playlist)
{
    if (playlist)
        sendPlaylistEdited(*playlist);
}
