#pragma once

#include "capture/fMP4SegmentationData.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class Angle;
class AngleVideo;
class StreamStores;

// The live state of one recorded angle: the playlist requests of companion apps held until the part they ask
// for exists (low-latency HLS blocking reloads). The part store reports each new part, which answers the held
// requests it satisfies, newest first, within the same call, as one round (AnswerRound) whose answers the network
// writes as they are given. Held requests are bounded: a number more than `msnLead` past the newest part is
// refused, and the web server removes a request it gives up on.
//
// Any thread; the held requests are guarded by a lock. Answers are given after it is released, in the order they
// were taken, so a callback may write to its connection under that connection's lock (one lock order: this
// stream's, then a connection's) and may call back into the stream.
class HLSLive final : public fMP4SegmentationDelegate, public std::enable_shared_from_this<HLSLive> {
public:
    // The playlist text in UTF-8, or none when the stream ended (the server's 404).
    using Callback = std::function<void(const std::optional<QByteArray>& playlist)>;
    enum class Answer { answered, held, refused };
    static constexpr std::int64_t msnLead = 2;

    // Main thread (it reads the angle). Follows the angle's last video, the one being recorded, and becomes the
    // store's delegate; nothing for an angle without videos. `documentKey` and `angleKey` name its entry in
    // the live store of `stores`.
    static std::shared_ptr<HLSLive> create(QString documentKey, std::shared_ptr<fMP4SegmentationData> store,
        const std::shared_ptr<Angle>& angle, std::weak_ptr<StreamStores> stores);

    // A playlist request for media sequence number `msn` (none: the current playlist). Before the first part it
    // waits for part 1; it is answered at once without a number or once the part exists, and waits otherwise.
    // Once the stream has ended every request is answered at once with the final playlist.
    // A held request's number goes to `heldId`.
    Answer request(std::optional<std::int64_t> msn, bool skip, Callback callback, std::uint64_t* heldId = nullptr);
    // False when the request was answered or removed already.
    bool removeHeldRequest(std::uint64_t id);
    std::size_t heldRequestCount() const;

    const std::shared_ptr<fMP4SegmentationData>& segmentationData() const { return m_segmentationData; }
    const std::weak_ptr<AngleVideo>& angleVideo() const { return m_angleVideo; }
    const QString& documentKey() const { return m_documentKey; }
    const QString& angleKey() const { return m_angleKey; }

    void segmentAdded(std::int64_t totalMediaSequenceCount) override;
    // The feed ended: every held request gets the final playlist, whatever part it waited for.
    void streamEnded() override;
    // The store finished: the angle video lets go of it (on the main thread), this angle leaves the live store
    // and every held request is answered with none.
    void unregister() override;

private:
    struct HeldRequest {
        std::uint64_t id = 0;
        std::optional<std::int64_t> msn;
        bool skip = false;
        Callback callback;
    };
    // The answers of one round, given once the lock is released; the full and the delta playlist, each made when
    // first needed.
    struct Answers {
        std::array<std::optional<QByteArray>, 2> playlists;
        std::vector<std::pair<Callback, QByteArray>> ready;
        void give();
    };
    HLSLive() = default;
    // With the lock held: answers (into `answers`) or holds.
    Answer apply(HeldRequest request, std::int64_t total, Answers& answers);
    // With the lock held: the requests a new part satisfies, newest first.
    void take(std::int64_t totalMediaSequenceCount, Answers& answers);

    QString m_documentKey;
    QString m_angleKey;
    std::shared_ptr<fMP4SegmentationData> m_segmentationData;
    std::weak_ptr<AngleVideo> m_angleVideo;
    std::weak_ptr<StreamStores> m_stores;
    mutable std::mutex m_lock;
    std::vector<HeldRequest> m_m3u8Buffer;
    std::uint64_t m_nextId = 1;
    bool m_ended = false;
    bool m_unregistered = false;
};
