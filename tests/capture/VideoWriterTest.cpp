#include "capture/VideoWriter.h"
#include "capture/RecordingLog.h"
#include "media/FFmpegPointers.h"
#include "services/SystemInformation.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/VideoWriterFixture.h"
#include "tests/common/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace recordingprobe;

// 12 s at a whole rate: a track of time scale 25, every frame one tick after the last, a fragment every 5 s, and
// the software tag of every movie this application writes.
TEST(VideoWriterTest, wholeRateLaysFramesOnAConstantRateTimeLineInFiveSecondFragments)
{
    WriterFixture fixture;
    auto writer = fixture.make(25.0);
    ASSERT_TRUE(writer->hasVideoInput());
    EXPECT_EQ(writer->timeScale(), 25);
    // The source's own times jitter; the file's do not.
    for (int frame = 0; frame < 300; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        ASSERT_TRUE(fixture.append(*writer, 7.0 + frame / 25.0 + (frame % 3) * 0.004)) << frame;
    }
    fixture.finish(*writer);
    EXPECT_TRUE(writer->didComplete());

    const auto probed = probe(fixture.path);
    const auto video = stream(probed, QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("time_base")).toString(), QStringLiteral("1/25"));
    EXPECT_EQ(video.value(QStringLiteral("has_b_frames")).toInt(), 0);
    const auto times = videoPacketTimes(fixture.path);
    ASSERT_EQ(times.size(), 300u);
    for (std::size_t index = 0; index < times.size(); ++index)
        ASSERT_EQ(times[index], qint64(index));
    EXPECT_EQ(topLevelBoxes(fixture.path, "moof"), 3);
    const auto tags = probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    EXPECT_EQ(tags.value(QStringLiteral("encoder")).toString(), QStringLiteral("Quorlane ") + appVersionString());

    const QString log = fixture.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Expected frame rate: 25.0\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(": First video source time: 7\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(": Starting file writer\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\nVideo duration: 12\n")));
    std::lock_guard lock(fixture.events->mutex);
    EXPECT_EQ(fixture.events->started, std::vector<QString> { fixture.path });
    EXPECT_TRUE(fixture.events->failures.empty());
}

