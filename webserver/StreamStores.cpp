/*
 * Finds, makes and removes HLS streams in two tables, each mapping a document to its own map of
 * streams. A lookup and the insert or removal that depends on it happen inside one `modify` call,
 * so two threads cannot act on the same stale answer. Inside `modify` an entry set to no value is
 * a removed document. On-demand streams are taken out of the table first and dropped after that,
 * so deleting their files does not hold up other users of the table.
 */
#include "webserver/StreamStores.h"

#include "webserver/HLSLive.h"
#include "webserver/HLSVod.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QDir>

namespace {

// Drops the streams (their folders go) and then the folder of the document's streams.
void dropVodStreams(const QString& documentKey, const StreamStores::VodStreams& streams)
{
    for (const auto& [key, stream] : streams)
        stream->drop();
    // An empty name would be the working folder.
    if (const QString folder = HLSVod::projectFolder(documentKey); !folder.isEmpty())
        QDir(folder).removeRecursively();
}

} // namespace

const std::shared_ptr<StreamStores>& StreamStores::shared()
{
    static const std::shared_ptr<StreamStores> stores = create();
    return stores;
}

std::shared_ptr<StreamStores> StreamStores::create()
{
    // The constructor is private, so `make_shared` cannot reach it. The object must be owned by a
    // shared pointer, because `liveStream` hands out `weak_from_this()`.
    return std::shared_ptr<StreamStores>(new StreamStores());
}

QString StreamStores::key(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

void StreamStores::removeDocument(const std::weak_ptr<StreamStores>& stores, const QString& documentKey)
{
    const auto held = stores.lock();
    if (!held)
        return;
    held->hlsLive.set(documentKey, std::nullopt);
    std::optional<VodStreams> streams;
    // Moves the streams out and leaves no value behind, in one exclusive step: a reader finds the
    // whole entry or none of it.
    held->hlsVod.modify(documentKey, [&](std::optional<VodStreams>& entry) { streams = std::exchange(entry, std::nullopt); });
    // Without an entry there are no streams to drop, but the document's folder is still removed.
    dropVodStreams(documentKey, streams.value_or(VodStreams {}));
}

std::shared_ptr<HLSVod> StreamStores::storeVodStream(
    const QString& documentKey, const QString& key, std::shared_ptr<HLSVod> made)
{
    std::shared_ptr<HLSVod> stream;
    hlsVod.modify(documentKey, [&](std::optional<VodStreams>& streams) {
        if (!streams)
            streams.emplace();
        // A key seen for the first time gets a null pointer here, which marks the slot as free. Of
        // two callers with the same key the first fills it, and both return that stream.
        auto& slot = (*streams)[key];
        if (!slot)
            slot = made;
        stream = slot;
    });
    // A second request made the same stream: its folder is the first one's, which stays.
    return stream;
}

std::shared_ptr<HLSVod> StreamStores::vodStream(const QString& documentKey, const QString& key) const
{
    const auto streams = hlsVod.get(documentKey);
    if (!streams)
        return nullptr;
    const auto found = streams->find(key);
    return found == streams->end() ? nullptr : found->second;
}

void StreamStores::removeUnusedVodStreams(const QDateTime& cutOff)
{
    for (const QString& documentKey : hlsVod.keys()) {
        VodStreams unused;
        hlsVod.modify(documentKey, [&](std::optional<VodStreams>& streams) {
            // The document may have been removed since `keys()` listed it.
            if (!streams)
                return;
            std::erase_if(*streams, [&](const auto& entry) {
                // A stream last used exactly at the cut-off stays. The copy in `unused` keeps an
                // erased one alive until it is dropped below.
                if (entry.second->lastUsed() >= cutOff)
                    return false;
                unused.insert(entry);
                return true;
            });
        });
        for (const auto& [key, stream] : unused)
            stream->drop();
    }
}

void StreamStores::removeAllVodStreams()
{
    const auto all = hlsVod.snapshot();
    hlsVod.removeAll();
    for (const auto& [documentKey, streams] : all)
        dropVodStreams(documentKey, streams);
}

std::shared_ptr<HLSLive> StreamStores::liveStream(const QUuid& document, const std::shared_ptr<Angle>& angle)
{
    if (!angle || angle->videos().empty() || !angle->videos().back()->segmentationData)
        return nullptr;
    const QString documentKey = key(document);
    const QString angleKey = key(angle->uuid);
    const auto store = angle->videos().back()->segmentationData;
    std::shared_ptr<HLSLive> stream;
    hlsLive.modify(documentKey, [&](std::optional<LiveAngles>& angles) {
        if (!angles)
            angles.emplace();
        const auto found = angles->find(angleKey);
        // The angle's last video may have changed since the stream was made; a stream of another
        // part store is not reused but replaced.
        if (found != angles->end() && found->second->segmentationData() == store) {
            stream = found->second;
            return;
        }
        // Made inside the exclusive change, so two callers cannot each make one. The stores are
        // passed weakly because the table owns the stream.
        stream = HLSLive::create(documentKey, store, angle, weak_from_this());
        if (stream)
            angles->insert_or_assign(angleKey, stream);
        else if (angles->empty())
            angles.reset();
    });
    return stream;
}

void StreamStores::removeLiveStream(const QString& documentKey, const QString& angleKey, const HLSLive* stream)
{
    hlsLive.modify(documentKey, [&](std::optional<LiveAngles>& angles) {
        if (!angles)
            return;
        const auto found = angles->find(angleKey);
        // Compares the object, not only the key: a late call for a stream that was already
        // replaced leaves its successor in place.
        if (found != angles->end() && found->second.get() == stream)
            angles->erase(found);
        if (angles->empty())
            angles.reset();
    });
}
