/*
 * Drives a capture engine with a synthetic camera, a fake DeckLink card or hand-made samples, and
 * checks its two outlets: the delegate that sees frames and the writer that records them. Frames
 * reach the delegate while the session runs, but the writer gets them only between
 * prepareRecording and a failure. The recording tests put in their own writer before they arm the
 * engine. Samples arrive on other threads, so the test doubles guard their data with a mutex or
 * atomics, and the tests poll with waitUntil.
 */
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/capture/FakeDeckLink.h"
#include "tests/common/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// What a delegate saw: video on the delivering thread, the rest on the main thread.
struct RecordingDelegate final : CameraEngineDelegate {
    // Mutable so that the const frameCount can lock it; tests that read the vectors directly take
    // it themselves.
    mutable std::mutex mutex;
    // Filled together with times under one lock, so the same index in both means the same frame.
    std::vector<std::int64_t> sequences;
    std::vector<MediaTime> times;
    QSize size;
    struct Failure {
        CameraEngineError error;
        // Tells an error that counts against the engine from a mere issue.
        bool isError;
    };
    std::vector<Failure> failures;
    int levels = 0;

    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample& sample) override
    {
        std::lock_guard lock(mutex);
        sequences.push_back(sample.sequence);
        times.push_back(sample.time);
        size = sample.image.size();
    }
    void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool isError) override
    {
        std::lock_guard lock(mutex);
        failures.push_back({ error, isError });
    }
    void cameraEngineAudioLevel(CameraEngine&, int, float) override
    {
        std::lock_guard lock(mutex);
        ++levels;
    }
    std::size_t frameCount() const
    {
        std::lock_guard lock(mutex);
        return sequences.size();
    }
};

struct CountingWriter final : CameraEngineRecordingWriter {
    // Atomic because the engine appends from its own queue while the test thread reads the counts.
    std::atomic<int> video { 0 };
    std::atomic<int> audio { 0 };
    // The count is raised before it is compared, so the result is true from the first sample on
    // and the engine never sees a refusal.
    bool appendVideoSample(const CaptureVideoSample&) override { return ++video > 0; }
    bool appendAudioSample(const CaptureAudioSample&) override { return ++audio > 0; }
};

// The stand-in camera, listed by a provider in place of the machine's cameras.
std::shared_ptr<CaptureDevice> standInCamera()
{
    // The provider is global and replaces the machine's list. It answers for video only, so a
    // query for audio devices gets an empty list.
    CaptureDeviceDiscovery::setProvider([](CaptureMediaType mediaType) {
        std::vector<CaptureDeviceDescription> listed;
        if (mediaType == CaptureMediaType::video) {
            listed.push_back(CaptureDeviceDiscovery::filterGraphCamera(
                QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=30"), 320, 240, 30));
        }
        return listed;
    });
    const auto cameras = CaptureDeviceDiscovery::devices(CaptureMediaType::video);
    // Cleared at once so that later tests do not inherit it; the camera found stays alive through
    // the shared pointer in the list.
    CaptureDeviceDiscovery::setProvider({});
    // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
    EXPECT_EQ(cameras.size(), 1u);
    return cameras.empty() ? nullptr : CaptureDevice::initWithAVDevice(cameras[0]->localizedName(), cameras[0]);
}

// A writer whose first picture waits until it is let go, as an encoder stalled on a busy machine: the lock queue
// fills behind it. Log lines are kept.
struct StalledWriter final : CameraEngineRecordingWriter {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<int> video { 0 };
    std::atomic<int> droppedBefore { 0 };
    QStringList lines;
    void pictureDroppedBeforeWriting() override { ++droppedBefore; }
    // The picture is counted before the wait, so a count of 1 tells the test that the first
    // picture has left the queue and sits in the writer. Waiting gives the mutex up, which lets
    // writeLogLine add lines during the stall. Once released, later pictures pass straight
    // through.
    bool appendVideoSample(const CaptureVideoSample&) override
    {
        std::unique_lock lock(mutex);
        ++video;
        wake.wait(lock, [&] { return released; });
        return true;
    }
    bool appendAudioSample(const CaptureAudioSample&) override { return true; }
    void writeLogLine(const QString& text, bool) override
    {
        std::lock_guard lock(mutex);
        lines << text;
    }
    // The flag is set under the mutex the waiting thread checks it with, so the wake-up cannot
    // fall between its check and its sleep. It is never reset.
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        wake.notify_all();
    }
};

// Builds the camera without going through discovery. The rate goes into both the filter graph and
// the description; the tests using this never start the session and hand in pictures through
// processVideo.
std::shared_ptr<CaptureDevice> cameraAt(int rate)
{
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=160x120:rate=%1").arg(rate), 160, 120, rate);
    return CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
}

// Initialised before any test runs, so the format and codec tables must be usable during static
// initialisation.
const VideoWriterSettings hd720Settings = OutputFormats::find(QStringLiteral("HD 720"))->videoSettings(*OutputCodecs::all()[0]);

} // namespace

