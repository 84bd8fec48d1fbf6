#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/VideoWriter.h"
#include "capture/VideoWriterError.h"
#include "capture/fMP4SegmentationData.h"
#include "platform/SerialQueue.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace recordingprobe;

namespace {

struct LiveEvents final : VideoWriterDelegate {
    std::mutex mutex;
    std::vector<QString> liveFailures;
    std::vector<std::shared_ptr<fMP4SegmentationData>> stores;
    void writerStarted(const QString&) override { }
    void writerFailed(const QString&) override { }
    void frameRateChanged(std::int32_t) override { }
    void liveFeedFailed(const QString& error) override
    {
        std::lock_guard lock(mutex);
        liveFailures.push_back(error);
    }
    void segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString&) override
    {
        std::lock_guard lock(mutex);
        stores.push_back(store);
    }
    std::shared_ptr<fMP4SegmentationData> store()
    {
        std::lock_guard lock(mutex);
        return stores.empty() ? nullptr : stores.back();
    }
};

// A recording into "<project>/videos" fed from a lock queue of the test's own, with the live feed at SD 360.
struct LiveFixture {
    QTemporaryDir project;
    SerialQueue lockQueue { "test.LockQueue" };
    std::shared_ptr<LiveEvents> events = std::make_shared<LiveEvents>();
    QString path = project.filePath(QStringLiteral("videos/capture-1.mov"));
    QImage picture { 160, 120, QImage::Format_ARGB32 };
    std::shared_ptr<VideoWriter> writer;
    // The recording clock, moved with the frames: they arrive as a camera delivers them.
    std::atomic<double> clock { 100.0 };
    // Frames recorded so far: the camera's clock goes on from one call of `record` to the next.
    int recorded = 0;

    LiveFixture(std::optional<AudioWriterSettings> audio, bool liveFeed = true)
    {
        QDir().mkpath(project.filePath(QStringLiteral("videos")));
        VideoWriter::Options options;
        options.clock = [this] { return clock.load(); };
        options.frameCheckTimer = false;
        options.lockQueue = [this](std::function<void()> work) { lockQueue.async(std::move(work)); };
        options.startSegmentWriter = liveFeed;
        options.liveOutput.format = OutputFormats::find(QStringLiteral("SD 360"));
        VideoWriterSettings video;
        video.width = 160;
        video.height = 120;
        video.codec = QStringLiteral("avc1");
        video.allowFrameReordering = false;
        lockQueue.sync([&] { writer = VideoWriter::create(path, 25.0, video, audio, events, options); });
    }

    template <typename Result> Result onQueue(const std::function<Result()>& read)
    {
        Result result {};
        lockQueue.sync([&] { result = read(); });
        return result;
    }

    // `seconds` of frames at 25 a second (and sound with them), each once both encoders take more.
    void record(double seconds, bool sound, int every = 1)
    {
        const int frames = int(seconds * 25);
        for (int frame = 0; frame < frames; ++frame) {
            // A camera that delivers fewer pictures than its rate: the clock goes on between them.
            if (frame % every != 0) {
                ++recorded;
                clock = clock.load() + 1 / 25.0;
                continue;
            }
            ASSERT_TRUE(waitUntil([&] {
                return onQueue<bool>([&] {
                    const auto live = writer->segmentWriter();
                    const bool fileReady = writer->fileWriterStatus() == AssetWriter::Status::Unknown
                        || (writer->isReadyForMoreMediaData(true)
                            && (!sound || writer->isReadyForMoreMediaData(false)));
                    const auto active = live ? live->activeWriter() : SegmentAssetWriter::Writers::none;
                    const bool liveReady
                        = (active != SegmentAssetWriter::Writers::A && active != SegmentAssetWriter::Writers::B)
                        || (live->isReadyForMoreMediaData(true) && (!sound || live->isReadyForMoreMediaData(false)));
                    return fileReady && liveReady;
                });
            }));
            picture.fill(QColor::fromHsv(frame * 7 % 360, 200, 200));
            const MediaTime time = MediaTime::fromSeconds(7.0 + recorded++ / 25.0, 1000000);
            clock = clock.load() + 1 / 25.0;
            lockQueue.sync([&] {
                writer->appendVideoSample({ picture, time, MediaTime(1, 25), 0 });
                if (sound) {
                    CaptureAudioSample block;
                    block.time = time;
                    block.sampleRate = 48000;
                    block.channels = 2;
                    block.format = CaptureAudioSample::SampleFormat::int16;
                    block.data = QByteArray(1920 * 2 * 2, '\x10');
                    writer->appendAudioSample(block);
                }
            });
        }
    }

