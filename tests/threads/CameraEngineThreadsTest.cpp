/*
 * Drives capture engines from several threads at once and checks what reaches the writers, the
 * files and the timeline. One case feeds an engine without a session from two threads of its own,
 * so that every sample carries a known number; the others record FFmpeg's generated pictures as
 * cameras, two of them while tagging. The main thread starts a recording, polls with waitUntil
 * until enough has arrived, stops the recording and then the sessions. Counts raised by other
 * threads are atomic or kept behind a mutex, while plain variables set in callbacks rely on those
 * callbacks coming on the main thread.
 */
#include "capture/CameraEngine.h"
#include "capture/CaptureHandOver.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The count is atomic because the main thread polls it while pictures are still being delivered.
struct CountingDelegate final : CameraEngineDelegate {
    std::atomic<int> frames { 0 };
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++frames; }
};

struct SlowWriter final : CameraEngineRecordingWriter {
    std::atomic<int> video { 0 };
    std::atomic<unsigned> checksum { 0 };
    bool appendVideoSample(const CaptureVideoSample& sample) override
    {
        // Reads the picture the delivering thread made, as the writer's encoder does.
        if (!sample.image.isNull())
            checksum += sample.image.constBits()[0];
        // Counted after the read above, so a count of 30 means that 30 pictures have already been
        // looked at.
        ++video;
        return true;
    }
    bool appendAudioSample(const CaptureAudioSample&) override { return true; }
};

// The recording clock as the capture pane keeps it: the engines' latest reading, taken on the main thread.
struct ClockDelegate final : CameraEngineDelegate {
    std::atomic<int> frames { 0 };
    // Not atomic, so the update must come on the main thread, where the test reads it. With two
    // engines sharing the delegate it holds whichever reading came last.
    MediaTime recorded = MediaTime::zero();
    void cameraEngineDidUpdateCaptureDuration(CameraEngine&, MediaTime duration) override { recorded = duration; }
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++frames; }
};

// Every picture and block of sound it is given, stamped by the test's delivery count.
struct StampWriter final : CameraEngineRecordingWriter {
    // Guards both lists, as pictures and sound are appended from different threads. The separate
    // atomic count lets the main thread poll progress without taking the lock.
    std::mutex mutex;
    std::vector<std::int64_t> pictures;
    std::vector<std::int64_t> sounds;
    std::atomic<int> pictureCount { 0 };
    bool appendVideoSample(const CaptureVideoSample& sample) override
    {
        std::lock_guard lock(mutex);
        pictures.push_back(sample.sequence);
        ++pictureCount;
        return true;
    }
    bool appendAudioSample(const CaptureAudioSample& sample) override
    {
        std::lock_guard lock(mutex);
        // The test stamps sound with a timescale of 1, so the time's value is the delivery number
        // itself and compares directly with the pictures' sequence numbers.
        sounds.push_back(sample.time.value());
        return true;
    }
};

} // namespace

