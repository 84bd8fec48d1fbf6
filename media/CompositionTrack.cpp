/*
 * Keeps a track's segments in one ordered list and edits it by cutting at the edges of a range,
 * changing whole segments and laying the rest out again. Inserts, removals and scaling share the
 * same helpers: splitAt() makes the cuts and layOut() recomputes start times from the lengths.
 * Arguments are checked before the first cut, so a rejected edit leaves the list alone. A
 * segment's speed is the ratio of its source length to its target length, so changing only the
 * target length changes the speed.
 */
#include "media/CompositionTrack.h"

#include "media/MediaAsset.h"

#include <algorithm>

namespace {

bool isEditableRange(const TimeRange& range)
{
    // An empty range passes; edits that need some length test for that themselves.
    return range.isValid() && range.duration().isNumeric() && range.start() >= MediaTime::zero();
}

} // namespace

MediaTime CompositionTrack::duration() const
{
    return m_segments.empty() ? MediaTime::zero() : m_segments.back().targetRange.end();
}

size_t CompositionTrack::firstSegmentEndingAfter(const MediaTime& time) const
{
    // The segments lie end to end from 0, so their ends ascend.
    const auto found = std::partition_point(m_segments.begin(), m_segments.end(),
        [&](const CompositionSegment& segment) { return segment.targetRange.end() <= time; });
    return size_t(found - m_segments.begin());
}

const CompositionSegment* CompositionTrack::segmentAt(const MediaTime& time) const
{
    // As segments lie end to end, the first candidate normally decides. A negative time stops at
    // the first segment's start, and a time past the end skips the loop. The pointer refers into
    // the list and does not outlive an edit.
    for (size_t i = firstSegmentEndingAfter(time); i < m_segments.size(); ++i) {
        const CompositionSegment& segment = m_segments[i];
        if (segment.targetRange.containsTime(time))
            return &segment;
        if (segment.targetRange.start() > time)
            break;
    }
    return nullptr;
}

void CompositionTrack::layOut(size_t from)
{
    // Segments before `from` must already be in place, since the start is taken from the last of
    // them. Only lengths are read from the others: 1 s inserted at 2 s takes 2 to 3 s, and a
    // segment that lay at 2 to 5 s moves to 3 to 6 s.
    MediaTime start
        = from == 0 || from > m_segments.size() ? MediaTime::zero() : m_segments[from - 1].targetRange.end();
    if (from > m_segments.size())
        from = 0;
    for (size_t i = from; i < m_segments.size(); ++i) {
        CompositionSegment& segment = m_segments[i];
        segment.targetRange = TimeRange(start, segment.targetRange.duration());
        start = segment.targetRange.end();
    }
}

size_t CompositionTrack::splitAt(const MediaTime& time)
{
    // Empty segments ending at `time` come before the one that begins there.
    size_t from = firstSegmentEndingAfter(time);
    // Steps back over zero-length segments at `time`, so that the returned index lies before them
    // as well.
    while (
        from > 0 && m_segments[from - 1].targetRange.end() == time && m_segments[from - 1].targetRange.start() == time)
        --from;
    for (size_t i = from; i < m_segments.size(); ++i) {
        const CompositionSegment& segment = m_segments[i];
        if (segment.targetRange.start() == time)
            return i;
        if (!segment.targetRange.containsTime(time))
            continue;
        // Both halves are copies because `segment` refers into the list, which the assignment and
        // the insert below change.
        CompositionSegment first = segment;
        CompositionSegment second = segment;
        first.targetRange = TimeRange::fromStartEnd(segment.targetRange.start(), time);
        second.targetRange = TimeRange::fromStartEnd(time, segment.targetRange.end());
        if (!segment.isEmpty()) {
            // The cut in the source follows the segment's speed. If source 10 to 12 s is shown
            // over 0 to 4 s, a cut at 1 s falls at 10.5 s, and both halves still play at half
            // speed.
            MediaTime sourceSplit = segment.sourceTime(time);
            first.sourceRange = TimeRange::fromStartEnd(segment.sourceRange.start(), sourceSplit);
            second.sourceRange = TimeRange::fromStartEnd(sourceSplit, segment.sourceRange.end());
        }
        m_segments[i] = first;
        m_segments.insert(m_segments.begin() + i + 1, second);
        return i + 1;
    }
    return m_segments.size();
}

