#include "webserver/WebServerNetwork.h"

#include "webserver/AnswerRound.h"
#include "webserver/SocketBatch.h"

#include <boost/asio.hpp>

#include <QThread>

#include <sched.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
class Connection;
}

struct WebServerNetwork::State {
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work { asio::make_work_guard(io) };
    tcp::acceptor acceptor { io };
    HTTPHandlerContext context;
    std::vector<std::thread> threads;
    // How many threads run the event loop; set before they start.
    std::size_t threadCount = 1;
    std::atomic<bool> stopped { false };
    std::atomic<std::size_t> connectionCount { 0 };
    std::mutex connectionsLock;
    std::vector<std::weak_ptr<Connection>> connections;
    // The answers of a round (a part's held requests) go to the kernel together.
    SocketBatch batch;
};

namespace {

// The socket, the timers and the answer's state are used under the connection's lock, so that an answer is
// written by the thread that has it, and a part answering a hundred held requests writes them from its own thread
// and the I/O threads (RoundWrites), with no hand-over to a hundred strands. The strand still orders the
// connection's own handlers. The lock is never held while the handler runs: the handler's streams take their own
// locks before this one.
class Connection final : public HTTPConnection, public std::enable_shared_from_this<Connection> {
public:
    Connection(std::shared_ptr<WebServerNetwork::State> state, tcp::socket socket)
        : m_state(std::move(state))
        , m_strand(asio::make_strand(m_state->io))
        , m_socket(std::move(socket))
        , m_requestTimer(m_strand)
        , m_heldTimer(m_strand)
        , m_reader(HTTPHandlerSecret::reader(m_state->context.remoteServers))
    {
        ++m_state->connectionCount;
    }
    ~Connection() override { --m_state->connectionCount; }

