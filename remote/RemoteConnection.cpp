/*
 * Runs one link to a peer, either opened from here (client) or accepted by a server, and turns its
 * bytes into messages. The socket work is posted to the network thread through a RemoteSocketLink;
 * received bytes pass through receive and the frame reader to handleMessage, which deals with
 * pings and security itself and posts the rest to the delegate on the main thread. Outgoing
 * payloads are fitted to the peer's build and then posted to the network thread. Once the link is
 * open, a timer sends pings, watches for silence and enforces the authenticate deadline; close()
 * stops it and lets the link go.
 */
#include "remote/RemoteConnection.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "remote/RemoteBuildGates.h"
#include "remote/RemoteNetworkThread.h"
#include "remote/RemoteSocketLink.h"
#include "services/Bundle.h"
#include "services/Logging.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace {

qint64 wholeSecondsOf(qint64 ms)
{
    // Rounds down on both sides of zero: 1999 gives 1, -1 gives -1 and -1001 gives -2. Plain
    // division would round negative times up.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

qint64 systemClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

RemoteConnection::RemoteConnection(Made, RemoteConnectionType type, Clock clock)
    : m_type(type)
    , m_clock(clock ? std::move(clock) : Clock(systemClockMs))
    , m_unanswered(std::make_shared<Unanswered>())
{
    // Both times start at the present, so that a new connection does not look as if it had been
    // silent since 1970.
    m_pingLastTimeReceivedMs = now();
    m_pingLastTimeSendMs = m_pingLastTimeReceivedMs;
}

RemoteConnection::~RemoteConnection()
{
    if (m_pingTimer) {
        m_pingTimer->stop();
        // The last reference may be the one that the timer's own callback holds, so the timer is
        // deleted later and not while it is emitting.
        m_pingTimer->deleteLater();
    }
    // The socket goes on its own thread; what the link still reports finds the connection gone.
    closeStreams();
}

std::shared_ptr<RemoteConnection> RemoteConnection::initWithHost(const QString& host, quint16 port, Clock clock)
{
    auto connection = std::make_shared<RemoteConnection>(Made {}, RemoteConnectionType::client, std::move(clock));
    connection->m_host = host;
    connection->m_port = port;
    connection->m_hostName = host + QLatin1Char(':') + QString::number(port);
    return connection;
}

std::shared_ptr<RemoteConnection> RemoteConnection::initWithService(const RemoteService& service, Clock clock)
{
    auto connection = std::make_shared<RemoteConnection>(Made {}, RemoteConnectionType::client, std::move(clock));
    connection->m_service = service;
    connection->updateNamesFromService();
    return connection;
}

std::shared_ptr<RemoteConnection> RemoteConnection::initWithSocket(
    QTcpSocket* socket, std::optional<RemoteService> service, Clock clock)
{
    auto connection = std::make_shared<RemoteConnection>(Made {}, RemoteConnectionType::server, std::move(clock));
    connection->m_service = std::move(service);
    connection->updateNamesFromService();
    // Done after construction, because adoptSocket uses weak_from_this, which is still empty
    // inside a constructor.
    connection->adoptSocket(socket);
    return connection;
}

void RemoteConnection::updateNamesFromService()
{
    if (!m_service)
        return;
    // The name is expected as host and project with a bar between them: "Studio|Final" gives both,
    // while "Studio|" or "a|b|c" does not give two pieces and falls back to the unknown names.
    const QStringList pieces = m_service->name.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pieces.size() == 2) {
        m_hostName = pieces[0];
        m_projectName = pieces[1];
    } else {
        m_hostName = localized("Unknown host", "An unknown host name");
        m_projectName = localized("Unknown project", "unknown project name");
    }
}

bool RemoteConnection::isSameService(const RemoteConnection& other) const
{
    if (m_service && other.m_service)
        return *m_service == *other.m_service;
    return m_host == other.m_host && m_port == other.m_port;
}