TEST(CameraEngineTest, everyFrameOfTheStandInReachesTheDelegateInOrder)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto engine = CameraEngine::create(QStringLiteral("Main"), standInCamera(), nullptr, hd720Settings, std::nullopt,
        delegate, nullptr, false);
    EXPECT_EQ(engine->frameRate(), 30);
    ASSERT_TRUE(engine->lostConnectionVideoDevice());
    // Already filled in before the session starts; the serial number is the input format, a colon
    // and the filter graph.
    EXPECT_EQ(engine->lostConnectionVideoDevice()->serialNumber, QStringLiteral("lavfi:testsrc2=size=320x240:rate=30"));
    EXPECT_EQ(engine->lostConnectionVideoDevice()->activeFormat->width, 320);
    ASSERT_TRUE(engine->hasCaptureSession());
    engine->startSession();
    ASSERT_TRUE(engine->isSessionRunning());
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= 20; }, 30000));
    // Stopped before the lock is taken, because a frame still being delivered needs the same mutex
    // in the delegate.
    engine->stopSession();
    EXPECT_FALSE(engine->isSessionRunning());
    EXPECT_EQ(engine->videoDevice(), nullptr);

    std::lock_guard lock(delegate->mutex);
    EXPECT_TRUE(delegate->failures.empty());
    EXPECT_EQ(delegate->size, QSize(320, 240));
    // Starts at 1 to compare each frame with the one before; the strict comparison also rejects a
    // repeated sequence number or time.
    for (std::size_t index = 1; index < delegate->sequences.size(); ++index) {
        EXPECT_LT(delegate->sequences[index - 1], delegate->sequences[index]);
        EXPECT_LT(MediaTime::compare(delegate->times[index - 1], delegate->times[index]), 0);
    }
    // A frame is missing only when the session dropped it for a busy delegate.
    const std::int64_t delivered = std::int64_t(delegate->sequences.size());
    // With sequences 0 to 24 and two frames dropped between them, 23 were delivered: 24 - 0 + 1 =
    // 25 = 23 + 2.
    EXPECT_EQ(delegate->sequences.back() - delegate->sequences.front() + 1, delivered + engine->droppedFrames());
}

TEST(CameraEngineTest, framesReachTheWriterOnlyWhileCapturing)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto engine = CameraEngine::create(QStringLiteral("Main"), standInCamera(), nullptr, hd720Settings, std::nullopt,
        delegate, nullptr, false);
    auto writer = std::make_shared<CountingWriter>();
    engine->setVideoWriter(writer);
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= 3; }, 30000));
    // The delegate has had three frames by now, so a zero here means they were withheld and not
    // merely late.
    EXPECT_EQ(writer->video.load(), 0);
    QTemporaryDir project;
    engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-1.mov")));
    ASSERT_TRUE(engine->isCapturing());
    ASSERT_TRUE(waitUntil([&] { return writer->video.load() >= 3; }, 30000));
    CaptureAudioSample block;
    block.channels = 2;
    block.sampleRate = 48000;
    // 480 frames of two 16-bit channels, 4 bytes a frame: 10 ms of silence at 48000 Hz.
    block.data = QByteArray(4 * 480, '\0');
    engine->appendAudioSample(block);
    EXPECT_EQ(writer->audio.load(), 1); // synchronously through the lock queue

    engine->writerFailed(QStringLiteral("The disk is full"));
    EXPECT_TRUE(engine->hasError());
    // Read after the failure was reported, so a picture already on its way can add at most the one
    // allowed below.
    const int written = writer->video.load();
    // Three more frames at the delegate show that the camera keeps running after the writer
    // failed, which gives the writer every chance to receive one wrongly.
    const std::size_t seen = delegate->frameCount();
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= seen + 3; }, 30000));
    engine->appendAudioSample(block);
    engine->stopSession();
    // Frames queued before the error may still land; none after it, and no sound.
    EXPECT_LE(writer->video.load(), written + 1);
    EXPECT_EQ(writer->audio.load(), 1);
}

