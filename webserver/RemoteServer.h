#pragma once

#include "webserver/RemoteProjectHost.h"
#include "webserver/RemoteServerIncomingConnection.h"
#include "webserver/RemoteServerStatus.h"
#include "webserver/RemoteServers.h"
#include "platform/WeakHost.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionDelegate.h"
#include "remote/RemoteEndpoint.h"
#include "services/ReadWriteLock.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Highlight;
class Playlist;
class QTcpServer;
class QTimer;
class QTcpSocket;
class RemoteConnection;
class RemoteServicePublisher;
class Timeline;
class WebServer;

// Publishes one project for the companion apps on the local network ("<device name>|<project>" as "_Qorl._tcp."
// in "local."), makes a server-side connection of every arriving socket and admits authenticated devices: one on
// the deny list is closed; one on the allow list from an address it was accepted from, or accepted earlier in this
// run under the same identity and name from the same address, is accepted at once; any other waits in
// `incomingConnections` until the analyst answers. The identity and name are the device's own words, which any peer
// can copy: only the address binds them. An accepted device gets
// its rights and a fresh shared secret, which the web server then admits. Only accepted devices receive
// broadcasts.
//
// Contract: made, started, stopped and destroyed on the main thread, where its connections call it; the three
// device lists are guarded by `connectionsLock` and may be read from any thread. Destroying a running server stops
// it. The creator stores it in the project's `RemoteDispatch` and clears it after `stop`.
class RemoteServer : public RemoteEndpoint,
                     public RemoteConnectionDelegate,
                     public WebServerRemoteServer,
                     public std::enable_shared_from_this<RemoteServer> {
    struct Made { };

public:
    static constexpr int defaultManualPort = 43650;
    // Connections that stayed silent past `silenceGraceMs`, spoke something else or gave no usable identity: at this
    // many the oldest is closed for a new arrival.
    static constexpr int maximumUnacceptedConnections = 32;
    static constexpr qint64 silenceGraceMs = 1000;
    // Connections not yet accepted or asked about, of any kind: at this many the oldest whose request is not in is
    // closed for a new arrival.
    static constexpr int maximumPendingConnections = 256;
    // Devices that authenticated and wait for the analyst: at most this many, each for at most five minutes.
    static constexpr int maximumWaitingDevices = 32;
    static constexpr qint64 waitingTimeoutMs = 5 * 60 * 1000;
    // Milliseconds of a steady clock for the waiting devices and the silence grace; tests inject theirs.
    using WaitingClock = std::function<qint64()>;
    // Longer display names and device identities are refused.
    static constexpr qsizetype maximumIdentityLength = 1024;
    static constexpr int sharedSecretLength = 32;
    // Lines about one connection beyond which its lines are no longer logged.
    static constexpr int maximumLogLinesPerConnection = 50;
    static constexpr const char* logCategory = "RemoteServer";

    // Listens, publishes and registers with `webServer` (the application's one by default); `name` is the project's
    // display name. The status stays `connecting` until the web server serves.
    static std::shared_ptr<RemoteServer> start(
        const QString& name, RemoteProjectHost* project, WebServer* webServer = nullptr);
    RemoteServer(Made, RemoteProjectHost* project, WebServer& webServer);
    ~RemoteServer() override;
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Closes every connection, unpublishes, unregisters from the web server, removes the cache folder and empties
    // the three lists. Nothing when inactive.
    void stop() override;

    RemoteServerStatus status() const { return m_status; }
    // The web server it registers with: its live table is where the project's live streams go.
    WebServer& webServer() const { return *m_webServer; }
    const QString& serviceDomain() const { return m_serviceDomain; }
    const QString& serviceType() const { return m_serviceType; }
    const QString& serviceName() const { return m_serviceName; }
    // The port it listens on; nothing once stopped.
    std::optional<quint16> port() const;
    qint64 version() const { return m_version; }
    // The process's listening remote servers and web hooks; a manual port choice skips them. Main thread.
    static std::vector<int>& remoteServerPortsInUse();

    // Copies under the read lock.
    std::vector<std::shared_ptr<RemoteConnection>> readConnectedClients() const;
    std::vector<RemoteServerIncomingConnection> readIncomingConnections() const;
    std::vector<RemoteServerIncomingConnection> readAcceptedConnections() const;
    // Takes the waiting device with the record's identity and name off the waiting list; true when others still
    // wait.
    bool removeIncomingConnection(const RemoteServerIncomingConnection& record);
    // The analyst drops an admitted device: its connection closes and this run forgets its admission, so that when
    // it comes back it is asked about again (or let in by the allow list) instead of rejoining unasked.
    void drop(const std::shared_ptr<RemoteConnection>& connection);
    void setWaitingClock(WaitingClock clock) { m_waitingClock = std::move(clock); }
    // Closes the devices that waited longer than the time-out and takes them off the list; runs on a timer too.
    void expireWaitingDevices();
    // "QorlRemoteincomingClients": a device waits for the analyst's answer. Its "RemoteServer" entry is this
    // server's address (`userInfoValue`).
    void postIncomingClients() const;
    QVariant userInfoValue() const { return QVariant::fromValue(quintptr(this)); }

    // The settings, read anew at every use.
    virtual QString deviceName() const;
    virtual int manualPort() const;
    virtual bool autoChoosePort() const;

    // The accepted connections that may receive `action`, in arrival order: a watch gets only its short list.
    std::vector<std::shared_ptr<RemoteConnection>> clientsForAction(RemoteConnectionAction action) const;
    void addincomingConnection(RemoteServerIncomingConnection record);
    // Of the waiting devices, with the connections lock held: how many came from `address`, and the oldest of the
    // address with the most.
    qsizetype waitingFrom(const QString& address) const;
    std::vector<RemoteServerIncomingConnection>::iterator mostCrowdedWaiting();
    // Counts the action unless it only reports state, adds "version" and sends to `clientsForAction`; a peer
    // older than build 3100 gets "mode" 4 (playing) as 0.
    void broadcast(int action, const QVariantMap& payload) override;
    void broadcast(RemoteConnectionAction action, const QVariantMap& payload)
    {
        broadcast(remoteConnectionActionCode(action), payload);
    }
    // When the last project message or authenticate reply left while recording or playing after capture; the
    // round-trip check clears it.
    const std::optional<QDateTime>& roundTripTime() const { return m_roundTripTime; }

    // Accepts the device with these rights: a fresh shared secret, the authenticate reply, and an accepted record
    // for its reconnection. Nothing once the project is gone.
    void authenticate(const std::shared_ptr<RemoteConnection>& connection, const QString& displayName,
        const QString& deviceID, RemoteClientDeviceType deviceType, RemoteConnectionSecurity security);
    virtual void handleIncomingConnection(
        const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload);
    void connectionStatusChanged(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status);
    virtual void receiveAction(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action,
        const QVariantMap& payload);

    // RemoteConnectionDelegate
    void connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload) override;
    void connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status) override;
    void connectionDidReceiveAction(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action,
        const QVariantMap& payload) override;

    // WebServerRemoteServer
    QUuid projectUuid() const override;
    std::vector<QUuid> angleUuids() const override;
    std::vector<QString> acceptedSecrets() const override;
    std::shared_ptr<Angle> projectAngle(const QUuid& uuid) const override;
    bool isRecording() const override;

    // --- the messages to the companion apps (RemoteServerMessages.cpp). Nothing once stopped or once the project
    // is gone; a `target` of none means every client (`broadcast`), one connection gets it directly.
    // The project figures, later on the main queue.
    void sendProject() override;
    // The service name from the device name and the project's name (the published service keeps its own), then
    // the figures again.
    void updateServiceName() override;
    // A device's request, held by its answers until they left for it (`RemoteConnection::openRequest`).
    using Request = std::shared_ptr<const void>;
    // The visible rows' highlights within the main video, later on the main queue; never to a watch.
    void sendAllHighlights(const std::shared_ptr<RemoteConnection>& target, Request request = {});
    void sendAllHighlights() override { sendAllHighlights(nullptr); }
    // What a highlight's change sends; the web hook sends its own, shifted by its previous capture.
    virtual void sendHighlightAdded(const Highlight& highlight);
    virtual void sendHighlightEdited(const Highlight& before, const Highlight& after);
    virtual void sendHighlightDeleted(const Highlight& highlight);
    void sendRowEdited(const QString& oldName, const QString& newName, const QColor& color);
    // The selected scheme's named and colour variables, later on the main queue; nothing when it has none.
    void sendVariables(const std::shared_ptr<RemoteConnection>& target, Request request = {});
    void sendVariables() override { sendVariables(nullptr); }
    // With a sender: to every other client directly, uncounted.
    void sendNotification(const QString& text, const std::shared_ptr<RemoteConnection>& sender);
    void sendNotification(const QString& text) override { sendNotification(text, nullptr); }
    // The shared playlists with their items; nothing when none is shared.
    void sendPlaylists(const std::shared_ptr<RemoteConnection>& target, Request request = {});
    void sendPlaylistAdded(const Playlist& playlist);
    void sendPlaylistEdited(const Playlist& playlist);
    void sendPlaylistRefresh(
        const Playlist& playlist, const std::shared_ptr<RemoteConnection>& target, Request request = {});
    void sendPlaylistHighlightAdded(const PlaylistHighlight& item);
    void sendPlaylistHighlightEdited(const PlaylistHighlight& item);
    void sendPlaylistHighlightDeleted(const PlaylistHighlight& item);

    // RemoteEndpoint: the model's changes, as the project's dispatch hands them on.
    void highlightAdded(const std::shared_ptr<Highlight>& highlight) override;
    void highlightEdited(const std::shared_ptr<Highlight>& before, const std::shared_ptr<Highlight>& after) override;
    void highlightDeleted(const std::shared_ptr<Highlight>& highlight) override;
    void rowDeleted(const QString& rowName) override;
    void rowEdited(const QString& oldName, const QString& newName, const QColor& color) override;
    void playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item) override;
    void playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item) override;
    void playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item) override;
    void playlistRefresh(const std::shared_ptr<Playlist>& playlist) override;
    void playlistDeleted(const std::shared_ptr<Playlist>& playlist) override;
    void playlistAdded(const std::shared_ptr<Playlist>& playlist) override;
    void playlistEdited(const std::shared_ptr<Playlist>& playlist) override;

    // --- what a companion app asks (RemoteServerActions.cpp), on the main queue, within the connection's rights.
    // Every change goes through the project's model, with its undo and refresh.
    // Beyond these counts a device's list is refused whole.
    static constexpr qsizetype maximumReceivedHighlights = 10'000;
    static constexpr qsizetype maximumNotificationLength = 10'000;
    void handleAction(RemoteConnectionAction action, const QVariantMap& payload,
        const std::shared_ptr<RemoteConnection>& connection);

