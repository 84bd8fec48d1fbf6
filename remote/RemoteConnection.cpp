#include "remote/RemoteConnection.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "remote/RemoteBuildGates.h"
#include "services/Bundle.h"
#include "services/Logging.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

namespace {

qint64 wholeSecondsOf(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

qint64 systemClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Reading takes this much off the socket before the frames in it are handled, so the buffer stays small.
constexpr qint64 readStepBytes = 64 * 1024;

} // namespace

RemoteConnection::RemoteConnection(Made, RemoteConnectionType type, Clock clock)
    : m_type(type)
    , m_clock(clock ? std::move(clock) : Clock(systemClockMs))
    , m_sendQueue(std::make_unique<SerialQueue>("com.Quorlane.remoteConnectionSendQueue"))
{
    m_pingLastTimeReceivedMs = now();
    m_pingLastTimeSendMs = m_pingLastTimeReceivedMs;
}

RemoteConnection::~RemoteConnection()
{
    if (m_pingTimer) {
        m_pingTimer->stop();
        m_pingTimer->deleteLater();
    }
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // Joins the send queue after the frames it still builds; their hand-overs find the connection gone.
    m_sendQueue.reset();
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
    connection->adoptSocket(socket);
    connection->updateNamesFromService();
    // The accepted socket is open already; the owner sets itself as delegate before this runs.
    QMetaObject::invokeMethod(
        socket,
        [weak = connection->weak_from_this()] {
            if (auto self = weak.lock(); self && self->m_socket)
                self->outputOpened();
        },
        Qt::QueuedConnection);
    return connection;
}

void RemoteConnection::updateNamesFromService()
{
    if (!m_service)
        return;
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
    m_socket = socket;
    // The connection owns it, also when a server handed it over as its child.
    socket->setParent(nullptr);
    socket->setReadBufferSize(readBufferBytes);
    const std::weak_ptr<RemoteConnection> weak = weak_from_this();
    QObject::connect(socket, &QTcpSocket::connected, socket, [weak] {
        if (auto self = weak.lock())
            self->outputOpened();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak] {
        if (auto self = weak.lock())
            self->readAvailable();
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [weak] {
        if (auto self = weak.lock())
            self->writeChunks();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [weak] {
        if (auto self = weak.lock())
            self->socketFailed();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak] {
        if (auto self = weak.lock())
            self->close();
    });
}

void RemoteConnection::connect()
{
    if (!displayName || !deviceID) {
        close();
        return;
    }
    closeStreams();
    m_reader = RemoteFrameReader();
    QString targetHost;
    quint16 targetPort = 0;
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
    auto* socket = new QTcpSocket();
    adoptSocket(socket);
    socket->connectToHost(targetHost, targetPort);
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
    if (m_socket) {
        // Its signals may be on the way out of this very socket: it goes when control is back in the loop.
        QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_reader.clear();
}

void RemoteConnection::send(RemoteConnectionAction action, const QVariantMap& payload)
{
    if (m_status == RemoteConnectionStatus::none || m_status == RemoteConnectionStatus::disconnected)
        return;
    if (!RemoteBuildGates::shouldSend(action, m_build))
        return;
    enqueue(action, RemoteBuildGates::needsLegacyRecords(m_build) ? RemoteBuildGates::legacyPayload(payload) : payload);
}

void RemoteConnection::enqueue(RemoteConnectionAction action, const QVariantMap& payload)
{
    m_sendQueue->async([weak = weak_from_this(), action, payload] {
        QByteArray frame = RemoteFrame::encode(action, payload);
        runOnMain([weak, frame = std::move(frame)] {
            if (auto self = weak.lock())
                self->appendFrame(frame);
        });
    });
}

void RemoteConnection::appendFrame(const QByteArray& frame)
{
    for (QByteArray& chunk : RemoteFrame::chunks(frame))
        m_dataToSend.push_back(std::move(chunk));
    writeChunks();
}

void RemoteConnection::writeChunks()
{
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_dataToSend.empty()
        && m_socket->bytesToWrite() < maximumPendingWriteBytes) {
        QByteArray& chunk = m_dataToSend.front();
        const qint64 written = m_socket->write(chunk);
        if (written < 0) {
            logInternal(
                QStringLiteral("RemoteConnection"), QStringLiteral("Error sending stream. ") + m_socket->errorString());
            m_dataToSend.pop_front();
            close();
            return;
        }
        // A short write keeps the rest at the head, so the frame reaches the peer whole.
        if (written < chunk.size())
            chunk.remove(0, written);
        else
            m_dataToSend.pop_front();
        m_pingLastTimeSendMs = now();
        m_pingLastTimeReceivedMs = m_pingLastTimeSendMs;
        if (m_status == RemoteConnectionStatus::reconnecting) {
            m_reconnectTries = 0;
            setStatus(RemoteConnectionStatus::connected);
        }
    }
}

void RemoteConnection::outputOpened()
{
    setStatus(RemoteConnectionStatus::waitingForAuthenticate);
    m_didConnect = true;
    m_reconnectTries = 0;
    m_openedAtMs = now();
    startPingTimer();
    writeChunks();
}

void RemoteConnection::readAvailable()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(readStepBytes);
        if (bytes.isEmpty())
            return;
        for (RemoteFrameReader::Result& result : m_reader.append(bytes)) {
            handleResult(std::move(result));
            if (!m_socket)
                return;
        }
        if (m_reader.refused()) {
            close();
            return;
        }
    }
}

void RemoteConnection::socketFailed()
{
    if (!m_socket)
        return;
    const bool ended = m_socket->error() == QAbstractSocket::RemoteHostClosedError;
    const QString description = m_socket->errorString();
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
        recordError(*result.error, localizedDescription(*result.error));
        setStatus(RemoteConnectionStatus::error);
        return;
    }
    if (result.message)
        handleMessage(std::move(*result.message));
}

