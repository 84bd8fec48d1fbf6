#include "capture/CameraEngine.h"
#include "capture/CameraEngineDelegate.h"
#include "capture/CaptureDevice.h"
#include "capture/NetworkCameraConnection.h"
#include "media/NetworkStreamReader.h"
#include "platform/Dispatch.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace networkprobe {

QStringList lavfiInput(const QString& source)
{
    return { QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source };
}

// A stream whose container holds two sounds (2 and 6 channels) before its only picture, stream 2.
StreamServer::Stream soundsBeforePicture()
{
    StreamServer::Stream stream;
    stream.withVideo = false;
    stream.extraInputs = lavfiInput(QStringLiteral("sine=frequency=440:sample_rate=48000"))
        + lavfiInput(QStringLiteral("sine=frequency=220:sample_rate=48000"))
        + lavfiInput(QStringLiteral("testsrc2=size=320x240:rate=25"))
        + QStringList { QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:a"),
              QStringLiteral("-map"), QStringLiteral("2:v"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
              QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25"),
              QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-ac:a:0"), QStringLiteral("2"),
              QStringLiteral("-ac:a:1"), QStringLiteral("6") };
    return stream;
}

std::shared_ptr<NetworkCameraConnection> probedCamera(const QString& url)
{
    return std::make_shared<NetworkCameraConnection>(QStringLiteral("Tribune"), url, std::nullopt);
}

// One probe of a server that listens already (StreamServer waits for it); true once the streams were read. A
// second probe would find the one-client server gone.
bool probeAndRead(NetworkCameraConnection& connection)
{
    std::optional<bool> read;
    connection.probe([&](bool done) { read = done; });
    return waitUntil([&] { return read.has_value(); }) && *read;
}

// What the engines of a connection tell their owner.
struct EngineReports final : CameraEngineDelegate {
    std::atomic<int> pictures { 0 };
    std::atomic<int> soundLevels { 0 };
    std::atomic<int> updates { 0 };
    QString lastName;
    std::optional<QString> lastError;
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++pictures; }
    void cameraEngineAudioLevel(CameraEngine&, int, float) override { ++soundLevels; }
    void cameraEngineConnection(CameraEngine&, const QString& name, int, const std::optional<QString>& error, double,
        double) override
    {
        lastName = name;
        lastError = error;
        ++updates;
    }
};

