#include <utility>

#include "tests/cloud/FakeHeskService.h"

#include "tests/cloud/TestCertificates.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct FakeHeskService::Impl {
    Handler handler;
    asio::io_context context;
    tcp::acceptor acceptor { context };
    std::optional<asio::ssl::context> tls;
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::vector<std::thread> sessions;
    std::vector<int> sessionSockets;
    std::vector<Request> requests;
    int active = 0;
    int mostAtOnce = 0;
    std::atomic<int> failedHandshakes { 0 };
    std::atomic<bool> stopping { false };

    template <typename Stream> void serve(Stream& stream)
    {
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(bodyLimit);
            beast::error_code error;
            http::read(stream, buffer, parser, error);
            if (error)
                return;
            const auto& message = parser.get();
            Request request { QString::fromStdString(std::string(message.method_string())),
                QString::fromStdString(std::string(message.target())),
                QString::fromStdString(std::string(message[http::field::host])),
                QString::fromStdString(std::string(message[http::field::accept])),
                QString::fromStdString(std::string(message[http::field::content_type])),
                QByteArray::fromStdString(message.body()), {} };
            for (const auto& field : message)
                request.headers[QString::fromStdString(std::string(field.name_string())).toLower()]
                    = QString::fromStdString(std::string(field.value()));
            {
                std::lock_guard lock(mutex);
                requests.push_back(request);
                mostAtOnce = std::max(mostAtOnce, ++active);
            }
            const Response answer = handler(request);
            http::response<http::string_body> response { static_cast<http::status>(answer.status), message.version() };
            if (!answer.contentType.isEmpty())
                response.set(http::field::content_type, answer.contentType.toStdString());
            response.body() = answer.body.toStdString();
            response.keep_alive(message.keep_alive());
            response.prepare_payload();
            http::write(stream, response, error);
            {
                std::lock_guard lock(mutex);
                --active;
            }
            if (error || !response.keep_alive())
                return;
        }
    }

    void session(tcp::socket& socket)
    {
        if (!tls) {
            serve(socket);
            return;
        }
        asio::ssl::stream<tcp::socket&> stream(socket, *tls);
        beast::error_code error;
        stream.handshake(asio::ssl::stream_base::server, error);
        if (error) {
            ++failedHandshakes;
            return;
        }
        serve(stream);
    }

    void acceptLoop()
    {
        for (;;) {
            tcp::socket socket(context);
            beast::error_code error;
            acceptor.accept(socket, error);
            if (error || stopping)
                return;
            std::lock_guard lock(mutex);
            sessionSockets.push_back(socket.native_handle());
            // The socket closes when the thread's function goes, after the destructor can no longer reach it.
            sessions.emplace_back([this, socket = std::move(socket)]() mutable {
                session(socket);
                std::lock_guard lock(mutex);
                std::erase(sessionSockets, socket.native_handle());
            });
        }
    }
};

FakeHeskService::FakeHeskService(Handler handler, const TestCertificates* identity)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    if (identity) {
        m_impl->tls.emplace(asio::ssl::context::tls_server);
        m_impl->tls->use_certificate_chain(
            asio::buffer(identity->serverCertificatePem.constData(), identity->serverCertificatePem.size()));
        m_impl->tls->use_private_key(
            asio::buffer(identity->serverKeyPem.constData(), identity->serverKeyPem.size()), asio::ssl::context::pem);
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->acceptThread = std::thread([impl = m_impl.get()] { impl->acceptLoop(); });
}

FakeHeskService::~FakeHeskService()
{
    m_impl->stopping = true;
    // Shutting the descriptors down wakes the blocked accept and reads; the sockets close with their threads.
    ::shutdown(m_impl->acceptor.native_handle(), SHUT_RDWR);
    m_impl->acceptThread.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(m_impl->mutex);
        for (const int socket : m_impl->sessionSockets)
            ::shutdown(socket, SHUT_RDWR);
        sessions.swap(m_impl->sessions);
    }
    for (std::thread& session : sessions)
        session.join();
}

quint16 FakeHeskService::port() const
{
    return m_impl->acceptor.local_endpoint().port();
}

std::vector<FakeHeskService::Request> FakeHeskService::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

int FakeHeskService::mostAtOnce() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->mostAtOnce;
}

int FakeHeskService::failedHandshakes() const
{
    return m_impl->failedHandshakes;
}
