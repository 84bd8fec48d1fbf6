/*
 * Checks the length of one frame step, taken from a file or from a bare rate, the audio format
 * read from a track, and which completions run when exact seeks overlap.
 */
#include "media/FrameStepping.h"
#include "media/MediaAsset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/TrackAudioFormat.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameDuration, OneFrameOfTheFilesOwnRateAndTheFallbackWithoutVideo)
{
    SKIP_WITHOUT_FFMPEG();
    auto video = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(video);
    // A 24p file steps by 1/24 s.
    EXPECT_EQ(frameDuration(**video), MediaTime(100, 2400));
    auto broken = MediaAsset::load(MediaFixtures::mp4WithAudio());
    ASSERT_TRUE(broken);
    const MediaTrack* audio = (*broken)->preferredTrack(MediaTrack::Kind::Audio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audioChannelCount(*audio), 2u);
    EXPECT_EQ(audioSampleRate(*audio), 48000);
    const MediaTrack* picture = (*broken)->preferredTrack(MediaTrack::Kind::Video);
    EXPECT_EQ(audioChannelCount(*picture), 0u);
    // A track without audio has no channels but still gets a usable sample rate, so the rate does
    // not tell whether there is sound.
    EXPECT_EQ(audioSampleRate(*picture), 44100);
}

TEST(FrameDuration, ARateGivesItsOwnFrameAndNoUsableRateTheFallback)
{
    struct Case {
        double rate;
        MediaTime frame;
    };
    // The rate is kept to hundredths, as 29.97 gives 100/2997. NaN fails every comparison, so a
    // test for rates at or below zero alone would miss it; 1e12 times 100 does not fit a 32-bit
    // timescale.
    for (Case test : { Case { 24, MediaTime(100, 2400) }, Case { 25, MediaTime(100, 2500) },
             Case { 29.97, MediaTime(100, 2997) }, Case { 15, MediaTime(100, 1500) }, Case { 0, MediaTime(1, 25) },
             Case { -24, MediaTime(1, 25) }, Case { std::nan(""), MediaTime(1, 25) },
             Case { 1e12, MediaTime(1, 25) } }) {
        SCOPED_TRACE(test.rate);
        EXPECT_EQ(frameDurationForFrameRate(test.rate), test.frame);
    }
}

TEST(FrameDuration, AnExactSeekSupersededByALaterOneNeverCallsItsCompletion)
{
    SKIP_WITHOUT_FFMPEG();
    Player empty;
    bool called = false;
    seekExactly(empty, MediaTime(1, 1), [&] { called = true; });
    spinEventLoop(50);
    EXPECT_FALSE(called); // no item: nothing happens

    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    int first = 0;
    int second = 0;
    seekExactly(player, MediaTime(1, 2), [&] { ++first; });
    // Asked for before the test waits on the first seek, so this one replaces it.
    seekExactly(player, MediaTime(3, 2), [&] { ++second; });
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    // Gives a late completion of the first seek time to show up before the count is checked.
    spinEventLoop(100);
    EXPECT_EQ(first, 0);
}

} // namespace
