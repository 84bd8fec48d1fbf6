#include "remote/RemoteSocketLink.h"

#include "platform/Dispatch.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteNetworkThread.h"
#include "services/Logging.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/ioctl.h>

RemoteSocketLink::RemoteSocketLink(std::weak_ptr<RemoteConnection> connection, qint64 readBufferBytes)
    : m_connection(std::move(connection))
    , m_readBufferBytes(readBufferBytes)
{
}

template <typename Work> void RemoteSocketLink::toConnection(Work work)
{
    runOnMain([connection = m_connection, link = weak_from_this(), work = std::move(work)] {
        const auto self = connection.lock();
        if (self && self->isLink(link))
            work(*self);
    });
}

void RemoteSocketLink::watch()
{
    QTcpSocket* socket = m_socket;
    socket->setParent(RemoteNetworkThread::context());
    const std::weak_ptr<RemoteSocketLink> weak = weak_from_this();
    QObject::connect(socket, &QTcpSocket::connected, socket, [this, weak] {
        if (const auto self = weak.lock()) {
            noDelay();
            writeChunks();
            toConnection([](RemoteConnection& connection) { connection.outputOpened(); });
        }
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, weak] {
        if (const auto self = weak.lock())
            readAvailable();
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, weak] {
        if (const auto self = weak.lock())
            writeChunks();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, weak] {
        const auto self = weak.lock();
        if (!self || !m_socket)
            return;
        const bool ended = m_socket->error() == QAbstractSocket::RemoteHostClosedError;
        toConnection([ended, description = m_socket->errorString()](RemoteConnection& connection) {
            connection.socketFailed(ended, description);
        });
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, weak] {
        if (const auto self = weak.lock())
            toConnection([](RemoteConnection& connection) { connection.close(); });
    });
}

// Each message is written as it comes: a small frame behind one not yet acknowledged must not wait for the
// peer's delayed acknowledgement.
void RemoteSocketLink::noDelay()
{
    if (m_socket)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void RemoteSocketLink::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    watch();
    noDelay();
    // The peer may have written before the socket came here.
    readAvailable();
    writeChunks();
}

void RemoteSocketLink::open(const QString& host, quint16 port)
{
    auto* socket = new QTcpSocket();
    socket->setReadBufferSize(m_readBufferBytes.load());
    m_socket = socket;
    watch();
    socket->connectToHost(host, port);
}

void RemoteSocketLink::shutdown()
{
    m_descriptor = -1;
    if (QTcpSocket* socket = m_socket) {
        // Its signals may be on the way out of this very socket: it goes when control is back in the loop.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    m_socket = nullptr;
    m_dataToSend.clear();
    m_queuedBytes = 0;
}

void RemoteSocketLink::deliver(RemoteConnectionAction action, const Handed& handed)
{
    const QVariantMap* framed = nullptr;
    std::vector<QByteArray> chunks;
    for (const auto& [link, payload] : handed) {
        if (!framed || !payload.isSharedWith(*framed)) {
            chunks = RemoteFrame::chunks(RemoteFrame::encode(action, payload));
            framed = &payload;
        }
        link->append(chunks);
    }
    // Into the kernel now, not at the socket's next turn of the loop: the devices get the message at once.
    for (const auto& [link, payload] : handed)
        link->flush();
}

void RemoteSocketLink::flush()
{
    if (m_socket)
        m_socket->flush();
}

void RemoteSocketLink::append(const std::vector<QByteArray>& chunks)
{
    if (!m_socket || m_overflowed)
        return;
    qint64 bytes = 0;
    for (const QByteArray& chunk : chunks)
        bytes += chunk.size();
    // One frame goes onto an empty queue whatever its size (a frame is bounded on its own): a large project's
    // highlights must reach a device that reads.
    if (m_queuedBytes.load() > 0 && m_queuedBytes.load() + bytes > maximumQueuedBytes) {
        // The peer stopped reading: what waits for it goes, and the link with it, as a link lost.
        m_overflowed = true;
        m_dataToSend.clear();
        m_queuedBytes = 0;
        toConnection([](RemoteConnection& connection) { connection.sendQueueOverflowed(); });
        return;
    }
    m_dataToSend.insert(m_dataToSend.end(), chunks.begin(), chunks.end());
    m_queuedBytes += bytes;
    writeChunks();
}

void RemoteSocketLink::writeChunks()
{
    // A flush reports its bytes written at once; the loop that flushed goes on by itself.
    if (m_writing)
        return;
    m_writing = true;
    bool wrote = false;
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_dataToSend.empty()
        && m_socket->bytesToWrite() < maximumPendingWriteBytes) {
        QByteArray& chunk = m_dataToSend.front();
        const qint64 written = m_socket->write(chunk);
        if (written < 0) {
            logInternal(
                QStringLiteral("RemoteConnection"), QStringLiteral("Error sending stream. ") + m_socket->errorString());
            m_queuedBytes -= chunk.size();
            m_dataToSend.pop_front();
            m_writing = false;
            toConnection([](RemoteConnection& connection) { connection.close(); });
            return;
        }
        // A short write keeps the rest at the head, so the frame reaches the peer whole.
        m_queuedBytes -= written;
        if (written < chunk.size())
            chunk.remove(0, written);
        else
            m_dataToSend.pop_front();
        wrote = true;
    }
    m_writing = false;
    if (wrote) {
        m_wroteSinceNotice = true;
        noticeWrites();
    }
}

