/*
 * Runs the TCP side of one project's remote access, from the listening socket to the admission of
 * devices and the messages sent to them. `start` listens, announces the service and registers with
 * the web server; `stop` undoes all of it. A new socket joins the connected clients, and its
 * authentication request is then declined, granted or put on the waiting list for an answer. Being
 * admitted means holding a shared secret, which `admit` assigns. The connected, waiting and
 * accepted lists share one lock, and connections are closed outside it because closing calls back
 * into this class.
 */
#include "webserver/RemoteServer.h"

#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/RemoteServicePublisher.h"
#include "webserver/WebServer.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteConnection.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/Preferences.h"
#include "services/PreferenceIdentifier.h"
#include "services/SystemInformation.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// Tests the stored type, since a QVariant would also convert a number to a string. Values from a
// device's payload or the preferences may have any type.
bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Actions a watch receives; it gets nothing else.
bool watchReceives(RemoteConnectionAction action)
{
    switch (action) {
    case RemoteConnectionAction::ping:
    case RemoteConnectionAction::authenticate:
    case RemoteConnectionAction::connected:
    case RemoteConnectionAction::security:
    case RemoteConnectionAction::project:
    case RemoteConnectionAction::notification:
    case RemoteConnectionAction::startCapture:
    case RemoteConnectionAction::pauseCapture:
        return true;
    // A newly added action stays hidden from watches until it is listed above.
    default:
        return false;
    }
}

// Tells `broadcast` whether an action counts as a change. Those listed here go out with the
// current version number; an action not listed raises it.
bool raisesVersion(RemoteConnectionAction action)
{
    switch (action) {
    case RemoteConnectionAction::ping:
    case RemoteConnectionAction::authenticate:
    case RemoteConnectionAction::connected:
    case RemoteConnectionAction::project:
    case RemoteConnectionAction::highlights:
        return false;
    default:
        return true;
    }
}

// The secret stays set after a disconnect, so callers that need a live device check the status as
// well.
bool isAccepted(const RemoteConnection& connection)
{
    return connection.sharedSecret.has_value();
}

} // namespace

QString RemoteServer::unknownName()
{
    return localized("Unknown", "Unknown name for item");
}

// One list for the whole process: `registerWithWebServer` adds a port, `stop` takes it out, and
// `listen` skips the ports found in it.
std::vector<int>& RemoteServer::remoteServerPortsInUse()
{
    static std::vector<int> ports;
    return ports;
}

RemoteServer::RemoteServer(Made, RemoteProjectHost* project, WebServer& webServer)
    : m_webServer(&webServer)
    , m_document(project)
    , m_connectionsLock(std::make_shared<QorlDispatchQueue>(QStringLiteral("com.Quorlane.RemoteServerConnectionsLock")))
{
}

// Sets up the members only. No socket is opened and nothing is announced until `listen` and
// `publish` run.
RemoteServer::RemoteServer(
    RemoteProjectHost* project, WebServer& webServer, QString serviceType, const char* logCategory)
    : RemoteServer(Made {}, project, webServer)
{
    m_serviceType = std::move(serviceType);
    m_logCategory = logCategory;
}

RemoteServer::~RemoteServer()
{
    // An already stopped server returns from this at once, so nothing is torn down twice.
    stop();
    log(QStringLiteral("deinit"));
}

std::shared_ptr<RemoteServer> RemoteServer::start(const QString& name, RemoteProjectHost* project, WebServer* webServer)
{
    auto server = std::make_shared<RemoteServer>(Made {}, project, webServer ? *webServer : WebServer::shared());
    // Must precede `listen`: `stop` does nothing while the status is inactive, so a failed start
    // would keep its timer and socket.
    server->m_status = RemoteServerStatus::connecting;
    // The announced name joins device and given name, for example "Quorlane|Final".
    server->m_serviceName = server->deviceName() + QLatin1Char('|') + name;
    QString error;
    if (!server->listen(error)) {
        server->log(QStringLiteral("Can't listen: ") + error);
        server->stop();
        server->postUpdateRemoteClients();
        // A failed start still returns a server, so the caller sees the failure in its inactive
        // status and not in a null pointer.
        return server;
    }
    // Needs the listening socket, whose port goes into the announcement.
    server->publish();

    if (server->m_webServer->isServing()) {
        server->registerWithWebServer();
        return server;
    }
    // The weak pointer lets the server be released while the web server is still starting.
    server->m_webServer->start([weak = server->weak_from_this()](bool serving) {
        const auto self = weak.lock();
        if (!self)
            return;
        // `stop` resets `m_server`, so a server stopped during the wait is not registered
        // afterwards. The `stop` below then returns at once.
        if (serving && self->m_server) {
            self->registerWithWebServer();
            return;
        }
        self->stop();
        if (!serving)
            self->postUpdateRemoteClients();
    });
    return server;
}