TEST(CameraEngineTest, lockFailureLeavesTheSessionStopped)
{
    // Names a device node that does not exist and lists no formats: the first makes opening fail,
    // the second leaves the frame rate unknown.
    CaptureDeviceDescription description;
    description.inputFormat = QStringLiteral("video4linux2");
    description.url = QStringLiteral("/dev/quorlane-no-such-camera");
    description.name = QStringLiteral("Gone camera");
    description.uniqueID = QStringLiteral("usb-gone");
    auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto engine = CameraEngine::create(QStringLiteral("Main"), camera, nullptr, hd720Settings, std::nullopt, delegate,
        nullptr, false);
    EXPECT_EQ(engine->frameRate(), std::nullopt); // no format names a frame duration
    engine->startSession();
    EXPECT_FALSE(engine->isSessionRunning());
    std::lock_guard lock(delegate->mutex);
    // Checked without turning the event loop, so the failure must have been reported by the time
    // startSession returned. ASSERT keeps the index below in range.
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].error, CameraEngineError::unableToSetupVideo);
    EXPECT_TRUE(delegate->failures[0].isError);
}

TEST(CameraEngineTest, fakeEngineBuildsAndReportsNothing)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto engine = CameraEngine::createFake(delegate, nullptr);
    EXPECT_EQ(engine->angleName, QStringLiteral("Angle 1"));
    EXPECT_TRUE(engine->isFakeCapture());
    EXPECT_TRUE(engine->isLogging());
    EXPECT_FALSE(engine->hasCaptureSession());
    engine->startSession();
    bool completed = false;
    // The completion must run before the call returns, even though there is no session to stop.
    engine->stopSession([&] { completed = true; });
    EXPECT_TRUE(completed);
    // Gives reports queued for the main thread a chance to arrive before the test claims there
    // were none.
    spinEventLoop(0);
    std::lock_guard lock(delegate->mutex);
    EXPECT_TRUE(delegate->failures.empty());
    EXPECT_TRUE(delegate->sequences.empty());
    EXPECT_EQ(delegate->levels, 0);
}

TEST(CameraEngineTest, droppingTheEngineStopsItsSessionAndReleasesItsDelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // Watches the delegate without keeping it alive.
    std::weak_ptr<RecordingDelegate> watched = delegate;
    auto engine = CameraEngine::create(QStringLiteral("Main"), standInCamera(), nullptr, hd720Settings, std::nullopt,
        delegate, nullptr, false);
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= 2; }, 30000));
    // From here on only the engine and its threads can hold the delegate, and frames may still be
    // arriving while the engine is destroyed.
    delegate.reset();
    engine.reset();
    // The session's threads are gone: nothing holds the delegate any more.
    EXPECT_TRUE(watched.expired());
}

