/*
 * Follows captured sound from raw samples to meter readings: first the arithmetic of
 * CaptureAudioLevels on hand-made blocks, then an engine that passes levels to a delegate, and
 * last a running session that listens to a null sink. Samples become a power in decibels for each
 * channel, and the power becomes a meter level on a scale where 0 dB reads 80. The engine tests
 * poll LevelDelegate, because a level need not have arrived when the call that causes it returns.
 */
#include "capture/CaptureAudioLevels.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/common/NullSinkTone.h"
#include "tests/common/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Samples are interleaved by frame, so four values with two channels make two frames. QByteArray
// copies the bytes, so a temporary vector may be passed.
CaptureAudioSample int16Block(const std::vector<std::int16_t>& samples, int channels)
{
    CaptureAudioSample block;
    block.channels = channels;
    block.sampleRate = 48000;
    block.data = QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2));
    return block;
}

CaptureAudioSample floatBlock(const std::vector<float>& samples, int channels)
{
    CaptureAudioSample block;
    block.channels = channels;
    block.sampleRate = 48000;
    block.format = CaptureAudioSample::SampleFormat::float32;
    block.data = QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 4));
    return block;
}

// Levels are kept per channel in order of arrival, so back() is the latest. Code that reads the
// map directly must hold the mutex while the engine can still report.
struct LevelDelegate final : CameraEngineDelegate {
    std::mutex mutex;
    std::map<int, std::vector<float>> levels;
    void cameraEngineAudioLevel(CameraEngine&, int channel, float level) override
    {
        std::lock_guard lock(mutex);
        levels[channel].push_back(level);
    }
    // A channel that has reported nothing gets an empty list and counts as 0. The mutex is taken
    // here, so a caller must not already hold it.
    std::size_t countOf(int channel)
    {
        std::lock_guard lock(mutex);
        return levels[channel].size();
    }
};

// An infinite value, such as the logarithm of a silent level, differs infinitely from a finite
// target and so is not near it.
bool near(float value, double expected, double tolerance)
{
    return std::abs(double(value) - expected) <= tolerance;
}

} // namespace

TEST(CaptureAudioLevelsTest, sampleLevelsOfIntegerAndFloatBlocks)
{
    // A constant of 3277 on channel 0 and silence on channel 1, over five frames (the last is not summed).
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < 5; ++frame)
        samples.insert(samples.end(), { 3277, 0 });
    const auto levels = CaptureAudioLevels::sampleLevels(int16Block(samples, 2), 2);
    ASSERT_EQ(levels.size(), 2u);
    // Four squares are summed but divided by all five frames: 3277 * sqrt(4 / 5) is about 2931, or
    // 69.34 dB, and taking off 40 leaves about 29.34.
    const double expected = 20 * std::log10(std::sqrt(4 * 3277.0 * 3277.0 / 5)) - 40;
    EXPECT_NEAR(levels[0], expected, 1e-3);
    EXPECT_TRUE(std::isinf(levels[1]) && levels[1] < 0);

    // Float samples meter on the same scale as integers of the same amplitude.
    std::vector<float> floats;
    for (int frame = 0; frame < 5; ++frame)
        floats.insert(floats.end(), { 3277.0f / 32768.0f, 0.0f });
    const auto floatLevels = CaptureAudioLevels::sampleLevels(floatBlock(floats, 2), 2);
    ASSERT_EQ(floatLevels.size(), 2u);
    EXPECT_NEAR(floatLevels[0], levels[0], 0.01);

    // One frame sums nothing: the level of silence; no channels, or no whole sample, nothing.
    const auto single = CaptureAudioLevels::sampleLevels(int16Block({ 20000, 20000 }, 2), 2);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_TRUE(std::isinf(single[0]) && single[0] < 0);
    EXPECT_TRUE(CaptureAudioLevels::sampleLevels(int16Block(samples, 2), 0).empty());
    auto oneByte = int16Block({ 1000 }, 1);
    oneByte.data.truncate(1);
    EXPECT_TRUE(CaptureAudioLevels::sampleLevels(oneByte, 1).empty());
}

TEST(CaptureAudioLevelsTest, channelPowersOfASineAndOfSilence)
{
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < 4800; ++frame) {
        // One period is 48 frames, so the block holds 100 whole periods and no partial one skews
        // the RMS. Frame 12 lands on the crest with 16384, half of full scale.
        const auto value = std::int16_t(std::lround(16384 * std::sin(2 * M_PI * 1000 * frame / 48000.0)));
        samples.insert(samples.end(), { value, 0 });
    }
    const auto powers = CaptureAudioLevels::channelPowers(int16Block(samples, 2));
    ASSERT_EQ(powers.size(), 2u);
    // Half of full scale is 20 * log10(0.5) = -6.02 dB. The RMS of a sine lies a factor of
    // sqrt(2), or 3.01 dB, below its peak.
    EXPECT_NEAR(powers[0].peakHoldLevel, -6.02, 0.05);
    EXPECT_NEAR(powers[0].averagePowerLevel, -9.03, 0.05);
    EXPECT_EQ(powers[1].averagePowerLevel, CaptureAudioLevels::powerFloor);
    EXPECT_EQ(powers[1].peakHoldLevel, CaptureAudioLevels::powerFloor);
    EXPECT_NEAR(CaptureAudioLevels::previewLevel({ 0, 0 }), 80, 1e-4);
    EXPECT_LT(CaptureAudioLevels::previewLevel(powers[1]), 1e-6);
}