void RemoteConnection::adoptSocket(QTcpSocket* socket)
{
    const QHostAddress peer = socket->peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    // An IPv4 peer can show up as a mapped IPv6 address; converting it gives the same dotted form
    // either way.
    m_peerAddress = mapped ? QHostAddress(v4).toString() : peer.toString();
    // Small until the server accepts the peer: a stranger must not make us hold much.
    m_reader.setMaximumArchiveLength(unacceptedFrameBytes);
    // The connection owns it, also when a server handed it over as its child; it moves to the network thread.
    socket->setParent(nullptr);
    // When this buffer is full Qt stops reading from the socket, so a fast sender is held back by
    // TCP instead of filling memory.
    socket->setReadBufferSize(unacceptedFrameBytes);
    QThread* network = RemoteNetworkThread::thread();
    // Without a network thread the connection stays without a link: it never reports an opening,
    // and sends to it are skipped.
    if (!network) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Qt does not move an object that has a parent, so the parent had to be cleared first.
    socket->moveToThread(network);
    m_link = std::make_shared<RemoteSocketLink>(weak_from_this(), unacceptedFrameBytes);
    m_link->setDescriptor(socket->socketDescriptor());
    // The accepted socket is open already; the owner sets itself as delegate before this runs. Posted before the
    // network thread takes the socket, so that the status reaches the delegate before anything the peer sent.
    runOnMain([weak = weak_from_this(), link = std::weak_ptr<RemoteSocketLink>(m_link)] {
        if (auto self = weak.lock(); self && self->isLink(link))
            self->outputOpened();
    });
    RemoteNetworkThread::post([link = m_link, socket] { link->adopt(socket); });
}

void RemoteConnection::allowFullFrames()
{
    // Does nothing on a client connection, or when the limit has been lifted before. Otherwise the
    // message limit and the socket's read buffer, both cut down in adoptSocket, are replaced
    // together.
    if (m_type != RemoteConnectionType::server || m_reader.maximumArchiveLength() == RemoteFrame::maximumArchiveLength)
        return;
    m_reader.setMaximumArchiveLength(RemoteFrame::maximumArchiveLength);
    if (m_link)
        RemoteNetworkThread::post([link = m_link] { link->setReadBufferBytes(readBufferBytes); });
}

qint64 RemoteConnection::bufferedBytes() const
{
    return m_reader.bufferedBytes() + (m_link ? m_link->unhandledBytes() : 0);
}

qint64 RemoteConnection::queuedBytes() const
{
    return m_link ? m_link->queuedBytes() : 0;
}

bool RemoteConnection::hasSentAnything() const
{
    // The second test covers bytes that have reached the link but have not been through receive
    // yet.
    return m_receivedBytes > 0 || hasUnreadBytes();
}

bool RemoteConnection::hasUnreadBytes() const
{
    return m_link && m_link->hasUnhandledBytes();
}

void RemoteConnection::connect()
{
    // The authenticate message below needs both values, so without them the connection closes
    // instead of opening a socket.
    if (!displayName || !deviceID) {
        close();
        return;
    }
    closeStreams();
    // A new reader, so that neither a refusal nor a changed limit of an earlier run carries over.
    m_reader = RemoteFrameReader();
    QString targetHost;
    quint16 targetPort = 0;
    // An explicit host and port win over a service; a port of 0 still counts as given, because
    // only its presence is tested.
    if (m_host && m_port) {
        targetHost = *m_host;
        targetPort = *m_port;
    } else if (m_service) {
        targetHost = m_service->host;
        targetPort = m_service->port;
    } else {
        recordError(RemoteConnectionErrorCode::UnableToConnect,
            localizedDescription(RemoteConnectionErrorCode::UnableToConnect));
        setStatus(RemoteConnectionStatus::error);
        return;
    }
    m_link = std::make_shared<RemoteSocketLink>(weak_from_this(), readBufferBytes);
    RemoteNetworkThread::post([link = m_link, targetHost, targetPort] { link->open(targetHost, targetPort); });
    // This goes through enqueue because send skips a connection whose status is still none. It is
    // posted after the open, so the link exists on the network thread before the message is handed
    // to it.
    enqueue(RemoteConnectionAction::authenticate,
        {
            { QStringLiteral("displayName"), *displayName },
            { QStringLiteral("deviceID"), *deviceID },
            { QStringLiteral("build"), buildNumber() },
            { QStringLiteral("version"), Bundle::main().shortVersion().value_or(QStringLiteral("0.0.0")) },
        });
}