// Pictures and sound come from threads of their own while the main thread starts recordings, loses the camera,
// takes it back and stops them, round after round. Each sample is decided from one reading of the recording's
// life: a writer gets only what was delivered before its stop returned, in order, none of it also given to the
// recording before, and no sound once stopping. Run under ThreadSanitizer by scripts/tsan.
TEST(CameraEngineThreadsTest, samplesDecideFromOneLifeWhileTheMainThreadStartsStopsAndLosesTheCamera)
{
    // The provider is shared by the whole process: an empty device list keeps the machine's own
    // cameras out of the case, and the provider is reset once the session has stopped.
    CaptureDeviceDiscovery::setProvider([](CaptureMediaType) { return std::vector<CaptureDeviceDescription> {}; });
    auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=160x120:rate=30"), 160, 120, 30);
    auto input = std::make_shared<CaptureInputDevice>(description);
    ASSERT_TRUE(input->setActiveFormat(description.formats.front()));
    auto camera = CaptureDevice::initWithAVDevice(description.name, input);
    // Not opened: the test's threads are the only sources.
    camera->isConnected = false;
    auto engine = CameraEngine::create(QStringLiteral("Main"), camera, nullptr, VideoWriterSettings {}, std::nullopt,
        std::make_shared<CountingDelegate>(), nullptr, true);
    ASSERT_FALSE(engine->hasCaptureSession());

    // One counter serves both threads, so each number is handed out once and orders pictures and
    // sound together: picture 41, sound 42, picture 43. Gaps within either list are therefore
    // normal.
    std::atomic<std::int64_t> deliveries { 0 };
    std::atomic<bool> done { false };
    std::thread pictures([&] {
        // The image is painted once before the loop and not written again, so a writer may read it
        // while later samples share the same pixels.
        CaptureVideoSample sample;
        sample.image = QImage(8, 8, QImage::Format_ARGB32);
        sample.image.fill(Qt::gray);
        while (!done.load()) {
            sample.sequence = deliveries++;
            // Time follows the shared number at 30 a second: number 45 gives 1.5 s. Numbers taken
            // by sound make the picture times skip ahead.
            sample.time = MediaTime(sample.sequence, 30);
            engine->processVideo(sample);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread sound([&] {
        CaptureAudioSample block;
        block.channels = 2;
        block.sampleRate = 48000;
        block.data = QByteArray(4 * 48, '\0');
        while (!done.load()) {
            block.time = MediaTime(deliveries++, 1);
            engine->appendAudioSample(block);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    QTemporaryDir project;
    std::vector<std::shared_ptr<StampWriter>> writers;
    std::vector<std::int64_t> stoppedAt;
    for (int round = 1; round <= 6; ++round) {
        // A new writer for each round keeps the recordings apart, so a sample given to the wrong
        // recording shows up in the wrong list.
        auto writer = std::make_shared<StampWriter>();
        // Set before the recording is prepared, because the two threads are already delivering and
        // a sample can arrive as soon as the engine captures.
        engine->setVideoWriter(writer);
        engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-%1.mov").arg(round)));
        ASSERT_TRUE(engine->isCapturing());
        ASSERT_TRUE(waitUntil([&] { return writer->pictureCount.load() >= 5; }, 60000));
        engine->videoDeviceLost();
        EXPECT_TRUE(engine->isDisconnected());
        input->setConnected(true);
        engine->deviceWasConnected(input);
        EXPECT_FALSE(engine->isDisconnected());
        // The count runs on from before the loss: the same writer has to reach ten in total, so
        // losing the camera must not end its recording.
        ASSERT_TRUE(waitUntil([&] { return writer->pictureCount.load() >= 10; }, 60000));
        bool finished = false;
        engine->stopRecording([&] { finished = true; });
        // Read only after the stop has returned. If the counter then stands at 120, numbers 0 to
        // 119 had been taken, and a sample numbered 120 or more was made after the stop and must
        // not be in this writer.
        stoppedAt.push_back(deliveries.load());
        ASSERT_TRUE(waitUntil([&] { return finished; }, 60000));
        const auto life = engine->recordingLife();
        EXPECT_EQ(life->phase, RecordingLife::Phase::idle);
        // The generation grows by one for each recording; losing the camera and taking it back
        // within a round adds nothing.
        EXPECT_EQ(life->generation, round);
        writers.push_back(writer);
    }
    // Both threads are joined before the session stops, so neither calls into the engine during or
    // after that, and the lists have no more sources.
    done = true;
    pictures.join();
    sound.join();
    engine->stopSession();
    CaptureDeviceDiscovery::setProvider({});

    // Lies below the first possible number, 0. Afterwards it holds the last picture of the
    // recording before, so each recording has to begin later than the previous one ended and no
    // picture can be in both.
    std::int64_t before = -1;
    for (std::size_t round = 0; round < writers.size(); ++round) {
        SCOPED_TRACE(testing::Message() << "recording " << round + 1);
        std::lock_guard lock(writers[round]->mutex);
        const auto& got = writers[round]->pictures;
        ASSERT_FALSE(got.empty());
        EXPECT_GT(got.front(), before);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        EXPECT_LT(got.back(), stoppedAt[round]);
        for (const auto block : writers[round]->sounds)
            EXPECT_LT(block, stoppedAt[round]);
        before = got.back();
    }
}

// Two stand-in cameras record into their files through the real writers and encoders while the main thread tags
// into the timeline at the project time that the recording clock drives: run under ThreadSanitizer by scripts/tsan.
TEST(CameraEngineThreadsTest, twoCamerasRecordWhileTheMainThreadTagsOnTheRecordingClock)
{
    // Declared first and so destroyed last: the folder is removed after the engines that write
    // into it are gone.
    QTemporaryDir project;
    ProjectDocument document;
    MainVideo* video = document.mainVideo();
    const auto row = document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
    auto delegate = std::make_shared<ClockDelegate>();
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    std::vector<std::shared_ptr<CameraEngine>> engines;
    QStringList files;
    // Both graphs are FFmpeg test sources, so the case needs no camera. Names and files count from
    // 1, since the engine joins the list only at the end of each turn.
    for (const char* graph : { "testsrc2=size=320x240:rate=30", "smptehdbars=size=320x240:rate=30" }) {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(
            QStringLiteral("Camera %1").arg(engines.size() + 1), QString::fromLatin1(graph), 320, 240, 30);
        auto engine = CameraEngine::create(QStringLiteral("Angle %1").arg(engines.size() + 1),
            CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)),
            nullptr, settings, std::nullopt, delegate, nullptr, true);
        engine->startSession();
        files << project.filePath(QStringLiteral("videos/capture-%1.mov").arg(engines.size() + 1));
        engine->prepareRecording(files.back());
        engines.push_back(engine);
    }
    video->didStartRecording();

    // Every turn: the clock moves the project time and the timeline's extent, and a tag lands at that time.
    int tags = 0;
    // Starts below zero so that the first turn tags at once: 0 is at least -0.5. Later tags are at
    // least 0.5 s apart and last 0.25 s, so they do not overlap.
    double lastTag = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Set before the current time is read, so the tag lands at this turn's reading and not
            // at the one before.
            video->setRecordedTime(delegate->recorded.seconds());
            const double at = video->currentTime();
            if (at >= lastTag + 0.5) {
                row->addHighlight(std::make_shared<Highlight>(row, at, at + 0.25));
                lastTag = at;
                ++tags;
            }
            // Asks each engine for its own duration, because the shared delegate's reading may
            // come from either one and would not show that both have recorded 2.5 s.
            return engines[0]->captureDuration().seconds() >= 2.5 && engines[1]->captureDuration().seconds() >= 2.5;
        },
        120000));
    std::atomic<int> finished { 0 };
    for (const auto& engine : engines)
        engine->stopRecording([&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished.load() == 2; }, 60000));
    // Takes over the last reading once both recordings have finished, before the video is told
    // that recording ended, so its length covers what was recorded.
    video->setRecordedTime(delegate->recorded.seconds());
    video->didStopRecording();
    for (const auto& engine : engines)
        engine->stopSession();

    // The size of a file that does not exist is 0, so this also fails when a recording left no
    // file.
    for (const auto& file : files)
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    EXPECT_GE(video->maxVideoTime(), 2.5);
    EXPECT_GE(tags, 2);
    EXPECT_EQ(row->highlights().size(), std::size_t(tags));
    EXPECT_GT(delegate->frames.load(), 0);
}