// Whatever the machine's speed, two accepted updates are at least the interval apart.
TEST(CaptureAudioLevelsTest, levelsPassAtMostTenTimesASecond)
{
    auto engine = CameraEngine::createFake(nullptr, nullptr);
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> accepted;
    const auto deadline = Clock::now() + std::chrono::milliseconds(scaledMs(30000));
    while (accepted.size() < 4 && Clock::now() < deadline) {
        const auto before = Clock::now();
        const bool pass = engine->shouldSendAudioLevels();
        const auto after = Clock::now();
        if (pass)
            accepted.emplace_back(before, after);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(accepted.size(), 4u);
    // The accepted moment lies between its two clock readings, so first to second spans at least
    // the true gap. A thread delayed between readings can lengthen this span but not shorten it.
    for (std::size_t index = 1; index < accepted.size(); ++index)
        EXPECT_GE(accepted[index].second - accepted[index - 1].first, CameraEngine::audioLevelInterval);
}

TEST(CaptureAudioLevelsTest, engineComputesNothingWithoutChannels)
{
    auto delegate = std::make_shared<LevelDelegate>();
    auto engine = CameraEngine::createFake(delegate, nullptr);
    ASSERT_EQ(engine->enabledAudioChannels(), 0);
    // This block arrives while the enabled count is 0. The counts of one expected below match the
    // second block alone, with one level for each of its two channels.
    engine->computeAudioLevels(int16Block({ 1000, 1000, 1000, 1000 }, 2));
    engine->setEnabledAudioChannels(2);
    engine->computeAudioLevels(int16Block({ 1000, 1000, 1000, 1000 }, 2));
    ASSERT_TRUE(waitUntil([&] { return delegate->countOf(1) == 1; }, 30000));
    EXPECT_EQ(delegate->countOf(0), 1u);
}

// The microphone stand-in: the monitor of a private null sink, read through the capture session while a known
// tone is played into the sink.
TEST(CaptureAudioLevelsTest, toneIntoTheNullSinkReadsItsLevelOnBothChannels)
{
    if (!startPrivateNullAudioSink())
        GTEST_SKIP() << "no pulseaudio program";
    // The sound server's sources as the machine lists them: the sink's monitor is one.
    const auto monitor = nullSinkMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->description().inputFormat, QStringLiteral("pulse"));
    auto microphone = CaptureDevice::initWithAVDevice(monitor->localizedName(), monitor);

    auto delegate = std::make_shared<LevelDelegate>();
    const auto preset = OutputFormats::find(QStringLiteral("HD 720"));
    auto engine = CameraEngine::create(QStringLiteral("Microphone"), nullptr, microphone, VideoWriterSettings {},
        preset->audioSettings(2), delegate, nullptr, false);
    EXPECT_EQ(engine->enabledAudioChannels(), 2);
    engine->startSession();
    ASSERT_TRUE(engine->isSessionRunning());

    // Nothing plays yet: silence reads as the floor.
    ASSERT_TRUE(waitUntil([&] { return delegate->countOf(0) >= 2 && delegate->countOf(1) >= 2; }, 30000));
    // The wait above has to come first, since a loop over an empty list of powers would check
    // nothing.
    for (const auto& power : engine->lastAudioPowers())
        EXPECT_EQ(power.averagePowerLevel, CaptureAudioLevels::powerFloor);

    QProcess tone;
    ASSERT_TRUE(playToneIntoNullSink(tone));
    // A 1 kHz tone at -6 dBFS peak: an RMS of -9 dB, on the engine's powers and on the meters it feeds.
    const auto meterNear = [&](int channel) {
        std::lock_guard lock(delegate->mutex);
        const auto& values = delegate->levels[channel];
        return !values.empty() && near(20 * std::log10(values.back() / 80), -9.03, 1);
    };
    const bool heard = waitUntil(
        [&] {
            const auto powers = engine->lastAudioPowers();
            return powers.size() == 2 && near(powers[0].peakHoldLevel, -6.02, 1)
                && near(powers[1].peakHoldLevel, -6.02, 1) && near(powers[0].averagePowerLevel, -9.03, 1)
                && near(powers[1].averagePowerLevel, -9.03, 1) && meterNear(0) && meterNear(1);
        },
        30000);
    // The powers are taken while the tone still plays, for the failure message. The result is
    // asserted last because a failed ASSERT returns at once and would leave the player and session
    // running.
    const auto powers = engine->lastAudioPowers();
    tone.kill();
    tone.waitForFinished(10000);
    engine->stopSession();
    ASSERT_TRUE(heard) << (powers.size() == 2 ? powers[0].peakHoldLevel : 0.0f) << " "
                       << (powers.size() == 2 ? powers[0].averagePowerLevel : 0.0f);
}
