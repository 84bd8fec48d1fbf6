#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/SystemVitals.h"
#include "capture/USBDeviceLock.h"
#include "capture/fMP4SegmentationData.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "platform/MediaClock.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace recordingprobe;

namespace {

struct RecorderDelegate final : CameraEngineDelegate {
    mutable std::mutex mutex;
    std::vector<MediaTime> frameTimes;
    std::vector<std::optional<QString>> started;
    std::vector<QString> discarded;
    std::vector<std::pair<CameraEngineError, bool>> failures;
    MediaTime lastDuration = MediaTime::zero();
    std::vector<std::shared_ptr<fMP4SegmentationData>> stores;

    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample& sample) override
    {
        std::lock_guard lock(mutex);
        frameTimes.push_back(sample.time);
    }
    void cameraEngineDidUpdateCaptureDuration(CameraEngine&, MediaTime duration) override
    {
        std::lock_guard lock(mutex);
        lastDuration = duration;
    }
    void cameraEngineDidFail(
        CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool isError) override
    {
        std::lock_guard lock(mutex);
        failures.emplace_back(error, isError);
    }
    void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>& path) override
    {
        std::lock_guard lock(mutex);
        started.push_back(path);
    }
    void cameraEngineDidDiscardRecording(CameraEngine&, const QString& path) override
    {
        std::lock_guard lock(mutex);
        discarded.push_back(path);
    }
    void cameraEngineDidCreateSegmentationData(
        CameraEngine&, const std::shared_ptr<fMP4SegmentationData>& store, const QString&) override
    {
        std::lock_guard lock(mutex);
        stores.push_back(store);
    }
    std::shared_ptr<fMP4SegmentationData> store() const
    {
        std::lock_guard lock(mutex);
        return stores.empty() ? nullptr : stores.back();
    }
    bool failed(CameraEngineError error) const
    {
        std::lock_guard lock(mutex);
        return std::any_of(failures.begin(), failures.end(), [&](const auto& entry) { return entry.first == error; });
    }
    std::size_t startCount() const
    {
        std::lock_guard lock(mutex);
        return started.size();
    }
    double durationSeconds() const
    {
        std::lock_guard lock(mutex);
        return lastDuration.seconds();
    }
};

std::shared_ptr<CaptureDevice> camera25()
{
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=25"), 320, 240, 25);
    return CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
}

const VideoWriterSettings sdSettings
    = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);

struct EngineFixture {
    QTemporaryDir project;
    std::shared_ptr<RecorderDelegate> delegate = std::make_shared<RecorderDelegate>();

    QString video(int number) const { return project.filePath(QStringLiteral("videos/capture-%1.mov").arg(number)); }

    std::shared_ptr<CameraEngine> make(std::optional<AudioWriterSettings> audio = {})
    {
        return CameraEngine::create(
            QStringLiteral("Main"), camera25(), nullptr, sdSettings, audio, delegate, nullptr, true);
    }

    // Stops and waits for the completion, which must run once.
    void stop(CameraEngine& engine)
    {
        std::atomic<int> completions { 0 };
        engine.stopRecording([&] { ++completions; });
        ASSERT_TRUE(waitUntil([&] { return completions.load() > 0; }, 60000));
        spinEventLoop(50);
        EXPECT_EQ(completions.load(), 1);
        EXPECT_FALSE(engine.filePath());
    }
};