bool RemoteServer::listen(QString& error)
{
    m_server = std::make_unique<QTcpServer>();
    // Room in the kernel's queue for every device of a team reconnecting at once: a full queue drops their
    // connection attempts, and each then waits a second or more to try again.
    m_server->setListenBacklogSize(maximumPendingConnections);
    m_waitingTimer = std::make_unique<QTimer>();
    // Waiting devices are looked at every five seconds, so one may stay up to that long past
    // `waitingTimeoutMs`.
    m_waitingTimer->setInterval(5000);
    // The timer is its own context object and is owned by this server, so the captured `this` is
    // not used after `stop` has reset the timer.
    QObject::connect(m_waitingTimer.get(), &QTimer::timeout, m_waitingTimer.get(), [this] { expireWaitingDevices(); });
    m_waitingTimer->start();
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
        // Drains the queue, since several sockets may be pending when the signal is handled.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            acceptStreams(socket);
    });
    if (autoChoosePort()) {
        // Port 0 lets the system pick a free port; `port` reports which one.
        if (m_server->listen(QHostAddress::AnyIPv4, 0))
            return true;
        error = m_server->errorString();
        return false;
    }
    // The manual port, raised past the ports of the process's other servers and those another program holds.
    const auto& inUse = remoteServerPortsInUse();
    // With a manual port of 8080, 8080 in the list and 8081 held by another program, 8082 is used.
    // A start of 0 lets the system choose, and one above 65535 runs no pass and fails with an
    // empty error.
    for (qint64 candidate = manualPort(); candidate <= 65535; ++candidate) {
        if (std::find(inUse.begin(), inUse.end(), int(candidate)) != inUse.end())
            continue;
        if (m_server->listen(QHostAddress::AnyIPv4, quint16(candidate)))
            return true;
        error = m_server->errorString();
    }
    return false;
}

void RemoteServer::publish()
{
    m_publisher = std::make_unique<RemoteServicePublisher>(QString::fromLatin1(m_logCategory));
    m_publisher->publish(m_serviceName, m_serviceType, m_serviceDomain, port().value_or(0));
}

void RemoteServer::registerWithWebServer()
{
    const int listening = port().value_or(0);
    log(QStringLiteral("Starting on port ") + QString::number(listening));
    // Remembered here because the socket is closed by the time others might ask, and `stop` needs
    // the number to give the port back.
    m_portInUse = listening;
    remoteServerPortsInUse().push_back(listening);
    m_webServer->registerRemoteServer(shared_from_this());
    // Pairs with the exchange in `stop`, so the web server is asked to remove only a server that
    // was registered.
    m_registered = true;
    m_status = RemoteServerStatus::connected;
    postUpdateRemoteClients();
}

// Ends the server for good: the socket, the announcement, the timer and the project reference are
// all released. Calling it again has no effect.
void RemoteServer::stop()
{
    if (m_status == RemoteServerStatus::inactive)
        return;
    // Set first, because closing connections calls back. With the status inactive those callbacks
    // admit nobody, take no socket and do not report changes to the web server.
    m_status = RemoteServerStatus::inactive;
    auto& inUse = remoteServerPortsInUse();
    if (m_portInUse) {
        // Erases a single entry, the one this server added.
        if (const auto found = std::find(inUse.begin(), inUse.end(), m_portInUse); found != inUse.end())
            inUse.erase(found);
        m_portInUse = 0;
    }
    // Iterates over a copy, since each close may remove its connection from the list.
    for (const auto& connection : readConnectedClients()) {
        if (connection->status() != RemoteConnectionStatus::disconnected)
            connection->close();
    }
    if (std::exchange(m_registered, false))
        m_webServer->removeRemoteServer(*this);
    if (m_publisher)
        m_publisher->stop();
    m_publisher.reset();
    if (m_server)
        m_server->close();
    m_server.reset();
    m_waitingTimer.reset();
    // From here on the project queries below answer with null, empty or false.
    m_document = WeakHost<RemoteProjectHost>();
    // Collects what the first round left, together with connections known only from a waiting or
    // accepted record. The strong pointers in `all` keep them alive until they are closed below.
    const auto closing = m_connectionsLock.write([&] {
        std::vector<std::shared_ptr<RemoteConnection>> all = std::move(m_connectedClients);
        for (const auto* list : { &m_incomingConnections, &m_acceptedConnections }) {
            for (const auto& record : *list) {
                if (auto connection = record.connection.lock())
                    all.push_back(std::move(connection));
            }
        }
        // A moved-from vector has an unspecified content, so it is cleared explicitly.
        m_connectedClients.clear();
        m_incomingConnections.clear();
        m_acceptedConnections.clear();
        return all;
    });
    // Closed outside the lock: a closing connection calls back.
    for (const auto& connection : closing)
        connection->close();
    log(QStringLiteral("Stopped"));
    postUpdateRemoteClients();
}