// Pictures at real timings: each written picture lies within half a frame of its time on the recording clock,
// whatever the source delivered, and a key frame opens every second of the clock.
TEST(VideoWriterTest, picturesKeepTheClockThroughDipsGapsRefusalsAndOddRates)
{
    // (source time, arrival), both seconds from the first picture; the source's clock is the host's.
    using Timings = std::vector<std::pair<double, double>>;
    const auto steady = [](double from, double to, double rate, Timings& timings) {
        for (double at = from; at < to - 1e-9; at += 1 / rate)
            timings.emplace_back(at, at);
    };
    struct Case {
        const char* name;
        double rate;
        Timings timings;
        std::function<bool(std::int64_t)> refuse;
        bool repeats;
        bool drops;
        // Key frames refused as by a reserve that is full too.
        std::function<bool(std::int64_t)> refuseKey = {};
    };
    std::vector<Case> cases;
    {
        Case dip { "a dip to 27 fps for 5 s", 30, {}, {}, true, false };
        steady(0, 3, 30, dip.timings);
        steady(3, 8, 27, dip.timings);
        steady(8, 12, 30, dip.timings);
        cases.push_back(std::move(dip));
    }
    {
        Case gap { "a gap of 0.3 s", 30, {}, {}, true, false };
        steady(0, 2, 30, gap.timings);
        steady(2.3, 4, 30, gap.timings);
        cases.push_back(std::move(gap));
    }
    {
        Case refused { "every third picture refused by the busy encoder", 30, {}, {}, true, false };
        steady(0, 4, 30, refused.timings);
        refused.refuse = [](std::int64_t index) { return index % 3 == 1 || (index >= 40 && index < 75); };
        cases.push_back(std::move(refused));
    }
    {
        // The keys of seconds 0-2, then the repeats at 3, 4 and 5 s ahead of the picture at 5.5 s: the one at 3 s
        // is refused, and nothing later may go in before it.
        Case refusedRepeat { "a gap of 3 s whose first repeat a full reserve refuses", 30, {}, {}, true, false,
            [](std::int64_t key) { return key == 3; } };
        steady(0, 2.5, 30, refusedRepeat.timings);
        steady(5.5, 7, 30, refusedRepeat.timings);
        cases.push_back(std::move(refusedRepeat));
    }
    {
        Case ntsc { "29.97 fps exactly", 30000.0 / 1001, {}, {}, false, false };
        steady(0, 10, 30000.0 / 1001, ntsc.timings);
        cases.push_back(std::move(ntsc));
    }
    {
        Case fast { "a source faster than its rate", 30, {}, {}, false, true };
        steady(0, 3, 33, fast.timings);
        cases.push_back(std::move(fast));
    }
    {
        Case late { "pictures that arrive late by up to 20 ms", 30, {}, {}, false, false };
        steady(0, 3, 30, late.timings);
        for (std::size_t index = 0; index < late.timings.size(); ++index)
            late.timings[index].second += double((index * 7) % 5) * 0.005;
        cases.push_back(std::move(late));
    }
    {
        // The first picture's delivery held up while the writer was made, the pictures behind it in a burst.
        Case heldFirst { "a first picture 0.1 s late and a burst behind it", 30, {}, {}, false, false };
        heldFirst.timings = { { 0, 0.1 }, { 1.0 / 30, 0.1 }, { 2.0 / 30, 0.101 }, { 3.0 / 30, 0.102 } };
        steady(4.0 / 30, 3, 30, heldFirst.timings);
        cases.push_back(std::move(heldFirst));
    }
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WriterFixture fixture;
        auto writer = fixture.make(test.rate);
        AssetWriter::setRefusalPatternForTesting(test.refuse);
        AssetWriter::setKeyRefusalPatternForTesting(test.refuseKey);
        const std::unique_ptr<void, void (*)(void*)> off(writer.get(), [](void*) {
            AssetWriter::setRefusalPatternForTesting({});
            AssetWriter::setKeyRefusalPatternForTesting({});
        });
        std::vector<double> written;
        for (const auto& [source, arrival] : test.timings) {
            fixture.clock = 100.0 + arrival;
            if (fixture.append(*writer, 40.0 + source))
                written.push_back(source);
        }
        AssetWriter::setRefusalPatternForTesting({});
        AssetWriter::setKeyRefusalPatternForTesting({});
        fixture.finish(*writer);
        const double frame = 1 / test.rate;
        const auto video = packets(fixture.path, QStringLiteral("v:0"));
        // Every picture taken, in order; any other packet repeats the picture before at the first slot of a
        // second that a gap (the busy encoder's) would have left without a picture.
        std::size_t taken = 0;
        for (const Packet& packet : video) {
            if (taken < written.size() && std::abs(packet.time - written[taken]) <= frame / 2 + 1e-3) {
                ++taken;
                continue;
            }
            EXPECT_TRUE(packet.key) << packet.time;
            EXPECT_LT(packet.time - std::floor(packet.time + 1e-6), frame) << packet.time;
        }
        ASSERT_EQ(taken, written.size()) << fixture.log().toStdString();
        // The first picture at or after each whole second is a key frame, whatever was refused before it, and no
        // second up to the last picture's goes without one.
        double second = -1;
        for (std::size_t index = 0; index < video.size(); ++index) {
            const bool opensASecond = std::floor(video[index].time + 1e-6) > second;
            if (opensASecond) {
                EXPECT_TRUE(video[index].key) << index << " at " << video[index].time;
                EXPECT_EQ(std::floor(video[index].time + 1e-6), second + 1)
                    << "a second without a key frame before " << video[index].time << " s";
                second = std::floor(video[index].time + 1e-6);
            }
        }
        const QString log = fixture.log();
        EXPECT_EQ(!log.contains(QStringLiteral("\nPictures repeated: 0\n")), test.repeats) << log.toStdString();
        EXPECT_EQ(!log.contains(QStringLiteral("\nPictures dropped: 0\n")), test.drops) << log.toStdString();
        if (test.repeats) {
            EXPECT_TRUE(log.contains(QStringLiteral(": Repeated pictures to keep the clock: "))) << log.toStdString();
        }
        if (test.refuse || test.refuseKey) {
            EXPECT_TRUE(log.contains(QStringLiteral("\nPictures refused by the busy encoder: "))) << log.toStdString();
        }
    }
}

