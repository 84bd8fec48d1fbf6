#include "remote/RemoteBuildGates.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"

#include <cstddef>
#include <cstdint>

// Bytes from a peer of the remote link: cut in two reads at a place the first byte picks, framed, unarchived
// through the link's allow-list, and every record in the messages decoded and written again for an old peer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(static_cast<uint8_t>(bytes[0])) % (bytes.size() + 1);
    RemoteFrameReader reader;
    auto results = reader.append(bytes.left(cut));
    for (auto& result : reader.append(bytes.mid(cut)))
        results.push_back(std::move(result));
    for (const auto& result : results) {
        if (!result.message)
            continue;
        for (const QVariant& value : result.message->payload) {
            (void)ArchivedRemoteHighlight::fromVariant(value);
            (void)ArchivedRemotePlaylistHighlight::fromVariant(value);
            (void)ArchivedRemoteHighlight::listFromVariant(value);
        }
        (void)RemoteFrame::encode(result.message->action, RemoteBuildGates::legacyPayload(result.message->payload));
    }
    return 0;
}