    void start()
    {
        {
            std::lock_guard lock(m_lock);
            boost::system::error_code ignored;
            m_socket.set_option(tcp::no_delay(true), ignored);
            // Writes that would wait return at once (the answer's own write, see deliver).
            m_socket.non_blocking(true, ignored);
            m_requestTimer.expires_after(WebServerNetwork::requestTimeout);
            m_requestTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
                if (!error && !self->m_handled)
                    self->close();
            });
        }
        asio::dispatch(m_strand, [self = shared_from_this()] { self->read(); });
    }

    void deliver(QByteArray bytes, bool keepAlive) override
    {
        if (m_state->stopped)
            return;
        AnswerRound* round = AnswerRound::current();
        std::lock_guard lock(m_lock);
        if (m_answered || m_closed)
            return;
        m_answered = true;
        m_keepAlive = keepAlive;
        m_out = std::move(bytes);
        if (round) {
            // Written with the round's other answers, from the moment the round has two; answered already, so the
            // held wait's end leaves it alone.
            auto& writes = static_cast<RoundWrites&>(round->batch(m_state.get(), [&] {
                return std::make_unique<RoundWrites>(m_state);
            }));
            writes.give(shared_from_this());
            return;
        }
        // An answer fits the socket's send buffer nearly always: written and ended here, without a round
        // through the event loop; the rest, if any, is written when the socket takes it.
        SocketBatch::Entry entry = entryLocked();
        SocketBatch::sendAndShutDown(entry);
        sentLocked(entry);
    }

    // The answer as the round's writer sends it; only while the connection's lock is held, which keeps the socket
    // open (its number is not another's) until the write is done.
    SocketBatch::Entry entryLocked()
    {
        return { m_socket.native_handle(), m_out.constData(), std::size_t(m_out.size()), !m_keepAlive };
    }

    // What the socket took of the answer: whole and ended, the linger follows, whole and kept alive, the next
    // request is read (made ready by the caller later when it gives `readLater`); part or none, the rest is
    // written when the socket takes it, then the connection ends or reads on.
    void sentLocked(const SocketBatch::Entry& entry, std::vector<std::shared_ptr<Connection>>* readLater = nullptr)
    {
        if (entry.sent < 0 && entry.sent != -EAGAIN && entry.sent != -EWOULDBLOCK) {
            closeLocked();
            return;
        }
        const std::size_t written = entry.sent < 0 ? 0 : std::size_t(entry.sent);
        if (written == entry.size) {
            if (m_keepAlive && readLater)
                readLater->push_back(shared_from_this());
            else if (m_keepAlive)
                readNextLocked();
            else
                lingerLocked();
            return;
        }
        asio::async_write(m_socket, asio::buffer(m_out.constData() + written, std::size_t(m_out.size()) - written),
            asio::bind_executor(m_strand, [self = shared_from_this()](const boost::system::error_code& failure, std::size_t) {
                std::lock_guard lock(self->m_lock);
                if (failure)
                    self->closeLocked();
                else if (self->m_keepAlive)
                    self->readNextLocked();
                else
                    self->finishLocked();
            }));
    }

    void expireAfter(std::chrono::milliseconds timeout, std::function<void()> expired) override
    {
        {
            std::lock_guard lock(m_lock);
            // A part may have answered the request on another thread since it was held.
            if (m_answered)
                return;
            if (!m_closed) {
                m_heldTimer.expires_after(timeout);
                // Cancelled too when the connection closes unanswered (its peer left): the held request then
                // ends with it, since no part may ever come to drop it and the connection it holds.
                m_heldTimer.async_wait([self = shared_from_this(), expired = std::move(expired)](
                                           const boost::system::error_code&) { self->endHeldWait(expired); });
                return;
            }
        }
        // The peer left before the request was held.
        asio::post(m_strand, [self = shared_from_this(), expired = std::move(expired)] { self->endHeldWait(expired); });
    }

    Write write(QByteArray bytes, std::function<void(bool)> written) override
    {
        std::lock_guard lock(m_lock);
        if (m_state->stopped || m_closed)
            return Write::failed;
        m_answered = true;
        // What the socket takes now needs no round through the event loop (a thread hand-over per piece is what
        // a loaded machine makes slow); the rest waits for it. One piece at a time: the next is read only once
        // this one is out, so memory stays one piece.
        boost::system::error_code error;
        const std::size_t now = m_socket.send(asio::buffer(bytes.constData(), std::size_t(bytes.size())), 0, error);
        if (error && error != asio::error::would_block) {
            closeLocked();
            return Write::failed;
        }
        if (!error && now == std::size_t(bytes.size()))
            return Write::done;
        m_stream = std::move(bytes);
        const std::size_t taken = error ? 0 : now;
        asio::async_write(m_socket, asio::buffer(m_stream.constData() + taken, std::size_t(m_stream.size()) - taken),
                    asio::bind_executor(m_strand,
                        [self = shared_from_this(), written = std::move(written)](
                            const boost::system::error_code& failure, std::size_t) {
                            {
                                std::lock_guard lock(self->m_lock);
                                self->m_stream.clear();
                                if (failure)
                                    self->closeLocked();
                            }
                            written(!failure);
                        }));
        return Write::pending;
    }

    FileWrite writeFile(int descriptor, qint64& offset, qint64 end, std::function<void(bool)> writable) override
    {
        std::lock_guard lock(m_lock);
        if (m_state->stopped || m_closed)
            return FileWrite::failed;
        m_answered = true;
        // The kernel copies from the file's cache into the socket: no piece read into memory, no copy through it.
        while (offset < end) {
            off_t at = off_t(offset);
            const ssize_t now = ::sendfile(m_socket.native_handle(), descriptor, &at, std::size_t(end - offset));
            if (now > 0) {
                offset = qint64(at);
                continue;
            }
            if (now == 0)
                return FileWrite::fileEnded;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_socket.async_wait(tcp::socket::wait_write,
                    asio::bind_executor(m_strand,
                        [self = shared_from_this(), writable = std::move(writable)](const boost::system::error_code& failure) {
                            if (failure)
                                self->close();
                            writable(!failure);
                        }));
                return FileWrite::pending;
            }
            // A file the kernel cannot send from (nothing of it sent by this call) goes as pieces read.
            if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
                return FileWrite::unsupported;
            closeLocked();
            return FileWrite::failed;
        }
        return FileWrite::sent;
    }

    void endStream(bool keepAlive) override
    {
        // The reader and the handled flag are the strand's: a file that went out whole on another thread ends
        // there.
        asio::dispatch(m_strand, [self = shared_from_this(), keepAlive] { self->endStreamOnStrand(keepAlive); });
    }

    void endStreamOnStrand(bool keepAlive)
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return;
        if (!keepAlive || m_peerEnded || m_earlyOverflow) {
            finishLocked();
            return;
        }
        // Ready for the next request, with the time a peer has to send it.
        m_answered = false;
        m_handled = false;
        m_awaitsRequest = true;
        m_reader = HTTPHandlerSecret::reader(m_state->context.remoteServers);
        m_requestTimer.expires_after(WebServerNetwork::requestTimeout);
        m_requestTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (!error && !self->m_handled)
                self->close();
        });
        if (!m_early.isEmpty())
            asio::post(m_strand, [self = shared_from_this()] { self->takeEarly(); });
    }

    void close()
    {
        std::lock_guard lock(m_lock);
        closeLocked();
    }
    // No request of the peer is being answered: it is still to send one (or its next one).
    bool awaitsRequest() const { return m_awaitsRequest; }

