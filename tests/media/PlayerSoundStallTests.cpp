#include "MediaFixtures.h"
#include "bench/common/NullAudioSink.h"
#include "media/AudioOutput.h"
#include "media/Player.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <cmath>
#include <vector>

namespace {

// Set in the child that runs with a sound device: the program's other tests run without one (Qt connects to the
// sound server once, at its first use).
constexpr const char* soundDeviceVariable = "QUORLANE_TEST_NULL_SINK_CHILD";

} // namespace

// The sound device stops getting samples while the video plays (it plays what it holds, then runs dry, as in a
// stall): the clock and the picture go on forward, the sound is brought back to the clock and, once it gets
// samples again, is heard in step with the picture; so it is after a change of rate.
TEST(PlayerSoundStall, ClockAndPictureGoOnAndTheSoundComesBackInStep)
{
    if (qEnvironmentVariableIsEmpty(soundDeviceVariable))
        GTEST_SKIP() << "runs in a child with a sound device (PlayerSoundStallParent)";
    SKIP_WITHOUT_FFMPEG();
    if (!startPrivateNullAudioSink() || !AudioOutput::deviceAvailable())
        GTEST_SKIP() << "no null sound sink";
    // Long enough that a loaded machine, slow to bring the sound in step, does not reach the end first.
    const QString file = MediaFixtures::indexedMp4WithAudio(60);
    ASSERT_FALSE(file.isEmpty());
    Player player(PlayerItem::create(file));
    std::optional<bool> ready;
    player.seek(MediaTime::zero(), [&](bool finished) { ready = finished; });
    ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }));
    ASSERT_TRUE(*ready);

    std::vector<MediaTime> shown, clock;
    player.setFrameHandler([&](const VideoFrame& frame) { shown.push_back(frame.time); });
    player.addPeriodicTimeObserver(MediaTime(1, 100), [&](const MediaTime& time) { clock.push_back(time); });
    const auto inStep = [&] {
        const auto lead = player.statistics().soundLeadSeconds;
        return lead && std::abs(*lead) < 0.06;
    };
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.isAudioClockActive() && inStep(); }));

    player.setSoundStalledForTesting(true);
    const MediaTime stalledAt = player.currentTime();
    const size_t shownBefore = shown.size();
    ASSERT_TRUE(waitUntil([&] {
        return player.statistics().soundResyncs > 0 && player.currentTime() > stalledAt + MediaTime(1, 1);
    }));
    const size_t shownInStall = shown.size() - shownBefore;
    player.setSoundStalledForTesting(false);
    const MediaTime resumedAt = player.currentTime();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > resumedAt + MediaTime(1, 2) && inStep(); }));
    // A new rate starts the sound again, which the clock waits for and then follows as before.
    player.setRate(2);
    const MediaTime fasterAt = player.currentTime();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > fasterAt + MediaTime(1, 1) && inStep(); }));
    player.pause();

    EXPECT_GT(shownInStall, size_t(MediaFixtures::frameRate / 2)) << "the picture went on while the sound stalled";
    for (size_t i = 1; i < clock.size(); ++i)
        ASSERT_GE(clock[i], clock[i - 1]) << "the clock ran backwards at " << clock[i - 1].seconds();
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_GT(shown[i], shown[i - 1]) << "a picture shown again at " << shown[i].seconds();
}

// Runs the test above in a child of this program that starts a private null sound sink before anything else.
TEST(PlayerSoundStallParent, RunsTheStallWithASoundDevice)
{
    if (!qEnvironmentVariableIsEmpty(soundDeviceVariable))
        GTEST_SKIP() << "the child itself";
    SKIP_WITHOUT_FFMPEG();
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(soundDeviceVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=PlayerSoundStall.ClockAndPictureGoOnAndTheSoundComesBackInStep" });
    ASSERT_TRUE(child.waitForStarted(scaledMs(10000)));
    ASSERT_TRUE(child.waitForFinished(scaledMs(300000)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.contains("no null sound sink"))
        GTEST_SKIP() << "no pulseaudio program, or its null sink did not start";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
