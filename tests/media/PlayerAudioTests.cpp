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

// The clock follows the sound heard by running a little faster or slower, never backwards: ticks every 5 ms whose
// heard time jumps back and forth by up to 30 ms around the clock's leave it in step within a few percent of its
// rate; a steady lead or lag of 100 ms is slewed away within a few seconds; sound that stops (a stalled device) is
// resynced once it is far behind, the clock running on; sound far ahead moves the clock forward to it.
TEST(PlayerAudio, ClockSlewsToTheSoundAndNeverRunsBackwards)
{
    struct Case {
        const char* name;
        double offset; // the sound's lead over the clock at the start
        double burst; // the steps either way
        bool soundStops; // the sound heard stops after the first tick
        int ticks;
        double finalDriftAtMost; // |heard - clock| at the end, in seconds
        int resyncs;
    };
    constexpr double tick = 0.005;
    for (Case c : { Case { "bursts around the clock", 0, 0.03, false, 2000, 0.03, 0 },
             Case { "a steady lag of 100 ms", -0.1, 0.01, false, 2000, 0.012, 0 },
             Case { "a steady lead of 100 ms", 0.1, 0.01, false, 2000, 0.012, 0 },
             Case { "a stall of the sound", 0, 0, true, 50, 1, 1 },
             Case { "sound far ahead", 0.6, 0, false, 10, 0.001, 0 } }) {
        SCOPED_TRACE(c.name);
        AudioClockFollower follower;
        double clock = 0, sound = c.offset, slowest = 2, fastest = 0;
        int resyncs = 0;
        double drift = 0;
        for (int i = 0; i < c.ticks; ++i) {
            // The heard time runs at the device's pace, in bursts of three ticks up and three down.
            const double heard = sound + ((i / 3) % 2 == 0 ? c.burst : -c.burst);
            drift = heard - clock;
            const AudioClockFollower::Step step = follower.follow(drift);
            ASSERT_GE(step.jumpSeconds, 0);
            if (step.resyncSound) {
                ++resyncs;
                sound = clock; // the sound is brought to the clock
            }
            clock += step.jumpSeconds;
            slowest = std::min(slowest, step.rateFactor);
            fastest = std::max(fastest, step.rateFactor);
            clock += tick * step.rateFactor;
            if (!c.soundStops || i == 0)
                sound += tick;
        }
        EXPECT_GE(slowest, 1 - AudioClockFollower::maximumSlew);
        EXPECT_LE(fastest, 1 + AudioClockFollower::maximumSlew);
        EXPECT_LE(std::abs(c.soundStops ? 0 : sound - clock), c.finalDriftAtMost);
        EXPECT_EQ(resyncs, c.resyncs);
    }
}
