#include "remote/RemoteSocketLink.h"

#include "platform/Dispatch.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteNetworkThread.h"
#include "services/Logging.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/ioctl.h>

#include <algorithm>

namespace {

std::atomic<qint64> totalQueued = 0;

// Every open link, for the cap of what waits for all of them; network thread only.
std::vector<std::weak_ptr<RemoteSocketLink>>& openLinks()
{
    static std::vector<std::weak_ptr<RemoteSocketLink>> links;
    return links;
}

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

RemoteSocketLink::Frame::Frame(std::vector<QByteArray> framed)
    : chunks(std::move(framed))
{
    for (const QByteArray& chunk : chunks)
        bytes += chunk.size();
    totalQueued += bytes;
}

RemoteSocketLink::Frame::~Frame()
{
    totalQueued -= bytes;
}

qint64 RemoteSocketLink::totalQueuedBytes()
{
    return totalQueued.load();
}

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
        if (const auto self = weak.lock()) {
            // The peer took some: it reads.
            m_sinceTaken.restart();
            writeChunks();
        }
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
    openLinks().push_back(weak_from_this());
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
    openLinks().push_back(weak_from_this());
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
    std::erase_if(openLinks(), [this](const std::weak_ptr<RemoteSocketLink>& link) {
        const auto open = link.lock();
        return !open || open.get() == this;
    });
}

void RemoteSocketLink::deliver(RemoteConnectionAction action, const Handed& handed)
{
    const QVariantMap* framed = nullptr;
    std::shared_ptr<const Frame> frame;
    for (const Delivery& each : handed) {
        if (!each.link->m_socket || each.link->m_givenUp)
            continue;
        if (!framed || !each.payload.isSharedWith(*framed)) {
            frame.reset();
            const QByteArray encoded = RemoteFrame::encode(action, each.payload);
            makeRoom(encoded.size());
            frame = std::make_shared<const Frame>(RemoteFrame::chunks(encoded));
            framed = &each.payload;
        }
        each.link->append(frame, each.answering);
    }
    // Into the kernel now, not at the socket's next turn of the loop: the devices get the message at once.
    for (const Delivery& each : handed)
        each.link->flush();
}

void RemoteSocketLink::flush()
{
    if (m_socket)
        m_socket->flush();
}

void RemoteSocketLink::append(const std::shared_ptr<const Frame>& frame, std::shared_ptr<const void> answering)
{
    if (!m_socket || m_givenUp)
        return;
    // The peer's time to take something runs from when something began to wait for it.
    if (idleMs() == 0)
        m_sinceTaken.restart();
    m_dataToSend.push_back({ frame, 0, 0, std::move(answering) });
    m_queuedBytes += frame->bytes;
    writeChunks();
    checkReading();
}

qint64 RemoteSocketLink::idleMs() const
{
    const bool waiting = m_queuedBytes.load() > 0 || (m_socket && m_socket->bytesToWrite() > 0);
    return waiting && m_sinceTaken.isValid() ? std::max<qint64>(m_sinceTaken.elapsed(), 1) : 0;
}

void RemoteSocketLink::checkReading()
{
    if (m_givenUp || !m_socket || m_queuedBytes.load() <= maximumQueuedBytes)
        return;
    const qint64 idle = idleMs();
    if (idle >= readTimeoutMs) {
        giveUp(QStringLiteral("it read nothing for %1 s while more than %2 MiB waited for it")
                   .arg(readTimeoutMs / 1000)
                   .arg(maximumQueuedBytes / mebibyte));
        return;
    }
    if (m_readingCheckArmed)
        return;
    m_readingCheckArmed = true;
    QTimer::singleShot(readTimeoutMs - idle, m_socket.data(), [this, weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            m_readingCheckArmed = false;
            checkReading();
        }
    });
}

void RemoteSocketLink::giveUp(const QString& reason)
{
    m_givenUp = true;
    m_dataToSend.clear();
    m_queuedBytes = 0;
    toConnection([reason](RemoteConnection& connection) { connection.sendQueueOverflowed(reason); });
}

void RemoteSocketLink::makeRoom(qint64 bytes)
{
    while (totalQueued.load() + bytes > maximumTotalQueuedBytes) {
        std::shared_ptr<RemoteSocketLink> longest;
        qint64 longestIdle = 0;
        for (const auto& weak : openLinks()) {
            const auto link = weak.lock();
            const qint64 idle = link && !link->m_givenUp && link->m_queuedBytes.load() > 0 ? link->idleMs() : 0;
            if (idle > longestIdle) {
                longest = link;
                longestIdle = idle;
            }
        }
        if (!longest)
            return;
        longest->giveUp(QStringLiteral("what waits for all devices would pass %1 MiB, and it had taken nothing for "
                                       "longer than any other, %2 ms")
                            .arg(maximumTotalQueuedBytes / mebibyte)
                            .arg(longestIdle));
    }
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
        Queued& head = m_dataToSend.front();
        const QByteArray& chunk = head.frame->chunks[head.chunk];
        const qint64 written = m_socket->write(chunk.constData() + head.offset, chunk.size() - head.offset);
        if (written < 0) {
            logInternal(
                QStringLiteral("RemoteConnection"), QStringLiteral("Error sending stream. ") + m_socket->errorString());
            m_givenUp = true;
            m_dataToSend.clear();
            m_queuedBytes = 0;
            m_writing = false;
            toConnection([](RemoteConnection& connection) { connection.close(); });
            return;
        }
        // A short write keeps the rest at the head, so the frame reaches the peer whole.
        m_queuedBytes -= written;
        head.offset += written;
        if (head.offset == chunk.size()) {
            head.offset = 0;
            if (++head.chunk == head.frame->chunks.size())
                m_dataToSend.pop_front();
        }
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