TEST(CameraEngineTest, deckLinkSoundChannelCounts)
{
    // Makes the DeckLink API count as installed; the test after this one shows the same card left
    // untouched without it.
    DeckLinkDeviceBrowser::setFactory([] { return std::make_shared<FakeDeckLinkBrowser>(); });
    const auto hd720 = OutputFormats::find(QStringLiteral("HD 720"));
    const struct {
        int requested;
        // A request for 6 channels is enabled as 8 and one for 2 stays 2. A request for 0 enables
        // no sound at all, so the sample rate is unset too and the engine no longer counts as
        // using DeckLink only.
        std::optional<int> recorded;
    } cases[] = { { 6, 8 }, { 2, 2 }, { 0, std::nullopt } };
    for (const auto& row : cases) {
        auto card = std::make_shared<FakeDeckLinkInput>();
        auto source = CaptureDevice::initWithDeckLink(QStringLiteral("Duo (1)"), card);
        auto engine = CameraEngine::create(QStringLiteral("Card"), source, source, hd720Settings,
            hd720->audioSettings(row.requested), std::make_shared<RecordingDelegate>(), nullptr, false);
        // The card's inputs are enabled while the engine is created; startSession only starts the
        // streams.
        EXPECT_TRUE(card->videoEnabled);
        EXPECT_EQ(card->audioChannels, row.recorded) << row.requested;
        EXPECT_EQ(card->audioSampleRate, row.recorded ? std::optional<int>(48000) : std::nullopt);
        EXPECT_EQ(engine->enabledAudioChannels(), row.recorded.value_or(0));
        EXPECT_EQ(engine->usesDeckLinkOnly(), row.recorded.has_value());
        if (row.recorded) {
            // The output settings must follow the card, so a request for 6 is also written as 8
            // channels.
            EXPECT_EQ(engine->audioOutputSettings()->channels, *row.recorded);
        }
        EXPECT_FALSE(engine->hasCaptureSession());
        engine->startSession();
        EXPECT_TRUE(card->started);
        engine->stopSession();
        EXPECT_FALSE(card->started);
        // Stopping also disables the input, undoing what creation enabled.
        EXPECT_FALSE(card->videoEnabled);
    }
    // The factory is global, and the next test relies on there being none.
    DeckLinkDeviceBrowser::setFactory({});
}

TEST(CameraEngineTest, deckLinkWithoutTheInstalledAPIBuildsNothing)
{
    auto card = std::make_shared<FakeDeckLinkInput>();
    auto source = CaptureDevice::initWithDeckLink(QStringLiteral("Duo (1)"), card);
    auto engine = CameraEngine::create(QStringLiteral("Card"), source, source, hd720Settings,
        OutputFormats::find(QStringLiteral("HD 720"))->audioSettings(2), std::make_shared<RecordingDelegate>(), nullptr,
        false);
    EXPECT_FALSE(card->videoEnabled);
    EXPECT_FALSE(card->audioChannels);
    EXPECT_FALSE(engine->hasCaptureSession());
}

