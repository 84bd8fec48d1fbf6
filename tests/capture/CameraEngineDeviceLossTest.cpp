#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "services/UserNotifications.h"
#include "tests/capture/FakeDeckLink.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sys/stat.h>

using namespace recordingprobe;

namespace {

struct LossDelegate final : CameraEngineDelegate {
    mutable std::mutex mutex;
    std::vector<std::pair<CameraEngineError, bool>> failures;
    std::vector<std::pair<int, float>> levels;
    std::atomic<int> frames { 0 };
    std::atomic<int> started { 0 };

    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++frames; }
    void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>&) override { ++started; }
    void cameraEngineAudioLevel(CameraEngine&, int channel, float level) override
    {
        std::lock_guard lock(mutex);
        levels.emplace_back(channel, level);
    }
    void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool isError) override
    {
        std::lock_guard lock(mutex);
        failures.emplace_back(error, isError);
    }
    int count(CameraEngineError error) const
    {
        std::lock_guard lock(mutex);
        return int(std::count_if(failures.begin(), failures.end(), [&](const auto& entry) { return entry.first == error; }));
    }
};

// A camera the test unplugs and plugs back: an ffmpeg test pattern written in real time into a named pipe that the
// session reads. Stopping the writer ends the stream as an unplugged camera does; while "plugged" the stand-in is
// listed among the machine's cameras.
struct PipeCamera {
    QTemporaryDir folder;
    QString pipe = folder.filePath(QStringLiteral("camera.nut"));
    QProcess writer;
    std::atomic<bool> plugged { false };
    CaptureDeviceDescription description;

    bool sound = false;

    explicit PipeCamera(const QString& uniqueID = QStringLiteral("pipe-camera-1"), int width = 320)
    {
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        description.inputFormat = QStringLiteral("nut");
        description.url = pipe;
        description.name = QStringLiteral("Pipe camera");
        description.uniqueID = uniqueID;
        CaptureDeviceFormat format;
        format.width = width;
        format.height = 240;
        format.fieldCount = 1;
        format.frameRateRanges = { { 25, 25 } };
        description.formats = { format };
    }
    ~PipeCamera() { unplug(); }

    // A stereo 48 kHz microphone in place of the camera.
    static std::unique_ptr<PipeCamera> microphone()
    {
        auto source = std::make_unique<PipeCamera>(QStringLiteral("pipe-microphone-1"));
        source->sound = true;
        source->description.mediaType = CaptureMediaType::audio;
        source->description.name = QStringLiteral("Pipe microphone");
        CaptureDeviceFormat format;
        format.mediaType = CaptureMediaType::audio;
        format.channels = 2;
        format.sampleRate = 48000;
        source->description.formats = { format };
        return source;
    }

    // The writer waits for a reader at the pipe's other end.
    void plug()
    {
        const QStringList coding = sound
            ? QStringList { "-i", "sine=frequency=440:sample_rate=48000", "-ac", "2", "-c:a", "pcm_s16le" }
            : QStringList { "-i", "testsrc2=size=320x240:rate=25", "-c:v", "rawvideo", "-pix_fmt", "yuv420p" };
        writer.start(QStringLiteral("ffmpeg"),
            QStringList { "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi" } + coding
                + QStringList { "-f", "nut", "-y", pipe });
        ASSERT_TRUE(writer.waitForStarted(scaledMs(10000)));
        plugged.store(true);
    }
    void unplug()
    {
        plugged.store(false);
        if (writer.state() == QProcess::NotRunning)
            return;
        writer.terminate();
        if (!writer.waitForFinished(scaledMs(10000)))
            writer.kill();
        writer.waitForFinished(scaledMs(10000));
    }
};

const VideoWriterSettings lossRecordingSettings
    = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);

struct DeviceLoss : ::testing::Test {
    QTemporaryDir project;
    std::shared_ptr<LossDelegate> delegate = std::make_shared<LossDelegate>();
    std::vector<PipeCamera*> listed;

    void SetUp() override
    {
        CaptureDeviceDiscovery::setProvider([this](CaptureMediaType type) {
            std::vector<CaptureDeviceDescription> devices;
            if (type == CaptureMediaType::video)
                for (const PipeCamera* camera : listed)
                    if (camera->plugged.load())
                        devices.push_back(camera->description);
            return devices;
        });
    }
    void TearDown() override { CaptureDeviceDiscovery::setProvider({}); }

    QString video() const { return project.filePath(QStringLiteral("videos/capture-1.mov")); }

    std::shared_ptr<CameraEngine> engineFor(const PipeCamera& camera)
    {
        auto input = std::make_shared<CaptureInputDevice>(camera.description);
        return CameraEngine::create(QStringLiteral("Main"), CaptureDevice::initWithAVDevice(camera.description.name, input),
            nullptr, lossRecordingSettings, std::nullopt, delegate, nullptr, true);
    }

