#pragma once

#include "media/CompositionTrack.h"

#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class MediaAsset;

// An edit of several assets: tracks of segments on one composition time line. The model only;
// players and exporters read it. Main thread, like the rest of the model.
class Composition {
public:
    // A new empty track with a fresh ID (counted from 1).
    std::shared_ptr<CompositionTrack> addTrack(MediaTrack::Kind kind);
    // A new empty track with `preferredTrackID` when that ID is positive and free, else with a fresh ID.
    std::shared_ptr<CompositionTrack> addTrack(MediaTrack::Kind kind, int preferredTrackID);
    void removeTrack(int trackID);
    const std::vector<std::shared_ptr<CompositionTrack>>& tracks() const { return m_tracks; }
    std::vector<std::shared_ptr<CompositionTrack>> tracks(MediaTrack::Kind kind) const;
    std::shared_ptr<CompositionTrack> track(int trackID) const;

    // The longest track.
    MediaTime duration() const;

    // Inserts `range` of every video and audio track of `asset` at `at`, each into the first
    // track of its kind not yet used by this insert (new tracks as needed); the other tracks get a
    // gap there, so everything after `at` stays together. All or nothing.
    std::optional<MediaError> insertTimeRange(
        const TimeRange& range, const std::shared_ptr<const MediaAsset>& asset, const MediaTime& at);
    std::optional<MediaError> insertEmptyTimeRange(const TimeRange& range);
    std::optional<MediaError> removeTimeRange(const TimeRange& range);
    std::optional<MediaError> scaleTimeRange(const TimeRange& range, const MediaTime& duration);

    // The picture size the composition is shown at; empty: that of its first video.
    QSize naturalSize() const { return m_naturalSize; }
    void setNaturalSize(const QSize& size) { m_naturalSize = size; }

private:
    std::vector<std::shared_ptr<CompositionTrack>> m_tracks;
    int m_nextTrackID = 1;
    QSize m_naturalSize;
};