// The log's "Pictures dropped" is the count the analyst is told of: the pictures the time line dropped (each told to
// the engine as it happens) and those dropped before they reached the writer (the reader's, told to the writer).
TEST(VideoWriterTest, theLogCountsEveryDroppedPictureTheAnalystIsToldOf)
{
    WriterFixture fixture;
    auto writer = fixture.make(30);
    int index = 0;
    for (double at = 0; at < 3; at += 1.0 / 33, ++index) {
        fixture.clock = 100.0 + at;
        fixture.append(*writer, 40.0 + at);
        if (index % 20 == 10)
            writer->pictureDroppedBeforeWriting();
    }
    fixture.finish(*writer);
    const QString log = fixture.log();
    const auto total = QRegularExpression(QStringLiteral("\nPictures dropped: (\\d+)\n")).match(log);
    ASSERT_TRUE(total.hasMatch()) << log.toStdString();
    EXPECT_GT(fixture.events->dropped.load(), 0);
    EXPECT_EQ(total.captured(1).toInt(), fixture.events->dropped.load() + 5) << log.toStdString();
}

// A camera's picture jumps where pictures were dropped or it came back; the encoder's own scene-cut key frame
// there would give that second two key frames.
TEST(VideoWriterTest, aJumpInThePictureMakesNoKeyFrameOfItsOwn)
{
    WriterFixture fixture;
    auto writer = fixture.make(30.0);
    ASSERT_TRUE(writer->hasVideoInput());
    const auto noise = [](std::uint32_t seed) {
        QImage image(160, 120, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = qRgb(int(seed >> 24), int(seed >> 16) & 0xff, int(seed >> 8) & 0xff);
            }
        }
        return image;
    };
    const QImage before = noise(1), after = noise(2);
    for (int frame = 0; frame < 90; ++frame) {
        fixture.picture = frame < 45 ? before : after;
        fixture.clock = 100.0 + frame / 30.0;
        ASSERT_TRUE(fixture.append(*writer, 7.0 + frame / 30.0)) << frame;
    }
    fixture.finish(*writer);

    std::vector<double> keys;
    for (const Packet& packet : packets(fixture.path, QStringLiteral("v:0")))
        if (packet.key)
            keys.push_back(packet.time);
    std::string listed;
    for (double key : keys)
        listed += std::to_string(key) + " ";
    ASSERT_EQ(keys.size(), 3u) << "key frames at " << listed;
    for (std::size_t second = 0; second < keys.size(); ++second)
        EXPECT_NEAR(keys[second], double(second), 0.02);
}

