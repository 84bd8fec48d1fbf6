#include "media/NetworkStreamReader.h"

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>

namespace {

constexpr double unknownRate = std::numeric_limits<double>::quiet_NaN();

} // namespace

// One thread up to 1080p at 30 pictures a second (1080p is coded as 1088 lines); the frame threads for anything
// larger, faster or of unknown rate, never more than four and never more than one on a single core.
TEST(NetworkStreamDecoderThreads, oneThreadUpTo1080pAt30)
{
    struct Case {
        int width, height;
        double rate;
        int cores, threads;
    };
    for (const Case& c : {
             Case { 1920, 1080, 30, 2, 1 },
             Case { 1920, 1088, 30, 16, 1 },
             Case { 1280, 720, 60, 2, 1 },
             Case { 640, 360, 25, 8, 1 },
             Case { 1920, 1080, 50, 2, 3 },
             Case { 1920, 1080, 60, 8, 4 },
             Case { 3840, 2160, 30, 3, 4 },
             Case { 3840, 2160, 30, 1, 1 },
             Case { 1280, 720, unknownRate, 2, 3 },
             Case { 1280, 720, 0, 2, 3 },
             Case { 0, 0, 30, 2, 3 },
         }) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.rate << " on " << c.cores);
        EXPECT_EQ(NetworkStreamReader::decoderThreads(c.width, c.height, c.rate, c.cores), c.threads);
    }
}

// A camera's stream decodes on one thread, which holds no picture back: a reader that fell behind loses none to
// the decoder when it skips, and its pictures come again from the next key frame.
TEST(NetworkStreamDecoderThreads, oneThreadHoldsNoPictureBack)
{
    SKIP_WITHOUT_FFMPEG();
    const QString path = MediaFixtures::generated(QStringLiteral("decoder-threads-320x240.ts"),
        { "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "4", "-c:v", "libx264", "-preset", "ultrafast",
            "-g", "25", "-f", "mpegts" });
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto opened = NetworkStreamReader::openBytes(file.readAll(), "mpegts");
    ASSERT_TRUE(opened);
    NetworkStreamReader& reader = *opened.value();
    ASSERT_FALSE(reader.openDecoders(reader.videoStreams().front().index, std::nullopt));
    EXPECT_EQ(reader.videoDecoderThreads(), 1);

    // Each packet taken gives its picture out at once.
    const auto decode = [&](int packets, bool fromKey) {
        int pictures = 0;
        bool started = !fromKey;
        for (int taken = 0; taken < packets;) {
            const auto kind = reader.readPacket();
            if (kind == NetworkStreamReader::PacketKind::failed)
                break;
            if (kind != NetworkStreamReader::PacketKind::video)
                continue;
            started = started || reader.videoPacketIsKey();
            if (!started)
                continue;
            ++taken;
            if (reader.decodeVideo([](std::int64_t) { return true; }, QSize(160, 120)).kind
                == NetworkStreamReader::Picture::Kind::picture)
                ++pictures;
        }
        return pictures;
    };
    EXPECT_EQ(decode(10, false), 10);
    EXPECT_EQ(reader.discardDecodingVideo(), 0);
    EXPECT_EQ(decode(20, true), 20);
}