private:
    // The answers one round gave to connections of this server, written as they are given: the part's thread
    // (the recording's) prepares them one after the other, and once there are two, the other I/O threads take
    // them in turn while it goes on; when the round ends it writes what is left with them. So the first peers
    // take in their answers while the last are still being made, and no answer waits for a thread to wake up
    // (the part's thread is running already). A thread has its connections made ready for their next requests
    // only once it has no more answers to write, in one hand-over to an I/O thread: each costs handlers and
    // wake-ups on the I/O threads, which would take turns with the writes on the same cores.
    struct RoundWrites final : AnswerRound::Batch {
        // Answers a thread takes at a time: the ring sends them in one call, and the threads' shares stay even.
        static constexpr std::size_t takenAtOnce = 4;
        static constexpr std::size_t answersPerHelper = 16;

        struct Given {
            explicit Given(std::shared_ptr<WebServerNetwork::State> state)
                : state(std::move(state))
            {
            }
            std::shared_ptr<WebServerNetwork::State> state;
            std::mutex lock;
            std::vector<std::shared_ptr<Connection>> connections;
            std::size_t taken = 0;
            // The round has given all its answers.
            bool complete = false;

            // Until every answer given is written. A helper that finds none for now while the round goes on
            // waits for the next (a round gives its answers in one pass, without I/O) rather than leave it to
            // the part's thread.
            void writeAll()
            {
                std::vector<std::shared_ptr<Connection>> readLater;
                std::vector<std::shared_ptr<Connection>> mine;
                for (;;) {
                    {
                        std::unique_lock hold(lock);
                        const std::size_t count = std::min(takenAtOnce, connections.size() - taken);
                        if (count == 0 && complete)
                            break;
                        if (count == 0) {
                            hold.unlock();
                            std::this_thread::yield();
                            continue;
                        }
                        const auto first = connections.begin() + std::ptrdiff_t(taken);
                        mine.assign(first, first + std::ptrdiff_t(count));
                        taken += count;
                    }
                    writeNow(state, mine, &readLater);
                }
                // A stopped server's threads take no more work (and its connections are closed).
                if (readLater.empty() || state->stopped)
                    return;
                // On an I/O thread, in one hand-over: the part's thread goes back to the recording.
                asio::post(state->io, [readLater = std::move(readLater)] {
                    for (const auto& connection : readLater) {
                        std::lock_guard hold(connection->m_lock);
                        if (!connection->m_closed)
                            connection->readNextLocked();
                    }
                });
            }
        };

        explicit RoundWrites(std::shared_ptr<WebServerNetwork::State> state)
            : m_given(std::make_shared<Given>(std::move(state)))
        {
        }
        void give(std::shared_ptr<Connection> connection)
        {
            std::size_t count = 0;
            {
                std::lock_guard hold(m_given->lock);
                m_given->connections.push_back(std::move(connection));
                count = m_given->connections.size();
            }
            // One answer is written by this thread at the round's end: a hand-over would only delay it. From the
            // second on, another I/O thread joins for every `answersPerHelper` given, as long as there are idle
            // ones: a few answers wake no more threads than they can use. A stopped server's threads take no
            // more work.
            if (count < 2 || (count - 2) % answersPerHelper != 0 || m_given->state->stopped)
                return;
            if (m_helpers + 1 >= m_given->state->threadCount)
                return;
            ++m_helpers;
            asio::post(m_given->state->io, [given = m_given] { given->writeAll(); });
        }
        void write() override
        {
            {
                std::lock_guard hold(m_given->lock);
                m_given->complete = true;
            }
            m_given->writeAll();
        }
        // Every connection's lock is held until the kernel has its answer, so that no socket closes (and its
        // number goes to another) meanwhile. No thread takes two connections' locks otherwise, and a connection is
        // answered in one round only.
        static void writeNow(const std::shared_ptr<WebServerNetwork::State>& state,
            const std::vector<std::shared_ptr<Connection>>& connections, std::vector<std::shared_ptr<Connection>>* readLater)
        {
            std::vector<std::unique_lock<std::mutex>> locks;
            std::vector<Connection*> open;
            std::vector<SocketBatch::Entry> entries;
            for (const auto& connection : connections) {
                std::unique_lock lock(connection->m_lock);
                if (connection->m_closed || state->stopped)
                    continue;
                locks.push_back(std::move(lock));
                open.push_back(connection.get());
                entries.push_back(connection->entryLocked());
            }
            state->batch.sendAndShutDown(entries);
            for (std::size_t index = 0; index < open.size(); ++index)
                open[index]->sentLocked(entries[index], readLater);
        }

    private:
        std::shared_ptr<Given> m_given;
        // I/O threads asked to help; only the round's thread gives.
        std::size_t m_helpers = 0;
    };

    // A kept-alive answer is out: the held wait it may have had ends (as answered), and the strand, which owns the
    // reader, makes ready for the next request. Posted, never run here: the caller holds the lock.
    void readNextLocked()
    {
        m_heldTimer.cancel();
        asio::post(m_strand, [self = shared_from_this()] { self->endStreamOnStrand(true); });
    }

    // Whether its time ran out or the connection closed: a held request not answered by now ends. A wait that a
    // later request's re-arming cancelled belongs to an answered request, which the stream no longer holds.
    void endHeldWait(const std::function<void()>& expired)
    {
        {
            std::lock_guard lock(m_lock);
            if (m_answered)
                return;
        }
        expired();
    }

    // After the answer: the peer reads to our end of the stream and closes its own, which the pending read sees
    // and closes ours. Closing is thus left until the answers of a part are out, and bytes the peer sends late
    // are read, not answered with a reset. A peer that keeps its end open is closed after `lingerTimeout`, on the
    // request's timer, which is idle by now (re-arming the held wait would post its cancellation from here); the
    // held wait ends with the connection.
    void finishLocked()
    {
        if (m_closed)
            return;
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        lingerLocked();
    }

    // Once our end of the stream is sent.
    void lingerLocked()
    {
        if (m_peerEnded) {
            closeLocked();
            return;
        }
        m_requestTimer.expires_after(WebServerNetwork::lingerTimeout);
        m_requestTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (!error)
                self->close();
        });
    }

    void closeLocked()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_awaitsRequest = false;
        m_requestTimer.cancel();
        m_heldTimer.cancel();
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

    void read()
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return;
        m_socket.async_read_some(asio::buffer(m_in),
            asio::bind_executor(m_strand, [self = shared_from_this()](const boost::system::error_code& error, std::size_t size) {
                self->received(error, size);
            }));
    }

    // On the strand; the reader and `m_handled` are the strand's alone.
    void received(const boost::system::error_code& error, std::size_t size)
    {
        {
            std::lock_guard lock(m_lock);
            if (m_closed)
                return;
        }
        if (m_handled) {
            // After its request a connection is watched for its peer going away; what a kept-alive peer sends
            // before its file answer has ended is its next request, kept for the reader (bounded).
            if (error) {
                close();
                return;
            }
            if (m_early.size() + qsizetype(size) <= earlyLimit)
                m_early.append(m_in.data(), qsizetype(size));
            else
                m_earlyOverflow = true;
            read();
            return;
        }
        RequestReader::Result result;
        if (error == asio::error::eof && m_reader.receivedAny())
            result = m_reader.end();
        else if (error) {
            close();
            return;
        } else {
            result = m_reader.append(m_in.data(), qsizetype(size));
        }
        if (result.needsMore()) {
            read();
            return;
        }
        handleRequest(result, bool(error));
        if (!error)
            read();
    }

    // On the strand: the next request of a kept-alive peer that came before its answer ended. A read is pending.
    void takeEarly()
    {
        {
            std::lock_guard lock(m_lock);
            if (m_closed || m_handled)
                return;
        }
        const QByteArray early = std::exchange(m_early, {});
        const RequestReader::Result result = m_reader.append(early.constData(), early.size());
        if (!result.needsMore())
            handleRequest(result, false);
    }

    void handleRequest(const RequestReader::Result& result, bool peerEnded)
    {
        m_handled = true;
        m_awaitsRequest = false;
        {
            std::lock_guard lock(m_lock);
            m_requestTimer.cancel();
            // A peer that ended its side with the request is not read again.
            m_peerEnded = peerEnded;
        }
        HTTPHandler(shared_from_this(), m_state->context).handle(result);
    }

    std::shared_ptr<WebServerNetwork::State> m_state;
    asio::strand<asio::io_context::executor_type> m_strand;
    std::mutex m_lock;
    tcp::socket m_socket;
    asio::steady_timer m_requestTimer;
    asio::steady_timer m_heldTimer;
    RequestReader m_reader;
    std::array<char, 8192> m_in {};
    QByteArray m_out;
    QByteArray m_stream;
    // Bytes a peer sent after its request was handled; at most one request head's worth is kept.
    static constexpr qsizetype earlyLimit = RequestReader::maximumHeaderBytes;
    QByteArray m_early;
    bool m_earlyOverflow = false;
    bool m_handled = false;
    // `m_handled` for other threads: the acceptor reads it to make room.
    std::atomic<bool> m_awaitsRequest { true };
    bool m_answered = false;
    // The answer given leaves the connection open for the next request.
    bool m_keepAlive = false;
    bool m_peerEnded = false;
    bool m_closed = false;
};