// The main thread reads and writes the engine's flags, delegate and writer while the stand-in camera delivers and
// the lock queue records: run under ThreadSanitizer by scripts/tsan.
TEST(CameraEngineThreadsTest, capturingEngineFlagsReadFromTheMainThread)
{
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=160x120:rate=60"), 160, 120, 60);
    auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    auto delegate = std::make_shared<CountingDelegate>();
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    auto engine = CameraEngine::create(
        QStringLiteral("Main"), camera, nullptr, settings, std::nullopt, delegate, nullptr, true);
    auto writer = std::make_shared<SlowWriter>();
    engine->setVideoWriter(writer);
    QTemporaryDir project;
    // Here the recording is prepared before the session starts, the reverse of the two-camera
    // case, so the camera's first pictures meet an engine that is already capturing.
    engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-1.mov")));
    engine->startSession();

    int reads = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The flags are summed so that their values are used. The dropped-frames term adds one
            // whenever the count is not negative, which lets the sum grow even while the other
            // flags are false.
            reads += engine->isCapturing() + engine->hasError() + engine->isDisconnected();
            reads += engine->filePath().has_value() + int(engine->droppedFrames() >= 0);
            // The same delegate and writer are set again on purpose: the counts carry on, while
            // each write meets the threads that use them.
            engine->setDelegate(delegate);
            engine->setVideoWriter(writer);
            // The remainder picks an index from 0 to 13, so the list must hold at least fourteen
            // formats; the growing sum moves the choice about.
            engine->setRemoteOutput(OutputFormats::all()[reads % 14]);
            camera->isConnected = true;
            return writer->video.load() >= 30 && delegate->frames.load() >= 30;
        },
        60000));
    engine->stopRecording();
    engine->stopSession();
    EXPECT_GT(reads, 0);
}