// Sound of `rate` Hz from a thread of its own, as a microphone delivers it, until stopped.
struct SoundSource {
    std::atomic<bool> running { true };
    std::thread thread;
    SoundSource(CameraEngine& engine, int rate)
        : thread([this, &engine, rate] {
            while (running.load()) {
                CaptureAudioSample block;
                block.time = MediaTime::fromSeconds(currentMediaTime(), 1000000);
                block.sampleRate = rate;
                block.channels = 2;
                block.data = QByteArray(rate / 20 * 4, '\x10');
                engine.appendAudioSample(block);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    ~SoundSource()
    {
        running = false;
        thread.join();
    }
};

AudioWriterSettings stereoAAC()
{
    return *OutputFormats::find(QStringLiteral("SD 360"))->audioSettings(2);
}

} // namespace

TEST(CameraEngineRecordingTest, armingRefusesAnExistingFileAndIgnoresASecondPrepare)
{
    EngineFixture fixture;
    auto engine = fixture.make(stereoAAC());
    int armed = 0;
    engine->prepareRecording(fixture.video(1), [&] { ++armed; });
    engine->prepareRecording(fixture.video(2), [&] { armed += 10; });
    spinEventLoop(50);
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(engine->filePath(), fixture.video(1));
    EXPECT_TRUE(QFileInfo(fixture.project.filePath(QStringLiteral("videos"))).isDir());
    EXPECT_TRUE(SystemVitals::shared().captureFiles().contains(fixture.video(1)));

    // No frame ever came: the recording ends discarded, and the file leaves the capture list.
    fixture.stop(*engine);
    EXPECT_EQ(fixture.delegate->discarded, std::vector<QString> { fixture.video(1) });
    EXPECT_FALSE(SystemVitals::shared().captureFiles().contains(fixture.video(1)));
    engine->stopRecording([&] { armed += 100; });
    spinEventLoop(50);
    EXPECT_EQ(armed, 1);

    QFile existing(fixture.video(3));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    engine->prepareRecording(fixture.video(3), [&] { armed += 1000; });
    spinEventLoop(50);
    EXPECT_EQ(armed, 1);
    EXPECT_FALSE(engine->isCapturing());
    EXPECT_TRUE(fixture.delegate->failed(CameraEngineError::unableToCreateVideoFolder));
    EXPECT_TRUE(fixture.delegate->failures.back().second);
}

// An engine released while it records (a window closed, a test ending) takes its file off the disk watch, which
// would otherwise run for it for as long as the process lives.
TEST(CameraEngineRecordingTest, anEngineReleasedWhileRecordingLeavesTheDiskWatch)
{
    EngineFixture fixture;
    auto engine = fixture.make();
    bool armed = false;
    engine->prepareRecording(fixture.video(1), [&] { armed = true; });
    ASSERT_TRUE(waitUntil([&] { return armed; }));
    ASSERT_TRUE(SystemVitals::shared().captureFiles().contains(fixture.video(1)));
    engine.reset();
    spinEventLoop(50);
    EXPECT_FALSE(SystemVitals::shared().captureFiles().contains(fixture.video(1)));
}

// Without sound a recording starts at its first frame, on the camera's time line, with its clock and log.
TEST(CameraEngineRecordingTest, recordsTheCameraAtItsRate)
{
    EngineFixture fixture;
    auto engine = fixture.make();
    engine->startSession();
    engine->prepareRecording(fixture.video(1));
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->durationSeconds() > 1.5; }, 60000));
    fixture.stop(*engine);
    engine->stopSession();
    EXPECT_EQ(engine->captureDuration(), MediaTime::zero());

    EXPECT_EQ(fixture.delegate->started, std::vector<std::optional<QString>> { fixture.video(1) });
    EXPECT_TRUE(fixture.delegate->discarded.empty());
    const auto probed = probe(fixture.video(1));
    EXPECT_EQ(
        stream(probed, QStringLiteral("video")).value(QStringLiteral("time_base")).toString(), QStringLiteral("1/25"));
    EXPECT_TRUE(stream(probed, QStringLiteral("audio")).isEmpty());
    QFile log(RecordingLog::pathFor(fixture.video(1)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExpected frame rate: 25.0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCapture Device Video: Test pattern\nCapture Device Video Format: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCapture Device USB Fast Enough: true\n\n")));
}

// A USB camera is locked for the length of its recording through the V4L2 priority of a descriptor held meanwhile;
// a refused lock is logged and the recording goes on. The stand-in camera is taken for a USB node here.
TEST(CameraEngineRecordingTest, aUsbCameraIsLockedWhileItRecords)
{
    struct Case {
        int answer;
        const char* lockLine;
        bool unlocked;
    };
    for (const Case& c : { Case { 0, "Successfully locked the USB device!", true },
             Case { -1, "Unable to get the lock for the device!", false } }) {
        SCOPED_TRACE(c.lockLine);
        std::mutex mutex;
        std::vector<QString> calls;
        const auto record = [&](QString call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        };
        USBDeviceLock::setSystemCalls({
            [](const CaptureDeviceDescription&) { return std::optional<QString>(QStringLiteral("/dev/video-stub")); },
            [&](const QString& node) {
                record(QStringLiteral("open ") + node);
                return 41;
            },
            [&, answer = c.answer](int descriptor, int priority) {
                record(QStringLiteral("priority %1 %2").arg(descriptor).arg(priority));
                return answer;
            },
            [&](int descriptor) { record(QStringLiteral("close %1").arg(descriptor)); },
        });
        EngineFixture fixture;
        auto engine = fixture.make();
        engine->startSession();
        engine->prepareRecording(fixture.video(1));
        ASSERT_TRUE(waitUntil([&] { return fixture.delegate->durationSeconds() > 1.5; }, 60000));
        {
            std::lock_guard lock(mutex);
            // V4L2_PRIORITY_RECORD is 3; a refused lock gives its descriptor back at once.
            EXPECT_EQ(calls, (c.unlocked ? std::vector<QString> { "open /dev/video-stub", "priority 41 3" }
                                         : std::vector<QString> { "open /dev/video-stub", "priority 41 3", "close 41" }));
        }
        fixture.stop(*engine);
        engine->stopSession();
        USBDeviceLock::setSystemCalls({});
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("close 41")), 1);
        }
        EXPECT_TRUE(QFileInfo(fixture.video(1)).size() > 0);
        QFile log(RecordingLog::pathFor(fixture.video(1)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral(": ") + QString::fromLatin1(c.lockLine) + QStringLiteral("\n")))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral(": Successfully unlocked the USB device!\n")), c.unlocked);
    }
}

