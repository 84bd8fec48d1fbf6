#include "capture/IPCaptureReader.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/VideoWriter.h"
#include "media/FFmpegPointers.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/ModalResponse.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Time that moves only when the test says so; what is scheduled runs on the main thread once its time has come.
class ManualClock final : public IPCaptureClock {
public:
    TimePoint now() const override { return m_start + std::chrono::steady_clock::duration(m_offset.load()); }
    void schedule(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_delays.push_back(delay);
        m_pending.push_back({ now() + delay, std::move(work) });
    }
    // Seconds the clock was moved on.
    double moved() const { return std::chrono::duration<double>(now() - m_start).count(); }
    void advance(std::chrono::milliseconds by)
    {
        m_offset += std::chrono::duration_cast<std::chrono::steady_clock::duration>(by).count();
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                if (it->at <= now()) {
                    due.push_back(std::move(it->work));
                    it = m_pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& work : due)
            runOnMain(std::move(work));
    }
    std::vector<std::chrono::milliseconds> delays() const
    {
        std::lock_guard lock(m_mutex);
        return m_delays;
    }
    std::size_t pendingCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }

private:
    struct Pending {
        TimePoint at;
        std::function<void()> work;
    };
    const TimePoint m_start = std::chrono::steady_clock::now();
    std::atomic<std::chrono::steady_clock::rep> m_offset { 0 };
    mutable std::mutex m_mutex;
    std::vector<Pending> m_pending;
    std::vector<std::chrono::milliseconds> m_delays;
};

// What the reader handed on, as a capture engine would receive it.
struct ReaderDelegate final : IPCaptureDelegate {
    struct Picture {
        MediaTime time;
        MediaTime duration;
        QSize size;
        QSize decodedSize; // of the decoder's own picture, empty without one
    };
    mutable std::mutex mutex;
    std::vector<Picture> pictures;
    std::vector<CaptureAudioSample> sounds;
    QStringList logs;
    int dropped = 0;
    int losses = 0;
    int reconnects = 0;
    int stops = 0;
    // Where the engine shows the pictures; empty: nowhere.
    QSize preview;

    QSize previewPictureSize() const override
    {
        std::lock_guard lock(mutex);
        return preview;
    }

    void ipCaptureVideo(const CaptureVideoSample& sample) override
    {
        std::lock_guard lock(mutex);
        pictures.push_back({ sample.time, sample.duration, sample.image.size(),
            sample.decoded ? QSize(sample.decoded->width, sample.decoded->height) : QSize() });
    }
    void ipCaptureAudio(const CaptureAudioSample& sample) override
    {
        std::lock_guard lock(mutex);
        sounds.push_back(sample);
    }
    void logMessage(const QString& message) override
    {
        std::lock_guard lock(mutex);
        logs.append(message);
    }
    void networkFrameDropped() override
    {
        std::lock_guard lock(mutex);
        ++dropped;
    }
    void networkConnectionLost(bool isError) override
    {
        EXPECT_FALSE(isError);
        std::lock_guard lock(mutex);
        ++losses;
    }
    void networkReconnected() override
    {
        std::lock_guard lock(mutex);
        ++reconnects;
    }
    void networkCaptureStopped() override
    {
        std::lock_guard lock(mutex);
        ++stops;
    }

    std::size_t pictureCount() const
    {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
    std::size_t soundCount() const
    {
        std::lock_guard lock(mutex);
        return sounds.size();
    }
    bool logged(const QString& line) const
    {
        std::lock_guard lock(mutex);
        return logs.contains(line);
    }
    int count(const int ReaderDelegate::*field) const
    {
        std::lock_guard lock(mutex);
        return this->*field;
    }
};

// The user, answering the reader's questions with their only button.
class AnsweringAlerts final : public Alerts {
public:
    static AnsweringAlerts& installed()
    {
        static AnsweringAlerts* alerts = [] {
            auto made = std::make_unique<AnsweringAlerts>();
            AnsweringAlerts* kept = made.get();
            Alerts::install(std::move(made));
            return kept;
        }();
        return *alerts;
    }
    int runModalAlert(const QString& message, const QStringList&, AlertStyle, std::optional<int>) override
    {
        std::lock_guard lock(mutex);
        messages.append(message);
        return ModalResponse::firstButton;
    }
    void showMessage(const QString&, AlertStyle, QWidget*, std::function<void()> completion) override
    {
        if (completion)
            completion();
    }
    void showAlertWithButtons(
        const QString&, const QStringList&, AlertStyle, QWidget*, std::function<void(int)>) override
    {
    }
    void askTextOkCancel(
        const QString&, const QString&, bool, QWidget*, std::function<void(std::optional<QString>)>) override
    {
    }
    void askTextAndColor(const QString&, const QString&, const QColor&, QWidget*,
        std::function<void(std::optional<QString>, std::optional<QColor>)>) override
    {
    }
    int count() const
    {
        std::lock_guard lock(mutex);
        return int(messages.size());
    }

