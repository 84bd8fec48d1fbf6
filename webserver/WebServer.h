#pragma once

#include "webserver/HTTPHandler.h"
#include "webserver/RemoteServers.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Angle;
class HLSLive;
class QDateTime;
class QTimer;
class RemoteEndpoint;
class StreamStores;
class WebServerNetwork;

// The application's HTTP server for companion apps: the live streams of the angles being recorded, for the
// clients of the registered remote servers. It serves while at least one remote server is registered. Main
// thread.
class WebServer {
public:
    static constexpr int manualPortDefault = 4365;

    // The process's server, with the process's stream tables.
    static WebServer& shared();
    explicit WebServer(std::shared_ptr<StreamStores> stores);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // The port to bind: 0 (the system chooses) unless the automatic choice is off.
    static int port();

    // Binds and serves; `completion` gets whether it is serving, on the main thread (later). Does nothing while
    // serving.
    void start(std::function<void(bool)> completion);
    // Closes every connection and drops the live streams and the registry.
    void stop();
    bool isServing() const;
    // The bound port while serving.
    std::optional<std::uint16_t> boundPort() const;
    std::size_t connectionCount() const;

    // Registers a remote server, starting the server when it is the first; `completion` gets whether the server
    // serves.
    void registerRemoteServer(const std::shared_ptr<WebServerRemoteServer>& server, std::function<void(bool)> completion = {});
    // The server's project, angles or accepted secrets changed: the copy read by the connections is renewed.
    void remoteServerChanged(const WebServerRemoteServer& server);
    // Drops the server and its project's streams; the last one stops the server.
    void removeRemoteServer(const WebServerRemoteServer& server);

    // The live stream of a recorded angle of `document`, made (or found) in the live table of `stores`; the
    // companion apps of `remoteServer` are told to reload their live feed. None when the angle's last video has no
    // part store.
    static std::shared_ptr<HLSLive> liveStream(StreamStores& stores, const QUuid& document,
        const std::shared_ptr<Angle>& angle, RemoteEndpoint* remoteServer);

    // The clean-up tick, every minute while serving: drops the on-demand streams unused for five minutes.
    static constexpr int cleanUpIntervalMs = 60 * 1000;
    static constexpr int unusedStreamSeconds = 300;
    void cleanUp(const QDateTime& now);

    // A companion app reported that it reached the server, and the local address it reached it through: the
    // authenticate replies list that address first.
    bool hasConnection() const { return m_hasConnection; }
    void setHasConnection(bool connected) { m_hasConnection = connected; }
    const std::optional<QString>& succesfullIp() const { return m_succesfullIp; }
    void setSuccesfullIp(std::optional<QString> address) { m_succesfullIp = std::move(address); }
    // The machine's IPv4 addresses, the one remembered above first when it is among them.
    QStringList availableAddresses() const;

    const std::shared_ptr<RemoteServers>& remoteServers() const { return m_remoteServers; }
    const std::shared_ptr<StreamStores>& stores() const { return m_stores; }
    // How long a playlist request is held at most; the connections take it when the server starts.
    void setHeldRequestTimeout(std::chrono::milliseconds timeout) { m_heldRequestTimeout = timeout; }

private:
    std::shared_ptr<StreamStores> m_stores;
    std::shared_ptr<RemoteServers> m_remoteServers = std::make_shared<RemoteServers>();
    std::unique_ptr<WebServerNetwork> m_network;
    std::unique_ptr<QTimer> m_cleanUpTimer;
    std::chrono::milliseconds m_heldRequestTimeout { 30000 };
    bool m_hasConnection = false;
    std::optional<QString> m_succesfullIp;
};
