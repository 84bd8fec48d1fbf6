#include "media/NetworkStreamReader.h"

#include "tests/capture/StreamServer.h"
#include "tests/media/MediaFixtures.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Opened {
    std::unique_ptr<NetworkStreamReader> reader;
    std::optional<NetworkStreamFailure> failure;
};

Opened openTimed(const QString& url)
{
    auto result = NetworkStreamReader::open(url, {});
    Opened opened;
    if (result)
        opened.reader = std::move(result.value());
    else
        opened.failure = result.error();
    return opened;
}

// Reads until a picture comes out of the decoder; false when the stream ends first.
bool decodesAPicture(NetworkStreamReader& reader)
{
    const auto& video = reader.videoStreams().front();
    if (reader.openDecoders(video.index, std::nullopt))
        return false;
    for (int packets = 0; packets < 2000; ++packets) {
        const auto kind = reader.readPacket();
        if (kind == NetworkStreamReader::PacketKind::failed)
            return false;
        if (kind == NetworkStreamReader::PacketKind::video
            && reader.decodeVideo([](std::int64_t) { return true; }).kind == NetworkStreamReader::Picture::Kind::picture)
            return true;
    }
    return false;
}

} // namespace

// Every kind of network camera an analyst plugs in opens as a client, lists its picture and sound and decodes;
// RTMP in particular is called, not listened for.
TEST(NetworkStreamReaderKinds, eachProtocolOpensAsAClientAndDecodes)
{
    SKIP_WITHOUT_FFMPEG();
    for (const auto transport : { StreamServer::Transport::http, StreamServer::Transport::srt,
             StreamServer::Transport::rtmp, StreamServer::Transport::rtsp }) {
        StreamServer::Stream stream = StreamServer::matchCamera(320, 180, 25);
        stream.seconds = 60;
        StreamServer camera(transport, stream);
        SCOPED_TRACE(camera.url().toStdString());
        const Opened opened = openTimed(camera.url());
        ASSERT_TRUE(opened.reader) << int(opened.failure.value_or(NetworkStreamFailure::noStreamInfo));
        ASSERT_EQ(opened.reader->videoStreams().size(), 1u);
        EXPECT_EQ(opened.reader->videoStreams().front().width, 320);
        EXPECT_EQ(opened.reader->audioStreams().size(), 1u);
        EXPECT_TRUE(decodesAPicture(*opened.reader));
    }
}

// An RTSP camera's server holds the port its sender streams to from its start to its end, also while no client
// watches: a program beside that binds it (a sender's local end, or another camera's server, which shares its port)
// is refused, where it would have left the camera without pictures for good; each client's session gets pictures.
TEST(NetworkStreamReaderKinds, anRtspCameraKeepsItsStreamPortBetweenClients)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer::Stream stream = StreamServer::matchCamera(320, 180, 25);
    stream.seconds = 60;
    StreamServer camera(StreamServer::Transport::rtsp, stream);
    ASSERT_NE(camera.streamPort(), 0);
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        for (const auto mode : { QUdpSocket::DontShareAddress, QUdpSocket::ShareAddress }) {
            QUdpSocket beside;
            EXPECT_FALSE(
                beside.bind(QHostAddress::LocalHost, camera.streamPort(), mode | QUdpSocket::ReuseAddressHint));
        }
        const Opened opened = openTimed(camera.url());
        ASSERT_TRUE(opened.reader) << int(opened.failure.value_or(NetworkStreamFailure::noStreamInfo));
        EXPECT_TRUE(decodesAPicture(*opened.reader));
    }
}

// Where nobody answers, the open fails soon with `unableToOpen`; a camera that takes one caller refuses a second
// one while the first holds it, which is why a camera's source keeps a single connection.
TEST(NetworkStreamReaderKinds, aWrongPortOrABusyCameraIsRefused)
{
    SKIP_WITHOUT_FFMPEG();
    {
        StreamServer closed(StreamServer::Transport::http, StreamServer::Stream {});
        const quint16 unused = closed.port();
        closed.stop();
        for (const QString& url : { QStringLiteral("http://127.0.0.1:%1/").arg(unused),
                 QStringLiteral("rtmp://127.0.0.1:%1/live/camera").arg(unused),
                 QStringLiteral("rtsp://127.0.0.1:%1/camera").arg(unused),
                 QStringLiteral("srt://127.0.0.1:%1").arg(unused) }) {
            SCOPED_TRACE(url.toStdString());
            // The open gives up (within the read time-out, not FFmpeg's endless default): it ends while the test
            // waits, on a thread of its own.
            Opened opened;
            std::atomic<bool> ended = false;
            std::thread opening([&] {
                opened = openTimed(url);
                ended = true;
            });
            const bool gaveUp = waitUntil([&] { return ended.load(); }, 30000);
            opening.join();
            EXPECT_TRUE(gaveUp);
            EXPECT_FALSE(opened.reader);
            EXPECT_EQ(opened.failure, NetworkStreamFailure::unableToOpen);
        }
    }
    StreamServer camera(StreamServer::Transport::srt, StreamServer::Stream {});
    const Opened first = openTimed(camera.url());
    ASSERT_TRUE(first.reader);
    const Opened second = openTimed(camera.url());
    EXPECT_FALSE(second.reader);
    EXPECT_EQ(second.failure, NetworkStreamFailure::unableToOpen);
    EXPECT_TRUE(decodesAPicture(*first.reader));
}