void RemoteConnection::close()
{
    // Repeated calls do nothing, so the error paths can call close() without asking whether the
    // link is still up.
    if (m_status == RemoteConnectionStatus::disconnected)
        return;
    m_didConnect = false;
    if (m_pingTimer) {
        m_pingTimer->stop();
        m_pingTimer->deleteLater();
        m_pingTimer = nullptr;
    }
    setStatus(RemoteConnectionStatus::disconnected);
    closeStreams();
}

void RemoteConnection::closeStreams()
{
    // The link is let go on the network thread: the posted work itself may be destroyed on this thread, after the
    // network thread ran it.
    if (m_link)
        RemoteNetworkThread::post([link = std::move(m_link)]() mutable {
            link->shutdown();
            link.reset();
        });
    m_link.reset();
    m_reader.clear();
    // With the link gone this counts zero bytes, which takes this connection's share out of the
    // common total.
    countUnfinishedFrame();
}

void RemoteConnection::send(RemoteConnectionAction action, const QVariantMap& payload,
    std::shared_ptr<const void> answering)
{
    // shared_from_this throws if no shared_ptr owns the connection, so send must not be called
    // from the constructor or destructor.
    sendEach(action, { { shared_from_this(), payload, std::move(answering) } });
}

// Kept in its own shared object so that a request's token can outlive the connection, and locked
// because the last copy of a token may be released on the network thread.
struct RemoteConnection::Unanswered {
    mutable std::mutex lock;
    QStringList keys;
};

int RemoteConnection::unansweredRequests() const
{
    std::lock_guard hold(m_unanswered->lock);
    return int(m_unanswered->keys.size());
}

bool RemoteConnection::isAnswering(const QString& key) const
{
    std::lock_guard hold(m_unanswered->lock);
    return m_unanswered->keys.contains(key);
}

std::shared_ptr<const void> RemoteConnection::openRequest(const QString& key)
{
    {
        std::lock_guard hold(m_unanswered->lock);
        m_unanswered->keys.append(key);
    }
    // The pointer is only a handle; the work is in its deleter, which removes one entry of the key
    // when the last copy goes. A key opened twice has two entries, so it still counts as being
    // answered until both tokens are released.
    return std::shared_ptr<const void>(m_unanswered.get(), [unanswered = m_unanswered, key](const void*) {
        std::lock_guard hold(unanswered->lock);
        unanswered->keys.removeOne(key);
    });
}

void RemoteConnection::sendEach(RemoteConnectionAction action, const std::vector<Outgoing>& outgoing)
{
    RemoteSocketLink::Handed handed;
    handed.reserve(outgoing.size());
    for (const auto& [connection, payload, answering] : outgoing) {
        const RemoteConnectionStatus status = connection->m_status;
        // A connection in the reconnecting state is not skipped: a successful write is what brings
        // it back to connected.
        if (status == RemoteConnectionStatus::none || status == RemoteConnectionStatus::disconnected || !connection->m_link)
            continue;
        if (!RemoteBuildGates::shouldSend(action, connection->m_build))
            continue;
        // The rewrite is made per receiver, so peers of different builds can share one call and
        // each gets the form it reads.
        handed.push_back({ connection->m_link,
            RemoteBuildGates::needsLegacyRecords(connection->m_build) ? RemoteBuildGates::legacyPayload(payload)
                                                                      : payload,
            answering });
    }
    // All receivers go over in a single post, together with their tokens, which stay alive at
    // least until the posted work is done.
    if (!handed.empty())
        RemoteNetworkThread::post([action, handed = std::move(handed)] { RemoteSocketLink::deliver(action, handed); });
}