// The keep-alive counts a write as a sign of life. The connection hears of writes at most every
// writeNoticeIntervalMs, so that a message to many devices does not wake the main thread once per device.
void RemoteSocketLink::noticeWrites()
{
    if (!m_wroteSinceNotice || m_noticeOutstanding.load() || !m_socket)
        return;
    if (m_sinceNotice.isValid() && m_sinceNotice.elapsed() < writeNoticeIntervalMs) {
        if (!m_noticeTimerArmed) {
            m_noticeTimerArmed = true;
            QTimer::singleShot(writeNoticeIntervalMs - m_sinceNotice.elapsed(), m_socket.data(),
                [this, weak = weak_from_this()] {
                    if (const auto self = weak.lock()) {
                        m_noticeTimerArmed = false;
                        noticeWrites();
                    }
                });
        }
        return;
    }
    m_wroteSinceNotice = false;
    m_noticeOutstanding = true;
    m_sinceNotice.restart();
    const std::weak_ptr<RemoteSocketLink> weak = weak_from_this();
    toConnection([weak](RemoteConnection& connection) {
        if (const auto link = weak.lock())
            link->m_noticeOutstanding = false;
        connection.wroteToSocket();
    });
}

void RemoteSocketLink::readAvailable()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        if (m_unhandledBytes.load() >= m_readBufferBytes) {
            // The main thread is behind: the socket's own bounded buffer waits, and so does the peer.
            m_readPaused = true;
            if (m_unhandledBytes.load() >= m_readBufferBytes || !m_readPaused.exchange(false))
                return;
        }
        QByteArray bytes = m_socket->read(readStepBytes);
        if (bytes.isEmpty())
            return;
        m_unhandledBytes += bytes.size();
        toConnection([bytes = std::move(bytes)](RemoteConnection& connection) { connection.receive(bytes); });
    }
}

bool RemoteSocketLink::hasUnhandledBytes() const
{
    if (m_unhandledBytes.load() > 0)
        return true;
    // A peer's bytes the network thread has not read yet count as sent: a busy machine must not take a device that
    // sent its request for one that sent nothing.
    int waiting = 0;
    const qintptr descriptor = m_descriptor.load();
    return descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &waiting) == 0 && waiting > 0;
}

void RemoteSocketLink::setReadBufferBytes(qint64 bytes)
{
    m_readBufferBytes = bytes;
    if (m_socket)
        m_socket->setReadBufferSize(bytes);
    if (m_readPaused.exchange(false))
        readAvailable();
}

void RemoteSocketLink::handled(qint64 bytes)
{
    m_unhandledBytes -= bytes;
    if (m_unhandledBytes.load() < m_readBufferBytes && m_readPaused.exchange(false)) {
        RemoteNetworkThread::post([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->readAvailable();
        });
    }
}
