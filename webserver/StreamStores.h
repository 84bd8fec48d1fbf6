#pragma once

#include "services/ThreadSafeDictionary.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <unordered_map>

class Angle;
class HLSLive;
class HLSVod;

// The web server's two tables of streams, keyed by the project's UUID text: the live streams of the angles being
// recorded (angle UUID text -> `HLSLive`) and the on-demand streams of recorded highlights (filled by the
// on-demand streaming). Readers run side by side; every change is exclusive, a barrier between the reads
// before and after it.
class StreamStores : public std::enable_shared_from_this<StreamStores> {
public:
    using LiveAngles = std::unordered_map<QString, std::shared_ptr<HLSLive>>;
    using VodStreams = std::unordered_map<QString, std::shared_ptr<HLSVod>>;

    // The process's stores.
    static const std::shared_ptr<StreamStores>& shared();
    static std::shared_ptr<StreamStores> create();

    // The upper-case text of a UUID, as keys and request paths have it.
    static QString key(const QUuid& uuid);

    ThreadSafeDictionary<QString, LiveAngles> hlsLive;
    ThreadSafeDictionary<QString, VodStreams> hlsVod;

    // Drops a document's entries from both tables; nothing when the stores are gone or hold no such entry.
    static void removeDocument(const std::weak_ptr<StreamStores>& stores, const QString& documentKey);
    // Main thread. The live stream of the angle whose last video has a part store: the one in the table, else a
    // new one stored there; none when the angle's last video has no part store.
    std::shared_ptr<HLSLive> liveStream(const QUuid& document, const std::shared_ptr<Angle>& angle);
    // Removes one angle's entry if it is still `stream` (the project's entry goes when it was the last).
    void removeLiveStream(const QString& documentKey, const QString& angleKey, const HLSLive* stream);

    // The on-demand stream stored under `key` (upper case), or else `made` stored there.
    std::shared_ptr<HLSVod> storeVodStream(const QString& documentKey, const QString& key, std::shared_ptr<HLSVod> made);
    std::shared_ptr<HLSVod> vodStream(const QString& documentKey, const QString& key) const;
    // Drops (and deletes) the on-demand streams not used since `cutOff`; a document's entry stays, maybe empty.
    void removeUnusedVodStreams(const QDateTime& cutOff);
    // Drops every on-demand stream, with the folder of each document's streams.
    void removeAllVodStreams();

private:
    StreamStores() = default;
};