// Starts the connection's engine and waits for its completion; the error text, if any.
std::optional<QString> startEngineAndWait(NetworkCameraConnection& connection, std::shared_ptr<CameraEngineDelegate> delegate)
{
    std::optional<std::optional<QString>> result;
    connection.startCameraEngine(std::move(delegate), [&](const std::optional<QString>& error) { result = error; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(QStringLiteral("no completion"));
}

// The result of one form apply.
std::optional<bool> applyForm(NetworkCameraConnection& connection, const QString& name, const QString& url,
    qint64 video = 0, std::optional<double> fps = std::nullopt, std::optional<qint64> audio = 0)
{
    std::optional<bool> result;
    connection.updateConnection(connection.uniqueID, name, url, video, fps, audio, [&](bool probed) { result = probed; });
    waitUntil([&] { return result.has_value(); });
    return result;
}

} // namespace networkprobe

using namespace networkprobe;

TEST(NetworkCameraProbeTest, aProbeListsTheContainersStreamsOverSrtAndHttp)
{
    SKIP_WITHOUT_FFMPEG();
    for (const auto transport : { StreamServer::Transport::srt, StreamServer::Transport::http }) {
        SCOPED_TRACE(transport == StreamServer::Transport::srt ? "srt" : "http");
        StreamServer server(transport, soundsBeforePicture());
        auto connection = probedCamera(server.url());
        ASSERT_TRUE(probeAndRead(*connection));
        ASSERT_EQ(connection->videoStreams.size(), 1u);
        const auto& video = connection->videoStreams.front();
        EXPECT_EQ(video.index, 2);
        EXPECT_EQ(video.width, 320);
        EXPECT_EQ(video.height, 240);
        EXPECT_EQ(NetworkStreamReader::codecName(video.codec), QStringLiteral("h264"));
        ASSERT_EQ(connection->audioStreams.size(), 2u);
        EXPECT_EQ(connection->audioStreams[0].channels, 2);
        EXPECT_EQ(connection->audioStreams[1].channels, 6);
        EXPECT_EQ(NetworkStreamReader::codecName(connection->audioStreams[1].codec), QStringLiteral("aac"));
        EXPECT_EQ(connection->error, std::nullopt);
    }
}

TEST(NetworkCameraProbeTest, theSecondAudioStreamRecordsItsSixChannels)
{
    SKIP_WITHOUT_FFMPEG();
    // The server serves one client: the engine's start lists the streams itself.
    StreamServer server(StreamServer::Transport::srt, soundsBeforePicture());
    auto connection = probedCamera(server.url());
    connection->selectedAudio = 2;
    auto reports = std::make_shared<EngineReports>();
    ASSERT_EQ(startEngineAndWait(*connection, reports), std::nullopt);
    EXPECT_EQ(connection->enabledAudioChannels(), 6);
    const auto engine = connection->cameraEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->enabledAudioChannels(), 6);
    EXPECT_EQ(connection->inputSize(), QSizeF(320, 240));
    ASSERT_TRUE(waitUntil([&] { return reports->pictures.load() >= 5; }));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("videos/capture-1.mov"));
    std::atomic<bool> armed { false };
    engine->prepareRecording(path, [&] { armed = true; });
    ASSERT_TRUE(waitUntil([&] { return armed.load(); }));
    // Two seconds of the stream's 25 pictures a second, not only of the clock: a recording under a second of
    // video is discarded, and a loaded machine's stream may run behind the clock. Its sound too: on a loaded
    // machine the stream's sound may come well after its pictures.
    const int picturesAtStart = reports->pictures.load();
    const int soundAtStart = reports->soundLevels.load();
    ASSERT_TRUE(waitUntil([&] {
        return engine->captureDuration().seconds() >= 2.0 && reports->pictures.load() >= picturesAtStart + 50
            && reports->soundLevels.load() >= soundAtStart + 12;
    }));
    std::atomic<bool> finished { false };
    engine->stopRecording([&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    connection->stopCameraEngine();

    const auto sound = recordingprobe::stream(recordingprobe::probe(path), QStringLiteral("audio"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 6);
}

// Stopped while its start still opens the camera: the start stops the engine it made and lets the camera go, so
// that a start after it reads the camera.
TEST(NetworkCameraProbeTest, aStopWhileTheEngineStartsLeavesNoEngineRunning)
{
    SKIP_WITHOUT_FFMPEG();
    // A camera of one caller at a time, as most are.
    StreamServer server(StreamServer::Transport::http, StreamServer::Stream {});
    server.listenAgain();
    auto connection = probedCamera(server.url());
    std::optional<std::optional<QString>> started;
    connection->startCameraEngine(std::make_shared<EngineReports>(), [&](const auto& error) { started = error; });
    connection->stopCameraEngine();
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    EXPECT_EQ(connection->cameraEngine(), nullptr);

    auto reports = std::make_shared<EngineReports>();
    ASSERT_EQ(startEngineAndWait(*connection, reports), std::nullopt);
    ASSERT_TRUE(connection->cameraEngine());
    EXPECT_TRUE(waitUntil([&] { return reports->pictures.load() >= 3; }));
    connection->stopCameraEngine();
}

// The tiles stop an engine whose pictures reach them while it is not its connection's, and with it the reader:
// an engine that had just started reading its camera ended it before its tile showed it, so the camera's going
// away later was never told. Every picture an engine sends comes from the connection's engine.
TEST(NetworkCameraProbeTest, anEngineSendsPicturesOnlyOnceItIsTheConnections)
{
    SKIP_WITHOUT_FFMPEG();
    struct Owned final : CameraEngineDelegate {
        std::weak_ptr<NetworkCameraConnection> connection;
        std::atomic<int> pictures { 0 };
        std::atomic<int> strays { 0 };
        void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample&) override
        {
            const auto owner = connection.lock();
            if (!owner || owner->cameraEngine().get() != &engine)
                ++strays;
            ++pictures;
        }
    };
    StreamServer server(StreamServer::Transport::http, StreamServer::Stream {});
    server.listenAgain();
    auto connection = probedCamera(server.url());
    auto reports = std::make_shared<Owned>();
    reports->connection = connection;
    ASSERT_EQ(startEngineAndWait(*connection, reports), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return reports->pictures.load() >= 3; }));
    EXPECT_EQ(reports->strays.load(), 0);
    connection->stopCameraEngine();
}

TEST(NetworkCameraProbeTest, anUnopenableAddressGivesItsErrorAndTheLaterServerIsRead)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer server(StreamServer::Transport::http, StreamServer::Stream {});
    server.stop();
    auto connection = probedCamera(server.url());
    auto reports = std::make_shared<EngineReports>();
    EXPECT_EQ(startEngineAndWait(*connection, reports), QStringLiteral("Unable to open the url"));
    EXPECT_EQ(connection->error, QStringLiteral("Unable to open the url"));
    EXPECT_EQ(connection->cameraEngine(), nullptr);
    EXPECT_EQ(connection->inputSize(), QSizeF(1920, 1080));

    server.start();
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(startEngineAndWait(*connection, reports), std::nullopt);
    EXPECT_EQ(connection->error, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return reports->pictures.load() >= 5; }));
    connection->stopCameraEngine();
}