// None both before `listen` and after `stop`; callers that need a number take 0 for that.
std::optional<quint16> RemoteServer::port() const
{
    if (!m_server || !m_server->isListening())
        return std::nullopt;
    return m_server->serverPort();
}

// Returns a copy made under the lock, so callers can loop over it, close connections and be called
// back without holding the lock. The same holds for the two readers below.
std::vector<std::shared_ptr<RemoteConnection>> RemoteServer::readConnectedClients() const
{
    return m_connectionsLock.read([&] { return m_connectedClients; });
}

std::vector<RemoteServerIncomingConnection> RemoteServer::readIncomingConnections() const
{
    return m_connectionsLock.read([&] { return m_incomingConnections; });
}

std::vector<RemoteServerIncomingConnection> RemoteServer::readAcceptedConnections() const
{
    return m_connectionsLock.read([&] { return m_acceptedConnections; });
}

// Removes the first waiting record with this identity and name, whatever its address. The result
// says whether other devices still wait, not whether a record was found.
bool RemoteServer::removeIncomingConnection(const RemoteServerIncomingConnection& record)
{
    return m_connectionsLock.write([&] {
        auto& list = m_incomingConnections;
        const auto found = std::find_if(list.begin(), list.end(), [&](const RemoteServerIncomingConnection& waiting) {
            return waiting.deviceID == record.deviceID && waiting.displayName == record.displayName;
        });
        if (found != list.end())
            list.erase(found);
        return !list.empty();
    });
}

// Forgets the accepted records of the device before closing it. Otherwise its next attempt from
// the same address would be readmitted by `addincomingConnection` without a question. An
// allow-list entry is not touched here.
void RemoteServer::drop(const std::shared_ptr<RemoteConnection>& connection)
{
    if (!connection)
        return;
    if (connection->deviceID) {
        m_connectionsLock.write([&] {
            std::erase_if(m_acceptedConnections, [&](const RemoteServerIncomingConnection& record) {
                return record.deviceID == *connection->deviceID;
            });
        });
    }
    connection->close();
}

void RemoteServer::postIncomingClients() const
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteIncomingClients), this,
        { { QString::fromLatin1(NotificationName::Key::remoteServer), userInfoValue() } });
}

QString RemoteServer::deviceName() const
{
    const QVariant value = Preferences::get(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteDeviceName),
        QStringLiteral("Quorlane"));
    return isText(value) ? value.toString() : QStringLiteral("Quorlane");
}

int RemoteServer::manualPort() const
{
    const QVariant value
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteManualPort), defaultManualPort);
    const bool integral = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    // A setting of another type or outside the range of a 32-bit integer gives 0, while an absent
    // one gives the default. A number above 65535 passes here and fails in `listen`.
    const qint64 number = integral ? value.toLongLong() : 0;
    return number >= 0 && number <= std::numeric_limits<qint32>::max() ? int(number) : 0;
}

bool RemoteServer::autoChoosePort() const
{
    const QVariant value
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteAutoChoosePort), true);
    // An absent setting means automatic, but a stored value that is not a boolean means the manual
    // port.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Works on a snapshot, so a device may disconnect between this choice and the sending.
std::vector<std::shared_ptr<RemoteConnection>> RemoteServer::clientsForAction(RemoteConnectionAction action) const
{
    std::vector<std::shared_ptr<RemoteConnection>> clients;
    for (const auto& connection : readConnectedClients()) {
        if (!isAccepted(*connection))
            continue;
        if (connection->deviceType == RemoteClientDeviceType::watchOS && !watchReceives(action))
            continue;
        clients.push_back(connection);
    }
    return clients;
}