    mutable std::mutex mutex;
    QStringList messages;
};

std::shared_ptr<NetworkCameraConnection> camera(const QString& url, std::optional<double> fps = std::nullopt)
{
    return std::make_shared<NetworkCameraConnection>(QStringLiteral("Tribune"), url, fps);
}

// The server needs a moment to listen: the reader is made again until it opens.
std::shared_ptr<IPCaptureReader> openedReader(const std::shared_ptr<NetworkCameraConnection>& connection,
    std::shared_ptr<IPCaptureClock> clock = IPCaptureClock::steady())
{
    std::shared_ptr<IPCaptureReader> reader;
    waitUntil([&] {
        auto made = IPCaptureReader::initWithConnection(connection, clock);
        if (made)
            reader = made.value();
        else
            spinEventLoop(100);
        return bool(reader);
    });
    return reader;
}

void stopAndWait(IPCaptureReader& reader, ReaderDelegate& delegate)
{
    bool called = false;
    reader.setStopCallback([&] { called = true; });
    reader.clearLastFrameDate();
    reader.requestStop();
    EXPECT_TRUE(waitUntil([&] { return called; }));
    EXPECT_EQ(delegate.count(&ReaderDelegate::stops), 1);
}

// A reader of the server's stream that has handed on its first pictures.
std::pair<std::shared_ptr<IPCaptureReader>, std::shared_ptr<ReaderDelegate>> readingReader(
    const StreamServer& server, std::shared_ptr<IPCaptureClock> clock)
{
    auto reader = openedReader(camera(server.url()), std::move(clock));
    auto delegate = std::make_shared<ReaderDelegate>();
    if (!reader)
        return {};
    reader->setDelegate(delegate);
    reader->startCapture();
    if (!waitUntil([&] { return delegate->pictureCount() >= 2; }))
        return {};
    return { reader, delegate };
}

StreamServer::Stream withSound(const QString& sampleRate, int channels)
{
    StreamServer::Stream stream;
    stream.audio = QStringLiteral("sine=frequency=440:sample_rate=") + sampleRate;
    stream.channels = channels;
    return stream;
}

} // namespace