// Two stand-in cameras record through the project's recording session, which names their files and brings the
// engines' reports (pictures, clock readings, starts and stops) to the main thread, while the main thread tags at
// the project time the session's clock drives: run under ThreadSanitizer by scripts/tsan.
TEST(CameraEngineThreadsTest, twoCamerasRecordThroughTheProjectsSessionWhileTheMainThreadTags)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Threads.Qorlproject"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/videos")));
    ProjectDocument document;
    document.setFileUrl(package);
    MainVideo* video = document.mainVideo();
    const auto row = document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    CaptureHandOver handOver;
    for (const char* graph : { "testsrc2=size=320x240:rate=30", "smptehdbars=size=320x240:rate=30" }) {
        const QString name = QStringLiteral("Camera %1").arg(handOver.engines.size() + 1);
        const auto description
            = CaptureDeviceDiscovery::filterGraphCamera(name, QString::fromLatin1(graph), 320, 240, 30);
        // Created without a delegate, unlike the engines above, as the session they are handed to
        // receives their reports.
        auto engine = CameraEngine::create(name,
            CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)),
            nullptr, settings, std::nullopt, nullptr, nullptr, true);
        engine->startSession();
        handOver.engines.push_back(engine);
    }
    RecordingSession& session = document.recordingSession();
    // Empty until the session answers. The wait thus ends on failure as well as success, and the
    // value is checked afterwards instead of running into the time limit.
    std::optional<bool> began;
    session.takeOver(handOver, [&](bool success) { began = success; });
    ASSERT_TRUE(waitUntil([&] { return began.has_value(); }, 60000));
    ASSERT_TRUE(*began);
    session.startRecording();
    ASSERT_TRUE(waitUntil([&] { return video->recording(); }, 60000));

    int tags = 0;
    double lastTag = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only read here: the session's own clock moves the project time, so no recorded time
            // is set by hand.
            const double at = video->currentTime();
            if (at >= lastTag + 0.5) {
                row->addHighlight(std::make_shared<Highlight>(row, at, at + 0.25));
                lastTag = at;
                ++tags;
            }
            return at >= 2.5;
        },
        120000));
    session.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return !video->recording() && !session.isRecordingClockRunning(); }, 60000));
    const auto& angles = document.projectAngles().angles()->items;
    // Must hold before the two angles are indexed below: one angle for each engine handed over.
    ASSERT_EQ(angles.size(), 2u);
    // The videos are waited for separately, since the recording may have ended before they are
    // attached to their angles; the size check below takes the first video of each.
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 1 && angles[1]->videos().size() == 1; }, 60000));
    for (const auto& angle : angles)
        EXPECT_GT(QFileInfo(angle->videos().front()->url).size(), 0) << angle->videos().front()->url.toStdString();
    EXPECT_GE(tags, 2);
    EXPECT_EQ(row->highlights().size(), std::size_t(tags));
    session.stopCapture(true);
    // The session has to let go of its engines before the document and then the folder are
    // destroyed at the end of the case.
    EXPECT_TRUE(waitUntil([&] { return session.engines().empty(); }, 60000));
}