protected:
    // For a specialisation (the web hook): its own service type and log category, and no web server of its own.
    RemoteServer(RemoteProjectHost* project, WebServer& webServer, QString serviceType, const char* logCategory);
    bool listen(QString& error);
    // Publishes the listening server under `m_serviceName`.
    void publish();
    // Gives an accepted device its names, a fresh shared secret and full-size frames, remembers it for this run and
    // closes its older connection from the same address.
    void admit(const std::shared_ptr<RemoteConnection>& connection, const QString& displayName, const QString& deviceID,
        RemoteClientDeviceType deviceType, std::optional<RemoteConnectionSecurity> security);
    // A device accepted earlier in this run came back under the same identity and name, from the same address.
    virtual void readmit(const std::shared_ptr<RemoteConnection>& connection, const RemoteServerIncomingConnection& earlier);
    // The localised "Unknown" that stands for a missing name.
    static QString unknownName();
    // Sending is over once the server stopped or its project went.
    bool sends() const;
    void postUpdateRemoteClients() const;
    void log(const QString& message) const;
    // A line about one connection, at most `maximumLogLinesPerConnection` of them; a peer's own words in it go
    // through `peerText`.
    void logAbout(RemoteConnection& connection, const QString& message) const;
    static QString peerText(const QString& text);
    // The mark of a device's request, to be held by its answers (empty for an action that asks nothing); none when
    // it is dropped, with a line saying why: the same request is being answered, or too many of its requests are.
    std::optional<Request> markRequest(
        RemoteConnectionAction action, const QVariantMap& payload, RemoteConnection& connection) const;
    // The highlights a device's list holds: those of visible rows that have a length and lie after `after` and
    // within the video, each made into a record by `record` (none leaves the highlight out).
    static QVariantList listedHighlights(Timeline& timeline, double after, double maxTime,
        const std::function<std::optional<QVariant>(const Highlight&)>& record);

    RemoteServerStatus m_status = RemoteServerStatus::inactive;
    QString m_serviceName = QStringLiteral("Quorlane|Project");
    WebServer* m_webServer;
    qint64 m_version = 0;
    WeakHost<RemoteProjectHost> m_document;
    ReadWriteLock m_connectionsLock;
    std::vector<RemoteServerIncomingConnection> m_acceptedConnections;
    int m_portInUse = 0;
    std::optional<QDateTime> m_roundTripTime;

