#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaAsset.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Composition;
class VideoOutput;
struct VideoComposition;

// What a player plays: a file, whose asset loads in the background, or a composition, of which the item
// keeps a snapshot (the segments of its video tracks and of its first audio track), so that later edits of the
// composition never race the player's decoding threads. Without a video composition the first video track is
// shown; with one, every video track is decoded and its compositor draws them into one picture. Main thread only.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // Starts loading at once; the status changes on the main thread when the load ends.
    static std::shared_ptr<PlayerItem> create(const QString& path);
    // Ready at once when the composition has video, failed otherwise.
    static std::shared_ptr<PlayerItem> create(
        const Composition& composition, std::shared_ptr<const VideoComposition> videoComposition = nullptr);

    // The file of a file item; empty for a composition.
    const QString& path() const { return m_path; }
    Status status() const { return m_status; }
    const std::optional<MediaError>& error() const { return m_error; }
    // The file's asset, or the asset of the composition's first video segment.
    std::shared_ptr<const MediaAsset> asset() const { return m_asset; }
    // Indefinite until ready.
    MediaTime duration() const;
    bool hasAudio() const { return !m_audioSegments.empty(); }
    QSize naturalSize() const { return m_naturalSize; }
    // The video composition's frame duration; without one the shortest frame of the item's videos, as
    // frameDurationForFrameRate gives it (24p is 1/24 s); 1/25 s when no video has a frame rate.
    MediaTime frameDuration() const;

    // The video track shown without a video composition (the first one).
    const std::vector<CompositionSegment>& videoSegments() const { return m_videoSegments; }
    struct VideoTrack {
        std::int32_t trackID = 0;
        std::vector<CompositionSegment> segments;
    };
    // Every video track with media, in the composition's order.
    const std::vector<VideoTrack>& videoTracks() const { return m_videoTracks; }
    const std::shared_ptr<const VideoComposition>& videoComposition() const { return m_videoComposition; }
    const std::vector<CompositionSegment>& audioSegments() const { return m_audioSegments; }

    // Called on the main thread with the new status; at once when the load already ended.
    void whenLoaded(std::function<void(Status)> handler);
    // After loading: a file of the item can no longer be read (removed or replaced while it played).
    void failAfterLoading(MediaError error);

    // The outputs that get every picture a player shows of this item; each is listed once.
    void addOutput(std::shared_ptr<VideoOutput> output);
    void removeOutput(const std::shared_ptr<VideoOutput>& output);
    const std::vector<std::shared_ptr<VideoOutput>>& outputs() const { return m_outputs; }

private:
    explicit PlayerItem(QString path)
        : m_path(std::move(path))
    {
    }
    void finishLoading(MediaAsset::Result result);
    void finish(Status status);

    QString m_path;
    Status m_status = Status::Unknown;
    std::optional<MediaError> m_error;
    std::shared_ptr<const MediaAsset> m_asset;
    MediaTime m_duration = MediaTime::indefinite();
    QSize m_naturalSize;
    std::vector<CompositionSegment> m_videoSegments;
    std::vector<VideoTrack> m_videoTracks;
    std::shared_ptr<const VideoComposition> m_videoComposition;
    std::vector<CompositionSegment> m_audioSegments;
    std::vector<std::function<void(Status)>> m_handlers;
    std::vector<std::shared_ptr<VideoOutput>> m_outputs;
};
