/*
 * Checks edits on a single track and on a whole composition by comparing the resulting pieces with
 * ones worked out by hand. Each edit returns an optional error, so ASSERT_FALSE around a call
 * means the edit went through. The steps of a test build on one another: the numbers expected
 * after an edit hold only for the layout the edits before it left. Times are fractions compared
 * exactly, with no tolerance.
 */
#include "MediaFixtures.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"

namespace {

MediaTime s(int64_t value, int32_t timescale = 1)
{
    return { value, timescale };
}
TimeRange range(MediaTime start, MediaTime duration)
{
    return { start, duration };
}

// Expects rather than asserts, since a gtest ASSERT cannot return from a function that has a value
// to give; callers assert on the pointer, which is null after a failed load.
std::shared_ptr<const MediaAsset> load(const QString& path)
{
    auto asset = MediaAsset::load(path);
    EXPECT_TRUE(asset) << (asset ? "" : asset.error().what());
    return asset ? *asset : nullptr;
}

using Piece = std::pair<TimeRange, TimeRange>; // composition range, source range (invalid for a gap)

// A gap's source range is replaced by the invalid one, so whatever the segment stores there does
// not matter to the comparison.
std::vector<Piece> layout(const CompositionTrack& track)
{
    std::vector<Piece> pieces;
    for (const CompositionSegment& segment : track.segments())
        pieces.push_back({ segment.targetRange, segment.isEmpty() ? TimeRange::invalid() : segment.sourceRange });
    return pieces;
}

} // namespace

TEST(Composition, TrackInsertSplitsShiftsAndFillsGaps)
{
    SKIP_WITHOUT_FFMPEG();
    auto asset = load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(asset);
    int video = asset->preferredTrack(MediaTrack::Kind::Video)->trackID;
    CompositionTrack track(1, MediaTrack::Kind::Video);

    ASSERT_FALSE(track.insertTimeRange(range(s(0), s(2)), asset, video, s(0)));
    // Into the middle: the first piece splits and its second half moves later.
    ASSERT_FALSE(track.insertTimeRange(range(s(1, 4), s(1, 2)), asset, video, s(1)));
    // Past the end: a gap up to the insert.
    ASSERT_FALSE(track.insertTimeRange(range(s(0), s(1, 24)), asset, video, s(3)));

    // The half second put in at 1 s moves the second half of the first piece from 1 s to 3/2 s,
    // still showing media from 1 s. The track then ends at 5/2 s, so an insert at 3 s leaves half
    // a second empty.
    std::vector<Piece> expected {
        { range(s(0), s(1)), range(s(0), s(1)) },
        { range(s(1), s(1, 2)), range(s(1, 4), s(1, 2)) },
        { range(s(3, 2), s(1)), range(s(1), s(1)) },
        { range(s(5, 2), s(1, 2)), TimeRange::invalid() },
        { range(s(3), s(1, 24)), range(s(0), s(1, 24)) },
    };
    EXPECT_EQ(layout(track), expected);
    EXPECT_EQ(track.duration(), s(73, 24));
    EXPECT_TRUE(track.segmentAt(s(11, 4))->isEmpty());
    // This piece starts at 3/2 s with media from 1 s, so 2 s on the track is 1 + (2 - 3/2) = 3/2 s
    // in the media.
    EXPECT_EQ(track.segmentAt(s(2))->sourceTime(s(2)), s(3, 2));
    // A segment's end is exclusive: at the track's very end there is none.
    EXPECT_EQ(track.segmentAt(s(73, 24)), nullptr);

    // Refused edits change nothing.
    auto before = layout(track);
    EXPECT_EQ(track.insertTimeRange(range(s(1), s(2)), asset, video, s(0))->code(), MediaErrorCode::InvalidTimeRange);
    // In turn: a track ID the asset lacks, an empty source range, and a removal that starts before
    // zero.
    EXPECT_TRUE(track.insertTimeRange(range(s(0), s(1)), asset, 99, s(0)).has_value());
    EXPECT_TRUE(track.insertTimeRange(range(s(0), s(0)), asset, video, s(0)).has_value());
    EXPECT_TRUE(track.removeTimeRange(range(s(-1), s(1))).has_value());
    EXPECT_EQ(layout(track), before);
}