// Pictures and sound keep the stream's own times, on one clock that starts at zero.
TEST(IPCaptureReaderTest, picturesAndSoundArriveTimedByTheStreamsClock)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer server(StreamServer::Transport::http, withSound(QStringLiteral("48000"), 2));
    auto reader = openedReader(camera(server.url()));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->videoStreams().size(), 1u);
    ASSERT_EQ(reader->audioStreams().size(), 1u);
    EXPECT_EQ(reader->audioStreams()[0].channels, 2);
    EXPECT_EQ(reader->selectedVideoStream(), QSizeF(320, 240));
    auto delegate = std::make_shared<ReaderDelegate>();
    // Shown at 160 x 100: the display copy fits it, the decoded picture keeps the stream's size.
    delegate->preview = QSize(160, 100);
    reader->setDelegate(delegate);
    reader->setAudioStreamIndex(0);
    reader->startCapture();
    EXPECT_TRUE(reader->isRunning());
    EXPECT_EQ(reader->videoAvgFrameRate(), 25.0);
    ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 52 && delegate->soundCount() >= 10; }));
    stopAndWait(*reader, *delegate);
    EXPECT_FALSE(reader->isRunning());
    EXPECT_EQ(reader->connection(), nullptr);

    std::lock_guard lock(delegate->mutex);
    EXPECT_TRUE(delegate->logs.contains(QStringLiteral("Starting capture")));
    EXPECT_EQ(delegate->losses, 0);
    const MediaTime first = std::min(delegate->pictures.front().time, delegate->sounds.front().time);
    EXPECT_EQ(first, MediaTime::zero());
    for (std::size_t index = 0; index < delegate->pictures.size(); ++index) {
        const auto& picture = delegate->pictures[index];
        EXPECT_EQ(picture.size, QSize(133, 100));
        EXPECT_EQ(picture.decodedSize, QSize(320, 240));
        EXPECT_EQ(picture.duration, MediaTime(1, 25));
        if (index > 0) {
            EXPECT_EQ(picture.time - delegate->pictures[index - 1].time, MediaTime(1, 25)) << index;
        }
    }
    // The sound starts with the pictures (the source makes both from zero).
    EXPECT_NEAR(delegate->sounds.front().time.seconds(), delegate->pictures.front().time.seconds(), 0.05);
    for (std::size_t index = 0; index < delegate->sounds.size(); ++index) {
        const auto& sound = delegate->sounds[index];
        EXPECT_EQ(sound.sampleRate, 44100);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_EQ(sound.format, CaptureAudioSample::SampleFormat::int16);
        EXPECT_EQ(sound.frameCount(), 1024);
        if (index > 0) {
            EXPECT_EQ(sound.time - delegate->sounds[index - 1].time, MediaTime(1024, 44100)) << index;
        }
    }
}

// 29.97 is timed exactly (1001/30000 s a picture), not at its whole part.
TEST(IPCaptureReaderTest, soundKeepsItsChannelsAndOddRatesKeepTheirOwnTimes)
{
    SKIP_WITHOUT_FFMPEG();
    const struct {
        StreamServer::Transport transport;
        const char* video;
        int channels;
        MediaTime spacing;
    } cases[] = {
        { StreamServer::Transport::srt, "testsrc2=size=320x240:rate=30000/1001", 1, MediaTime(1001, 30000) },
        { StreamServer::Transport::http, "testsrc2=size=320x240:rate=25", 6, MediaTime(1, 25) },
    };
    for (const auto& row : cases) {
        auto stream = withSound(QStringLiteral("48000"), row.channels);
        stream.video = QString::fromLatin1(row.video);
        StreamServer server(row.transport, stream);
        auto reader = openedReader(camera(server.url()));
        ASSERT_TRUE(reader) << row.video;
        auto delegate = std::make_shared<ReaderDelegate>();
        reader->setDelegate(delegate);
        reader->setAudioStreamIndex(0);
        reader->startCapture();
        ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 31 && delegate->soundCount() >= 3; }))
            << delegate->pictureCount() << " pictures, " << delegate->soundCount() << " sound blocks, "
            << reader->audioStreams().size() << " audio streams";
        stopAndWait(*reader, *delegate);
        std::lock_guard lock(delegate->mutex);
        EXPECT_EQ(delegate->sounds.front().channels, row.channels);
        for (std::size_t index = 1; index < delegate->pictures.size(); ++index) {
            const MediaTime step = delegate->pictures[index].time - delegate->pictures[index - 1].time;
            EXPECT_NEAR(step.seconds(), row.spacing.seconds(), 1e-4) << row.video << " " << index;
        }
    }
}

TEST(IPCaptureReaderTest, openingFailuresLeaveNothingOpen)
{
    SKIP_WITHOUT_FFMPEG();
    // Nothing listens there.
    const StreamServer closed(StreamServer::Transport::http, StreamServer::Stream {});
    const QString unused = closed.url();
    const_cast<StreamServer&>(closed).stop();
    auto refused = IPCaptureReader::initWithConnection(camera(unused));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), IPCaptureError::unableToOpenURL);
    EXPECT_EQ(refused.error().localizedDescription(), QStringLiteral("Unable to open the url"));

    StreamServer::Stream soundOnly = withSound(QStringLiteral("48000"), 2);
    soundOnly.withVideo = false;
    StreamServer server(StreamServer::Transport::http, soundOnly);
    std::optional<IPCaptureError> error;
    ASSERT_TRUE(waitUntil([&] {
        auto made = IPCaptureReader::initWithConnection(camera(server.url()));
        if (!made && made.error().code() != IPCaptureError::unableToOpenURL)
            error = made.error().code();
        else
            spinEventLoop(100);
        return error.has_value();
    }));
    EXPECT_EQ(*error, IPCaptureError::noVideoStream);
}