void RemoteServer::broadcast(int code, const QVariantMap& payload)
{
    const auto action = remoteConnectionActionFromCode(code);
    // An unknown code or a server that does not send leaves the version untouched.
    if (!action || !sends())
        return;
    // The number rises even when no device is connected to receive the message.
    if (raisesVersion(*action))
        ++m_version;
    QVariantMap message = payload;
    // Replaces a "version" the payload may already carry.
    message.insert(QStringLiteral("version"), m_version);
    // The mode may be stored as either integer type, so both are compared.
    const bool modePlaying = message.value(QStringLiteral("mode")) == QVariant(qint64(4))
        || message.value(QStringLiteral("mode")) == QVariant(4);
    std::vector<RemoteConnection::Outgoing> outgoing;
    std::optional<QVariantMap> older;
    // The list is a temporary owned by this loop, so its pointers can be moved out. With mode 4, a
    // device of build 3000 gets mode 0 and one of build 3100 gets 4; the rest of the message,
    // version included, is equal.
    for (auto& connection : clientsForAction(*action)) {
        if (modePlaying && connection->build() < 3100) {
            // Builds before 3100 know no playing mode.
            if (!older) {
                older = message;
                older->insert(QStringLiteral("mode"), qint64(0));
            }
            outgoing.push_back({ std::move(connection), *older });
        } else {
            outgoing.push_back({ std::move(connection), message });
        }
    }
    // One hand-off to the network thread for every device.
    RemoteConnection::sendEach(*action, outgoing);
}

void RemoteServer::acceptStreams(QTcpSocket* socket)
{
    if (m_status == RemoteServerStatus::inactive) {
        // No connection object has taken the socket yet, so it is freed here.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A burst of real devices must all get in, and strangers must not keep them out. Connections not yet admitted
    // or asked about are capped as a whole; within that, those that stayed silent past a short grace or spoke
    // something else are capped much lower. At either limit the oldest of its kind makes room, never one whose request
    // is in; each is closed after 30 seconds anyway.
    const qint64 now = waitingNow();
    // `suspect` is a subset of `pending`. Clients are appended as they arrive, so the front of
    // both lists is the oldest. Admitted devices and those on the waiting list count in neither.
    const auto [suspect, pending] = m_connectionsLock.read([&] {
        std::pair<std::vector<std::shared_ptr<RemoteConnection>>, std::vector<std::shared_ptr<RemoteConnection>>> found;
        for (const auto& connection : m_connectedClients) {
            const bool waiting = std::any_of(m_incomingConnections.begin(), m_incomingConnections.end(),
                [&](const auto& record) { return record.connection.lock() == connection; });
            // One closed a moment ago is still listed until its change arrives.
            if (isAccepted(*connection) || waiting || connection->status() == RemoteConnectionStatus::disconnected)
                continue;
            found.second.push_back(connection);
            // A connection younger than the grace period is not yet called silent, which protects
            // a device that has only just connected.
            const bool silent = !connection->hasSentAnything() && now - connection->arrivedAtMs >= silenceGraceMs;
            if (silent || connection->sentOffProtocol() || connection->identityRefused)
                found.first.push_back(connection);
        }
        return found;
    });
    // Checked before the larger limit, so while there are too many suspects one of them goes and
    // ordinary pending devices are left alone.
    if (int(suspect.size()) >= maximumUnacceptedConnections) {
        log(QStringLiteral("Too many connections that did not authenticate, closed the oldest"));
        suspect.front()->close();
    } else if (int(pending.size()) >= maximumPendingConnections) {
        // A device whose request is in is about to be answered: the oldest without one makes room, whether it sent
        // nothing or a part, so that a device a moment after its connect is the youngest and goes last. One with
        // bytes not read yet may have its request among them: it goes only when no other can.
        auto unasked = std::find_if(pending.begin(), pending.end(), [](const auto& connection) {
            return !connection->authenticateReceived() && !connection->hasUnreadBytes();
        });
        if (unasked == pending.end())
            unasked = std::find_if(pending.begin(), pending.end(),
                [](const auto& connection) { return !connection->authenticateReceived(); });
        if (unasked == pending.end()) {
            log(QStringLiteral("Too many connections waiting to authenticate, all with their request in: closed the new one"));
            socket->abort();
            socket->deleteLater();
            return;
        }
        log(QStringLiteral("Too many connections waiting to authenticate, closed the oldest"));
        (*unasked)->close();
    }
    // The connection is given this server's own name and port, with an empty string between them.
    RemoteService own { m_serviceName, QString(), port().value_or(0) };
    auto connection = RemoteConnection::initWithSocket(socket, own);
    // Set before the connection is listed, since the next call judges its silence by this time.
    connection->arrivedAtMs = now;
    connection->setDelegate(weak_from_this());
    m_connectionsLock.write([&] { m_connectedClients.push_back(connection); });
}

// The three delegate callbacks only pass on to the methods that do the work.
void RemoteServer::connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload)
{
    handleIncomingConnection(connection, payload);
}

