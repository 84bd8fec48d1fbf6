#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaAsset.h"

#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Composition;

// What a player plays: a file, whose asset loads in the background, or a composition, of which the item
// keeps a snapshot (the segments of its first video and first audio track), so that later edits of the
// composition never race the player's decoding threads. Main thread only.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // Starts loading at once; the status changes on the main thread when the load ends.
    static std::shared_ptr<PlayerItem> create(const QString& path);
    // Ready at once when the composition has video, failed otherwise.
    static std::shared_ptr<PlayerItem> create(const Composition& composition);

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
    // The shortest frame of the item's videos whose nominal rate lies strictly between 24 and 120 fps, as
    // 100 / (rate x 100) s; 1/25 s when none does.
    MediaTime frameDuration() const;

    const std::vector<CompositionSegment>& videoSegments() const { return m_videoSegments; }
    const std::vector<CompositionSegment>& audioSegments() const { return m_audioSegments; }

    // Called on the main thread with the new status; at once when the load already ended.
    void whenLoaded(std::function<void(Status)> handler);
    // After loading: a file of the item can no longer be read (removed or replaced while it played).
    void failAfterLoading(MediaError error);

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
    std::vector<CompositionSegment> m_audioSegments;
    std::vector<std::function<void(Status)>> m_handlers;
};