void RemoteConnection::enqueue(RemoteConnectionAction action, const QVariantMap& payload)
{
    // Looks at neither status nor build, unlike sendEach, since nothing is known of the peer
    // before it has authenticated.
    if (m_link)
        RemoteNetworkThread::post([action, handed = RemoteSocketLink::Handed { { m_link, payload, {} } }] {
            RemoteSocketLink::deliver(action, handed);
        });
}

void RemoteConnection::wroteToSocket()
{
    m_pingLastTimeSendMs = now();
    // A successful write counts as a sign of life too, so the silence timeout runs from the last
    // write or the last message, whichever is later.
    m_pingLastTimeReceivedMs = m_pingLastTimeSendMs;
    if (m_status == RemoteConnectionStatus::reconnecting) {
        m_reconnectTries = 0;
        setStatus(RemoteConnectionStatus::connected);
    }
}

void RemoteConnection::outputOpened()
{
    setStatus(RemoteConnectionStatus::waitingForAuthenticate);
    // From here on a silent peer gets reconnect tries; before the link has opened, pingTimedOut
    // closes at once.
    m_didConnect = true;
    m_reconnectTries = 0;
    // The time allowed for the authenticate message runs from this moment.
    m_openedAtMs = now();
    startPingTimer();
}

namespace {
// One total for all connections; each keeps its own share in m_countedUnfinishedBytes.
qint64 unfinishedFrameTotal = 0;
}

qint64 RemoteConnection::unfinishedFrameBytes()
{
    return unfinishedFrameTotal;
}

bool RemoteConnection::countUnfinishedFrame()
{
    // Only accepted connections whose limit was lifted by allowFullFrames are counted; before that
    // the small limit bounds what they hold.
    const bool counted = m_link && m_type == RemoteConnectionType::server
        && m_reader.maximumArchiveLength() == RemoteFrame::maximumArchiveLength;
    const qint64 held = counted ? qint64(m_reader.bufferedBytes()) : 0;
    // Only the difference is added: a connection counted with 100 bytes that now holds 40 moves
    // the total by -60.
    unfinishedFrameTotal += held - m_countedUnfinishedBytes;
    m_countedUnfinishedBytes = held;
    // A connection that holds nothing passes even when the total is over the limit, so an idle
    // peer is not closed for what others hold.
    return held == 0 || unfinishedFrameTotal <= maximumUnfinishedFrameBytes;
}

void RemoteConnection::sendQueueOverflowed(const QString& reason)
{
    logInternal(QStringLiteral("RemoteConnection"),
        QStringLiteral("Closed the link to %1 at %2: %3")
            .arg(escapedForLog(displayName.value_or(QStringLiteral("Unknown"))), m_peerAddress, reason));
    // Passed on as a failure and not as an ordinary end, so the owner sees the error status with
    // the reason.
    socketFailed(false, reason);
}

void RemoteConnection::receive(const QByteArray& bytes)
{
    // Dealt with once this returns, also when a message closes the link on the way.
    const std::shared_ptr<RemoteSocketLink> link = m_link;
    m_receivedBytes += bytes.size();
    for (RemoteFrameReader::Result& result : m_reader.append(bytes)) {
        handleResult(std::move(result));
        // A message may have closed the link, and the messages behind it in the same bytes must
        // then not be handled.
        if (!m_link)
            break;
    }
    if (m_link && m_reader.refused()) {
        logInternal(QStringLiteral("RemoteConnection"),
            QStringLiteral("Closed the connection from %1: it announced a message of %2 bytes, over the %3 bytes it may send")
                .arg(m_peerAddress.isEmpty() ? m_host.value_or(QString()) : m_peerAddress)
                .arg(m_reader.refusedLength())
                .arg(m_reader.maximumArchiveLength()));
        close();
    }
    if (m_link && !countUnfinishedFrame()) {
        logInternal(QStringLiteral("RemoteConnection"),
            QStringLiteral("Closed the link of %1 at %2: its unfinished message would pass the %3 MiB all devices' "
                           "unfinished messages may hold")
                .arg(escapedForLog(displayName.value_or(QStringLiteral("Unknown"))), m_peerAddress)
                .arg(maximumUnfinishedFrameBytes / (1024 * 1024)));
        close();
    }
    // Reported at the very end, so the link goes on counting these bytes as unhandled while they
    // are being worked on.
    link->handled(bytes.size());
}