// The project turns the live feed on during a recording of the stand-in camera: parts come about once a second
// into the store the delegate is given, and turning it off ends the store, its parts kept, while the recording goes
// on. A failed feed is an issue, not the engine's error.
TEST(CameraEngineRecordingTest, liveFeedTurnedOnDuringARecordingCutsAPartASecond)
{
    EngineFixture fixture;
    auto engine = fixture.make();
    engine->setRemoteOutput(OutputFormats::find(QStringLiteral("SD 360")));
    engine->startSession();
    engine->prepareRecording(fixture.video(1));
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->startCount() > 0; }, 60000));
    engine->startLiveFeed();
    EXPECT_TRUE(engine->isLiveFeedOn());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto store = fixture.delegate->store();
            return store && store->totalMediaSequenceCount() >= 2;
        },
        60000));
    // Parts end on the recording's whole seconds, so the first, begun when the feed was turned on, may be shorter.
    const auto store = fixture.delegate->store();
    const auto parts = store->parts();
    ASSERT_GE(parts.size(), 2u);
    EXPECT_GT(parts.front().duration, 0.0);
    EXPECT_LE(parts.front().duration, 1.2);
    for (std::size_t i = 1; i < parts.size(); ++i)
        EXPECT_NEAR(parts[i].duration, 1.0, 0.2) << "part " << i;
    engine->stopLiveFeed();
    // Ended, not deleted: its playlist closes and its parts stay for the players following it.
    EXPECT_TRUE(waitUntil([&] { return store->ended(); }, 60000));
    EXPECT_FALSE(store->finished());
    EXPECT_TRUE(QFileInfo::exists(store->url()));
    EXPECT_TRUE(store->playlist(false).contains(QStringLiteral("#EXT-X-ENDLIST")));

    engine->liveFeedFailed(QStringLiteral("feed"));
    EXPECT_TRUE(waitUntil([&] { return fixture.delegate->failed(CameraEngineError::videoWriter); }));
    EXPECT_FALSE(engine->hasError());
    EXPECT_EQ(fixture.delegate->failures.back().second, false);
    fixture.stop(*engine);
    engine->stopSession();
    EXPECT_TRUE(fixture.delegate->discarded.empty());
    EXPECT_EQ(fixture.delegate->stores.size(), 1u);
}