// Behind a stalled writer the lock queue holds a second of the camera's pictures, at its declared rate until the
// writer measured one, within a floor and a ceiling; the pictures beyond are dropped, each counted, and the
// recording log tells of it once.
TEST(CameraEngineTest, theLockQueueHoldsASecondOfTheCamerasPictures)
{
    struct Case {
        int declared;
        std::optional<std::int32_t> measured;
        // Pictures expected to wait in the queue, not counting the one stuck in the writer.
        int held;
    };
    // A measured rate replaces the declared one, so 60 declared and 15 measured holds 15. A rate
    // of 5 is raised to the floor and one of 500 cut to the ceiling.
    for (const Case& test : { Case { 60, std::nullopt, 60 }, Case { 25, std::nullopt, 25 }, Case { 60, 15, 15 },
             Case { 5, std::nullopt, CameraEngine::minimumQueuedPictures },
             Case { 60, 500, CameraEngine::maximumQueuedPictures } }) {
        SCOPED_TRACE(testing::Message() << test.declared << " fps, measured " << test.measured.value_or(0));
        auto engine = CameraEngine::create(QStringLiteral("Main"), cameraAt(test.declared), nullptr, hd720Settings,
            std::nullopt, std::make_shared<RecordingDelegate>(), nullptr, false);
        ASSERT_TRUE(engine->frameRate());
        auto writer = std::make_shared<StalledWriter>();
        engine->setVideoWriter(writer);
        QTemporaryDir project;
        engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-1.mov")));
        ASSERT_TRUE(engine->isCapturing());
        if (test.measured)
            engine->receivedFrameRate(*test.measured);
        EXPECT_EQ(engine->queuedPictureLimit(), test.held);

        CaptureVideoSample sample;
        sample.image = QImage(16, 16, QImage::Format_ARGB32);
        sample.image.fill(Qt::gray);
        const auto deliver = [&](int count) {
            for (int index = 0; index < count; ++index) {
                sample.sequence = index;
                sample.time = MediaTime(index, test.declared);
                engine->processVideo(sample);
            }
        };
        // One picture is sent ahead and awaited inside the writer, so the queue is empty when the
        // rest arrive and the drop count comes out exact.
        deliver(1);
        ASSERT_TRUE(waitUntil([&] { return writer->video.load() == 1; }, 10000));
        // Must stay above the ceiling, or nothing would be dropped in the last case. At a limit of
        // 60, 240 of the 300 are dropped; at 15, 285 are.
        const int offered = 300;
        deliver(offered);
        EXPECT_EQ(engine->droppedFrames(), offered - test.held);
        // The writer counts them too, for its log's "Pictures dropped".
        EXPECT_EQ(writer->droppedBefore.load(), offered - test.held);
        // Needed before the engine is torn down: the writer's wait has no timeout, so the lock
        // queue would stay blocked.
        writer->release();
        // The queued pictures plus the first one, which was already in the writer.
        ASSERT_TRUE(waitUntil([&] { return writer->video.load() == test.held + 1; }, 10000));
        spinEventLoop(50);
        {
            std::lock_guard lock(writer->mutex);
            EXPECT_EQ(writer->lines.filter(QStringLiteral("dropping pictures")).size(), 1)
                << writer->lines.join('\n').toStdString();
        }
        engine->writerFailed(QStringLiteral("Stopped"));
        engine->stopSession();
    }
}

// A network camera back after a drop-out hands over the pictures it held while its new connection's timing was
// judged, seconds of them at once: behind a stalled writer they all wait for it, none dropped, and they leave the
// bound to the camera's live pictures after them.
TEST(CameraEngineTest, aBurstHeldBackByTheSourceIsRecordedWhole)
{
    auto engine = CameraEngine::create(QStringLiteral("Main"), cameraAt(30), nullptr, hd720Settings, std::nullopt,
        std::make_shared<RecordingDelegate>(), nullptr, false);
    auto writer = std::make_shared<StalledWriter>();
    engine->setVideoWriter(writer);
    QTemporaryDir project;
    engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-1.mov")));
    ASSERT_TRUE(engine->isCapturing());
    // Measured over the drop-out: the bound is at its floor.
    engine->receivedFrameRate(6);
    // Taken from the engine so that the test follows a change of the floor.
    const int limit = engine->queuedPictureLimit();
    CaptureVideoSample sample;
    sample.image = QImage(16, 16, QImage::Format_ARGB32);
    sample.image.fill(Qt::gray);
    // Runs on across the calls, so sequence numbers and times keep rising from live to held-back
    // pictures and on to live ones again.
    int index = 0;
    const auto deliver = [&](int count, bool heldBack) {
        for (int each = 0; each < count; ++each, ++index) {
            sample.sequence = index;
            sample.time = MediaTime(index, 30);
            sample.heldBack = heldBack;
            engine->processVideo(sample);
        }
    };
    deliver(1, false);
    ASSERT_TRUE(waitUntil([&] { return writer->video.load() == 1; }, 10000));
    // Three seconds at 30 pictures a second. The test above holds 25 without raising or cutting
    // it, so the floor is at most 25 and this burst is well over it.
    const int burst = 90;
    deliver(burst, true);
    EXPECT_EQ(engine->droppedFrames(), 0);
    // Were the 90 waiting pictures counted against the bound, all of these would be dropped; only
    // the five beyond the limit may be.
    deliver(limit + 5, false);
    EXPECT_EQ(engine->droppedFrames(), 5);
    writer->release();
    // The stalled picture, the whole burst and the live pictures up to the limit.
    EXPECT_TRUE(waitUntil([&] { return writer->video.load() == 1 + burst + limit; }, 10000));
    engine->writerFailed(QStringLiteral("Stopped"));
    engine->stopSession();
}