void RemoteConnection::handleMessage(RemoteMessage message)
{
    m_pingLastTimeReceivedMs = now();
    const std::weak_ptr<RemoteConnection> weak = weak_from_this();
    switch (message.action) {
    case RemoteConnectionAction::ping:
        return;
    case RemoteConnectionAction::security:
        applySecurity(message.payload);
        return;
    case RemoteConnectionAction::authenticate: {
        m_authenticateReceived = true;
        applySecurity(message.payload);
        // A name or identity is not cut: cut, two devices' identities could meet. The owner refuses long ones.
        const auto version = message.payload.find(QStringLiteral("version"));
        if (version != message.payload.end() && version.value().typeId() == QMetaType::QString
            && version.value().toString().size() > maximumAuthenticateTextLength)
            version.value() = version.value().toString().left(maximumAuthenticateTextLength);
        const QVariant build = message.payload.value(QStringLiteral("build"));
        if (build.typeId() == QMetaType::LongLong)
            m_build = build.toLongLong();
        if (version != message.payload.end() && version.value().typeId() == QMetaType::QString)
            m_version = version.value().toString();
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
    m_pingLastTimeReceivedMs = now();
    m_pingTimer = new QTimer();
    m_pingTimer->setTimerType(Qt::PreciseTimer);
    m_pingTimer->setInterval(tickIntervalMs);
    QObject::connect(m_pingTimer, &QTimer::timeout, m_pingTimer, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->tick();
    });
    m_pingTimer->start();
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
    if (m_status != RemoteConnectionStatus::waitingForAuthenticate
        && wholeSecondsOf(m_pingLastTimeReceivedMs + silenceTimeoutSeconds * 1000) < wholeSecondsOf(nowMs)) {
        pingTimedOut();
        return;
    }
    if (wholeSecondsOf(nowMs) >= wholeSecondsOf(m_pingLastTimeSendMs + pingTimeoutSeconds * 1000))
        send(RemoteConnectionAction::ping);
}

void RemoteConnection::pingTimedOut()
{
    if (m_didConnect && m_reconnectTries < maximumReconnectTries) {
        ++m_reconnectTries;
        setStatus(RemoteConnectionStatus::reconnecting);
    } else {
        close();
    }
}

void RemoteConnection::setStatus(RemoteConnectionStatus status)
{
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
    if (status == RemoteConnectionStatus::error && !m_errorDescription.isEmpty())
        userInfo.insert(QStringLiteral("error"), m_errorDescription);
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