void RemoteServer::connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status)
{
    connectionStatusChanged(connection, status);
}

void RemoteServer::connectionDidReceiveAction(
    const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload)
{
    receiveAction(connection, action, payload);
}

// Decides on an authentication request. The order matters: a denied device is declined first, an
// allowed one is admitted if its address is accepted too, and the rest go to
// `addincomingConnection`, which readmits or asks.
void RemoteServer::handleIncomingConnection(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload)
{
    const QVariant name = payload.value(QStringLiteral("displayName"));
    const QVariant identity = payload.value(QStringLiteral("deviceID"));
    // Without a usable name and identity the device keeps waiting, counted among the strangers; an accepted one is
    // not admitted twice.
    if (isAccepted(*connection) || m_status == RemoteServerStatus::inactive)
        return;
    if (connection->status() == RemoteConnectionStatus::disconnected) {
        logAbout(*connection, QStringLiteral("The device with ID ") + peerText(identity.toString())
                + QStringLiteral(" was closed before its request was answered"));
        return;
    }
    if (!isText(name) || !isText(identity)) {
        // `acceptStreams` counts a connection with this mark as suspect, so it falls under the
        // lower limit.
        connection->identityRefused = true;
        return;
    }
    const QString displayName = name.toString();
    const QString deviceID = identity.toString();
    // Checked before the texts are logged, compared or stored. The length counts UTF-16 units, so
    // an emoji may take two.
    if (displayName.size() > maximumIdentityLength || deviceID.size() > maximumIdentityLength) {
        logAbout(*connection, QStringLiteral("Refused a device whose name or identity is longer than %1 characters")
                .arg(maximumIdentityLength));
        connection->close();
        return;
    }
    const QVariant type = payload.value(QStringLiteral("deviceType"));
    const bool integral = type.typeId() == QMetaType::LongLong || type.typeId() == QMetaType::Int;
    // A missing or non-integer type is read as code 0.
    connection->deviceType = remoteClientDeviceTypeFromCode(integral ? type.toLongLong() : 0);

    // Both lists must be readable. Without the deny list a denied device could not be recognised,
    // so the request is declined instead of being put to the user.
    const auto denied = RemoteServerWhiteBlackList::items(false);
    const auto allowed = denied ? RemoteServerWhiteBlackList::items(true) : std::nullopt;
    if (!denied || !allowed) {
        logAbout(*connection, QStringLiteral("Can't read the remote device lists, declined access for device with ID ") + peerText(deviceID));
        connection->close();
        return;
    }
    if (RemoteServerWhiteBlackList::containsDevice(*denied, deviceID)) {
        logAbout(*connection, QStringLiteral("Black listed device with ID ") + peerText(deviceID) + QStringLiteral(" tried connecting, declined access!"));
        connection->close();
        return;
    }
    const QString& address = connection->peerAddress();
    // Points into `*allowed`, which therefore has to outlive the uses of `entry` below.
    const auto* entry = RemoteServerWhiteBlackList::findItem(*allowed, deviceID);
    // The identity alone does not suffice: a listed device from an address that is not accepted
    // goes on to be asked about.
    if (entry && RemoteServerWhiteBlackList::acceptsFrom(*entry, address)) {
        logAbout(*connection, QStringLiteral("White listed device with ID ") + peerText(deviceID) + QStringLiteral(" tried connecting, granted access!"));
        authenticate(connection, displayName, deviceID, connection->deviceType, RemoteServerWhiteBlackList::security(*entry));
        return;
    }
    if (entry)
        logAbout(*connection, QStringLiteral("White listed device with ID ") + peerText(deviceID) + QStringLiteral(" connected from ") + address
            + QStringLiteral(", an address it was not accepted from: asking"));
    RemoteServerIncomingConnection record { displayName, deviceID, connection->deviceType, connection, std::nullopt };
    record.address = address;
    // With an entry, this point is reached only after its address check failed, so the flag marks
    // a listed device that came from elsewhere.
    record.listedFromOtherAddresses = entry && !entry->acceptedAddresses.isEmpty();
    addincomingConnection(std::move(record));
}