// The recording's log, a FIFO whose buffer is full: the writer being made opens it (seen through inotify) and waits
// on its first line, after it read whether the feed is on and before the recorder holds it. Draining lets it on.
struct StalledLog {
    int pipe = -1;
    int watch = -1;

    explicit StalledLog(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (mkfifo(name.constData(), 0600) != 0)
            return;
        // Reader and writer at once: the recorder's open does not wait for a reader.
        pipe = open(name.constData(), O_RDWR | O_NONBLOCK);
        const QByteArray block(4096, 'x');
        while (pipe >= 0 && write(pipe, block.constData(), std::size_t(block.size())) > 0) {
        }
        watch = inotify_init1(IN_NONBLOCK);
        if (watch >= 0 && inotify_add_watch(watch, name.constData(), IN_OPEN) < 0) {
            close(watch);
            watch = -1;
        }
    }
    ~StalledLog()
    {
        if (watch >= 0)
            close(watch);
        if (pipe >= 0)
            close(pipe);
    }
    bool ready() const { return pipe >= 0 && watch >= 0; }
    bool opened() const
    {
        char events[4096];
        return read(watch, events, sizeof(events)) > 0;
    }
    void drain() const
    {
        char bytes[65536];
        while (read(pipe, bytes, sizeof(bytes)) > 0) {
        }
    }
};

// The project turns the live feed on while the engine makes the recording's writer: the writer still gets its
// segment writer, and the store reaches the delegate.
TEST(CameraEngineRecordingTest, liveFeedTurnedOnWhileTheWriterIsMadeStillCutsParts)
{
    EngineFixture fixture;
    // Declared before the engine, so that it outlives the writer holding the log.
    StalledLog log(RecordingLog::pathFor(fixture.video(1)));
    ASSERT_TRUE(log.ready());
    auto engine = fixture.make();
    engine->setRemoteOutput(OutputFormats::find(QStringLiteral("SD 360")));
    engine->prepareRecording(fixture.video(1));
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return log.opened(); }, 60000));
    engine->startLiveFeed();
    EXPECT_TRUE(engine->isLiveFeedOn());
    EXPECT_TRUE(waitUntil(
        [&] {
            log.drain();
            const auto store = fixture.delegate->store();
            return store && store->totalMediaSequenceCount() >= 1;
        },
        60000));
    std::atomic<int> completions { 0 };
    engine->stopRecording([&] { ++completions; });
    EXPECT_TRUE(waitUntil(
        [&] {
            log.drain();
            return completions.load() > 0;
        },
        60000));
    engine->stopSession();
    log.drain();
    EXPECT_EQ(fixture.delegate->stores.size(), 1u);
}