private:
    void registerWithWebServer();
    void acceptStreams(QTcpSocket* socket);
    qint64 waitingNow() const;
    void sendAuthenticateReply(const std::shared_ptr<RemoteConnection>& connection, const QStringList& addresses,
        double captureTime);
    // A message for `target` alone, or for every client when it is none.
    void sendTo(const std::shared_ptr<RemoteConnection>& target, RemoteConnectionAction action,
        const QVariantMap& payload, Request request = {});
    std::shared_ptr<Playlist> sharedPlaylist(const QVariant& uuid) const;
    void markRoundTrip(int mode);
    void confirmConnection(
        const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload, const Request& request);
    void checkRoundTrip(const std::shared_ptr<RemoteConnection>& connection, Request request);
    void addHighlights(const QVariantMap& payload, RemoteConnection& connection);
    void editHighlight(const QVariantMap& payload, RemoteConnection& connection);
    void addWatchHighlight(const QVariantMap& payload, RemoteConnection& connection);
    void editPlaylist(RemoteConnectionAction action, const QVariantMap& payload,
        const std::shared_ptr<RemoteConnection>& connection, Request request);
    void controlTransport(RemoteConnectionAction action);

    QString m_serviceDomain = QStringLiteral("local.");
    QString m_serviceType = QStringLiteral("_Qorl._tcp.");
    const char* m_logCategory = logCategory;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<RemoteServicePublisher> m_publisher;
    std::vector<std::shared_ptr<RemoteConnection>> m_connectedClients;
    std::vector<RemoteServerIncomingConnection> m_incomingConnections;
    WaitingClock m_waitingClock;
    std::unique_ptr<QTimer> m_waitingTimer;
    bool m_registered = false;
};