TEST(IPCaptureReaderTest, theChosenStreamsAreTheOnesRead)
{
    SKIP_WITHOUT_FFMPEG();
    // Two pictures (320 × 240 and 160 × 120) and two sounds (mono and stereo).
    StreamServer::Stream stream;
    stream.extraInputs = { QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=160x120:rate=25"), QStringLiteral("-re"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=sample_rate=48000"), QStringLiteral("-map"),
        QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"),
        QStringLiteral("2:a"), QStringLiteral("-map"), QStringLiteral("2:a"), QStringLiteral("-c:a"),
        QStringLiteral("aac"), QStringLiteral("-ac:a:0"), QStringLiteral("1"), QStringLiteral("-ac:a:1"),
        QStringLiteral("2") };
    const struct {
        qint64 selectedVideo;
        std::optional<int> audio;
        QSize size;
        int channels; // 0: no sound read
    } cases[] = {
        { 1, std::nullopt, QSize(160, 120), 0 },
        { 0, 5, QSize(320, 240), 0 },
        { 7, 1, QSize(320, 240), 2 },
    };
    for (const auto& row : cases) {
        StreamServer server(StreamServer::Transport::http, stream);
        auto connection = camera(server.url());
        connection->selectedVideo = row.selectedVideo;
        auto reader = openedReader(connection);
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->videoStreams().size(), 2u);
        ASSERT_EQ(reader->audioStreams().size(), 2u);
        auto delegate = std::make_shared<ReaderDelegate>();
        reader->setDelegate(delegate);
        reader->setAudioStreamIndex(row.audio);
        reader->startCapture();
        ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 30; }));
        if (row.channels > 0) {
            ASSERT_TRUE(waitUntil([&] { return delegate->soundCount() >= 1; }));
        }
        stopAndWait(*reader, *delegate);
        std::lock_guard lock(delegate->mutex);
        EXPECT_EQ(delegate->pictures.front().size, row.size) << row.selectedVideo;
        if (row.channels == 0) {
            EXPECT_TRUE(delegate->sounds.empty());
        } else {
            ASSERT_FALSE(delegate->sounds.empty());
            EXPECT_EQ(delegate->sounds.front().channels, row.channels);
        }
    }
}

TEST(IPCaptureReaderTest, streamsWithBFramesStayStrictlyIncreasing)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer::Stream stream;
    stream.encoding
        = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
              QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"), QStringLiteral("25") };
    StreamServer server(StreamServer::Transport::srt, stream);
    auto reader = openedReader(camera(server.url()));
    ASSERT_TRUE(reader);
    auto delegate = std::make_shared<ReaderDelegate>();
    reader->setDelegate(delegate);
    reader->startCapture();
    ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 60; }));
    stopAndWait(*reader, *delegate);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->dropped, 0);
    for (std::size_t index = 1; index < delegate->pictures.size(); ++index)
        EXPECT_LT(delegate->pictures[index - 1].time, delegate->pictures[index].time) << index;
}