// Readmits a device accepted earlier in this run, or puts it on the waiting list. Only a newly
// added record posts a notification.
void RemoteServer::addincomingConnection(RemoteServerIncomingConnection record)
{
    const auto connection = record.connection.lock();
    // The same device in this run: the same identity and name from the same address. Another address is asked
    // about, since anyone can copy a name.
    const auto same = [&](const RemoteServerIncomingConnection& other) {
        return other.deviceID == record.deviceID && other.displayName == record.displayName
            && other.address == record.address;
    };
    const auto accepted = readAcceptedConnections();
    if (const auto earlier = std::find_if(accepted.begin(), accepted.end(), same);
        earlier != accepted.end() && connection && connection->status() != RemoteConnectionStatus::disconnected) {
        // The old record goes because `admit` appends a new one; otherwise each reconnect would
        // leave another. It is looked up again since `accepted` is only a copy.
        m_connectionsLock.write([&] {
            const auto found = std::find_if(m_acceptedConnections.begin(), m_acceptedConnections.end(), same);
            if (found != m_acceptedConnections.end())
                m_acceptedConnections.erase(found);
        });
        const RemoteServerIncomingConnection known = *earlier;
        readmit(connection, known);
        logAbout(*connection, QStringLiteral("Auto reconnect: ") + peerText(known.displayName));
        return;
    }
    record.waitingSinceMs = waitingNow();
    enum class Outcome { added, known, full };
    std::optional<RemoteServerIncomingConnection> displaced;
    const Outcome outcome = m_connectionsLock.write([&] {
        // A device already waiting under the same identity, name and address is neither listed nor
        // announced a second time.
        if (std::any_of(m_incomingConnections.begin(), m_incomingConnections.end(), same))
            return Outcome::known;
        if (int(m_incomingConnections.size()) >= maximumWaitingDevices) {
            // One address that fills the list with made-up devices makes room from its own: its oldest goes for a
            // device from an address with fewer waiting.
            const auto crowded = mostCrowdedWaiting();
            // Room is made only if it evens things out. With 5 waiting from the crowded address
            // and 3 from the new one, 5 exceeds 3 + 1 and the result is 4 and 4. With 4 and 3 the
            // swap would only reverse the counts, so the list stays full.
            if (crowded == m_incomingConnections.end() || crowded->address == record.address
                || waitingFrom(crowded->address) <= waitingFrom(record.address) + 1)
                return Outcome::full;
            // Copied before the erase, which destroys the element; its connection is closed later,
            // outside the lock.
            displaced = *crowded;
            m_incomingConnections.erase(crowded);
        }
        m_incomingConnections.push_back(std::move(record));
        return Outcome::added;
    });
    // `record` is moved only when it was added, so its identity can still be read here.
    if (outcome == Outcome::full && connection) {
        logAbout(*connection, QStringLiteral("Too many devices waiting for an answer, closed the one with ID ") + peerText(record.deviceID));
        connection->close();
    }
    // Closed outside the lock: a closing connection calls back.
    if (const auto other = displaced ? displaced->connection.lock() : nullptr) {
        logAbout(*other, QStringLiteral("Too many devices waiting for an answer from %1, closed the one with ID ")
                .arg(displaced->address) + peerText(displaced->deviceID));
        other->close();
    }
    if (outcome == Outcome::added)
        postIncomingClients();
}

// Reads the list without locking, because its callers already hold the lock for writing.
qsizetype RemoteServer::waitingFrom(const QString& address) const
{
    return std::count_if(m_incomingConnections.begin(), m_incomingConnections.end(),
        [&](const RemoteServerIncomingConnection& each) { return each.address == address; });
}

// Like `waitingFrom`, it needs the lock held, and the iterator is valid only until the list
// changes. The end is returned only for an empty list.
std::vector<RemoteServerIncomingConnection>::iterator RemoteServer::mostCrowdedWaiting()
{
    // The oldest of the address with the most waiting; the list is in the order they came.
    auto crowded = m_incomingConnections.end();
    qsizetype most = 0;
    for (auto each = m_incomingConnections.begin(); each != m_incomingConnections.end(); ++each) {
        const qsizetype count = waitingFrom(each->address);
        // The strict comparison keeps the earliest record among equal counts: for arrivals A, B,
        // B, A the first A is chosen.
        if (count > most) {
            most = count;
            crowded = each;
        }
    }
    return crowded;
}

