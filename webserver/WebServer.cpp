/*
 * Owns the network side of the web server and ties its lifetime to the registered remote servers:
 * the first registration starts it and removing the last one stops it. The server list and the
 * stream stores are handed to the network object at start and stay shared with it, so later
 * registrations need no restart. While it serves, a timer drops recorded streams that have gone
 * unused. A set m_network is the one sign that the server is serving.
 */
#include "webserver/WebServer.h"

#include "webserver/StreamStores.h"
#include "webserver/WebServerNetwork.h"
#include "platform/Dispatch.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteEndpoint.h"
#include "services/Logging.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QTimer>

namespace {

const QString serverCategory = QStringLiteral("WebServer");

void complete(const std::function<void(bool)>& completion, bool serving)
{
    if (completion)
        runOnMain([completion, serving] { completion(serving); });
}

} // namespace

WebServer& WebServer::shared()
{
    static WebServer server(StreamStores::shared());
    return server;
}

WebServer::WebServer(std::shared_ptr<StreamStores> stores)
    : m_stores(std::move(stores))
{
}

WebServer::~WebServer()
{
    if (m_network)
        m_network->stop();
}

// Gives 0 for an automatic port, also when the stored switch is not a bool. A manual port must be
// stored as an integer from 0 to 65535: 8080 is taken, while 70000, the text "8080" or the double
// 8080.0 fall back to manualPortDefault.
int WebServer::port()
{
    const QVariant automatic = Preferences::get(QStringLiteral("QorlRemoteAutoChoosePort"), true);
    if (automatic.typeId() != QMetaType::Bool || automatic.toBool())
        return 0;
    const QVariant manual = Preferences::get(QStringLiteral("QorlRemoteManualVideoPort"), manualPortDefault);
    bool isNumber = false;
    const qint64 value = manual.toLongLong(&isNumber);
    const bool integral = isNumber && manual.typeId() != QMetaType::Double && manual.typeId() != QMetaType::QString
        && manual.typeId() != QMetaType::Bool;
    return integral && value >= 0 && value <= 65535 ? int(value) : manualPortDefault;
}

void WebServer::start(std::function<void(bool)> completion)
{
    // Serving already: a restart would lock every registered project out.
    if (m_network) {
        complete(completion, true);
        return;
    }
    const int chosen = port();
    logInternal(serverCategory, QStringLiteral("Starting on port ") + QString::number(chosen));
    QString error;
    // A failed start leaves this null, so the next start or registration tries again.
    m_network = WebServerNetwork::start(std::uint16_t(chosen),
        { m_remoteServers, m_stores, m_heldRequestTimeout }, error);
    if (!m_network) {
        logInternal(serverCategory, QStringLiteral("Failed to start ") + error);
        complete(completion, false);
        return;
    }
    logInternal(serverCategory, QStringLiteral("Started on port ") + m_network->localAddress());
    m_cleanUpTimer = std::make_unique<QTimer>();
    m_cleanUpTimer->setInterval(cleanUpIntervalMs);
    // The captured pointer holds because the timer belongs to this object and is dropped in
    // stop().
    QObject::connect(m_cleanUpTimer.get(), &QTimer::timeout, [this] { cleanUp(QDateTime::currentDateTimeUtc()); });
    m_cleanUpTimer->start();
    complete(completion, true);
}

void WebServer::stop()
{
    if (m_network) {
        logInternal(serverCategory, QStringLiteral("Closing"));
        m_network->stop();
        m_network.reset();
        logInternal(serverCategory, QStringLiteral("Stopped"));
    }
    m_cleanUpTimer.reset();
    // Runs even when nothing was serving, so streams and registrations are emptied either way.
    m_stores->hlsLive.removeAll();
    m_stores->removeAllVodStreams();
    m_remoteServers->clear();
}

void WebServer::cleanUp(const QDateTime& now)
{
    m_stores->removeUnusedVodStreams(now.addSecs(-unusedStreamSeconds));
}

bool WebServer::isServing() const
{
    return bool(m_network);
}

QStringList WebServer::availableAddresses() const
{
    QStringList addresses = localIPAddresses(true);
    if (m_succesfullIp) {
        // An index of -1 means the address is no longer local and 0 that it already leads. With A,
        // B, C and B reached last, the result is B, A, C.
        if (const qsizetype index = addresses.indexOf(*m_succesfullIp); index > 0)
            addresses.move(index, 0);
    }
    return addresses;
}

std::optional<std::uint16_t> WebServer::boundPort() const
{
    if (!m_network)
        return std::nullopt;
    return m_network->port();
}

std::size_t WebServer::connectionCount() const
{
    return m_network ? m_network->connectionCount() : 0;
}

void WebServer::registerRemoteServer(const std::shared_ptr<WebServerRemoteServer>& server, std::function<void(bool)> completion)
{
    if (!server)
        return;
    // Starts with an empty completion, since the outcome is reported once below, after the server
    // is on the list. If the start fails, the server is not added.
    if (!m_network)
        start({});
    if (m_network)
        m_remoteServers->add(server);
    complete(completion, bool(m_network));
}

void WebServer::remoteServerChanged(const WebServerRemoteServer& server)
{
    m_remoteServers->refresh(server);
}

void WebServer::removeRemoteServer(const WebServerRemoteServer& server)
{
    // The project comes from the removed entry, not from the server passed in; an unknown server
    // or a null project leaves the streams alone.
    if (const auto entry = m_remoteServers->remove(server); entry && !entry->project.isNull())
        StreamStores::removeDocument(m_stores, StreamStores::key(entry->project));
    if (m_remoteServers->isEmpty())
        stop();
}

std::shared_ptr<HLSLive> WebServer::liveStream(
    StreamStores& stores, const QUuid& document, const std::shared_ptr<Angle>& angle, RemoteEndpoint* remoteServer)
{
    auto stream = stores.liveStream(document, angle);
    // Without a stream there is no feed to restart, so the Macs are told only when one was
    // returned.
    if (stream && remoteServer)
        remoteServer->broadcast(int(RemoteConnectionAction::restartLiveFeed), {});
    return stream;
}