TEST(IPCaptureReaderTest, aSilentCameraIsLostAndReconnectedEveryFiveSeconds)
{
    SKIP_WITHOUT_FFMPEG();
    auto& user = AnsweringAlerts::installed();
    const int questionsBefore = user.count();
    auto clock = std::make_shared<ManualClock>();
    auto server = std::make_unique<StreamServer>(StreamServer::Transport::http, StreamServer::Stream {});
    const QString url = server->url();
    // A manual rate above the detected 25 is asked about at the start and after each reconnection.
    auto reader = openedReader(camera(url, 30.0), clock);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->timeout(), 5.0);
    auto delegate = std::make_shared<ReaderDelegate>();
    reader->setDelegate(delegate);
    reader->startCapture();
    EXPECT_EQ(reader->videoAvgFrameRate(), 30.0);
    EXPECT_EQ(user.count(), questionsBefore + 1);
    ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 5; }));

    // Silence: the loss comes when the clock passes the time-out since the last packet, not before.
    server->pause();
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(1000ms);
        return delegate->count(&ReaderDelegate::losses) == 1;
    }));
    EXPECT_FALSE(reader->isRunning());
    EXPECT_EQ(reader->reconnectAttempts(), 1);
    server.reset();

    // No camera: attempt n fails, attempt n + 1 follows five seconds later.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return clock->pendingCount() == 1; }));
        clock->advance(5000ms);
        ASSERT_TRUE(waitUntil([&] {
            return delegate->logged(QStringLiteral("Lost connection #%1").arg(attempt)) && clock->pendingCount() == 1;
        }));
        EXPECT_TRUE(delegate->logged(QStringLiteral("Trying to reconnect #%1").arg(attempt)));
    }
    for (const auto delay : clock->delays())
        EXPECT_EQ(delay, 5000ms);

    // The camera is back.
    StreamServer again(StreamServer::Transport::http, StreamServer::Stream {});
    const QString againUrl = again.url();
    reader->connection()->url = againUrl;
    const std::size_t before = delegate->pictureCount();
    waitUntil([&] {
        if (clock->pendingCount() == 1)
            clock->advance(5000ms);
        return delegate->count(&ReaderDelegate::reconnects) == 1;
    });
    ASSERT_EQ(delegate->count(&ReaderDelegate::reconnects), 1);
    EXPECT_TRUE(delegate->logged(QStringLiteral("Reconnected")));
    EXPECT_EQ(reader->reconnectAttempts(), 0);
    EXPECT_EQ(user.count(), questionsBefore + 2);
    ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= before + 5; }));
    stopAndWait(*reader, *delegate);
    EXPECT_EQ(delegate->count(&ReaderDelegate::losses), 1);
    // The new connection's pictures go after the time the camera was away (the reader's clock moved 15 s and
    // more), though its stream starts its times at zero again. The pictures still on their way at the silence
    // arrived seconds late by this clock, and may have been left undecoded: the gap reaches back to the last
    // one placed, no further than the clock moved.
    std::lock_guard lock(delegate->mutex);
    const double away = (delegate->pictures[before].time - delegate->pictures[before - 1].time).seconds();
    EXPECT_GE(away, 15.0);
    EXPECT_LE(away, clock->moved() + 1);
}

TEST(IPCaptureReaderTest, stopsEndBlockedReadsAtOnceAndWaitsAtTheNextTick)
{
    SKIP_WITHOUT_FFMPEG();
    auto clock = std::make_shared<ManualClock>();
    {
        StreamServer server(StreamServer::Transport::http, StreamServer::Stream {});
        // Not a structured binding: clang 14 cannot capture those in the lambdas below.
        const auto started = readingReader(server, clock);
        const auto& reader = started.first;
        const auto& delegate = started.second;
        ASSERT_TRUE(reader);
        // A second start of a running reader only runs the pending callback.
        bool again = false;
        reader->setStopCallback([&] { again = true; });
        reader->startCapture();
        EXPECT_TRUE(waitUntil([&] { return again; }));
        EXPECT_TRUE(reader->isRunning());

        // The read blocks on a silent sender and the clock never moves: only the stop can end it.
        server.pause();
        stopAndWait(*reader, *delegate);
        EXPECT_EQ(delegate->count(&ReaderDelegate::losses), 0);
    }
    {
        StreamServer server(StreamServer::Transport::http, StreamServer::Stream {});
        // Not a structured binding: clang 14 cannot capture those in the lambdas below.
        const auto started = readingReader(server, clock);
        const auto& reader = started.first;
        const auto& delegate = started.second;
        ASSERT_TRUE(reader);
        server.stop();
        ASSERT_TRUE(
            waitUntil([&] { return delegate->count(&ReaderDelegate::losses) == 1 && clock->pendingCount() == 1; }));
        bool stopped = false;
        reader->setStopCallback([&] { stopped = true; });
        reader->requestStop();
        spinEventLoop(50);
        EXPECT_FALSE(stopped);
        clock->advance(5000ms);
        EXPECT_TRUE(waitUntil([&] { return stopped; }));
        EXPECT_EQ(delegate->count(&ReaderDelegate::stops), 1);
        EXPECT_FALSE(delegate->logged(QStringLiteral("Trying to reconnect #1")));
    }
}

