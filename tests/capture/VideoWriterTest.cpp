#include "capture/VideoWriter.h"
#include "capture/RecordingLog.h"
#include "services/SystemInformation.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

using namespace recordingprobe;

namespace {

struct WriterEvents final : VideoWriterDelegate {
    std::mutex mutex;
    std::vector<QString> started;
    std::vector<QString> failures;
    std::vector<std::int32_t> rates;
    void writerStarted(const QString& path) override
    {
        std::lock_guard lock(mutex);
        started.push_back(path);
    }
    void writerFailed(const QString& error) override
    {
        std::lock_guard lock(mutex);
        failures.push_back(error);
    }
    void frameRateChanged(std::int32_t rate) override
    {
        std::lock_guard lock(mutex);
        rates.push_back(rate);
    }
};

// A recording into "<project>/videos" with a clock the test moves and no timer: the test runs the frame check.
struct WriterFixture {
    QTemporaryDir project;
    std::atomic<double> clock { 100.0 };
    std::shared_ptr<WriterEvents> events = std::make_shared<WriterEvents>();
    QString path = project.filePath(QStringLiteral("videos/capture-1.mov"));
    QImage picture { 160, 120, QImage::Format_ARGB32 };

    WriterFixture() { QDir().mkpath(project.filePath(QStringLiteral("videos"))); }

    std::shared_ptr<VideoWriter> make(std::optional<double> rate, std::optional<AudioWriterSettings> audio = {})
    {
        VideoWriter::Options options;
        options.clock = [this] { return clock.load(); };
        options.frameCheckTimer = false;
        VideoWriterSettings video;
        video.width = 160;
        video.height = 120;
        video.codec = QStringLiteral("avc1");
        video.allowFrameReordering = false;
        picture.fill(Qt::darkCyan);
        return VideoWriter::create(path, rate, video, audio, events, options);
    }

    // A frame from the source at `seconds` of its clock, once the encoder takes more.
    bool append(VideoWriter& writer, double seconds)
    {
        EXPECT_TRUE(waitUntil([&] {
            return writer.isReadyForMoreMediaData(true) || writer.fileWriterStatus() == AssetWriter::Status::Unknown;
        }));
        return writer.appendVideoSample({ picture, MediaTime::fromSeconds(seconds, 1000000), MediaTime(1, 25), 0 });
    }

    void finish(VideoWriter& writer)
    {
        std::atomic<int> completions { 0 };
        writer.finish([&] { ++completions; });
        ASSERT_TRUE(waitUntil([&] { return completions.load() > 0; }, 60000));
        spinEventLoop(50);
        EXPECT_EQ(completions.load(), 1);
    }