TEST(NetworkCameraProbeTest, applyingTheFormProbesOnlyANewAddress)
{
    SKIP_WITHOUT_FFMPEG();
    // Each server serves one client, as ffmpeg's listeners do.
    StreamServer first(StreamServer::Transport::srt, StreamServer::Stream {});
    auto connection = probedCamera(first.url());
    auto reports = std::make_shared<EngineReports>();
    ASSERT_EQ(startEngineAndWait(*connection, reports), std::nullopt);
    const auto running = connection->cameraEngine();
    ASSERT_TRUE(running);

    // Nothing changed: nothing happens.
    EXPECT_EQ(applyForm(*connection, QStringLiteral("Tribune"), first.url()), false);
    EXPECT_EQ(connection->cameraEngine(), running);
    EXPECT_EQ(reports->updates.load(), 0);

    // The same address with another name: the engine restarts under the new name, without a probe, on the
    // connection it has (the camera takes one caller).
    const auto reader = connection->captureDevice()->deviceIP;
    EXPECT_EQ(applyForm(*connection, QStringLiteral("Main stand"), first.url()), false);
    ASSERT_TRUE(waitUntil([&] { return reports->updates.load() >= 1; }));
    EXPECT_EQ(reports->lastName, QStringLiteral("Main stand"));
    EXPECT_EQ(connection->captureDevice()->deviceIP, reader);
    EXPECT_NE(connection->cameraEngine(), running);

    // A new address is read before the engine restarts on it.
    StreamServer::Stream wide;
    wide.video = QStringLiteral("testsrc2=size=640x360:rate=25");
    StreamServer second(StreamServer::Transport::srt, wide);
    ASSERT_EQ(applyForm(*connection, QStringLiteral("Main stand"), second.url(), 0, 25.0), true);
    ASSERT_EQ(connection->videoStreams.size(), 1u);
    EXPECT_EQ(connection->videoStreams.front().width, 640);
    EXPECT_TRUE(waitUntil([&] { return reports->updates.load() >= 2; }));

    // Exactly "rtsp://" is not read.
    EXPECT_EQ(applyForm(*connection, QStringLiteral("Main stand"), QStringLiteral("rtsp://")), false);
    EXPECT_EQ(connection->url, QStringLiteral("rtsp://"));
    EXPECT_EQ(connection->videoStreams.front().width, 640);
    connection->stopCameraEngine();
}

TEST(NetworkCameraProbeTest, aNewAddressThatCannotBeOpenedKeepsTheValuesAndItsError)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer closed(StreamServer::Transport::http, StreamServer::Stream {});
    closed.stop();
    auto connection = probedCamera(QStringLiteral("srt://127.0.0.1:9"));
    EXPECT_EQ(applyForm(*connection, QStringLiteral("Roof"), closed.url(), 0, std::nullopt, 1), false);
    EXPECT_EQ(connection->url, closed.url());
    EXPECT_EQ(connection->name, QStringLiteral("Roof"));
    EXPECT_EQ(connection->selectedAudio, 1);
    EXPECT_EQ(connection->error, QStringLiteral("Unable to open the url"));
}

TEST(NetworkCameraProbeTest, localFilesAndMetaProtocolsAreNeverOpened)
{
    auto connection = probedCamera(QStringLiteral("srt://127.0.0.1:9"));
    for (const char* address : { "file:/etc/passwd", "concat:/etc/passwd|/etc/hosts", "/etc/passwd" }) {
        EXPECT_EQ(applyForm(*connection, QStringLiteral("Roof"), QString::fromLatin1(address)), false) << address;
        EXPECT_EQ(connection->url, QStringLiteral("srt://127.0.0.1:9"));
        EXPECT_EQ(connection->error, NetworkCameraConnection::addressRefusal(QString::fromLatin1(address)));
        EXPECT_TRUE(connection->error.has_value());
    }
    // Nor does an engine start open one.
    connection->url = QStringLiteral("concat:/etc/passwd|/etc/hosts");
    std::optional<std::optional<QString>> started;
    connection->startCameraEngine(std::make_shared<EngineReports>(), [&](const auto& error) { started = error; });
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    EXPECT_EQ(*started, NetworkCameraConnection::addressRefusal(connection->url));
}

TEST(NetworkCameraProbeTest, aLaterProbeEndsTheEarlierOne)
{
    SKIP_WITHOUT_FFMPEG();
    // Takes the connection and says nothing: a read of it waits until it is ended.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    StreamServer live(StreamServer::Transport::srt, StreamServer::Stream {});
    auto connection = probedCamera(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    std::optional<bool> slow;
    connection->probe([&](bool read) { slow = read; });
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

    connection->url = live.url();
    ASSERT_TRUE(probeAndRead(*connection));
    ASSERT_TRUE(waitUntil([&] { return slow.has_value(); }));
    EXPECT_EQ(slow, false);
    ASSERT_EQ(connection->videoStreams.size(), 1u);
    EXPECT_EQ(connection->videoStreams.front().width, 320);
    EXPECT_EQ(connection->error, std::nullopt);
}