TEST(Composition, TrackRemoveAndScale)
{
    SKIP_WITHOUT_FFMPEG();
    auto asset = load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(asset);
    int video = asset->preferredTrack(MediaTrack::Kind::Video)->trackID;
    CompositionTrack track(1, MediaTrack::Kind::Video);
    ASSERT_FALSE(track.insertTimeRange(range(s(0), s(2)), asset, video, s(0)));
    ASSERT_FALSE(track.insertEmptyTimeRange(range(s(1), s(1))));

    ASSERT_FALSE(track.removeTimeRange(range(s(1, 2), s(1)))); // across the gap's start
    // Before the removal the media lay at 0 to 1 s and 2 to 3 s with the gap between. Taking out
    // 1/2 to 3/2 s cuts half of the first piece and half of the gap, and what follows moves 1 s
    // earlier.
    std::vector<Piece> removed {
        { range(s(0), s(1, 2)), range(s(0), s(1, 2)) },
        { range(s(1, 2), s(1, 2)), TimeRange::invalid() },
        { range(s(1), s(1)), range(s(1), s(1)) },
    };
    EXPECT_EQ(layout(track), removed);

    // Slow motion: the last second of media over 3 seconds.
    ASSERT_FALSE(track.scaleTimeRange(range(s(1), s(1)), s(3)));
    EXPECT_EQ(track.duration(), s(4));
    const CompositionSegment* slow = track.segmentAt(s(2));
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->sourceRange, range(s(1), s(1)));
    // Three track seconds cover one media second, so 3/2 s into the piece is 1/2 s into its media:
    // 1 + 1/2 = 3/2.
    EXPECT_EQ(slow->sourceTime(s(5, 2)), s(3, 2));
    EXPECT_EQ(slow->sourceTime(s(1) + s(1, 24)), s(1) + s(1, 72));

    // Splitting a scaled piece keeps its mapping.
    ASSERT_FALSE(track.removeTimeRange(range(s(1), s(3, 2))));
    // The 3/2 s removed from the front of the slow piece used up 1/2 s of media at a third of the
    // speed, so the rest starts at 3/2 s in the media and has 1/2 s left.
    EXPECT_EQ(track.segmentAt(s(1))->sourceRange, range(s(3, 2), s(1, 2)));
    EXPECT_EQ(track.duration(), s(5, 2));
}

TEST(Composition, InsertsEveryTrackOfAnAssetAllOrNothing)
{
    SKIP_WITHOUT_FFMPEG();
    auto withAudio = load(MediaFixtures::mp4WithAudio());
    auto videoOnly = load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(withAudio && videoOnly);

    Composition composition;
    ASSERT_FALSE(composition.insertTimeRange(range(s(0), s(2)), withAudio, s(0)));
    ASSERT_EQ(composition.tracks().size(), 2u);
    // Both tracks are fetched once and read again after later edits, so the composition has to
    // edit these same objects, not put new ones in their place.
    auto video = composition.tracks(MediaTrack::Kind::Video).at(0);
    auto audio = composition.tracks(MediaTrack::Kind::Audio).at(0);
    EXPECT_EQ(video->trackID(), 1);
    EXPECT_EQ(audio->trackID(), 2);

    // Video-only media inserted at 1 s: the audio track gets a gap there and its rest moves on.
    ASSERT_FALSE(composition.insertTimeRange(range(s(0), s(1, 2)), videoOnly, s(1)));
    EXPECT_EQ(composition.tracks().size(), 2u);
    EXPECT_EQ(video->duration(), s(5, 2));
    EXPECT_EQ(audio->duration(), s(5, 2));
    EXPECT_TRUE(audio->segmentAt(s(5, 4))->isEmpty());
    // The audio after the gap starts at 3/2 s with media from 1 s, which puts 2 s at 3/2 s in the
    // media.
    EXPECT_EQ(audio->segmentAt(s(2))->sourceTime(s(2)), s(3, 2));
    EXPECT_EQ(composition.duration(), s(5, 2));

    // Beyond the media: refused, nothing changed.
    auto error = composition.insertTimeRange(range(s(1), s(5)), withAudio, s(0));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), MediaErrorCode::InvalidTimeRange);
    EXPECT_EQ(video->segments().size(), 3u);
    EXPECT_EQ(composition.duration(), s(5, 2));

    // Stretching the first second to two adds 1 s to 5/2 s; removing those two seconds then leaves
    // 3/2 s.
    ASSERT_FALSE(composition.scaleTimeRange(range(s(0), s(1)), s(2)));
    EXPECT_EQ(composition.duration(), s(7, 2));
    ASSERT_FALSE(composition.removeTimeRange(range(s(0), s(2))));
    EXPECT_EQ(composition.duration(), s(3, 2));
    composition.removeTrack(audio->trackID());
    EXPECT_EQ(composition.tracks().size(), 1u);
}