    void finish()
    {
        std::atomic<int> completions { 0 };
        lockQueue.async([&] { writer->finish([&] { ++completions; }); });
        ASSERT_TRUE(waitUntil([&] { return completions.load() > 0; }, 60000));
    }

    QString log() const
    {
        QFile file(RecordingLog::pathFor(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// The init range and the parts, joined by their byte ranges, as one movie.
QString joinedParts(const fMP4SegmentationData& store, const QString& into)
{
    QFile out(into);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(store.initData());
    for (const auto& part : store.parts()) {
        QFile file(QDir(store.url()).filePath(QString::number(part.start) + QStringLiteral(".mp4")));
        if (!file.open(QIODevice::ReadOnly) || file.size() != part.count)
            return {};
        out.write(file.readAll());
    }
    return into;
}

} // namespace

// A recording with the live feed on cuts a part a second into the angle's store; joined, the parts decode to
// the frames they were cut from, with sound only when the recording has sound. Stopping ends the playlist and
// keeps the parts.
TEST(LiveFeed, partsOfOneSecondDecodeToTheRecordedFramesAndGoWithTheFeed)
{
    AudioWriterSettings stereo;
    stereo.formatID = 0x61616320; // 'aac '
    stereo.sampleRate = 48000;
    stereo.channels = 2;
    for (const bool sound : { true, false }) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        LiveFixture fixture(sound ? std::optional(stereo) : std::nullopt);
        fixture.record(3.6, sound);
        ASSERT_TRUE(waitUntil([&] {
            const auto store = fixture.events->store();
            return store && fixture.onQueue<std::int64_t>([&] { return store->totalMediaSequenceCount(); }) >= 3;
        }));
        const auto store = fixture.events->store();
        const auto parts = fixture.onQueue<std::vector<fMP4SegmentationPart>>([&] { return store->parts(); });
        for (const auto& part : parts)
            EXPECT_NEAR(part.duration, 1.0, 0.05);
        EXPECT_EQ(QDir::cleanPath(store->url()),
            QDir::cleanPath(fixture.project.filePath(QStringLiteral("segmentationData/capture-1"))));

        const QString joined = fixture.onQueue<QString>(
            [&] { return joinedParts(*store, fixture.project.filePath(QStringLiteral("joined.mp4"))); });
        ASSERT_FALSE(joined.isEmpty());
        const auto probed = probe(joined, { "-count_frames" });
        const auto video = stream(probed, QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 640);
        EXPECT_EQ(video.value(QStringLiteral("nb_read_frames")).toString().toInt(), int(parts.size()) * 25);
        EXPECT_EQ(stream(probed, QStringLiteral("audio")).isEmpty(), !sound);

        // The end of the recording ends the playlist with its last part; the parts stay for the players.
        fixture.finish();
        EXPECT_TRUE(waitUntil(
            [&] { return fixture.onQueue<bool>([&] { return !fixture.writer->segmentWriter() && store->ended(); }); }));
        EXPECT_TRUE(store->playlist(false).endsWith(QStringLiteral(".mp4\r\n#EXT-X-ENDLIST\r\n")));
        EXPECT_FALSE(store->finished());
        EXPECT_FALSE(joinedParts(*store, fixture.project.filePath(QStringLiteral("ended.mp4"))).isEmpty());
        const QString log = fixture.log();
        const auto setUp = log.indexOf(QStringLiteral(": Setting up segment writer"));
        const auto started = log.indexOf(QStringLiteral(": Starting segment writer"));
        EXPECT_GE(setUp, 0);
        EXPECT_GT(started, setUp);
        EXPECT_GT(log.indexOf(QStringLiteral(": Stopping segment writer")), started);
        EXPECT_TRUE(fixture.writer->didComplete());
        EXPECT_TRUE(fixture.events->liveFailures.empty());
    }
}

// A camera that delivers three pictures a second: every part still lasts its second, so the parts add up to
// the recording.
TEST(LiveFeed, partsOfASparseCameraAddUpToTheRecording)
{
    LiveFixture fixture(std::nullopt);
    fixture.record(4.2, false, 8);
    ASSERT_TRUE(waitUntil([&] {
        const auto store = fixture.events->store();
        return store && fixture.onQueue<std::int64_t>([&] { return store->totalMediaSequenceCount(); }) >= 3;
    }));
    const auto store = fixture.events->store();
    const auto parts = fixture.onQueue<std::vector<fMP4SegmentationPart>>([&] { return store->parts(); });
    ASSERT_GE(parts.size(), 3u);
    for (const auto& part : parts)
        EXPECT_NEAR(part.duration, 1.0, 0.05);
    fixture.finish();
    EXPECT_TRUE(waitUntil(
        [&] { return fixture.onQueue<bool>([&] { return !fixture.writer->segmentWriter() && store->ended(); }); }));
}

// A camera away for three seconds: the live feed cuts a part as each second of the clock passes, holding the
// picture before, not all at once when the camera is back; after its return the parts go on from there.
TEST(LiveFeed, aCameraAwayIsHeldInTheLiveFeedSecondBySecond)
{
    LiveFixture fixture(std::nullopt);
    fixture.record(1.2, false);
    ASSERT_TRUE(waitUntil([&] {
        const auto store = fixture.events->store();
        return store && store->totalMediaSequenceCount() >= 1;
    }));
    const auto store = fixture.events->store();
    const auto passTo = [&](double seconds) {
        // The camera's own clock goes on while it is away.
        while (fixture.clock.load() < 100.0 + seconds) {
            fixture.clock = fixture.clock.load() + 0.05;
            fixture.lockQueue.sync([&] { fixture.writer->holdLivePicture(); });
        }
        fixture.recorded = int(seconds * 25);
    };
    for (const std::int64_t part : { 2, 3, 4 }) {
        passTo(double(part) + 0.15);
        ASSERT_TRUE(waitUntil([&] { return store->totalMediaSequenceCount() >= part; })) << part;
        // The next second has not begun: its part cannot be cut yet.
        EXPECT_EQ(store->totalMediaSequenceCount(), part);
    }
    fixture.record(2.2, false);
    ASSERT_TRUE(waitUntil([&] { return store->totalMediaSequenceCount() >= 6; }));
    for (const auto& part : store->parts())
        EXPECT_NEAR(part.duration, 1.0, 0.05);
    fixture.finish();
}

// A media segment before any initialization segment stops the feed with its log line and the feed's error,
// while the recording goes on to a complete file.
TEST(LiveFeed, aMediaSegmentBeforeTheInitStopsOnlyTheFeed)
{
    LiveFixture fixture(std::nullopt);
    const auto live
        = fixture.onQueue<std::shared_ptr<SegmentAssetWriter>>([&] { return fixture.writer->segmentWriter(); });
    ASSERT_TRUE(live);
    fixture.writer->handleSegment(*live, QByteArray(100, 'm'), AssetWriter::SegmentType::separable,
        AssetWriter::SegmentReport { { MediaTime(1, 1) } });
    ASSERT_TRUE(fixture.onQueue<bool>([&] { return !fixture.writer->segmentWriter(); }));
    EXPECT_EQ(fixture.events->liveFailures,
        std::vector<QString> { localizedDescription(VideoWriterError::problemWithSegmentedData) });
    EXPECT_TRUE(fixture.log().contains(QStringLiteral(": Segment writer: Error adding data to fMP4SegmentationData")));

    fixture.record(1.6, false);
    fixture.finish();
    EXPECT_TRUE(fixture.writer->didComplete());
    EXPECT_FALSE(fixture.events->store());
    EXPECT_FALSE(QFileInfo::exists(fixture.project.filePath(QStringLiteral("segmentationData/capture-1"))));
}

// A feed turned on during the recording starts with the next sample; a second configuration only changes the
// settings of the next feed; a writer switched in the middle marks a discontinuity.
TEST(LiveFeed, aFeedTurnedOnLaterStartsWithTheNextSample)
{
    LiveFixture fixture(std::nullopt, false);
    fixture.record(0.4, false);
    EXPECT_FALSE(fixture.onQueue<bool>([&] { return bool(fixture.writer->segmentWriter()); }));
    fixture.writer->configureSegmentWriter({ OutputFormats::find(QStringLiteral("SD 360")), nullptr });
    const auto live
        = fixture.onQueue<std::shared_ptr<SegmentAssetWriter>>([&] { return fixture.writer->segmentWriter(); });
    ASSERT_TRUE(live);
    EXPECT_EQ(live->videoOutputSettings().width, 640);
    fixture.writer->configureSegmentWriter({ OutputFormats::find(QStringLiteral("HD 720")), nullptr });
    EXPECT_EQ(
        fixture.onQueue<std::shared_ptr<SegmentAssetWriter>>([&] { return fixture.writer->segmentWriter(); }), live);
    EXPECT_EQ(live->videoOutputSettings().width, 640);
    fixture.record(1.2, false);
    EXPECT_TRUE(waitUntil([&] {
        const auto store = fixture.events->store();
        return store && store->totalMediaSequenceCount() >= 1;
    }));
    // A fresh writer in the middle opens with an initialization segment of its own: a discontinuity, no new store.
    const auto store = fixture.events->store();
    const std::int64_t before = store->totalMediaSequenceCount();
    live->switchWriters();
    EXPECT_TRUE(waitUntil([&] { return !live->hasWriter(SegmentAssetWriter::Writers::A); }));
    EXPECT_EQ(live->activeWriter(), SegmentAssetWriter::Writers::B);
    fixture.record(1.2, false);
    EXPECT_TRUE(waitUntil([&] { return store->totalMediaSequenceCount() > before + 1; }));
    EXPECT_EQ(store->discontinued().size(), 1u);
    EXPECT_TRUE(store->playlist(false).contains(QStringLiteral("#EXT-X-DISCONTINUITY\r\n#EXTINF:")));
    EXPECT_EQ(fixture.events->stores.size(), 1u);
    fixture.writer->finishSegmentWriter();
    EXPECT_TRUE(waitUntil([&] { return fixture.onQueue<bool>([&] { return !fixture.writer->segmentWriter(); }); }));
    EXPECT_TRUE(store->ended());
    // Turned on again, the feed makes a store of its own in the same folder: the ended one goes first.
    fixture.writer->configureSegmentWriter({ OutputFormats::find(QStringLiteral("SD 360")), nullptr });
    fixture.record(1.2, false);
    EXPECT_TRUE(waitUntil([&] { return fixture.events->stores.size() == 2 && fixture.events->store()->totalMediaSequenceCount() >= 1; }));
    EXPECT_TRUE(store->finished());
    EXPECT_TRUE(QFileInfo::exists(fixture.events->store()->url()));
    fixture.finish();
}
