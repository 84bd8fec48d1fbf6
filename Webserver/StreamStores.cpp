/*
 * Holds the HLS streams of open documents, keyed by document and, for live streams, by angle
 * within it. Live entries are looked up, created and dropped inside hlsLive.modify(), so that each
 * decision and its change belong to one step. A document left without live angles loses its entry.
 */
#include "Webserver/StreamStores.h"

#include "Webserver/HLSLive.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

const std::shared_ptr<StreamStores>& StreamStores::shared()
{
    static const std::shared_ptr<StreamStores> stores = create();
    return stores;
}

std::shared_ptr<StreamStores> StreamStores::create()
{
    return std::shared_ptr<StreamStores>(new StreamStores());
}

// Stream lookups need exactly this spelling: upper case, without braces.
QString StreamStores::key(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// A weak reference lets a late call do nothing once the stores are gone.
void StreamStores::removeDocument(const std::weak_ptr<StreamStores>& stores, const QString& documentKey)
{
    const auto held = stores.lock();
    if (!held)
        return;
    held->hlsLive.set(documentKey, std::nullopt);
    held->hlsVod.set(documentKey, std::nullopt);
}

// Returns null without an angle, without videos, or when the last video has no segmentation data.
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
        // A stream is reused only for the same segmentation data; once the last video brings other
        // data, a new stream takes its place.
        if (found != angles->end() && found->second->segmentationData() == store) {
            stream = found->second;
            return;
        }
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
        // The pointer is compared, never followed: a stream that was already replaced must not
        // remove its successor under the same key.
        if (found != angles->end() && found->second.get() == stream)
            angles->erase(found);
        if (angles->empty())
            angles.reset();
    });
}