// At the bound the oldest connection still to send its request is closed for the new one: peers that open
// connections and never finish a request must not keep the devices' players out. False when every connection is
// busy with an answer.
bool makeRoom(WebServerNetwork::State& state)
{
    std::shared_ptr<Connection> oldest;
    {
        std::lock_guard lock(state.connectionsLock);
        for (const auto& weak : state.connections) {
            auto connection = weak.lock();
            if (connection && connection->awaitsRequest()) {
                oldest = std::move(connection);
                break;
            }
        }
    }
    if (!oldest)
        return false;
    oldest->close();
    return true;
}

void accept(const std::shared_ptr<WebServerNetwork::State>& state)
{
    state->acceptor.async_accept(asio::make_strand(state->io),
        [state](const boost::system::error_code& error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || state->stopped)
                return;
            if (!error) {
                if (state->connectionCount >= WebServerNetwork::maximumConnections && !makeRoom(*state)) {
                    // Over the bound with every connection busy: the peer gets a closed connection, not our memory.
                    boost::system::error_code ignored;
                    socket.close(ignored);
                } else {
                    auto connection = std::make_shared<Connection>(state, std::move(socket));
                    {
                        std::lock_guard lock(state->connectionsLock);
                        std::erase_if(state->connections, [](const auto& weak) { return weak.expired(); });
                        state->connections.push_back(connection);
                    }
                    connection->start();
                }
            }
            accept(state);
        });
}

