#pragma once

#include "platform/Expected.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionError.h"

#include <QByteArray>
#include <QVariantMap>

#include <algorithm>
#include <deque>
#include <vector>

// One message of the link: a little-endian 32-bit archive length, a keyed archive of a dictionary whose "action"
// is an action code, and a 0x00 terminator.
struct RemoteMessage {
    RemoteConnectionAction action;
    QVariantMap payload; // "action" included
};

class RemoteFrame {
public:
    static constexpr qsizetype chunkSize = 1024;
    // Larger announcements are refused before a byte of them is buffered: a peer must not make us hold more.
    static constexpr quint32 maximumArchiveLength = 16 * 1024 * 1024;
    static constexpr qsizetype headerLength = 4;
    static constexpr qsizetype overheadLength = 5;

    // The frame of `payload` with its "action" set to `action`; an archive that cannot be written (or would be over
    // the limit) goes out empty, which the peer reads as unknown data.
    static QByteArray encode(RemoteConnectionAction action, QVariantMap payload);
    // The frame cut into chunks of at most chunkSize bytes, in order.
    static std::vector<QByteArray> chunks(const QByteArray& frame);

    // Reads one frame's archive: UnknownData when it cannot be read under the link's allow-list or its root is not
    // a dictionary with text keys, UnknownAction when "action" is missing, not an integer or not a code.
    static Expected<RemoteMessage, RemoteConnectionError> handlePayload(const QByteArray& archive);
};

// The receive buffer of a connection, taking complete frames off its front.
class RemoteFrameReader {
public:
    struct Result {
        // Set for a frame that could be read; `error` otherwise.
        std::optional<RemoteMessage> message;
        std::optional<RemoteConnectionErrorCode> error;
    };

    // Appends bytes and takes off every complete frame, in order. A bad terminator gives UnknownData and empties the
    // buffer; an announcement over the limit gives UnknownData, empties the buffer and marks the reader refused, so
    // that nothing of that frame's body is kept.
    std::vector<Result> append(const QByteArray& bytes);

    // Announcements over `bytes` (at most the link's own limit) are refused from now on.
    void setMaximumArchiveLength(quint32 bytes) { m_limit = std::min(bytes, RemoteFrame::maximumArchiveLength); }
    quint32 maximumArchiveLength() const { return m_limit; }
    // The peer announced a frame over the limit: the link is to be closed.
    bool refused() const { return m_refused; }
    // The length the refused announcement named.
    quint32 refusedLength() const { return m_refusedLength; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
    quint32 m_limit = RemoteFrame::maximumArchiveLength;
    bool m_refused = false;
    quint32 m_refusedLength = 0;
};
