#pragma once

#include "remote/RemoteConnectionAction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class QTcpSocket;
class RemoteConnection;

// The socket half of one RemoteConnection, on the network thread: it opens or adopts the socket, writes frames in
// chunks as fast as the socket takes them, and hands what it reads, and the socket's events, to its connection on
// the main thread. One link per socket: a connection that closes or reconnects makes a new one, and what an old
// link still reports finds the connection no longer its own.
//
// Contract: made on the main thread; every member function but the atomics' readers runs on the network thread
// (RemoteNetworkThread::post). It holds its connection weakly, so the network thread never ends one.
class RemoteSocketLink : public std::enable_shared_from_this<RemoteSocketLink> {
public:
    // Bytes handed to the socket and not yet sent, beyond which writing waits for the socket.
    static constexpr qint64 maximumPendingWriteBytes = 64 * 1024;
    // A peer that takes nothing for readTimeoutMs while more than this waits for it reads nothing: the link is
    // closed as a lost connection. A peer that reads gets what it is sent, a large frame and what follows it too.
    static constexpr qint64 maximumQueuedBytes = 4 * 1024 * 1024;
    static constexpr qint64 readTimeoutMs = 5000;
    // What waits for all peers together, each frame counted once however many links it waits on: a frame that would
    // pass it closes the links whose peers took nothing for the longest until it fits, so that many devices that read
    // nothing cannot make us hold a frame each.
    static constexpr qint64 maximumTotalQueuedBytes = 64 * 1024 * 1024;
    // What waits for all peers now; any thread.
    static qint64 totalQueuedBytes();
    // Reading takes this much off the socket at a time.
    static constexpr qint64 readStepBytes = 64 * 1024;
    // Writes are reported to the connection (its keep-alive counts them) at most this often.
    static constexpr qint64 writeNoticeIntervalMs = 250;

    // A link, the payload for it, and what is held until that frame has left for the peer (the request it answers).
    struct Delivery {
        std::shared_ptr<RemoteSocketLink> link;
        QVariantMap payload;
        std::shared_ptr<const void> answering;
    };
    using Handed = std::vector<Delivery>;

    RemoteSocketLink(std::weak_ptr<RemoteConnection> connection, qint64 readBufferBytes);
    RemoteSocketLink(const RemoteSocketLink&) = delete;
    RemoteSocketLink& operator=(const RemoteSocketLink&) = delete;

    // Takes a connected socket that the main thread moved to the network thread.
    void adopt(QTcpSocket* socket);
    void open(const QString& host, quint16 port);
    // Frames `action` with each payload and queues it on its link: a payload shared by several links is archived
    // once. In the order of the calls, so each link's frames leave in the order they were sent.
    static void deliver(RemoteConnectionAction action, const Handed& handed);
    // Aborts and deletes the socket; what is queued goes with it.
    void shutdown();

    // For the connection on the main thread: `bytes` it was handed are dealt with, so reading may go on.
    void handled(qint64 bytes);
    // Bytes handed to the main thread and not yet dealt with; any thread.
    qint64 unhandledBytes() const { return m_unhandledBytes.load(); }
    // The socket's descriptor, known as soon as the socket is taken on the main thread, until it is shut down.
    void setDescriptor(qintptr descriptor) { m_descriptor = descriptor; }
    // Whether the peer sent bytes that are not dealt with yet: handed to the main thread, or still in the kernel
    // for the network thread to read. Any thread.
    bool hasUnhandledBytes() const;
    // Bytes queued for the socket and not yet handed to it; any thread.
    qint64 queuedBytes() const { return m_queuedBytes.load(); }
    // A new bound for the socket's buffer and for what waits for the main thread.
    void setReadBufferBytes(qint64 bytes);

private:
    // One frame's bytes, counted in the total while any link holds it.
    struct Frame {
        explicit Frame(std::vector<QByteArray> framed);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        const std::vector<QByteArray> chunks;
        qint64 bytes = 0;
    };
    // A frame on this link's queue: the chunk and the bytes of it written so far.
    struct Queued {
        std::shared_ptr<const Frame> frame;
        std::size_t chunk = 0;
        qsizetype offset = 0;
        std::shared_ptr<const void> answering;
    };

    void append(const std::shared_ptr<const Frame>& frame, std::shared_ptr<const void> answering);
    void writeChunks();
    void flush();
    void noDelay();
    void readAvailable();
    void noticeWrites();
    void watch();
    // How long the peer has taken nothing while something waited for it; 0 when nothing waits.
    qint64 idleMs() const;
    // Past maximumQueuedBytes, the peer is given readTimeoutMs to take something.
    void checkReading();
    // The link ends on this side: what waits for it goes, and the connection hears why.
    void giveUp(const QString& reason);
    // Closes the links whose peers took nothing for the longest until `bytes` more fit in the total.
    static void makeRoom(qint64 bytes);
    // Runs `work` on the main thread with the connection, when this link is still the connection's own.
    template <typename Work> void toConnection(Work work);

    std::weak_ptr<RemoteConnection> m_connection;
    std::atomic<qint64> m_readBufferBytes;
    QPointer<QTcpSocket> m_socket;
    std::deque<Queued> m_dataToSend;
    std::atomic<qint64> m_queuedBytes = 0;
    bool m_givenUp = false;
    // Since the peer last took bytes off the socket, or since something began to wait for it.
    QElapsedTimer m_sinceTaken;
    bool m_readingCheckArmed = false;
    // Bytes handed to the main thread and not yet dealt with there; reading stops at m_readBufferBytes.
    std::atomic<qint64> m_unhandledBytes = 0;
    std::atomic<qintptr> m_descriptor = -1;
    std::atomic<bool> m_readPaused = false;
    std::atomic<bool> m_noticeOutstanding = false;
    bool m_writing = false;
    bool m_noticeTimerArmed = false;
    bool m_wroteSinceNotice = false;
    QElapsedTimer m_sinceNotice;
};