TEST(IPCaptureReaderTest, aNetworkCameraFeedsItsCaptureEngine)
{
    SKIP_WITHOUT_FFMPEG();
    struct EngineDelegate final : CameraEngineDelegate {
        std::atomic<int> pictures { 0 };
        void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++pictures; }
    };
    StreamServer server(StreamServer::Transport::srt, withSound(QStringLiteral("48000"), 2));
    auto reader = openedReader(camera(server.url()));
    ASSERT_TRUE(reader);
    auto delegate = std::make_shared<EngineDelegate>();
    auto engine = CameraEngine::create(QStringLiteral("Tribune"), CaptureDevice::initWithIPCapture(reader), nullptr,
        VideoWriterSettings {}, std::nullopt, delegate, nullptr, false);
    EXPECT_TRUE(reader->isRunning());
    EXPECT_EQ(engine->frameRate(), 25);
    ASSERT_TRUE(waitUntil([&] { return delegate->pictures.load() >= 10; }));
    std::atomic<bool> stopped { false };
    engine->stopSession([&] { stopped = true; });
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
    EXPECT_EQ(engine->videoDevice(), nullptr);
}

// A camera that drops out again right after it came back: the reader queues "reconnected" on the main thread and
// then tells the loss from its own thread. The engine's last word must be the loss, or the tile shows the camera back
// while it is away.
TEST(IPCaptureReaderTest, aDropOutRightAfterAReconnectionIsToldLast)
{
    SKIP_WITHOUT_FFMPEG();
    struct EngineDelegate final : CameraEngineDelegate {
        std::vector<CameraEngineError> told;
        void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool) override
        {
            told.push_back(error);
        }
    };
    StreamServer server(StreamServer::Transport::srt, StreamServer::Stream {});
    auto reader = openedReader(camera(server.url()));
    ASSERT_TRUE(reader);
    auto delegate = std::make_shared<EngineDelegate>();
    auto engine = CameraEngine::create(QStringLiteral("Tribune"), CaptureDevice::initWithIPCapture(reader), nullptr,
        VideoWriterSettings {}, std::nullopt, delegate, nullptr, false);
    IPCaptureDelegate& asReader = *engine;
    std::thread readerThread([&asReader] {
        runOnMain([&asReader] { asReader.networkReconnected(); });
        asReader.networkConnectionLost(false);
    });
    readerThread.join();
    ASSERT_TRUE(waitUntil([&] { return delegate->told.size() >= 2; }));
    EXPECT_EQ(delegate->told.front(), CameraEngineError::connectionReconnectedIP);
    EXPECT_EQ(delegate->told.back(), CameraEngineError::connectionLostIP);
    std::atomic<bool> stopped { false };
    engine->stopSession([&] { stopped = true; });
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
}

TEST(IPCaptureReaderTest, manyOpenReadStopCyclesLeaveNothingBehind)
{
    SKIP_WITHOUT_FFMPEG();
    const QString file = MediaFixtures::indexedTransportStream();
    ASSERT_FALSE(file.isEmpty());
    // The file ends soon: a reader that got there waits for its reconnection, which the clock's tick ends.
    auto clock = std::make_shared<ManualClock>();
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto made = IPCaptureReader::initWithConnection(camera(file), clock);
        ASSERT_TRUE(made) << cycle;
        auto reader = made.value();
        auto delegate = std::make_shared<ReaderDelegate>();
        reader->setDelegate(delegate);
        reader->startCapture();
        ASSERT_TRUE(waitUntil([&] { return delegate->pictureCount() >= 1; })) << cycle;
        bool stopped = false;
        reader->setStopCallback([&] { stopped = true; });
        reader->requestStop();
        ASSERT_TRUE(waitUntil([&] {
            clock->advance(5000ms);
            return stopped;
        })) << cycle;
    }
}