// Milliseconds for measuring intervals only. The steady clock does not follow changes of the
// system time, which would otherwise expire devices early or late; `m_waitingClock` replaces it
// when set.
qint64 RemoteServer::waitingNow() const
{
    if (m_waitingClock)
        return m_waitingClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RemoteServer::expireWaitingDevices()
{
    const qint64 now = waitingNow();
    const auto expired = m_connectionsLock.write([&] {
        std::vector<RemoteServerIncomingConnection> gone;
        std::erase_if(m_incomingConnections, [&](const RemoteServerIncomingConnection& record) {
            // A record whose age equals the limit exactly is already expired.
            if (now - record.waitingSinceMs < waitingTimeoutMs)
                return false;
            gone.push_back(record);
            return true;
        });
        return gone;
    });
    if (expired.empty())
        return;
    // Closed outside the lock: a closing connection calls back.
    for (const auto& record : expired) {
        log(QStringLiteral("Nobody answered the device with ID ") + peerText(record.deviceID) + QStringLiteral(" for five minutes, closed it"));
        if (const auto connection = record.connection.lock())
            connection->close();
    }
    // Posted once for the whole batch, after the closings.
    postIncomingClients();
    postUpdateRemoteClients();
}

// Restores the name, type and security level of the earlier acceptance, not what the new request
// claims. A record without a level gets the view level.
void RemoteServer::readmit(
    const std::shared_ptr<RemoteConnection>& connection, const RemoteServerIncomingConnection& earlier)
{
    authenticate(connection, earlier.displayName, earlier.deviceID, earlier.deviceType,
        earlier.security.value_or(RemoteConnectionSecurity::view));
}

// Admits the device and arranges the reply. The secret must be assigned before the web server is
// told of the change, and both happen before the device can learn the secret from the reply.
void RemoteServer::authenticate(const std::shared_ptr<RemoteConnection>& connection, const QString& displayName,
    const QString& deviceID, RemoteClientDeviceType deviceType, RemoteConnectionSecurity security)
{
    const auto* project = m_document.get();
    if (!project || !connection || m_status == RemoteServerStatus::inactive)
        return;
    // A closed connection must not receive a secret or leave an accepted record behind.
    if (connection->status() == RemoteConnectionStatus::disconnected) {
        logAbout(*connection, QStringLiteral("The device with ID ") + peerText(deviceID)
                + QStringLiteral(" was closed before its reply"));
        return;
    }
    connection->setStatus(RemoteConnectionStatus::connecting);
    connection->setSecurity(security);
    admit(connection, displayName, deviceID, deviceType, security);
    // An allow-list entry from before addresses were kept is bound to the first address it is let in from; one
    // that has addresses gains another only by the analyst's "Always".
    RemoteServerWhiteBlackList::bindAddress(deviceID, connection->peerAddress(), true);
    const QStringList addresses = m_webServer->availableAddresses();
    m_webServer->remoteServerChanged(*this);
    // Read at admission, so the reply carries this moment's time even if it is sent a little
    // later.
    const double captureTime = project->remoteProjectFigures().currentCaptureTime;
    // The closure keeps the connection alive but not the server; if the server is gone by then, no
    // reply is sent.
    runOnMain([weak = weak_from_this(), connection, addresses, captureTime] {
        if (const auto self = weak.lock())
            self->sendAuthenticateReply(connection, addresses, captureTime);
    });
}

// Marks the connection as admitted and records it as accepted. That record is what later allows a
// reconnect without a question.
void RemoteServer::admit(const std::shared_ptr<RemoteConnection>& connection, const QString& displayName,
    const QString& deviceID, RemoteClientDeviceType deviceType, std::optional<RemoteConnectionSecurity> security)
{
    connection->displayName = displayName;
    connection->deviceID = deviceID;
    // Drawn anew at each admission, so a reconnected device does not continue with its previous
    // secret.
    connection->sharedSecret = Functions::randomString(sharedSecretLength);
    connection->deviceType = deviceType;
    connection->allowFullFrames();
    RemoteServerIncomingConnection record { displayName, deviceID, deviceType, connection, security };
    record.address = connection->peerAddress();
    // The device back from the address it was accepted from (a tablet after a Wi-Fi drop, its old link not yet
    // timed out) replaces its old connection.
    const auto replaced = m_connectionsLock.write([&] {
        std::vector<std::shared_ptr<RemoteConnection>> old;
        for (const auto& other : m_connectedClients) {
            // Identity and address must both match. The same identity from a second address leaves
            // the first connection open.
            if (other != connection && isAccepted(*other) && other->deviceID == deviceID
                && other->peerAddress() == record.address && other->status() != RemoteConnectionStatus::disconnected)
                old.push_back(other);
        }
        m_acceptedConnections.push_back(std::move(record));
        return old;
    });
    // Closed outside the lock: a closing connection calls back.
    for (const auto& other : replaced) {
        logAbout(*other, QStringLiteral("A new connection of the device with ID ") + peerText(deviceID)
            + QStringLiteral(" replaces its old one"));
        other->close();
    }
}

// On a disconnect, takes the connection off the connected and waiting lists. Accepted records
// stay, since `addincomingConnection` needs them to recognise the device when it returns.
void RemoteServer::connectionStatusChanged(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status)
{
    if (status == RemoteConnectionStatus::disconnected) {
        const bool removed = m_connectionsLock.write([&] {
            const auto found = std::find(m_connectedClients.begin(), m_connectedClients.end(), connection);
            const bool listed = found != m_connectedClients.end();
            if (listed) {
                logAbout(*connection, QStringLiteral("Closing connection for client ") + peerText(connection->displayName.value_or(unknownName())));
                m_connectedClients.erase(found);
            }
            std::erase_if(m_incomingConnections, [&](const RemoteServerIncomingConnection& record) {
                const auto waiting = record.connection.lock();
                // Also sweeps out records whose connection object no longer exists.
                return !waiting || waiting == connection;
            });
            // True only for the first report of a disconnect, so a repeated one does not notify
            // the web server again.
            return listed;
        });
        // Its secret opens nothing from now on.
        if (removed && isAccepted(*connection) && m_status != RemoteServerStatus::inactive)
            m_webServer->remoteServerChanged(*this);
    }
    postUpdateRemoteClients();
}

void RemoteServer::receiveAction(
    const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload)
{
    if (!m_document)
        return;
    // Actions are handled on the main thread. The server is held weakly and may be gone by then,
    // while the connection is kept alive for the handler.
    runOnMain([weak = weak_from_this(), action, payload, connection] {
        if (const auto self = weak.lock())
            self->handleAction(action, payload, connection);
    });
}

// This and the next three queries go through the weak project reference on each call. After the
// project is gone or `stop` has run they give a null identity, an empty list, no angle and false.
QUuid RemoteServer::projectUuid() const
{
    const auto* project = m_document.get();
    return project ? project->remoteProjectFigures().document : QUuid();
}

std::vector<QUuid> RemoteServer::angleUuids() const
{
    std::vector<QUuid> uuids;
    if (const auto* project = m_document.get()) {
        for (const auto& angle : project->remoteProjectFigures().angles)
            uuids.push_back(angle.second);
    }
    return uuids;
}

std::shared_ptr<Angle> RemoteServer::projectAngle(const QUuid& uuid) const
{
    const auto* project = m_document.get();
    return project ? project->remoteProjectAngle(uuid) : nullptr;
}

bool RemoteServer::isRecording() const
{
    const auto* project = m_document.get();
    return project && project->remoteProjectIsRecording();
}

std::vector<QString> RemoteServer::acceptedSecrets() const
{
    std::vector<QString> secrets;
    for (const auto& connection : readConnectedClients()) {
        // A connection closed a moment ago can still be listed with its secret, so the status
        // decides as well.
        if (connection->sharedSecret && connection->status() != RemoteConnectionStatus::disconnected)
            secrets.push_back(*connection->sharedSecret);
    }
    return secrets;
}

void RemoteServer::postUpdateRemoteClients() const
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
}

void RemoteServer::log(const QString& message) const
{
    logInternal(QString::fromLatin1(m_logCategory), message);
}

// Limits how much one connection can write to the log. With a limit of 3, the first two messages
// appear, the third is replaced by the notice, and later ones are only counted.
void RemoteServer::logAbout(RemoteConnection& connection, const QString& message) const
{
    const int line = ++connection.loggedLines;
    if (line < maximumLogLinesPerConnection)
        log(message);
    else if (line == maximumLogLinesPerConnection)
        log(QStringLiteral("Further lines about the connection from %1 are not logged").arg(connection.peerAddress()));
}

// Names and identities are chosen by the device, so they are escaped before they go into a log
// line.
QString RemoteServer::peerText(const QString& text)
{
    return escapedForLog(text);
}