void CompositionTrack::insertSegment(CompositionSegment segment, const MediaTime& at)
{
    MediaTime end = duration();
    // Fills the space so that the track stays unbroken: inserting at 5 s in a track that ends at 3
    // s first adds a gap from 3 to 5 s.
    if (at > end) {
        CompositionSegment gap;
        gap.targetRange = TimeRange::fromStartEnd(end, at);
        m_segments.push_back(gap);
    }
    size_t index = splitAt(at);
    m_segments.insert(m_segments.begin() + index, std::move(segment));
    layOut(index);
}

std::optional<MediaError> CompositionTrack::insertTimeRange(
    const TimeRange& sourceRange, std::shared_ptr<const MediaAsset> asset, int sourceTrackID, const MediaTime& at)
{
    if (!asset)
        return MediaError(MediaErrorCode::NoMediaTracks);
    const MediaTrack* source = asset->track(sourceTrackID);
    if (!source || source->kind != m_kind)
        return MediaError(MediaErrorCode::NoMediaTracks, asset->path());
    // A track without a valid range of its own is limited by the asset's duration. If that gives
    // no valid range either, the limit is not applied.
    TimeRange available
        = source->timeRange.isValid() ? source->timeRange : TimeRange(MediaTime::zero(), asset->duration());
    if (!isEditableRange(sourceRange) || sourceRange.isEmpty() || !at.isNumeric() || at < MediaTime::zero()
        || (available.isValid() && !available.containsRange(sourceRange)))
        return MediaError(MediaErrorCode::InvalidTimeRange, asset->path(), sourceRange.description());
    CompositionSegment segment;
    // The asset is moved only now, since the checks above still use it and the track it owns.
    segment.asset = std::move(asset);
    segment.sourceTrackID = sourceTrackID;
    segment.sourceRange = sourceRange;
    segment.targetRange = TimeRange(at, sourceRange.duration());
    insertSegment(std::move(segment), at);
    return std::nullopt;
}

std::optional<MediaError> CompositionTrack::insertTimeRange(const CompositionTrack& source, const TimeRange& range,
    const MediaTime& at, const std::optional<MediaTime>& duration)
{
    if (source.kind() != m_kind)
        return MediaError(MediaErrorCode::NoMediaTracks);
    if (!isEditableRange(range) || range.isEmpty() || !at.isNumeric() || at < MediaTime::zero()
        || (duration && (!duration->isNumeric() || *duration <= MediaTime::zero())))
        return MediaError(MediaErrorCode::InvalidTimeRange, QString(), range.description());
    // All pieces are collected before this track changes, so `source` may even be this track.
    std::vector<CompositionSegment> pieces;
    MediaTime covered = MediaTime::zero();
    for (const CompositionSegment& segment : source.segments()) {
        const TimeRange part = segment.targetRange.intersection(range);
        if (part.isEmpty())
            continue;
        CompositionSegment piece;
        piece.asset = segment.asset;
        piece.sourceTrackID = segment.sourceTrackID;
        piece.targetRange = TimeRange(MediaTime::zero(), part.duration());
        // Going through sourceTime() keeps the speed of a segment that was already scaled.
        if (!segment.isEmpty())
            piece.sourceRange
                = TimeRange::fromStartEnd(segment.sourceTime(part.start()), segment.sourceTime(part.end()));
        pieces.push_back(std::move(piece));
        covered = covered + part.duration();
    }
    // Source tracks have no holes, so a shortfall can only lie at the end: taking 2 to 6 s from a
    // track of 3 s gives 1 s of segments and a gap of 3 s.
    if (covered < range.duration()) {
        CompositionSegment gap;
        gap.targetRange = TimeRange(MediaTime::zero(), range.duration() - covered);
        pieces.push_back(std::move(gap));
    }
    // One piece (a short clip filling a gap) is stretched as it goes in; several keep their shares.
    const bool stretchOne = duration && pieces.size() == 1;
    if (stretchOne)
        pieces.front().targetRange = TimeRange(MediaTime::zero(), *duration);
    MediaTime position = at;
    for (CompositionSegment& piece : pieces) {
        const MediaTime length = piece.targetRange.duration();
        piece.targetRange = TimeRange(position, length);
        // Each piece goes in where the previous one ended, which keeps their order and moves the
        // later content along.
        insertSegment(std::move(piece), position);
        position = position + length;
    }
    // The pieces went in at their old lengths, so the range to scale is still as long as `range`.
    if (duration && !stretchOne)
        return scaleTimeRange(TimeRange(at, range.duration()), *duration);
    return std::nullopt;
}