    QString log() const
    {
        QFile file(RecordingLog::pathFor(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

CaptureAudioSample sixChannelBlock(double seconds, int frames)
{
    CaptureAudioSample block;
    block.time = MediaTime::fromSeconds(seconds, 48000);
    block.sampleRate = 48000;
    block.channels = 6;
    block.format = CaptureAudioSample::SampleFormat::int16;
    block.data = QByteArray(frames * 6 * 2, '\0');
    auto* samples = reinterpret_cast<std::int16_t*>(block.data.data());
    for (int i = 0; i < frames * 6; ++i)
        samples[i] = std::int16_t((i % 6 + 1) * 3000 * ((i / 6) % 48 < 24 ? 1 : -1));
    return block;
}

} // namespace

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

// 29.97 is no whole rate: the times are the source's, from its first frame, and there is no frame check.
TEST(VideoWriterTest, otherRatesKeepTheSourceTimesRelativeToTheFirstFrame)
{
    WriterFixture fixture;
    EXPECT_FALSE(VideoWriter::create(
        fixture.path + QStringLiteral(".probe.mov"), 29.97, { 160, 120, "avc1" }, std::nullopt, fixture.events)
                     ->hasFrameCheckTimer());
    EXPECT_TRUE(VideoWriter::create(
        fixture.path + QStringLiteral(".probe2.mov"), 25.0, { 160, 120, "avc1" }, std::nullopt, fixture.events)
                    ->hasFrameCheckTimer());

    auto writer = fixture.make(29.97);
    EXPECT_FALSE(writer->timeScale());
    const std::vector<double> offsets { 0, 0.0334, 0.0667, 0.1201, 0.1335, 1.5 };
    for (double offset : offsets)
        ASSERT_TRUE(fixture.append(*writer, 40.0 + offset));
    // A repeated time is no new picture.
    EXPECT_FALSE(fixture.append(*writer, 41.5));
    fixture.finish(*writer);

    const auto video = stream(probe(fixture.path), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("time_base")).toString(), QStringLiteral("1/90000"));
    const auto times = videoPacketTimes(fixture.path);
    ASSERT_EQ(times.size(), offsets.size());
    for (std::size_t index = 0; index < offsets.size(); ++index)
        EXPECT_NEAR(double(times[index]), offsets[index] * 90000, 1) << index;
    EXPECT_FALSE(fixture.log().contains(QStringLiteral("Expected frame rate")));
}

// A source that stalls for a quarter second at 25: the check adds the lost time once, before the next frame,
// and counts 19 frames received.
TEST(VideoWriterTest, stallAddsItsOffsetBeforeTheNextFrame)
{
    WriterFixture fixture;
    auto writer = fixture.make(25.0);
    for (int frame = 0; frame < 19; ++frame) {
        fixture.clock = 100.0 + frame / 25.0;
        ASSERT_TRUE(fixture.append(*writer, frame / 25.0));
    }
    // The wall clock origin is the first frame, at 100.
    fixture.clock = 100.0 + 0.8 + 0.25;
    writer->checkFrameRate();
    EXPECT_EQ(writer->actualVideoOffset(), MediaTime(1, 4));
    EXPECT_EQ(writer->receivedFrames(), std::vector<std::int32_t> { 19 });
    ASSERT_TRUE(fixture.append(*writer, 1.05));
    EXPECT_EQ(writer->actualVideoOffset(), MediaTime::zero());
    ASSERT_TRUE(fixture.append(*writer, 1.09));

    // A frame further ahead of the wall clock than 25 frames is dropped.
    for (int frame = 0; frame < 30; ++frame)
        fixture.append(*writer, 2.0 + frame / 25.0);
    fixture.finish(*writer);

    const auto times = videoPacketTimes(fixture.path);
    ASSERT_GE(times.size(), 21u);
    EXPECT_EQ(times[18], 18);
    // 0.76 s + 0.25 s, rounded to the track's ticks of 1/25 s.
    EXPECT_EQ(times[19], 25);
    EXPECT_EQ(times[20], 26);
    const QString log = fixture.log();
    EXPECT_TRUE(log.contains(QStringLiteral(": Adding offset to the video: 0.25 s\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(": Dropping frame due to offset: ")));
    EXPECT_TRUE(log.contains(QStringLiteral(": Dropped a frame at: ")));
    // Nothing beyond 25 frames ahead of the clock at 1.05 s past the first frame.
    EXPECT_LE(times.back(), 26 + 25 + 2);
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
        const bool changed = test.rate != test.switchedTo.value_or(std::int32_t(test.requested));
        EXPECT_EQ(
            fixture.events->rates, changed ? std::vector<std::int32_t> { test.rate } : std::vector<std::int32_t> {});
        if (test.line) {
            EXPECT_TRUE(fixture.log().contains(QStringLiteral(": ") + QLatin1String(test.line) + QLatin1Char('\n')))
                << fixture.log().toStdString();
        } else {
            EXPECT_FALSE(fixture.log().contains(QStringLiteral("Frame rate")));
        }
    }
}

// Under a second of video the file is discarded; before any video none was begun. The completion runs once.
TEST(VideoWriterTest, shortAndEmptyRecordingsLeaveNoFile)
{
    {
        WriterFixture fixture;
        auto writer = fixture.make(25.0);
        for (int frame = 0; frame < 20; ++frame)
            ASSERT_TRUE(fixture.append(*writer, frame / 25.0));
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
// full through the stop): the file still reaches the stop, the last picture held to it.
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
    EXPECT_EQ(lines[at + 3], QStringLiteral("[codec: avc1, width: 160, height: 120, allowFrameReordering: false]"));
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