void RemoteConnection::socketFailed(bool ended, const QString& description)
{
    // close() comes first because it sets the status to disconnected and would overwrite the
    // error. A failure is thus reported as disconnected and then as error, an ordinary end only as
    // disconnected.
    close();
    if (ended)
        return;
    recordError(std::nullopt, description);
    setStatus(RemoteConnectionStatus::error);
}

void RemoteConnection::recordError(std::optional<RemoteConnectionErrorCode> code, const QString& description)
{
    m_errorCode = code;
    m_errorDescription = description;
}

void RemoteConnection::handleResult(RemoteFrameReader::Result result)
{
    if (result.error) {
        // An unreadable frame before the authenticate message marks the peer as not speaking this
        // protocol; after it, only the error is reported.
        if (!m_authenticateReceived)
            m_offProtocol = true;
        recordError(*result.error, localizedDescription(*result.error));
        setStatus(RemoteConnectionStatus::error);
        return;
    }
    if (result.message)
        handleMessage(std::move(*result.message));
}

void RemoteConnection::handleMessage(RemoteMessage message)
{
    // Any message proves that the peer is alive, so a ping needs no further handling below.
    m_pingLastTimeReceivedMs = now();
    const std::weak_ptr<RemoteConnection> weak = weak_from_this();
    if (m_type == RemoteConnectionType::server && !m_authenticateReceived && message.action != RemoteConnectionAction::authenticate
        && message.action != RemoteConnectionAction::ping)
        m_offProtocol = true;
    switch (message.action) {
    case RemoteConnectionAction::ping:
        return;
    case RemoteConnectionAction::security:
        applySecurity(message.payload);
        return;
    case RemoteConnectionAction::authenticate: {
        // This also lifts the deadline that tick() enforces on accepted connections.
        m_authenticateReceived = true;
        applySecurity(message.payload);
        // A name or identity is not cut: cut, two devices' identities could meet. The owner refuses long ones.
        const auto version = message.payload.find(QStringLiteral("version"));
        // The text is cut inside the payload itself, so the delegate and m_version get the same
        // shortened version.
        if (version != message.payload.end() && version.value().typeId() == QMetaType::QString
            && version.value().toString().size() > maximumAuthenticateTextLength)
            version.value() = version.value().toString().left(maximumAuthenticateTextLength);
        const QVariant build = message.payload.value(QStringLiteral("build"));
        // Only a 64-bit integer is taken; with another type m_build keeps its value and the build
        // gates go on using that.
        if (build.typeId() == QMetaType::LongLong)
            m_build = build.toLongLong();
        if (version != message.payload.end() && version.value().typeId() == QMetaType::QString)
            m_version = version.value().toString();
        // Posted after m_build is set, so whatever the delegate sends in reply is already fitted
        // to the peer's build.
        runOnMain([weak, payload = std::move(message.payload)] {
            auto self = weak.lock();
            if (auto delegate = self ? self->m_delegate.lock() : nullptr)
                delegate->connectionDidAuthenticate(self, payload);
        });
        return;
    }
    default:
        runOnMain([weak, action = message.action, payload = std::move(message.payload)] {
            auto self = weak.lock();
            if (auto delegate = self ? self->m_delegate.lock() : nullptr)
                delegate->connectionDidReceiveAction(self, action, payload);
        });
    }
}

void RemoteConnection::applySecurity(const QVariantMap& payload)
{
    // Only the client side follows the peer's word on security; a server keeps its own setting,
    // and an unknown text changes nothing.
    if (m_type != RemoteConnectionType::client)
        return;
    const QVariant value = payload.value(QStringLiteral("security"));
    if (value.typeId() != QMetaType::QString)
        return;
    if (const auto security = remoteConnectionSecurityFromRaw(value.toString()))
        setSecurity(*security);
}