// 29.97 is timed exactly on a track of 30000 ticks a second; the encoder is asked for a key frame a second.
TEST(VideoWriterTest, ntscRatesGetATrackOfTheirOwnTicks)
{
    WriterFixture fixture;
    EXPECT_FALSE(VideoWriter::create(
        fixture.path + QStringLiteral(".probe.mov"), 29.97, { 160, 120, "avc1" }, std::nullopt, fixture.events)
                     ->hasFrameCheckTimer());
    auto writer = fixture.make(29.97);
    EXPECT_FALSE(writer->timeScale());
    for (int frame = 0; frame < 45; ++frame) {
        fixture.clock = 100.0 + frame * 1001 / 30000.0;
        ASSERT_TRUE(fixture.append(*writer, 40.0 + frame * 1001 / 30000.0));
    }
    fixture.finish(*writer);
    const auto video = stream(probe(fixture.path), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("time_base")).toString(), QStringLiteral("1/30000"));
    const auto times = videoPacketTimes(fixture.path);
    ASSERT_EQ(times.size(), 45u);
    for (std::size_t index = 0; index < times.size(); ++index)
        EXPECT_EQ(times[index], qint64(index) * 1001) << index;
    EXPECT_TRUE(fixture.log().contains(QStringLiteral("maxKeyFrameInterval: 30")));
}

TEST(VideoWriterTest, windowsOfFiveChecksChangeTheRate)
{
    struct Case {
        const char* name;
        double requested;
        std::optional<std::int32_t> switchedTo;
        std::vector<std::int32_t> received;
        std::int32_t rate;
        const char* line; // the log line, or none
    };
    const std::vector<Case> cases {
        { "within one frame", 25, {}, { 24, 25, 25, 25, 25 }, 25, nullptr },
        { "lower", 25, {}, { 20, 20, 20, 20, 20 }, 20, "Frame rate received lower than expected: 20/25fps" },
        { "back to the requested", 50, 25, { 49, 49, 49, 49, 49 }, 50,
            "Frame rate switched from 25fps to expected 50fps" },
        { "a window not yet full", 25, {}, { 10, 10, 10, 10 }, 25, nullptr },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WriterFixture fixture;
        auto writer = fixture.make(test.requested);
        if (test.switchedTo)
            writer->switchFrameRate(*test.switchedTo);
        fixture.events->rates.clear();
        writer->setReceivedFrames(test.received);
        EXPECT_EQ(writer->timeScale(), test.rate);
        EXPECT_EQ(writer->expectedFrameRate(), double(test.rate));
        std::lock_guard lock(fixture.events->mutex);
        // A writer's first full window is told, changed or not.
        const bool measured = test.received.size() >= VideoWriter::frameCheckWindow;
        EXPECT_EQ(
            fixture.events->rates, measured ? std::vector<std::int32_t> { test.rate } : std::vector<std::int32_t> {});
        if (test.line) {
            EXPECT_TRUE(fixture.log().contains(QStringLiteral(": ") + QLatin1String(test.line) + QLatin1Char('\n')))
                << fixture.log().toStdString();
        } else {
            EXPECT_FALSE(fixture.log().contains(QStringLiteral("Frame rate")));
        }
    }
}

// A camera away for five checks: the rate switches to 0, and the checks go on, so that once it is back at its
// rate for five more the rate line reads the live rate again.
TEST(VideoWriterTest, theRateSwitchedToZeroComesBackWithTheCamera)
{
    WriterFixture fixture;
    auto writer = fixture.make(25);
    double source = 0;
    const auto secondOfPictures = [&](int pictures) {
        for (int picture = 0; picture < pictures; ++picture) {
            fixture.append(*writer, source);
            source += 0.04;
            fixture.clock = fixture.clock.load() + 1.0 / pictures;
        }
        if (pictures == 0)
            fixture.clock = fixture.clock.load() + 1.0;
        writer->checkFrameRate();
    };
    secondOfPictures(25); // the first check starts the count
    for (int second = 0; second < 5; ++second)
        secondOfPictures(0);
    EXPECT_EQ(writer->timeScale(), 0);
    for (int second = 0; second < 5; ++second)
        secondOfPictures(25);
    EXPECT_EQ(writer->timeScale(), 25);
    std::lock_guard lock(fixture.events->mutex);
    EXPECT_EQ(fixture.events->rates, (std::vector<std::int32_t> { 0, 25 }));
}

