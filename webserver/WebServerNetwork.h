#pragma once

#include "webserver/HTTPHandler.h"

#include <QString>

#include <cstdint>
#include <memory>

// The listening socket and the connections of the web server: plain HTTP/1.1 on all IPv4 interfaces, one event
// loop on a thread per online processor, each connection on a strand of its own.
class WebServerNetwork {
public:
    static constexpr int backlog = 256;
    static constexpr std::size_t maximumConnections = 256;
    // How long a peer may take to send its request.
    static constexpr std::chrono::seconds requestTimeout { 30 };
    // How long an answered connection waits for its peer to close.
    static constexpr std::chrono::seconds lingerTimeout { 5 };

    // Binds and serves; none with `error` set when the port cannot be bound.
    static std::unique_ptr<WebServerNetwork> start(std::uint16_t port, HTTPHandlerContext context, QString& error);
    ~WebServerNetwork();
    WebServerNetwork(const WebServerNetwork&) = delete;
    WebServerNetwork& operator=(const WebServerNetwork&) = delete;

    std::uint16_t port() const;
    // "address:port" of the listening socket.
    QString localAddress() const;
    std::size_t connectionCount() const;
    // Closes the listening socket and every connection, and waits for the threads to end.
    void stop();

    struct State;

private:
    explicit WebServerNetwork(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
