#include "MediaFixtures.h"
#include "media/AudioClockFollower.h"
#include "media/AudioDecoder.h"
#include "media/MediaAsset.h"

#include <algorithm>
#include <cmath>

namespace {

struct Decoded {
    double seconds = 0;
    double peak = 0;
};

Decoded decodeAll(AudioDecoder& decoder)
{
    Decoded result;
    qint64 bytes = 0;
    for (QByteArray chunk = decoder.read(); !chunk.isEmpty(); chunk = decoder.read()) {
        bytes += chunk.size();
        const float* samples = reinterpret_cast<const float*>(chunk.constData());
        for (qsizetype i = 0; i < chunk.size() / qsizetype(sizeof(float)); ++i)
            result.peak = std::max(result.peak, double(std::abs(samples[i])));
    }
    result.seconds = double(bytes) / (decoder.format().sampleRate * decoder.format().bytesPerFrame());
    return result;
}

std::vector<CompositionSegment> soundOf(const QString& path)
{
    auto asset = MediaAsset::load(path);
    if (!asset)
        return {};
    const MediaTrack* track = (*asset)->preferredTrack(MediaTrack::Kind::Audio);
    if (!track)
        return {};
    TimeRange whole(MediaTime::zero(), (*asset)->duration());
    return { CompositionSegment { *asset, track->trackID, whole, whole } };
}

} // namespace

// Output length tells the tempo: n seconds of sound played at rate r last n / r seconds.
TEST(PlayerAudio, DecodesFromATimeAtARate)
{
    SKIP_WITHOUT_FFMPEG();
    auto segments = soundOf(MediaFixtures::mp4WithAudio());
    ASSERT_FALSE(segments.empty());
    struct Case {
        double from;
        double rate;
        double expectedSeconds;
    };
    for (Case c :
        { Case { 0, 1, 2 }, Case { 1.5, 1, 0.5 }, Case { 0, 2, 1 }, Case { 0, 0.5, 4 }, Case { 1, 3, 1.0 / 3 } }) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at " << c.rate);
        AudioDecoder decoder(segments, {});
        decoder.start(MediaTime::fromSeconds(c.from, 1000), c.rate);
        Decoded decoded = decodeAll(decoder);
        EXPECT_NEAR(decoded.seconds, c.expectedSeconds, 0.03);
        EXPECT_GT(decoded.peak, 0.05); // the tone (at 1/8 of full scale), not silence
    }
}

TEST(PlayerAudio, GapsAndUnreadablePiecesPlaySilence)
{
    SKIP_WITHOUT_FFMPEG();
    auto segments = soundOf(MediaFixtures::mp4WithAudio());
    ASSERT_FALSE(segments.empty());
    CompositionSegment gap;
    gap.targetRange = TimeRange(MediaTime::zero(), MediaTime(1, 2));
    segments.front().targetRange = TimeRange(MediaTime(1, 2), segments.front().targetRange.duration());
    segments.insert(segments.begin(), gap);

    AudioDecoder decoder(segments, { 44100, 1 });
    decoder.start(MediaTime::zero(), 1);
    QByteArray first = decoder.read();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.count('\0'), first.size());
    Decoded rest = decodeAll(decoder);
    EXPECT_NEAR(rest.seconds + double(first.size()) / (44100 * 4), 2.5, 0.03);
    EXPECT_GT(rest.peak, 0.05);
}

// The clock follows the sound's average, not each step of its bursts: ticks every 5 ms whose heard time jumps
// back and forth by up to 50 ms around the clock's never move it; a steady lag is followed within a few
// tenths of a second, with small moves; a lag far beyond the bursts is followed at the first tick.
TEST(PlayerAudio, ClockFollowsTheAverageDriftOfTheSound)
{
    struct Case {
        const char* name;
        double offset; // the sound's mean lead over the clock
        double burst; // the steps either way
        int ticks;
        double movedAtLeast, movedAtMost, largestMoveAtMost;
    };
    for (Case c : { Case { "bursts around the clock", 0, 0.05, 2000, 0, 0, 0 },
             Case { "a steady lag of 100 ms", -0.1, 0.03, 200, -0.12, -0.08, 0.045 },
             Case { "a stall of the sound", -0.6, 0, 1, -0.6, -0.6, 0.6 } }) {
        SCOPED_TRACE(c.name);
        AudioClockFollower follower;
        follower.correction(0); // in step so far
        double clock = 0, moved = 0, largest = 0;
        for (int tick = 0; tick < c.ticks; ++tick) {
            // The heard time runs with the clock plus the offset, in bursts of three ticks up and three down.
            const double heard = c.offset + ((tick / 3) % 2 == 0 ? c.burst : -c.burst);
            const double move = follower.correction(heard - clock);
            clock += move;
            moved += move;
            largest = std::max(largest, std::abs(move));
        }
        EXPECT_GE(moved, c.movedAtLeast - 1e-9);
        EXPECT_LE(moved, c.movedAtMost + 1e-9);
        EXPECT_LE(largest, c.largestMoveAtMost + 1e-9);
    }
}