// A new recording's writer tells its first measure though it is the rate expected: the line may still read the
// 0 that the recording before measured while its camera was away.
TEST(VideoWriterTest, aWritersFirstMeasureIsToldAtTheExpectedRateToo)
{
    WriterFixture fixture;
    auto writer = fixture.make(25);
    double source = 0;
    for (int second = 0; second < 11; ++second) {
        for (int picture = 0; picture < 25; ++picture) {
            fixture.append(*writer, source);
            source += 0.04;
            fixture.clock = fixture.clock.load() + 0.04;
        }
        writer->checkFrameRate();
    }
    std::lock_guard lock(fixture.events->mutex);
    EXPECT_EQ(fixture.events->rates, (std::vector<std::int32_t> { 25 }));
}

// Under a second of video the file is discarded; before any video none was begun. The completion runs once.
TEST(VideoWriterTest, shortAndEmptyRecordingsLeaveNoFile)
{
    {
        WriterFixture fixture;
        auto writer = fixture.make(25.0);
        for (int frame = 0; frame < 20; ++frame) {
            fixture.clock = 100.0 + frame / 25.0;
            ASSERT_TRUE(fixture.append(*writer, frame / 25.0));
        }
        fixture.finish(*writer);
        EXPECT_FALSE(QFile::exists(fixture.path));
        EXPECT_FALSE(writer->didComplete());
        EXPECT_TRUE(fixture.log().contains(QStringLiteral("\nVideo duration: 0.8\n")));
        // A second finish changes nothing and completes at once.
        fixture.finish(*writer);
    }
    {
        WriterFixture fixture;
        auto writer = fixture.make(25.0);
        fixture.finish(*writer);
        EXPECT_FALSE(QFile::exists(fixture.path));
        EXPECT_TRUE(QFile::exists(RecordingLog::pathFor(fixture.path)));
    }
}

// A busy encoder refuses most of two seconds of pictures: the recording is judged by the pictures handed over, so
// it is kept, while under a second of them still leaves no file.
TEST(VideoWriterTest, aBusyEncoderKeepsARecordingWhosePicturesCoverASecond)
{
    for (const int frames : { 50, 20 }) {
        SCOPED_TRACE(frames);
        WriterFixture fixture;
        auto writer = fixture.make(25.0);
        AssetWriter::holdVideoEncodingForTesting(true);
        // Released before the finish, or on the way out of a failed assertion.
        const std::unique_ptr<void, void (*)(void*)> release(
            writer.get(), [](void*) { AssetWriter::holdVideoEncodingForTesting(false); });
        int accepted = 0;
        for (int frame = 0; frame < frames; ++frame) {
            fixture.clock = 100.0 + frame / 25.0;
            accepted += writer->appendVideoSample(
                { fixture.picture, MediaTime::fromSeconds(frame / 25.0, 1000000), MediaTime(1, 25), 0 });
        }
        // The encoder's queue holds a few pictures, well under a second of them.
        EXPECT_LT(accepted, 25);
        AssetWriter::holdVideoEncodingForTesting(false);
        std::atomic<bool> finished { false };
        writer->finish([&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
        EXPECT_EQ(QFile::exists(fixture.path), frames == 50) << fixture.log().toStdString();
        EXPECT_EQ(writer->didComplete(), frames == 50);
        if (frames == 50) {
            EXPECT_EQ(videoPacketTimes(fixture.path).size(), std::size_t(accepted));
        }
    }
}

// Six channels stay six; sound before the first frame and sound that overlaps what was written are dropped.
// A second of pictures, then two more the camera delivered while the encoder was busy (most refused, the queue
// full through the stop): the file still reaches the stop, the last picture held to it, and keeps a key frame at
// each second.
TEST(VideoWriterTest, aBusyEncoderAtTheStopStillEndsTheFileAtTheClock)
{
    WriterFixture fixture;
    auto writer = fixture.make(25.0);
    for (int frame = 0; frame < 25; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        ASSERT_TRUE(fixture.append(*writer, frame / 25.0));
    }
    AssetWriter::holdVideoEncodingForTesting(true);
    const std::unique_ptr<void, void (*)(void*)> release(
        writer.get(), [](void*) { AssetWriter::holdVideoEncodingForTesting(false); });
    int refused = 0;
    for (int frame = 25; frame < 75; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        refused += !writer->appendVideoSample(
            { fixture.picture, MediaTime::fromSeconds(frame / 25.0, 1000000), MediaTime(1, 25), 0 });
    }
    EXPECT_GT(refused, 25);
    writer->endAt(103.0);
    std::atomic<bool> finished { false };
    writer->finish([&] { finished = true; });
    AssetWriter::holdVideoEncodingForTesting(false);
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 60000));
    ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();
    const auto times = videoPacketTimes(fixture.path);
    ASSERT_FALSE(times.empty());
    // The last picture starts one frame before the stop, 3 s after the first.
    EXPECT_EQ(times.back(), 74) << fixture.log().toStdString();
    // The full queue still took each second's first picture, as a key frame.
    std::vector<double> keys;
    for (const Packet& packet : packets(fixture.path, QStringLiteral("v:0")))
        if (packet.key)
            keys.push_back(packet.time);
    EXPECT_EQ(keys, (std::vector<double> { 0.0, 1.0, 2.0 })) << fixture.log().toStdString();
}