    void stopRecording(CameraEngine& engine)
    {
        std::atomic<bool> done { false };
        engine.stopRecording([&] { done.store(true); });
        ASSERT_TRUE(waitUntil([&] { return done.load(); }, 60000));
    }
};

// The camera is unplugged mid-recording: reported once, the session waits; when it comes back the same file goes
// on, the log tells both, and what was written stays a playable movie.
TEST_F(DeviceLoss, AnUnpluggedCameraIsReportedOnceAndTakenBackIntoTheSameRecording)
{
    PipeCamera camera;
    listed = { &camera };
    camera.plug();
    auto engine = engineFor(camera);
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate->frames.load() > 10; }, 60000));
    engine->prepareRecording(video());
    ASSERT_TRUE(waitUntil([&] { return delegate->started.load() > 0; }, 60000));
    // Past the first five-second fragment, on disk.
    ASSERT_TRUE(waitUntil([&] { return topLevelBoxes(video(), "moof") >= 1; }, 60000));

    camera.unplug();
    ASSERT_TRUE(waitUntil([&] { return engine->isDisconnected(); }, 60000));
    EXPECT_FALSE(engine->videoDevice()->isConnected.load());
    EXPECT_FALSE(engine->isSessionRunning());
    spinEventLoop(int(scaledMs(1500)));
    EXPECT_EQ(delegate->count(CameraEngineError::deviceVideoDisconnected), 1);
    EXPECT_TRUE(engine->isDisconnected());
    // Written so far: a movie ffprobe reads, its first fragment whole.
    EXPECT_FALSE(stream(probe(video()), QStringLiteral("video")).isEmpty());
    // Its pictures span the five seconds on the camera's 1/25 time line: a loaded machine may deliver fewer frames,
    // even the fragment's last, but the fragment is never shorter.
    EXPECT_GE(videoEnd(video()), 5 * 25);

    const int framesBefore = delegate->frames.load();
    camera.plug();
    ASSERT_TRUE(waitUntil([&] { return !engine->isDisconnected(); }, 60000));
    EXPECT_EQ(delegate->count(CameraEngineError::deviceVideoReconnected), 1);
    ASSERT_TRUE(waitUntil([&] { return delegate->frames.load() > framesBefore + 25; }, 60000));
    EXPECT_TRUE(engine->videoDevice()->isConnected.load());
    EXPECT_NE(engine->videoInputDevice(), engine->videoDevice()->deviceAV);

    stopRecording(*engine);
    engine->stopSession();
    const auto probed = probe(video());
    EXPECT_FALSE(stream(probed, QStringLiteral("video")).isEmpty());
    EXPECT_GT(videoPacketTimes(video()).size(), 50u);
    QFile log(RecordingLog::pathFor(video()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const auto lost = text.indexOf(QStringLiteral("Lost connection to video device"));
    EXPECT_GE(lost, 0);
    EXPECT_GT(text.indexOf(QStringLiteral("Reinit video device")), lost);
    EXPECT_EQ(delegate->count(CameraEngineError::deviceVideoDisconnected), 1);
}

// While the camera is lost, another camera of the same model (another ID) is left alone; the same camera back
// with another format is refused once and the engine stays disconnected.
TEST_F(DeviceLoss, OnlyTheSameCameraWithItsFormatIsTakenBack)
{
    PipeCamera camera;
    PipeCamera other(QStringLiteral("pipe-camera-2"));
    PipeCamera slower(QStringLiteral("pipe-camera-1"), 160);
    camera.plug();
    auto engine = engineFor(camera);
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate->frames.load() > 5; }, 60000));
    camera.unplug();
    ASSERT_TRUE(waitUntil([&] { return engine->isDisconnected(); }, 60000));

    // Listed without their writers: nothing is opened for them.
    listed = { &other };
    other.plugged.store(true);
    spinEventLoop(int(scaledMs(1500)));
    EXPECT_TRUE(engine->isDisconnected());
    EXPECT_EQ(delegate->count(CameraEngineError::deviceSettingsChanged), 0);

    listed = { &other, &slower };
    slower.plugged.store(true);
    ASSERT_TRUE(waitUntil([&] { return delegate->count(CameraEngineError::deviceSettingsChanged) == 1; }, 60000));
    spinEventLoop(int(scaledMs(1500)));
    EXPECT_EQ(delegate->count(CameraEngineError::deviceSettingsChanged), 1);
    EXPECT_TRUE(engine->isDisconnected());
    EXPECT_EQ(delegate->count(CameraEngineError::deviceVideoReconnected), 0);

    // A device that appears while the engine is connected is nothing to it.
    auto connectedEngine = engineFor(other);
    connectedEngine->deviceWasConnected(std::make_shared<CaptureInputDevice>(other.description));
    EXPECT_EQ(delegate->count(CameraEngineError::deviceVideoReconnected), 0);
    engine->stopSession();
    connectedEngine->stopSession();
}

