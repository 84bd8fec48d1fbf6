#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct io_uring_sqe;

// Writes answers of a round (some or all of them) to their sockets: each entry's bytes, then the end of the sending side of each
// socket that took them whole and `ends` (a kept-alive connection's stays open). With the kernel's io_uring a
// round's sends are one system call; without it (an older kernel, a sandbox that forbids it) a call a socket.
// Never waits for a socket: what one does not take now is the caller's to write later. The caller keeps the
// sockets open until it returns. Any thread; a round that finds the ring in use by another sends with the plain
// calls rather than wait for it (a part's answers go out on every I/O thread at once).
class SocketBatch {
public:
    enum class Mode { ring, plain };
    struct Entry {
        int socket = -1;
        const char* data = nullptr;
        std::size_t size = 0;
        // Whether the sending side ends once the bytes are taken whole.
        bool ends = true;
        // Bytes the socket took, or a negative errno (-EAGAIN: none for now).
        std::ptrdiff_t sent = 0;
    };

    // `ring` falls back to `plain`, with a log line, where io_uring cannot be used.
    explicit SocketBatch(Mode mode = Mode::ring);
    ~SocketBatch();
    SocketBatch(const SocketBatch&) = delete;
    SocketBatch& operator=(const SocketBatch&) = delete;

    bool usesRing() const { return bool(m_ring); }
    // Sets each entry's `sent`; an entry sent whole that `ends` has its sending side ended.
    void sendAndShutDown(std::vector<Entry>& entries);
    // One answer: the plain calls, which are as few, and no turn at the ring.
    static void sendAndShutDown(Entry& entry);

private:
    struct Ring;
    // One operation for each index below `total` through the ring, in turns of its size; 0, or the errno that made
    // the ring unusable (it is dropped, with a log line, and later rounds go plain).
    int runRing(std::size_t total, const std::function<void(io_uring_sqe*, std::size_t)>& prepare,
        const std::function<void(std::size_t, int result)>& completed);

    std::mutex m_lock;
    std::unique_ptr<Ring> m_ring;
};