TEST(VideoWriterTest, sixChannelSoundKeepsItsChannels)
{
    WriterFixture fixture;
    AudioWriterSettings audio;
    audio.formatID = 0x61616320; // 'aac '
    audio.sampleRate = 48000;
    audio.channels = 6;
    auto writer = fixture.make(25.0, audio);
    ASSERT_TRUE(writer->hasAudioInput());
    EXPECT_FALSE(writer->appendAudioSample(sixChannelBlock(9.9, 960)));
    for (int frame = 0; frame < 50; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        ASSERT_TRUE(fixture.append(*writer, 10.0 + frame / 25.0));
        ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
        ASSERT_TRUE(writer->appendAudioSample(sixChannelBlock(10.0 + frame / 25.0, 1920)));
        if (frame == 10) {
            EXPECT_FALSE(writer->appendAudioSample(sixChannelBlock(10.0 + frame / 25.0 - 0.01, 960)));
        }
    }
    fixture.finish(*writer);
    const auto sound = stream(probe(fixture.path), QStringLiteral("audio"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 6);
    EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    EXPECT_NEAR(sound.value(QStringLiteral("duration")).toString().toDouble(), 2.0, 0.05);
    EXPECT_TRUE(fixture.log().contains(
        QStringLiteral("Audio output settings: \n[formatID: aac, sampleRate: 48000, channels: 6")))
        << fixture.log().toStdString();
}

// The encoder is never waited for: pictures it is not ready for are refused, and the file holds the others.
TEST(VideoWriterTest, picturesTheEncoderIsNotReadyForAreRefused)
{
    WriterFixture fixture;
    fixture.picture = QImage(1920, 1080, QImage::Format_ARGB32);
    VideoWriter::Options options;
    options.clock = [&] { return fixture.clock.load(); };
    options.frameCheckTimer = false;
    auto writer = VideoWriter::create(
        fixture.path, std::nullopt, { 1920, 1080, "avc1" }, std::nullopt, fixture.events, options);
    int accepted = 0;
    int refused = 0;
    fixture.picture.fill(Qt::darkMagenta);
    // Appending takes microseconds, converting and encoding a picture this size milliseconds.
    for (int frame = 0; frame < 60; ++frame) {
        fixture.clock = 100.0 + frame * 0.2;
        const bool written = writer->appendVideoSample(
            { fixture.picture, MediaTime::fromSeconds(frame * 0.2, 1000000), MediaTime(1, 5), 0 });
        (written ? accepted : refused)++;
    }
    EXPECT_GT(refused, 0);
    fixture.finish(*writer);
    EXPECT_EQ(videoPacketTimes(fixture.path).size(), std::size_t(accepted));
    // The log tells how many the file lost.
    EXPECT_TRUE(fixture.log().contains(QStringLiteral("Pictures refused by the busy encoder: %1\n").arg(refused)))
        << fixture.log().toStdString();
}

TEST(VideoWriterTest, logHeaderLinesInOrder)
{
    WriterFixture fixture;
    AudioWriterSettings audio;
    audio.formatID = 0x61616320;
    auto writer = fixture.make(50.0, audio);
    const QStringList lines = fixture.log().split(QLatin1Char('\n'));
    QStringList expected { "Quorlane " + appVersionString(), "Linux: " + osVersionString(),
        "Hardware: " + hardwareModel() };
    if (const auto architecture = cpuArchitecture())
        expected << "Architecture: " + *architecture;
    expected << "CPU Cores: " + processorCountDescription();
    ASSERT_GE(lines.size(), expected.size() + 9);
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    const int at = int(expected.size());
    EXPECT_TRUE(lines[at].startsWith(QLatin1String("Free system disk space: ")));
    EXPECT_EQ(lines[at + 1], QString());
    EXPECT_EQ(lines[at + 2], QStringLiteral("Video output settings: "));
    EXPECT_EQ(lines[at + 3],
        QStringLiteral("[codec: avc1, width: 160, height: 120, maxKeyFrameInterval: 50, allowFrameReordering: false]"));
    EXPECT_EQ(lines[at + 4], QStringLiteral("Expected frame rate: 50.0"));
    EXPECT_EQ(lines[at + 5], QStringLiteral("Audio output settings: "));
    EXPECT_EQ(lines[at + 6], QStringLiteral("[formatID: aac, sampleRate: 44100, channels: 2]"));
    EXPECT_EQ(lines[at + 7], QString());
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^VideoWriter initiated at \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{4}$"))
                    .match(lines[at + 8])
                    .hasMatch())
        << lines[at + 8].toStdString();
    EXPECT_EQ(lines[at + 9], QString());
    // The log sits beside "videos", named after the recording.
    EXPECT_EQ(RecordingLog::pathFor(fixture.path), fixture.project.filePath(QStringLiteral("capture-1.mov.log")));
    EXPECT_EQ(RecordingLog::rateText(29.97), QStringLiteral("29.97"));

    // A video input that cannot be added: the engine hears of it at once and the log stays empty.
    WriterFixture refused;
    auto broken = VideoWriter::create(refused.path, 25.0, { 0, 0, "avc1" }, std::nullopt, refused.events);
    EXPECT_FALSE(broken->hasVideoInput());
    EXPECT_EQ(refused.events->failures, std::vector<QString> { QStringLiteral("Unable to create video input") });
    EXPECT_EQ(refused.log(), QString());
}

