#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaError.h"
#include "media/MediaTrack.h"

#include <memory>
#include <optional>
#include <vector>

// One track of a composition: segments laid end to end from composition time 0, without overlaps;
// gaps are empty segments. Each edit either succeeds or changes nothing (an error comes back).
class CompositionTrack {
public:
    CompositionTrack(int trackID, MediaTrack::Kind kind)
        : m_trackID(trackID)
        , m_kind(kind)
    {
    }

    int trackID() const { return m_trackID; }
    MediaTrack::Kind kind() const { return m_kind; }
    const std::vector<CompositionSegment>& segments() const { return m_segments; }
    // End of the last segment; zero when there is none.
    MediaTime duration() const;
    // The segment shown at `time`, or nothing outside the track.
    const CompositionSegment* segmentAt(const MediaTime& time) const;

    // Places `sourceRange` of the asset's track at `at`; what lay from `at` on moves later by its
    // length. Past the end, a gap fills the space up to `at`.
    std::optional<MediaError> insertTimeRange(
        const TimeRange& sourceRange, std::shared_ptr<const MediaAsset> asset, int sourceTrackID, const MediaTime& at);
    // Places what `source` (a track of another composition, of the same kind) shows over `range` at `at`, as
    // one piece of `range`'s length (or stretched to `duration` when one is given): its media segments and gaps,
    // and a gap for the part past its end.
    std::optional<MediaError> insertTimeRange(const CompositionTrack& source, const TimeRange& range,
        const MediaTime& at, const std::optional<MediaTime>& duration = std::nullopt);
    // Inserts a gap of `range`'s length at its start.
    std::optional<MediaError> insertEmptyTimeRange(const TimeRange& range);
    // Removes `range`; what follows moves earlier.
    std::optional<MediaError> removeTimeRange(const TimeRange& range);
    // Makes the media in `range` last `duration` instead (slow or fast motion).
    std::optional<MediaError> scaleTimeRange(const TimeRange& range, const MediaTime& duration);

private:
    // Splits the segment that holds `time` so that a segment begins there; the index of that
    // segment (segments().size() when `time` is the end).
    size_t splitAt(const MediaTime& time);
    void insertSegment(CompositionSegment segment, const MediaTime& at);
    // Places the segments from `from` on end to end after the one before it.
    void layOut(size_t from = 0);
    // The index of the first segment that ends after `time` (segments().size() when none does).
    size_t firstSegmentEndingAfter(const MediaTime& time) const;

    int m_trackID;
    MediaTrack::Kind m_kind;
    std::vector<CompositionSegment> m_segments;
};