// One event loop thread per processor this process may run on (its affinity, not the machine's count): more
// threads than that only take turns on the same cores.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

} // namespace

WebServerNetwork::WebServerNetwork(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

WebServerNetwork::~WebServerNetwork()
{
    stop();
}

std::unique_ptr<WebServerNetwork> WebServerNetwork::start(std::uint16_t port, HTTPHandlerContext context, QString& error)
{
    auto state = std::make_shared<State>();
    state->context = std::move(context);
    boost::system::error_code failure;
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
    state->acceptor.open(endpoint.protocol(), failure);
    if (!failure)
        state->acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
    if (!failure)
        state->acceptor.bind(endpoint, failure);
    if (!failure)
        state->acceptor.listen(backlog, failure);
    if (failure) {
        error = QString::fromStdString(failure.message());
        return nullptr;
    }
    accept(state);
    const int threads = usableProcessors();
    state->threadCount = std::size_t(threads);
    for (int thread = 0; thread < threads; ++thread)
        state->threads.emplace_back([io = &state->io] { io->run(); });
    return std::unique_ptr<WebServerNetwork>(new WebServerNetwork(std::move(state)));
}

std::uint16_t WebServerNetwork::port() const
{
    boost::system::error_code ignored;
    return m_state->acceptor.local_endpoint(ignored).port();
}

QString WebServerNetwork::localAddress() const
{
    boost::system::error_code error;
    const auto endpoint = m_state->acceptor.local_endpoint(error);
    if (error)
        return QStringLiteral("???");
    return QString::fromStdString(endpoint.address().to_string()) + QLatin1Char(':') + QString::number(endpoint.port());
}

std::size_t WebServerNetwork::connectionCount() const
{
    return m_state->connectionCount;
}

void WebServerNetwork::stop()
{
    if (m_state->stopped.exchange(true))
        return;
    asio::post(m_state->io, [state = m_state] {
        boost::system::error_code ignored;
        state->acceptor.close(ignored);
    });
    std::vector<std::weak_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_state->connectionsLock);
        connections = std::move(m_state->connections);
    }
    for (const auto& weak : connections) {
        if (const auto connection = weak.lock())
            connection->close();
    }
    m_state->work.reset();
    for (std::thread& thread : m_state->threads)
        thread.join();
    m_state->threads.clear();
}