// The microphone is unplugged mid-recording: its meters fall to 0 once, the sound track ends, and the pictures go
// on into the same file.
TEST_F(DeviceLoss, AnUnpluggedMicrophoneEndsTheSoundWhileThePicturesGoOn)
{
    auto microphone = PipeCamera::microphone();
    microphone->plug();
    const auto camera = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=25"), 320, 240, 25);
    auto engine = CameraEngine::create(QStringLiteral("Main"),
        CaptureDevice::initWithAVDevice(camera.name, std::make_shared<CaptureInputDevice>(camera)),
        CaptureDevice::initWithAVDevice(
            microphone->description.name, std::make_shared<CaptureInputDevice>(microphone->description)),
        lossRecordingSettings, *OutputFormats::find(QStringLiteral("SD 360"))->audioSettings(2), delegate, nullptr, true);
    EXPECT_EQ(engine->enabledAudioChannels(), 2);
    engine->startSession();
    engine->prepareRecording(video());
    ASSERT_TRUE(waitUntil([&] { return delegate->started.load() > 0; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return engine->captureDuration().seconds() > 2; }, 60000));

    microphone->unplug();
    ASSERT_TRUE(waitUntil([&] { return delegate->count(CameraEngineError::deviceAudioDisconnected) == 1; }, 60000));
    std::size_t levelsAtLoss = 0;
    {
        std::lock_guard lock(delegate->mutex);
        levelsAtLoss = delegate->levels.size();
        ASSERT_GE(levelsAtLoss, 2u);
        EXPECT_EQ(delegate->levels[levelsAtLoss - 2], std::make_pair(0, 0.0f));
        EXPECT_EQ(delegate->levels[levelsAtLoss - 1], std::make_pair(1, 0.0f));
    }
    EXPECT_EQ(engine->enabledAudioChannels(), 0);
    EXPECT_FALSE(engine->audioDevice());
    EXPECT_FALSE(engine->isDisconnected());
    // Two seconds of clock, longer in a slowed (sanitized) build whose encoder writes slower than the camera runs:
    // the file must still show 1.5 s of pictures after the sound.
    const double atLoss = engine->captureDuration().seconds();
    ASSERT_TRUE(waitUntil([&] { return engine->captureDuration().seconds() > atLoss + 2 * testTimeScale(); }, 60000));
    {
        std::lock_guard lock(delegate->mutex);
        EXPECT_EQ(delegate->levels.size(), levelsAtLoss);
    }
    stopRecording(*engine);
    engine->stopSession();
    EXPECT_EQ(delegate->count(CameraEngineError::deviceAudioDisconnected), 1);

    const auto probed = probe(video());
    const double videoLength = stream(probed, QStringLiteral("video")).value("duration").toString().toDouble();
    const double soundLength = stream(probed, QStringLiteral("audio")).value("duration").toString().toDouble();
    EXPECT_GT(soundLength, 1.0);
    EXPECT_GT(videoLength, soundLength + 1.5);
    QFile log(RecordingLog::pathFor(video()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Lost connection to audio device")));
}

// A DeckLink card that vanishes is an error once, another card's removal is nothing, and the card's return asks
// the analyst to set the source up again.
TEST_F(DeviceLoss, ARemovedDeckLinkCardIsReportedOnceAndItsReturnIsTold)
{
    auto card = std::make_shared<FakeDeckLinkInput>();
    auto other = std::make_shared<FakeDeckLinkInput>();
    other->persistent = 1752;
    auto engine = CameraEngine::create(QStringLiteral("Main"),
        CaptureDevice::initWithDeckLink(QStringLiteral("Mini Recorder"), card), nullptr, lossRecordingSettings,
        std::nullopt, delegate, nullptr, true);
    engine->deckLinkDeviceRemoved(other);
    engine->deckLinkDeviceRemoved(card);
    engine->deckLinkDeviceRemoved(card);
    EXPECT_TRUE(engine->isDisconnected());
    ASSERT_TRUE(waitUntil([&] { return delegate->count(CameraEngineError::runtimeErrorDeckLinkStream) > 0; }));
    spinEventLoop(50);
    EXPECT_EQ(delegate->count(CameraEngineError::runtimeErrorDeckLinkStream), 1);
    EXPECT_EQ(delegate->failures.front().second, true);

    UserNotifications::post(QStringLiteral("before"));
    engine->deckLinkDeviceAdded(other);
    spinEventLoop(50);
    EXPECT_EQ(UserNotifications::lastTitle(), "before");
    engine->deckLinkDeviceAdded(card);
    EXPECT_TRUE(waitUntil([&] {
        return UserNotifications::lastTitle() == localizedDescription(CameraEngineError::unableToSetupVideo);
    }));
    EXPECT_TRUE(engine->isDisconnected());
    engine->stopSession();
}

} // namespace