// A recording that expects sound waits 5 s from its first frame; without sound it then records video only. The
// next recording expects sound again, and 22050 Hz is recorded at 44100 Hz.
TEST(CameraEngineRecordingTest, silentSourceRecordsVideoOnlyAfterItsWait)
{
    EngineFixture fixture;
    auto engine = fixture.make(stereoAAC());
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return !fixture.delegate->frameTimes.empty(); }, 60000));
    engine->prepareRecording(fixture.video(1));
    std::size_t before = 0;
    {
        std::lock_guard lock(fixture.delegate->mutex);
        before = fixture.delegate->frameTimes.size();
    }
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->failed(CameraEngineError::noAudioSamplesCameIn); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->durationSeconds() > 1.0; }, 60000));
    fixture.stop(*engine);
    EXPECT_FALSE(fixture.delegate->failures.front().second);
    const auto probed = probe(fixture.video(1));
    EXPECT_TRUE(stream(probed, QStringLiteral("audio")).isEmpty());
    QFile log(RecordingLog::pathFor(fixture.video(1)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("Audio output settings")));
    const QString marker = QStringLiteral(": First video source time: ");
    const int at = text.indexOf(marker);
    ASSERT_GE(at, 0);
    const double firstRecorded
        = text.mid(at + marker.size(), text.indexOf(QLatin1Char('\n'), at) - at - marker.size()).toDouble();
    double firstSeen = 0;
    {
        std::lock_guard lock(fixture.delegate->mutex);
        ASSERT_GT(fixture.delegate->frameTimes.size(), before);
        firstSeen = fixture.delegate->frameTimes[before].seconds();
    }
    // Frames are stamped as they arrive; a busy lock queue may still hold some stamped a little before the wait
    // ended, but none of its first seconds.
    EXPECT_GE(firstRecorded - firstSeen, 4.0);

    engine->prepareRecording(fixture.video(2));
    {
        SoundSource microphone(*engine, 22050);
        ASSERT_TRUE(waitUntil([&] { return fixture.delegate->startCount() == 2; }, 60000));
        ASSERT_TRUE(waitUntil([&] { return fixture.delegate->durationSeconds() > 1.5; }, 60000));
        fixture.stop(*engine);
    }
    engine->stopSession();
    const auto sound = stream(probe(fixture.video(2)), QStringLiteral("audio"));
    EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 2);
}

TEST(CameraEngineRecordingTest, fakeRecordingRunsOnlyTheClock)
{
    EngineFixture fixture;
    auto engine = CameraEngine::createFake(fixture.delegate, nullptr);
    engine->prepareRecording(fixture.video(1));
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->durationSeconds() > 0.3; }, 60000));
    EXPECT_EQ(fixture.delegate->started, std::vector<std::optional<QString>> { std::nullopt });
    std::atomic<int> completions { 0 };
    engine->stopRecording([&] { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return completions.load() == 1; }));
    EXPECT_FALSE(QFile::exists(fixture.video(1)));
    EXPECT_FALSE(QFile::exists(RecordingLog::pathFor(fixture.video(1))));
    EXPECT_TRUE(fixture.delegate->discarded.empty());
}

// A file that cannot be made: one `videoWriter` report, no writer, no sample, and the recording ends discarded.
TEST(CameraEngineRecordingTest, writerThatCannotBeCreatedGetsNoSample)
{
    EngineFixture fixture;
    auto engine = fixture.make();
    engine->prepareRecording(fixture.video(1));
    // Taken by a folder after the engine checked it.
    ASSERT_TRUE(QDir().mkpath(fixture.video(1)));
    engine->startSession();
    ASSERT_TRUE(waitUntil([&] { return fixture.delegate->failed(CameraEngineError::videoWriter); }, 60000));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(fixture.delegate->mutex);
            return fixture.delegate->frameTimes.size() > 30;
        },
        60000));
    EXPECT_TRUE(engine->hasError());
    EXPECT_FALSE(engine->videoWriter());
    EXPECT_EQ(fixture.delegate->durationSeconds(), 0);
    fixture.stop(*engine);
    engine->stopSession();
    EXPECT_EQ(fixture.delegate->discarded, std::vector<QString> { fixture.video(1) });
    std::lock_guard lock(fixture.delegate->mutex);
    EXPECT_EQ(std::count_if(fixture.delegate->failures.begin(), fixture.delegate->failures.end(),
                  [](const auto& entry) { return entry.first == CameraEngineError::videoWriter && entry.second; }),
        1);
}
