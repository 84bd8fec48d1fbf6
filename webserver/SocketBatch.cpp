#include "webserver/SocketBatch.h"

#include "services/Logging.h"

#include <liburing.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

const QString batchCategory = QStringLiteral("WebServer");
// A round answers at most the server's connections at once; larger ones go in turns.
constexpr unsigned ringEntries = 256;
// Not held back for the FIN (MSG_MORE): a round's answers reach their clients as the ring sends them, before the
// round's shutdowns. MSG_DONTWAIT: a send through the ring completes within its submission, whatever the socket.
constexpr int sendFlags = MSG_DONTWAIT | MSG_NOSIGNAL;
constexpr std::ptrdiff_t noResult = std::numeric_limits<std::ptrdiff_t>::min();

void sendPlain(SocketBatch::Entry& entry)
{
    ssize_t sent = 0;
    do
        sent = ::send(entry.socket, entry.data, entry.size, sendFlags);
    while (sent < 0 && errno == EINTR);
    entry.sent = sent < 0 ? -errno : sent;
}

bool sentWhole(const SocketBatch::Entry& entry)
{
    return entry.sent == std::ptrdiff_t(entry.size);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct SocketBatch::Ring {
    io_uring ring {};
    bool open = false;
    ~Ring()
    {
        if (open)
            io_uring_queue_exit(&ring);
    }
};

SocketBatch::SocketBatch(Mode mode)
{
    if (mode == Mode::plain)
        return;
    auto ring = std::make_unique<Ring>();
    // Every submission goes in whole, a failed one's error in its completion; older kernels lack the flag.
    int result = io_uring_queue_init(ringEntries, &ring->ring, IORING_SETUP_SUBMIT_ALL);
    if (result == -EINVAL)
        result = io_uring_queue_init(ringEntries, &ring->ring, 0);
    if (result < 0) {
        logInternal(batchCategory,
            QStringLiteral("Answers are written a socket at a time: no io_uring (") + errorText(-result) + QLatin1Char(')'));
        return;
    }
    ring->open = true;
    io_uring_probe* probe = io_uring_get_probe_ring(&ring->ring);
    const bool usable = probe && io_uring_opcode_supported(probe, IORING_OP_SEND);
    if (probe)
        io_uring_free_probe(probe);
    if (!usable) {
        logInternal(batchCategory, QStringLiteral("Answers are written a socket at a time: this kernel's io_uring cannot send"));
        return;
    }
    m_ring = std::move(ring);
}

SocketBatch::~SocketBatch() = default;

int SocketBatch::runRing(std::size_t total, const std::function<void(io_uring_sqe*, std::size_t)>& prepare,
    const std::function<void(std::size_t, int)>& completed)
{
    io_uring& ring = m_ring->ring;
    for (std::size_t first = 0; first < total; first += ringEntries) {
        const std::size_t count = std::min<std::size_t>(ringEntries, total - first);
        for (std::size_t index = first; index < first + count; ++index) {
            // Never none: the ring is empty between turns and a turn fills it at most.
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            prepare(sqe, index);
            io_uring_sqe_set_data64(sqe, index);
        }
        int result = io_uring_submit_and_wait(&ring, unsigned(count));
        std::size_t submitted = result > 0 ? std::size_t(result) : 0;
        while (result > 0 && submitted < count) {
            result = io_uring_submit(&ring);
            submitted += result > 0 ? std::size_t(result) : 0;
        }
        std::size_t reaped = 0;
        while (reaped < submitted) {
            io_uring_cqe* cqe = nullptr;
            const int waited = io_uring_wait_cqe(&ring, &cqe);
            if (waited == -EINTR)
                continue;
            if (waited < 0) {
                result = waited;
                break;
            }
            completed(std::size_t(io_uring_cqe_get_data64(cqe)), cqe->res);
            io_uring_cqe_seen(&ring, cqe);
            ++reaped;
        }
        if (submitted < count || reaped < submitted) {
            // What was not taken in is dropped with the ring; the caller judges what was not reported.
            const int error = result < 0 ? -result : EIO;
            m_ring.reset();
            logInternal(batchCategory,
                QStringLiteral("Answers are written a socket at a time from now: io_uring failed (") + errorText(error) + QLatin1Char(')'));
            return error;
        }
    }
    return 0;
}

void SocketBatch::sendAndShutDown(Entry& entry)
{
    sendPlain(entry);
    if (entry.ends && sentWhole(entry))
        ::shutdown(entry.socket, SHUT_WR);
}

void SocketBatch::sendAndShutDown(std::vector<Entry>& entries)
{
    for (Entry& entry : entries)
        entry.sent = noResult;
    // One answer gains nothing from the ring (the plain calls are as few) and takes no turn; nor does a round
    // that finds another at the ring.
    std::unique_lock lock(m_lock, std::defer_lock);
    if (entries.size() >= 2)
        static_cast<void>(lock.try_lock());
    if (lock.owns_lock() && m_ring) {
        runRing(
            entries.size(),
            [&](io_uring_sqe* sqe, std::size_t index) {
                io_uring_prep_send(sqe, entries[index].socket, entries[index].data, entries[index].size, sendFlags);
            },
            [&](std::size_t index, int result) { entries[index].sent = result; });
        for (Entry& entry : entries) {
            // Not reported (the ring failed): whether it went out is unknown, so it is not sent again and its
            // connection ends.
            if (entry.sent == noResult && !m_ring)
                entry.sent = -EIO;
        }
    }
    // The rest needs no turn: only the ring is shared.
    if (lock.owns_lock())
        lock.unlock();
    for (Entry& entry : entries) {
        if (entry.sent == noResult)
            sendPlain(entry);
    }
    // Not through the ring: its shutdowns run on the kernel's worker threads, which in trials gained little for a
    // hundred answers and made a single held request's answer slower afterwards.
    for (const Entry& entry : entries) {
        if (entry.ends && sentWhole(entry))
            ::shutdown(entry.socket, SHUT_WR);
    }
}