namespace {

// The camera's own engine, as far as a recording goes: every picture and sound to the writer, one at a time.
struct WriterRecordingDelegate final : IPCaptureDelegate {
    std::mutex mutex;
    std::shared_ptr<VideoWriter> writer;
    // Written pictures of the camera's flash (white, where every other picture is black) once sound came.
    std::atomic<int> flashes { 0 };
    std::atomic<int> reconnects { 0 };
    bool sounded = false;
    void ipCaptureVideo(const CaptureVideoSample& sample) override
    {
        std::lock_guard lock(mutex);
        if (!writer->appendVideoSample(sample))
            return;
        flashes += sounded && qGray(sample.image.pixel(sample.image.width() / 2, sample.image.height() / 2)) > 128;
    }
    void ipCaptureAudio(const CaptureAudioSample& sample) override
    {
        std::lock_guard lock(mutex);
        sounded = true;
        writer->appendAudioSample(sample);
    }
    void logMessage(const QString&) override { }
    void networkFrameDropped() override { }
    void networkConnectionLost(bool) override { }
    void networkReconnected() override { ++reconnects; }
    void networkCaptureStopped() override { }
    // A small preview: the file is encoded from the decoded pictures, whatever size their display copy has.
    QSize previewPictureSize() const override { return { 32, 24 }; }
};

struct NoWriterEvents final : VideoWriterDelegate {
    void writerStarted(const QString&) override { }
    void writerFailed(const QString& error) override { ADD_FAILURE() << error.toStdString(); }
    void frameRateChanged(std::int32_t) override { }
};

// The times of the file's pictures that are white (the camera's flash at each of its whole seconds).
std::vector<double> flashes(const QString& path)
{
    const auto video = recordingprobe::packets(path, QStringLiteral("v:0"));
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf", "scale=8:6,format=gray", "-f",
            "rawvideo", "-" });
    process.waitForFinished(scaledMs(60000));
    const QByteArray bytes = process.readAllStandardOutput();
    std::vector<double> times;
    for (std::size_t index = 0; index < video.size() && qsizetype(index + 1) * 48 <= bytes.size(); ++index) {
        if (quint8(bytes[qsizetype(index) * 48 + 20]) > 128)
            times.push_back(video[index].time);
    }
    return times;
}

} // namespace