// The refusal pattern of the writer's real-time input turns pictures away as a full queue does: they are counted
// as refused and are not in the file.
TEST(VideoWriterTest, theRefusalPatternRefusesPicturesAsABusyEncoderDoes)
{
    WriterFixture fixture;
    auto writer = fixture.make(25.0);
    AssetWriter::setRefusalPatternForTesting([](std::int64_t index) { return index % 5 == 2; });
    const std::unique_ptr<void, void (*)(void*)> off(
        writer.get(), [](void*) { AssetWriter::setRefusalPatternForTesting({}); });
    int refused = 0;
    for (int frame = 0; frame < 50; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        refused += !fixture.append(*writer, frame / 25.0);
    }
    AssetWriter::setRefusalPatternForTesting({});
    EXPECT_EQ(refused, 10);
    fixture.finish(*writer);
    EXPECT_TRUE(fixture.log().contains(QStringLiteral("Pictures refused by the busy encoder: 10")))
        << fixture.log().toStdString();
    EXPECT_EQ(videoPacketTimes(fixture.path).size(), 40u);
}


namespace {

// A decoder's picture of one colour (Y, Cb, Cr), BT.709, in plain 4:2:0 or, full range, in the JPEG kind.
std::shared_ptr<const AVFrame> decodedPicture(
    int width, int height, bool fullRange, const std::array<int, 3>& yuv, AVColorSpace colorspace)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->colorspace = colorspace;
    frame->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    av_frame_get_buffer(frame, 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane ? height / 2 : height;
        for (int row = 0; row < rows; ++row)
            std::memset(
                frame->data[plane] + row * frame->linesize[plane], yuv[std::size_t(plane)], plane ? width / 2 : width);
    }
    return std::shared_ptr<const AVFrame>(frame, [](const AVFrame* held) {
        auto* owned = const_cast<AVFrame*>(held);
        av_frame_free(&owned);
    });
}

