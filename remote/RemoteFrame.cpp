/*
 * Builds the link's outgoing frames and takes incoming ones apart. On the way out, encode archives
 * and wraps a payload and chunks cuts the result; on the way in, RemoteFrameReader::append
 * collects bytes until a frame is whole and gives its archive to handlePayload. An unfinished
 * frame stays in the reader between calls, so bytes must be appended in the order they were sent.
 */
#include "remote/RemoteFrame.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "services/Logging.h"

#include <QtEndian>

QByteArray RemoteFrame::encode(RemoteConnectionAction action, QVariantMap payload)
{
    // Replaces an "action" entry already in the payload; the map is a by-value copy, so the
    // caller's own stays as it was.
    payload.insert(QStringLiteral("action"), static_cast<qint64>(remoteConnectionActionCode(action)));
    auto archived = KeyedArchiver::archivedData(QVariant(payload));
    QByteArray archive;
    if (!archived)
        logInternal(QStringLiteral("RemoteFrame"),
            QStringLiteral("A message could not be archived: %1").arg(archived.error().localizedDescription()));
    else if (archived->size() > qsizetype(maximumArchiveLength))
        logInternal(QStringLiteral("RemoteFrame"), QStringLiteral("A message is too large to send"));
    else
        archive = std::move(*archived);
    // The four header bytes start uninitialized and are all overwritten by the next line. An
    // archive of 300 bytes gives 2C 01 00 00, the archive and the terminator, 305 bytes in all; an
    // empty one gives a frame of 5.
    QByteArray frame(headerLength, Qt::Uninitialized);
    qToLittleEndian<quint32>(static_cast<quint32>(archive.size()), frame.data());
    frame.append(archive);
    frame.append('\0');
    return frame;
}

std::vector<QByteArray> RemoteFrame::chunks(const QByteArray& frame)
{
    std::vector<QByteArray> pieces;
    // Rounds up: 2500 bytes need (2500 + 1023) / 1024 = 3 pieces, of 1024, 1024 and 452 bytes.
    pieces.reserve(static_cast<size_t>((frame.size() + chunkSize - 1) / chunkSize));
    for (qsizetype offset = 0; offset < frame.size(); offset += chunkSize)
        pieces.push_back(frame.mid(offset, chunkSize));
    return pieces;
}

Expected<RemoteMessage, RemoteConnectionError> RemoteFrame::handlePayload(const QByteArray& archive)
{
    // Has to come before the unarchiving, which needs the record classes to be known.
    registerRemoteRecordClasses();
    const auto root = KeyedUnarchiver::unarchivedObject(archive, remoteLinkClasses());
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return RemoteConnectionError(RemoteConnectionErrorCode::UnknownData);
    QVariantMap payload = root->toMap();
    const auto action = remoteConnectionActionFromValue(payload.value(QStringLiteral("action")));
    if (!action)
        return RemoteConnectionError(RemoteConnectionErrorCode::UnknownAction);
    return RemoteMessage { *action, std::move(payload) };
}

std::vector<RemoteFrameReader::Result> RemoteFrameReader::append(const QByteArray& bytes)
{
    std::vector<Result> results;
    // Refusal is final for this reader: clear empties the buffer but leaves the flag set.
    if (m_refused)
        return results;
    m_buffer.append(bytes);
    qsizetype offset = 0;
    while (m_buffer.size() - offset >= RemoteFrame::headerLength) {
        const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + offset);
        if (length > m_limit) {
            results.push_back({ std::nullopt, RemoteConnectionErrorCode::UnknownData });
            m_buffer.clear();
            m_refused = true;
            m_refusedLength = length;
            return results;
        }
        const qsizetype frameLength = qsizetype(length) + RemoteFrame::overheadLength;
        if (m_buffer.size() - offset < frameLength)
            break;
        if (m_buffer.at(offset + frameLength - 1) != '\0') {
            results.push_back({ std::nullopt, RemoteConnectionErrorCode::UnknownData });
            m_buffer.clear();
            // Frames read earlier in this call are still returned. The reader is not refused, so
            // the first byte of the next append is taken as the start of a new header.
            return results;
        }
        auto message = RemoteFrame::handlePayload(m_buffer.mid(offset + RemoteFrame::headerLength, length));
        if (message)
            results.push_back({ std::move(*message), std::nullopt });
        else
            results.push_back({ std::nullopt, message.error().code() });
        // Also reached after an unreadable archive: the frame's bounds were sound, so reading goes
        // on with the next one.
        offset += frameLength;
    }
    m_buffer.remove(0, offset);
    return results;
}