// A network camera recorded through a drop-out: it is gone for a while and comes back with its clock at zero.
// Its pictures after the drop-out go after the time it was away, each second's flash keeps its click within
// 40 ms before and after, and a key frame opens every second of the recording. It records until five flashes were
// written with sound on either side of the drop-out, however many pictures a busy machine drops: each has its click
// to be judged by, bar one at each end of a stretch, where the sound may begin after or end before its picture.
TEST(IPCaptureReaderTest, aRecordingKeepsPictureAndSoundTogetherThroughADropOut)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer::Stream stream;
    stream.video = QStringLiteral(
        "color=c=black:size=160x120:rate=25,drawbox=x=0:y=0:w=160:h=120:color=white:t=fill:enable='lt(mod(t,1),0.02)'");
    stream.audio = QStringLiteral("aevalsrc='0.8*sin(2*PI*1000*t)*lt(mod(t,1),0.005)':s=48000");
    stream.channels = 2;
    StreamServer server(StreamServer::Transport::http, stream);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture-1.mov"));
    VideoWriterSettings video { 160, 120, QStringLiteral("avc1") };
    video.allowFrameReordering = false;
    AudioWriterSettings sound;
    sound.formatID = 0x61616320; // 'aac '
    VideoWriter::Options options;
    options.frameCheckTimer = false;
    auto events = std::make_shared<NoWriterEvents>();
    auto delegate = std::make_shared<WriterRecordingDelegate>();
    delegate->writer = VideoWriter::create(path, 25.0, video, sound, events, options);
    auto reader = openedReader(camera(server.url()));
    ASSERT_TRUE(reader);
    reader->setAudioStreamIndex(0);
    reader->setDelegate(delegate);
    reader->startCapture();
    constexpr int flashedSeconds = 5;
    ASSERT_TRUE(waitUntil([&] { return delegate->flashes.load() >= flashedSeconds; }, 60000));
    server.stop();
    spinEventLoop(1000);
    server.start();
    ASSERT_TRUE(waitUntil([&] { return delegate->reconnects.load() == 1; }, 30000));
    const int before = delegate->flashes.load();
    ASSERT_TRUE(waitUntil([&] { return delegate->flashes.load() >= before + flashedSeconds; }, 60000));
    bool stopped = false;
    reader->setStopCallback([&] { stopped = true; });
    reader->requestStop();
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    std::atomic<bool> finished { false };
    {
        std::lock_guard lock(delegate->mutex);
        delegate->writer->finish([&] { finished = true; });
    }
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 60000));
    ASSERT_TRUE(delegate->writer->didComplete());

    const auto pictures = recordingprobe::packets(path, QStringLiteral("v:0"));
    ASSERT_FALSE(pictures.empty());
    // The drop-out: seconds without a camera picture (the reader tries again after five), not the one picture's
    // time a stream clock that took no note of it would leave. The picture before holds them, written again once a
    // second: a run of spacings far wider than a frame.
    double longest = 0;
    double held = 0;
    double resumed = 0; // where the longest run of held pictures ends
    double second = -1;
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        if (index > 0) {
            const double spacing = pictures[index].time - pictures[index - 1].time;
            held = spacing > 0.5 ? held + spacing : 0;
            if (held > longest) {
                longest = held;
                resumed = pictures[index].time;
            }
            EXPECT_LE(spacing, 1.0 + 0.02) << pictures[index].time;
        }
        if (std::floor(pictures[index].time + 1e-6) > second) {
            EXPECT_TRUE(pictures[index].key) << pictures[index].time;
            second = std::floor(pictures[index].time + 1e-6);
        }
    }
    EXPECT_GT(longest, 4.0);
    const auto white = flashes(path);
    const double start = recordingprobe::stream(recordingprobe::probe(path), QStringLiteral("audio"))
                             .value(QStringLiteral("start_time"))
                             .toString()
                             .toDouble();
    const auto samples = recordingprobe::decodedSound(path, 44100);
    std::vector<double> clicks;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        if (std::abs(int(samples[index])) > 8000) {
            clicks.push_back(start + double(index) / 44100);
            index += 44100 / 2;
        }
    }
    // Every written flash is in the file.
    ASSERT_GE(white.size(), std::size_t(2 * flashedSeconds));
    ASSERT_FALSE(clicks.empty());
    int matchedBefore = 0;
    int matchedAfter = 0;
    for (const double click : clicks) {
        const auto nearest = std::min_element(
            white.begin(), white.end(), [&](double a, double b) { return std::abs(a - click) < std::abs(b - click); });
        // A flash is one picture: a second whose picture a busy machine dropped has no flash to judge its click by
        // (a whole second's shift would meet the next flash and cannot be told anyway).
        if (std::abs(*nearest - click) > 0.5)
            continue;
        EXPECT_LE(std::abs(*nearest - click), 0.04) << "click at " << click << ", flash at " << *nearest;
        ++(click < resumed - longest ? matchedBefore : matchedAfter);
    }
    EXPECT_GE(matchedBefore, flashedSeconds - 2);
    EXPECT_GE(matchedAfter, flashedSeconds - 2);
}

// A camera that takes one caller listens again only a moment after its last caller left: a connection it refuses
// meanwhile is asked again for a few seconds, and opens once it listens (an HTTP and an RTMP listener).
TEST(IPCaptureReaderTest, aOneCallerCameraListeningAgainIsAskedAgain)
{
    SKIP_WITHOUT_FFMPEG();
    for (const auto transport : { StreamServer::Transport::http, StreamServer::Transport::rtmp }) {
        StreamServer server(transport, StreamServer::Stream {});
        server.stop();
        std::optional<Expected<std::shared_ptr<IPCaptureReader>, IPCaptureFailure>> opened;
        std::thread opening([&] { opened.emplace(IPCaptureReader::initWithConnection(camera(server.url()))); });
        spinEventLoop(1000);
        server.start();
        opening.join();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(bool(*opened)) << server.url().toStdString();
    }
}