std::optional<MediaError> CompositionTrack::insertEmptyTimeRange(const TimeRange& range)
{
    if (!isEditableRange(range))
        return MediaError(MediaErrorCode::InvalidTimeRange, QString(), range.description());
    // Succeeds without adding a zero-length segment to the list.
    if (range.isEmpty())
        return std::nullopt;
    CompositionSegment gap;
    gap.targetRange = range;
    insertSegment(std::move(gap), range.start());
    return std::nullopt;
}

std::optional<MediaError> CompositionTrack::removeTimeRange(const TimeRange& range)
{
    if (!isEditableRange(range))
        return MediaError(MediaErrorCode::InvalidTimeRange, QString(), range.description());
    MediaTime end = MediaTime::minimum(range.end(), duration());
    if (range.start() >= end)
        return std::nullopt;
    // The earlier cut must come first: it may add a segment, which would make an index found for
    // the later cut wrong. Removing 3 to 5 s from one segment of 0 to 10 s gives three pieces,
    // drops the middle one and moves the last to 3 to 8 s.
    size_t first = splitAt(range.start());
    size_t last = splitAt(end);
    m_segments.erase(m_segments.begin() + first, m_segments.begin() + last);
    layOut(first);
    return std::nullopt;
}

std::optional<MediaError> CompositionTrack::scaleTimeRange(const TimeRange& range, const MediaTime& newDuration)
{
    if (!isEditableRange(range) || range.isEmpty() || !newDuration.isNumeric() || newDuration <= MediaTime::zero()
        || range.end() > duration())
        return MediaError(MediaErrorCode::InvalidTimeRange, QString(), range.description());
    size_t first = splitAt(range.start());
    size_t last = splitAt(range.end());
    // Each piece keeps its share; the last takes what rounding left, so the total is exact.
    int32_t scale = std::max({ range.duration().timescale(), newDuration.timescale(), int32_t(600) });
    int64_t oldTicks = range.duration().convertScale(scale).value();
    int64_t newTicks = newDuration.convertScale(scale).value();
    MediaTime placed = MediaTime::zero();
    for (size_t i = first; i < last; ++i) {
        CompositionSegment& segment = m_segments[i];
        // Three pieces of 600 ticks scaled to 1000 in total come to about 333 each, and the last
        // takes whatever remains of the 1000.
        MediaTime scaled = i + 1 == last
            ? newDuration - placed
            : segment.targetRange.duration().convertScale(scale).multipliedByRatio(newTicks, oldTicks);
        placed = placed + scaled;
        // The start is still the old one here; layOut() corrects it for these pieces and for all
        // that follow.
        segment.targetRange = TimeRange(segment.targetRange.start(), scaled);
    }
    layOut(first);
    return std::nullopt;
}
