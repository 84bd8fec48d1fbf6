/*
 * Edits a set of composition tracks so that they stay on one time line and a refused edit changes
 * none of them. Each range edit is tried first on copies of the tracks, and the shared track
 * objects change only once every copy has accepted it. Callers may hold pointers to those objects,
 * so results are written into them and the objects are not replaced. The counter for fresh track
 * IDs is kept above every ID in use, because lookups and the matching of copies to originals go by
 * ID.
 */
#include "media/Composition.h"

#include "media/MediaAsset.h"

#include <algorithm>
#include <set>

std::shared_ptr<CompositionTrack> Composition::addTrack(MediaTrack::Kind kind)
{
    auto track = std::make_shared<CompositionTrack>(m_nextTrackID++, kind);
    m_tracks.push_back(track);
    return track;
}

std::shared_ptr<CompositionTrack> Composition::addTrack(MediaTrack::Kind kind, int preferredTrackID)
{
    // An ID that is zero, negative or already taken falls back to the counter, so the caller must
    // read the ID from the returned track.
    if (preferredTrackID <= 0 || track(preferredTrackID))
        return addTrack(kind);
    auto added = std::make_shared<CompositionTrack>(preferredTrackID, kind);
    m_tracks.push_back(added);
    // The counter moves past the chosen ID: with the counter at 2, asking for 7 makes the next
    // fresh ID 8. A smaller free ID leaves it alone.
    m_nextTrackID = std::max(m_nextTrackID, preferredTrackID + 1);
    return added;
}

void Composition::removeTrack(int trackID)
{
    // The counter is not lowered, so a removed ID does not come back as a fresh one. An unknown ID
    // removes nothing.
    std::erase_if(m_tracks, [&](const auto& track) { return track->trackID() == trackID; });
}

std::vector<std::shared_ptr<CompositionTrack>> Composition::tracks(MediaTrack::Kind kind) const
{
    std::vector<std::shared_ptr<CompositionTrack>> matching;
    for (const auto& track : m_tracks)
        if (track->kind() == kind)
            matching.push_back(track);
    return matching;
}

std::shared_ptr<CompositionTrack> Composition::track(int trackID) const
{
    for (const auto& track : m_tracks)
        if (track->trackID() == trackID)
            return track;
    return nullptr;
}

MediaTime Composition::duration() const
{
    MediaTime longest = MediaTime::zero();
    for (const auto& track : m_tracks)
        longest = MediaTime::maximum(longest, track->duration());
    return longest;
}

std::optional<MediaError> Composition::insertTimeRange(
    const TimeRange& range, const std::shared_ptr<const MediaAsset>& asset, const MediaTime& at)
{
    if (!asset)
        return MediaError(MediaErrorCode::NoMediaTracks);
    // Work on copies so that a refused track leaves the composition as it was.
    std::vector<std::shared_ptr<CompositionTrack>> edited;
    for (const auto& track : m_tracks)
        edited.push_back(std::make_shared<CompositionTrack>(*track));
    // Counted locally and stored at the end, so a refused insert uses up no IDs.
    int nextTrackID = m_nextTrackID;
    std::set<int> used;
    bool insertedAny = false;
    for (const MediaTrack& source : asset->tracks()) {
        if (!source.isVideo() && !source.isAudio())
            continue;
        // With one video and one audio track here, an asset with one video and two audio tracks
        // fills both, and its second audio track gets a new one. Without the check on `used`, both
        // audio tracks would land one after the other in the same track.
        auto target = std::find_if(edited.begin(), edited.end(),
            [&](const auto& track) { return track->kind() == source.kind && !used.count(track->trackID()); });
        std::shared_ptr<CompositionTrack> track;
        if (target == edited.end()) {
            track = std::make_shared<CompositionTrack>(nextTrackID++, source.kind);
            edited.push_back(track);
        } else {
            track = *target;
        }
        // A new track is still empty here; for `at` above zero the insert itself puts a gap in
        // front of the media.
        if (auto error = track->insertTimeRange(range, asset, source.trackID, at))
            return error;
        used.insert(track->trackID());
        insertedAny = true;
    }
    if (!insertedAny)
        return MediaError(MediaErrorCode::NoMediaTracks, asset->path());
    // Tracks that took no media shift by the same length, which keeps them in step. One that ends
    // at or before `at` has nothing to shift. The result can be dropped because the successful
    // inserts have already checked `at` and the length.
    for (const auto& track : edited)
        if (!used.count(track->trackID()) && at < track->duration())
            (void)track->insertEmptyTimeRange(TimeRange(at, range.duration()));
    // Hand the edited state back to the shared track objects that callers may hold.
    for (const auto& track : edited) {
        if (auto existing = this->track(track->trackID()))
            *existing = *track;
        else
            m_tracks.push_back(track);
    }
    m_nextTrackID = nextTrackID;
    return std::nullopt;
}

std::optional<MediaError> Composition::insertEmptyTimeRange(const TimeRange& range)
{
    // Trial run on temporary copies: the second loop repeats the same edit on the same state, so
    // its results need no check. A track that ends before the range grows: one of 2 s given a gap
    // from 5 to 6 s ends at 6 s.
    for (const auto& track : m_tracks)
        if (auto error = CompositionTrack(*track).insertEmptyTimeRange(range))
            return error;
    for (const auto& track : m_tracks)
        (void)track->insertEmptyTimeRange(range);
    return std::nullopt;
}

std::optional<MediaError> Composition::removeTimeRange(const TimeRange& range)
{
    for (const auto& track : m_tracks)
        if (auto error = CompositionTrack(*track).removeTimeRange(range))
            return error;
    for (const auto& track : m_tracks)
        (void)track->removeTimeRange(range);
    return std::nullopt;
}

std::optional<MediaError> Composition::scaleTimeRange(const TimeRange& range, const MediaTime& duration)
{
    // Checked here as well as in the tracks, since tracks that end before the range are skipped
    // and the length of `range` is a divisor below.
    if (!range.isValid() || range.isEmpty() || !duration.isNumeric() || duration <= MediaTime::zero()
        || !range.duration().isNumeric())
        return MediaError(MediaErrorCode::InvalidTimeRange, QString(), range.description());
    // A track that ends inside the range scales the part it has, by the same factor.
    struct Edit {
        std::shared_ptr<CompositionTrack> track;
        TimeRange range;
        MediaTime duration;
    };
    std::vector<Edit> edits;
    int32_t scale = std::max({ range.duration().timescale(), duration.timescale(), int32_t(600) });
    for (const auto& track : m_tracks) {
        if (track->duration() <= range.start())
            continue;
        // For a range of 2 to 6 s stretched to 8 s, a track ending at 4 s has 2 to 4 s scaled to 2
        // * 8 / 4 = 4 s. A track that covers the whole range takes `duration` itself, free of
        // rounding.
        TimeRange clipped = TimeRange::fromStartEnd(range.start(), MediaTime::minimum(range.end(), track->duration()));
        MediaTime scaled = clipped == range
            ? duration
            : clipped.duration().convertScale(scale).multipliedByRatio(
                duration.convertScale(scale).value(), range.duration().convertScale(scale).value());
        if (auto error = CompositionTrack(*track).scaleTimeRange(clipped, scaled))
            return error;
        edits.push_back({ track, clipped, scaled });
    }
    for (const Edit& edit : edits)
        (void)edit.track->scaleTimeRange(edit.range, edit.duration);
    return std::nullopt;
}
