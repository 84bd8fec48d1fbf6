/*
 * Runs a blocking TCP server for as long as its object lives: the constructor prepares the socket
 * and starts the thread, and the destructor wakes and joins it.
 */
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

// A TCP server on 127.0.0.1 at a port of the system's choosing: one thread accepts the connections one after
// another and gives each to `serve`, then closes it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int client)> serve)
        : m_serve(std::move(serve))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 8);
        // The zeroed address asked for port 0, so the number the system picked has to be read
        // back.
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(m_socket, nullptr, nullptr);
                if (client < 0 || m_stopping)
                    return;
                // Runs on the server's thread and holds up later clients until it returns; the
                // loop closes the descriptor, so the callback must not.
                m_serve(client);
                ::close(client);
            }
        });
    }
    ~LoopbackServer()
    {
        // Set before the shutdown that wakes accept, so the loop sees it. The join also waits for
        // a running callback, and the socket is closed only once the thread no longer uses it.
        m_stopping = true;
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const { return m_port; }

private:
    std::function<void(int client)> m_serve;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};