void RemoteConnection::startPingTimer()
{
    if (m_pingTimer) {
        m_pingTimer->stop();
        m_pingTimer->deleteLater();
    }
    // Time spent on opening the link must not count as silence from the peer.
    m_pingLastTimeReceivedMs = now();
    m_pingTimer = new QTimer();
    m_pingTimer->setTimerType(Qt::PreciseTimer);
    m_pingTimer->setInterval(tickIntervalMs);
    QObject::connect(m_pingTimer, &QTimer::timeout, m_pingTimer, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->tick();
    });
    m_pingTimer->start();
    // A QTimer first fires after a full interval, so one tick is queued now. With the timer as its
    // context, the queued call is dropped if the timer is deleted before it runs.
    QMetaObject::invokeMethod(
        m_pingTimer,
        [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->tick();
        },
        Qt::QueuedConnection);
}

void RemoteConnection::tick()
{
    const qint64 nowMs = now();
    if (m_type == RemoteConnectionType::server && m_didConnect && !m_authenticateReceived
        && nowMs - m_openedAtMs >= authenticateTimeoutSeconds * 1000) {
        close();
        return;
    }
    // Compared in whole seconds: with a limit of T seconds, a peer last heard at 10,900 ms times
    // out when the clock reaches second 11 + T. While authentication is awaited, silence is not
    // judged here.
    if (m_status != RemoteConnectionStatus::waitingForAuthenticate
        && wholeSecondsOf(m_pingLastTimeReceivedMs + silenceTimeoutSeconds * 1000) < wholeSecondsOf(nowMs)) {
        pingTimedOut();
        return;
    }
    // The send time moves only when a write succeeds, so a ping that could not be written is tried
    // again on the next tick.
    if (wholeSecondsOf(nowMs) >= wholeSecondsOf(m_pingLastTimeSendMs + pingTimeoutSeconds * 1000))
        send(RemoteConnectionAction::ping);
}

void RemoteConnection::pingTimedOut()
{
    if (m_didConnect && m_reconnectTries < maximumReconnectTries) {
        // Each tick that still finds silence uses up one try, and the socket is kept meanwhile.
        // When the tries are gone, the next silent tick closes the link.
        ++m_reconnectTries;
        setStatus(RemoteConnectionStatus::reconnecting);
    } else {
        close();
    }
}

void RemoteConnection::setStatus(RemoteConnectionStatus status)
{
    // Repeats are not reported, so several silent ticks in a row announce reconnecting once.
    if (status == m_status)
        return;
    m_status = status;
    if (status != RemoteConnectionStatus::none)
        postStatusChange(status);
}

void RemoteConnection::setSecurity(RemoteConnectionSecurity security)
{
    if (security == m_security)
        return;
    m_security = security;
    postSecurityChange(security);
}

void RemoteConnection::postStatusChange(RemoteConnectionStatus status)
{
    QVariantMap userInfo { { QStringLiteral("status"), remoteConnectionStatusRaw(status) } };
    // The text is copied at the moment of the change, so an error recorded later does not alter
    // this report.
    if (status == RemoteConnectionStatus::error && !m_errorDescription.isEmpty())
        userInfo.insert(QStringLiteral("error"), m_errorDescription);
    // The status travels by value: the delegate is told of this change even if m_status has moved
    // on by the time the call runs.
    runOnMain([weak = weak_from_this(), status, userInfo] {
        auto self = weak.lock();
        if (!self)
            return;
        NotificationCenter::defaultCenter().post(QStringLiteral("RemoteConnectionStatusChange"), self.get(), userInfo);
        if (auto delegate = self->m_delegate.lock())
            delegate->connectionStatusDidChange(self, status);
    });
}

void RemoteConnection::postSecurityChange(RemoteConnectionSecurity security)
{
    runOnMain([weak = weak_from_this(), security] {
        if (auto self = weak.lock())
            NotificationCenter::defaultCenter().post(QStringLiteral("RemoteConnectionSecurityChange"), self.get(),
                { { QStringLiteral("security"), remoteConnectionSecurityRaw(security) } });
    });
}