// The middle pixel of the file's first picture, as RGB.
QColor firstPictureMiddle(const QString& path, int width, int height)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-" });
    if (!process.waitForFinished(scaledMs(60000)))
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    const qsizetype at = (qsizetype(height / 2) * width + width / 2) * 3;
    if (bytes.size() < at + 3)
        return {};
    return QColor(quint8(bytes[at]), quint8(bytes[at + 1]), quint8(bytes[at + 2]));
}

} // namespace

// A decoder's picture goes to the encoder as it is, without the display's 32-bit copy: of the movie's size and
// range copied, full range or another size converted, each colour kept.
TEST(VideoWriterTest, decodedPicturesAreEncodedWithoutTheDisplaysCopy)
{
    const struct {
        const char* what;
        int width;
        int height;
        bool fullRange;
        std::array<int, 3> yuv;
        AVColorSpace colorspace;
        QColor expected;
    } cases[] = {
        { "red of the movie's size, limited range", 160, 120, false, { 63, 102, 240 }, AVCOL_SPC_BT709,
            QColor(255, 0, 0) },
        { "grey in full range", 160, 120, true, { 200, 128, 128 }, AVCOL_SPC_UNSPECIFIED, QColor(200, 200, 200) },
        { "grey of another size, scaled", 200, 150, false, { 188, 128, 128 }, AVCOL_SPC_BT709, QColor(200, 200, 200) },
        // Another matrix: brought to the encoder's through RGB (the same values are a darker red in BT.601), not
        // taken from the display's copy (dark cyan here), which may be the preview's size.
        { "BT.601", 160, 120, false, { 63, 102, 240 }, AVCOL_SPC_SMPTE170M, QColor(232, 0, 0) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        WriterFixture fixture;
        auto writer = fixture.make(25.0);
        const auto decoded = decodedPicture(row.width, row.height, row.fullRange, row.yuv, row.colorspace);
        for (int frame = 0; frame < 30; ++frame) {
            fixture.clock = 100.0 + frame / 25.0;
            ASSERT_TRUE(waitUntil([&] {
                return writer->isReadyForMoreMediaData(true)
                    || writer->fileWriterStatus() == AssetWriter::Status::Unknown;
            }));
            CaptureVideoSample sample { fixture.picture, MediaTime::fromSeconds(frame / 25.0, 90000) };
            sample.decoded = decoded;
            ASSERT_TRUE(writer->appendVideoSample(sample));
        }
        fixture.finish(*writer);
        const QColor middle = firstPictureMiddle(fixture.path, 160, 120);
        EXPECT_NEAR(middle.red(), row.expected.red(), 5);
        EXPECT_NEAR(middle.green(), row.expected.green(), 5);
        EXPECT_NEAR(middle.blue(), row.expected.blue(), 5);
    }
}
