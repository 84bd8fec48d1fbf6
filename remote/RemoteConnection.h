#pragma once

#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionDelegate.h"
#include "remote/RemoteConnectionError.h"
#include "remote/RemoteConnectionSecurity.h"
#include "remote/RemoteConnectionStatus.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteService.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;
class QTimer;
class RemoteSocketLink;

// One link to one peer over a TCP socket, as client (to a host and port, or to a resolved service) or as server
// (for a socket the server accepted).
//
// Contract: made, used and destroyed on the main thread, where the delegate and the notifications
// "RemoteConnectionStatusChange" and "RemoteConnectionSecurityChange" are called, each as a queued task of its own in
// the order of the events. The socket lives on the network thread (RemoteSocketLink): frames are archived and
// written there and what the peer sends comes back here to be read, so the frames of a connection leave in the
// order they were sent and its messages arrive in the order they came. What a message means is the owner's
// business.
class RemoteConnection : public std::enable_shared_from_this<RemoteConnection> {
    struct Made { };

public:
    // Milliseconds since 1970; the keep-alive and the authentication time-out read it.
    using Clock = std::function<qint64()>;

    static constexpr qint64 pingTimeoutSeconds = 5;
    static constexpr qint64 silenceTimeoutSeconds = 2 * pingTimeoutSeconds;
    static constexpr int maximumReconnectTries = 100;
    // A server-side peer that sends no authenticate message in this time is closed.
    static constexpr qint64 authenticateTimeoutSeconds = 30;
    static constexpr int tickIntervalMs = 1000;
    // The version text of an authenticate message is cut to this length.
    static constexpr qsizetype maximumAuthenticateTextLength = 1024;
    // The socket's own receive buffer, and at most as much again read and waiting for the main thread.
    static constexpr qint64 readBufferBytes = 256 * 1024;
    // Until the server accepts a peer, its frames, its socket's buffer and what waits for the main thread are each
    // at most this large: an authenticate request is a few hundred bytes.
    static constexpr quint32 unacceptedFrameBytes = 64 * 1024;
    // The parts of frames not yet complete that all accepted devices together may make us hold; the link whose
    // part would pass it is closed. Each frame is bounded on its own, but forty devices could hold forty.
    static constexpr qint64 maximumUnfinishedFrameBytes = 64 * 1024 * 1024;
    // What accepted devices' unfinished frames hold now; main thread.
    static qint64 unfinishedFrameBytes();

    static std::shared_ptr<RemoteConnection> initWithHost(const QString& host, quint16 port, Clock clock = {});
    static std::shared_ptr<RemoteConnection> initWithService(const RemoteService& service, Clock clock = {});
    // Takes the socket, connected by the server; `service` is the server's own published one.
    static std::shared_ptr<RemoteConnection> initWithSocket(
        QTcpSocket* socket, std::optional<RemoteService> service, Clock clock = {});

    explicit RemoteConnection(Made, RemoteConnectionType type, Clock clock);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // Client side: opens the socket and queues the authenticate request; closes without a display name or device
    // identifier, and records UnableToConnect without a host and port or service.
    void connect();
    // Once; later calls do nothing.
    void close();
    // Drops the message in `none` and `disconnected` and what the peer's build may not receive; rewrites records for
    // old builds. `answering` (from `openRequest`) is held until the frame has left for the peer.
    void send(RemoteConnectionAction action, const QVariantMap& payload = {},
        std::shared_ptr<const void> answering = {});
    // Queues a frame without any check.
    void enqueue(RemoteConnectionAction action, const QVariantMap& payload);
    // `send` to each connection with its payload, handed to the network thread at once: one hand-off for a message
    // to many devices, and a payload shared by several is archived once.
    struct Outgoing {
        std::shared_ptr<RemoteConnection> connection;
        QVariantMap payload;
        std::shared_ptr<const void> answering = {};
    };
    static void sendEach(RemoteConnectionAction action, const std::vector<Outgoing>& outgoing);

    // The keep-alive tick, every second while the link is open.
    void tick();

    RemoteConnectionType connectionType() const { return m_type; }
    RemoteConnectionStatus status() const { return m_status; }
    // For the owner: the server accepts, the receiver confirms.
    void setStatus(RemoteConnectionStatus status);
    RemoteConnectionSecurity security() const { return m_security; }
    void setSecurity(RemoteConnectionSecurity security);
    // The last error of the link: a link error's code, or a socket's error text only.
    const std::optional<RemoteConnectionErrorCode>& errorCode() const { return m_errorCode; }
    const QString& errorDescription() const { return m_errorDescription; }
    void recordError(std::optional<RemoteConnectionErrorCode> code, const QString& description);

