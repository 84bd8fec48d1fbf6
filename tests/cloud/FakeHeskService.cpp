/*
 * Runs an HTTP or HTTPS server on the loopback address that answers requests through a handler
 * given by the test and records them. One thread accepts connections and gives each its own
 * thread, which reads requests and writes answers until an error, a closed peer or an answer that
 * ends the connection. The sessions share the request list, the activity counts and the open
 * descriptors under one mutex. Destruction wakes the blocked threads through their descriptors and
 * then joins them.
 */
#include <utility>

#include "tests/cloud/FakeHeskService.h"

#include "tests/cloud/TestCertificates.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <QFile>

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
    // Built on context and declared after it, so it is destroyed first.
    tcp::acceptor acceptor { context };
    // Empty means plain HTTP; session() decides by it for each connection.
    std::optional<asio::ssl::context> tls;
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::vector<std::thread> sessions;
    std::vector<int> sessionSockets;
    std::vector<Request> requests;
    // Requests that have been read but not fully answered; mostAtOnce keeps the highest value this
    // reached.
    int active = 0;
    int mostAtOnce = 0;
    std::atomic<int> failedHandshakes { 0 };
    std::atomic<bool> stopping { false };

    // Header first, then the body in pieces (from memory or a file), holding where the answer asks.
    template <typename Stream>
    static bool respond(Stream& stream, unsigned version, bool keepAlive, const Request& request, Response answer,
        beast::error_code& error)
    {
        QByteArray memory = answer.body;
        std::unique_ptr<QFile> file;
        qint64 offset = 0;
        qint64 size = memory.size();
        int status = answer.status;
        if (!answer.file.isEmpty()) {
            file = std::make_unique<QFile>(answer.file);
            // A file that cannot be opened gives 404 with a size of 0, so just the header goes
            // out.
            if (!file->open(QIODevice::ReadOnly))
                status = 404;
            size = file->isOpen() ? file->size() : 0;
            const QString range = request.header(QStringLiteral("range")).value_or(QString());
            // Only the open-ended form is honoured, and only for files. For a 5000-byte file,
            // "bytes=1000-" gives offset 1000, status 206, the range "bytes 1000-4999/5000" and a
            // length of 4000.
            if (status == 200 && range.startsWith(QLatin1String("bytes=")) && range.endsWith(QLatin1Char('-'))) {
                offset = std::min(range.mid(6).chopped(1).toLongLong(), size);
                status = 206;
            }
        }
        http::response<http::empty_body> head { static_cast<http::status>(status), version };
        if (!answer.contentType.isEmpty())
            head.set(http::field::content_type, answer.contentType.toStdString());
        if (status == 206)
            head.set(http::field::content_range,
                "bytes " + std::to_string(offset) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
        // Without a length the client recognises the end of the body by the connection closing, so
        // the connection cannot be kept.
        if (answer.untilClose)
            keepAlive = false;
        else
            head.content_length(size - offset);
        head.keep_alive(keepAlive);
        http::response_serializer<http::empty_body> serializer { head };
        http::write_header(stream, serializer, error);
        if (file && file->isOpen())
            file->seek(offset);
        qint64 sent = 0;
        while (!error && offset + sent < size) {
            // The exchange empties hold before calling it, so it runs once and the next round
            // sends on. With holdAfter 0 it runs after the header and before the first body byte.
            if (answer.hold && sent == answer.holdAfter) {
                std::exchange(answer.hold, {})();
                continue;
            }
            qint64 piece = std::min<qint64>(256 * 1024, size - offset - sent);
            // Ends a piece exactly at the hold point, or the equality above could be stepped over.
            // With holdAfter 300000 and a larger body, the pieces are 262144 and 37856 bytes, then
            // the hold runs.
            if (answer.hold && answer.holdAfter > sent)
                piece = std::min(piece, answer.holdAfter - sent);
            const QByteArray bytes = file ? file->read(piece) : memory.mid(offset + sent, piece);
            // A read that yields nothing would otherwise repeat forever, as sent no longer grows.
            if (bytes.isEmpty())
                break;
            asio::write(stream, asio::buffer(bytes.constData(), bytes.size()), error);
            sent += bytes.size();
        }
        return keepAlive;
    }

    template <typename Stream> void serve(Stream& stream)
    {
        // Lives across requests, because a read may already take in bytes of the next one; the
        // parser, in contrast, is new for each message.
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(bodyLimit);
            beast::error_code error;
            http::read(stream, buffer, parser, error);
            // A client that closes the connection also ends up here, as does a body over the
            // limit.
            if (error)
                return;
            const auto& message = parser.get();
            Request request { QString::fromStdString(std::string(message.method_string())),
                QString::fromStdString(std::string(message.target())),
                QString::fromStdString(std::string(message[http::field::host])),
                QString::fromStdString(std::string(message[http::field::accept])),
                QString::fromStdString(std::string(message[http::field::content_type])),
                QByteArray::fromStdString(message.body()), {} };
            // Names are stored in lower case, which lets respond() find "range" however the client
            // wrote it. A repeated field keeps its last value.
            for (const auto& field : message)
                request.headers[QString::fromStdString(std::string(field.name_string())).toLower()]
                    = QString::fromStdString(std::string(field.value()));
            {
                std::lock_guard lock(mutex);
                requests.push_back(request);
                mostAtOnce = std::max(mostAtOnce, ++active);
            }
            // Called without the lock, so requests on several connections can be in the handler at
            // once, and it may call requests() itself.
            const Response answer = handler(request);
            const bool keepAlive = respond(stream, message.version(), message.keep_alive(), request, answer, error);
            {
                std::lock_guard lock(mutex);
                // Counted down after the answer is written, so an answer paused by its hold still
                // counts as active.
                --active;
            }
            if (error || !keepAlive)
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
            // Such a connection never reaches serve(), so it shows up in this count and not among
            // the requests.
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
            // Shutdown makes accept fail; the flag covers a connection that was accepted just as
            // the stop began.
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
    // Port 0 lets the system pick a free port, which port() reads back from the acceptor.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    // Listening starts before the constructor returns, so a client may connect at once, even
    // before the thread first accepts.
    m_impl->acceptor.listen();
    m_impl->acceptThread = std::thread([impl = m_impl.get()] { impl->acceptLoop(); });
}

FakeHeskService::~FakeHeskService()
{
    m_impl->stopping = true;
    // Shutting the descriptors down wakes the blocked accept and reads; the sockets close with their threads.
    ::shutdown(m_impl->acceptor.native_handle(), SHUT_RDWR);
    // Joined before the session lists are read, so no session can be added after them.
    m_impl->acceptThread.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(m_impl->mutex);
        for (const int socket : m_impl->sessionSockets)
            ::shutdown(socket, SHUT_RDWR);
        // The threads are taken out and joined without the lock, since each one needs it to remove
        // its descriptor; joining under it would deadlock.
        sessions.swap(m_impl->sessions);
    }
    // A handler or hold that still blocks keeps its session from ending, so a test has to release
    // it before the service goes.
    for (std::thread& session : sessions)
        session.join();
}

quint16 FakeHeskService::port() const
{
    return m_impl->acceptor.local_endpoint().port();
}

std::vector<FakeHeskService::Request> FakeHeskService::requests() const
{
    // The copy is made under the lock, so the caller can read it while sessions go on recording.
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
