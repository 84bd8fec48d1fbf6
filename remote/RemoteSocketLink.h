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
    // Frames queued for a peer that reads them slower than they come are held up to this (one frame, itself bounded,
    // always goes onto an empty queue); past it the link is closed as a lost connection, so that a frozen device
    // cannot make us hold memory without limit.
    static constexpr qint64 maximumQueuedBytes = 4 * 1024 * 1024;
    // Reading takes this much off the socket at a time.
    static constexpr qint64 readStepBytes = 64 * 1024;
    // Writes are reported to the connection (its keep-alive counts them) at most this often.
    static constexpr qint64 writeNoticeIntervalMs = 250;

    using Handed = std::vector<std::pair<std::shared_ptr<RemoteSocketLink>, QVariantMap>>;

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
    void append(const std::vector<QByteArray>& chunks);
    void writeChunks();
    void flush();
    void noDelay();
    void readAvailable();
    void noticeWrites();
    void watch();
    // Runs `work` on the main thread with the connection, when this link is still the connection's own.
    template <typename Work> void toConnection(Work work);

    std::weak_ptr<RemoteConnection> m_connection;
    std::atomic<qint64> m_readBufferBytes;
    QPointer<QTcpSocket> m_socket;
    std::deque<QByteArray> m_dataToSend;
    std::atomic<qint64> m_queuedBytes = 0;
    bool m_overflowed = false;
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