    std::weak_ptr<RemoteConnectionDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RemoteConnectionDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::optional<RemoteService>& service() const { return m_service; }
    const std::optional<QString>& host() const { return m_host; }
    const std::optional<quint16>& port() const { return m_port; }
    const QString& version() const { return m_version; }
    qint64 build() const { return m_build; }
    const QString& hostName() const { return m_hostName; }
    const QString& projectName() const { return m_projectName; }
    bool isSameService(const RemoteConnection& other) const;
    // Server side: the peer's IP address as the socket had it when it arrived (an IPv4 one in dotted form).
    const QString& peerAddress() const { return m_peerAddress; }
    // Server side: the peer was accepted, so its frames may be as large as the link allows.
    void allowFullFrames();
    // Bytes queued for the peer and not yet handed to the socket.
    qint64 queuedBytes() const;
    // Server side: bytes the peer sent that this side holds (read and not yet dealt with, or part of a frame).
    qint64 bufferedBytes() const;
    // Server side: the peer sent anything at all, and whether what it sent before authenticating was something
    // else (another action or bytes that are no frame).
    bool hasSentAnything() const;
    // Server side: bytes the peer sent are on their way to this side's reader (in the kernel or handed over).
    bool hasUnreadBytes() const;
    bool sentOffProtocol() const { return m_offProtocol; }
    bool authenticateReceived() const { return m_authenticateReceived; }

    // Requests of the peer whose answers have not all left for it, beyond which its requests are not answered; the
    // same request again (by its key) is not answered while its earlier answer is on its way, as that answer and the
    // changes sent after it bring the device all the later one would. A device that asks again and again and reads
    // nothing cannot make us build answer after answer.
    static constexpr int maximumUnansweredRequests = 8;
    int unansweredRequests() const;
    bool isAnswering(const QString& key) const;
    // A mark for the request `key`, held by its answers until they left for it (or none came).
    std::shared_ptr<const void> openRequest(const QString& key);

    std::optional<QString> displayName;
    std::optional<QString> deviceID;
    std::optional<QString> sharedSecret;
    // When the server took the socket, on its own clock; the server found no usable identity in its authenticate
    // request.
    qint64 arrivedAtMs = 0;
    bool identityRefused = false;
    // Log lines the server wrote about this connection: a peer must not fill the log.
    int loggedLines = 0;
    RemoteClientDeviceType deviceType = RemoteClientDeviceType::iOS;
    // A web-hook peer follows the sender's capture start and pause unless the web-hook panel unticks it.
    bool controlCapture = true;

    int reconnectTries() const { return m_reconnectTries; }
    bool didConnect() const { return m_didConnect; }
    qint64 pingLastTimeReceivedMs() const { return m_pingLastTimeReceivedMs; }
    qint64 pingLastTimeSendMs() const { return m_pingLastTimeSendMs; }

private:
    friend class RemoteSocketLink;
    void updateNamesFromService();
    void adoptSocket(QTcpSocket* socket);
    void closeStreams();
    // What the link reports, on the main thread.
    // Compared by owner, without a strong reference: the main thread never holds a link it does not own, so a link
    // whose connection let it go ends on the network thread, where its members were last written.
    bool isLink(const std::weak_ptr<RemoteSocketLink>& link) const
    {
        return m_link && !link.owner_before(m_link) && !m_link.owner_before(link);
    }
    void outputOpened();
    void receive(const QByteArray& bytes);
    void socketFailed(bool ended, const QString& description);
    // The link closed itself for `reason`: its peer read nothing while its queue passed the link's bound, or the
    // queues of all links passed theirs.
    void sendQueueOverflowed(const QString& reason);
    // Counts this link's unfinished frame in the accepted devices' total; false when that total is passed.
    bool countUnfinishedFrame();
    void wroteToSocket();
    void handleResult(RemoteFrameReader::Result result);
    void handleMessage(RemoteMessage message);
    void applySecurity(const QVariantMap& payload);
    void startPingTimer();
    void pingTimedOut();
    void postStatusChange(RemoteConnectionStatus status);
    void postSecurityChange(RemoteConnectionSecurity security);
    qint64 now() const { return m_clock(); }

    RemoteConnectionType m_type;
    Clock m_clock;
    RemoteConnectionStatus m_status = RemoteConnectionStatus::none;
    RemoteConnectionSecurity m_security = RemoteConnectionSecurity::viewAndHighlight;
    std::optional<RemoteConnectionErrorCode> m_errorCode;
    QString m_errorDescription;
    std::optional<RemoteService> m_service;
    std::optional<QString> m_host;
    std::optional<quint16> m_port;
    QString m_version;
    qint64 m_build = 0;
    QString m_hostName;
    QString m_projectName;
    std::weak_ptr<RemoteConnectionDelegate> m_delegate;
    // The open socket's link; none before the socket and once it is closed.
    std::shared_ptr<RemoteSocketLink> m_link;
    QTimer* m_pingTimer = nullptr;
    qint64 m_pingLastTimeReceivedMs = 0;
    qint64 m_pingLastTimeSendMs = 0;
    qint64 m_openedAtMs = 0;
    bool m_authenticateReceived = false;
    bool m_offProtocol = false;
    qint64 m_receivedBytes = 0;
    // This link's part of the unfinished frames' total.
    qint64 m_countedUnfinishedBytes = 0;
    // The keys of the requests not yet answered; a mark takes its key off from the network thread.
    struct Unanswered;
    std::shared_ptr<Unanswered> m_unanswered;
    QString m_peerAddress;
    int m_reconnectTries = 0;
    bool m_didConnect = false;
    RemoteFrameReader m_reader;
};
