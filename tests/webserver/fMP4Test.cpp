/*
 * Runs the transcoder on small generated movies and checks the segments and the end it reports to
 * its delegate. Each test builds a composition, keeps it in a local for as long as the transcoder
 * needs it, and waits until a collector has counted one end. Only then does it read the collected
 * segments, either joined into one movie or one at a time behind the initialization segment, and
 * probe the result with ffmpeg's tools. Compression settings are read right after creation,
 * without waiting for the end.
 */
#include "webserver/fMP4.h"
#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Keeps the segments and the end.
struct SegmentCollector final : fMP4Delegate {
    // Guards the vector while segments arrive. The tests read it without the lock, which relies on
    // no segment being stored after the end is reported.
    std::mutex lock;
    std::vector<QByteArray> segments;
    std::atomic<int> ends { 0 };
    std::atomic<bool> failed { false };
    void storeSegment(const QByteArray& data) override
    {
        std::lock_guard guard(lock);
        segments.push_back(data);
    }
    void transcoderEnded(const fMP4&, bool endedInFailure) override
    {
        // The flag is set before the count goes up, because the tests wait on the count: whoever
        // sees 1 must already see the final flag. In the reverse order a failed run could briefly
        // look like a success.
        failed = endedInFailure;
        ++ends;
    }
};

std::shared_ptr<Composition> compositionOf(const QString& path)
{
    // The caller has to hold the returned pointer until the transcoder has ended.
    return VideoCompilation::initForFiles({ path })->composition;
}

} // namespace

// A movie with sound becomes an initialization segment and two-second media segments that play as one movie.
TEST(fMP4, transcodesIntoSegmentsThatPlay)
{
    SKIP_WITHOUT_FFMPEG();
    const auto composition = compositionOf(MediaFixtures::indexedMp4WithAudio(5));
    ASSERT_TRUE(composition);
    const auto collector = std::make_shared<SegmentCollector>();
    const auto transcoder = fMP4::create(composition, collector);
    EXPECT_EQ(transcoder->videoCompressionSettings().codec, QStringLiteral("avc1"));
    EXPECT_EQ(transcoder->videoCompressionSettings().width, 320);
    EXPECT_EQ(transcoder->audioCompressionSettings().sampleRate, 48000);
    ASSERT_TRUE(waitUntil([&] { return collector->ends.load() == 1; }, 120000)) << "the transcoder's end";
    EXPECT_FALSE(collector->failed);
    // A 5 s source cut every 2 s gives 2 + 2 + 1, so the last segment is a short one.
    ASSERT_EQ(collector->segments.size(), 4u) << "the initialization segment and three of up to 2 s";
    // An MP4 box starts with a four-byte size followed by its four-letter type, so the type is at
    // offset 4.
    EXPECT_EQ(collector->segments.front().mid(4, 4), QByteArray("ftyp"));
    QTemporaryDir folder;
    QFile joined(folder.filePath(QStringLiteral("joined.mp4")));
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly));
    for (const QByteArray& segment : collector->segments) {
        // Compares addresses, not bytes, to leave out just the first element, the initialization
        // segment.
        if (&segment != &collector->segments.front()) {
            EXPECT_EQ(segment.mid(4, 4), QByteArray("moof"));
        }
        joined.write(segment);
    }
    joined.close();
    const auto probed = recordingprobe::probe(joined.fileName());
    EXPECT_EQ(recordingprobe::stream(probed, QStringLiteral("video")).value(QStringLiteral("codec_name")).toString(),
        QStringLiteral("h264"));
    EXPECT_EQ(recordingprobe::stream(probed, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
        QStringLiteral("aac"));
    EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(), 5.0, 0.1);
}

// The sound goes into the segment of the pictures it plays with: it does not run ahead of them into the first
// segments (which would leave the later ones silent when a player seeks there).
TEST(fMP4, eachSegmentCarriesItsOwnSound)
{
    SKIP_WITHOUT_FFMPEG();
    const auto composition = compositionOf(MediaFixtures::indexedMp4WithAudio(8));
    ASSERT_TRUE(composition);
    const auto collector = std::make_shared<SegmentCollector>();
    const auto transcoder = fMP4::create(composition, collector);
    ASSERT_TRUE(waitUntil([&] { return collector->ends.load() == 1; }, 120000)) << "the transcoder's end";
    EXPECT_FALSE(collector->failed);
    ASSERT_EQ(collector->segments.size(), 5u) << "the initialization segment and four of 2 s";
    QTemporaryDir folder;
    const auto lastPacketTime = [](const QString& path, const char* stream) {
        // Packets are listed in stored order, which need not be display order, so the largest time
        // is taken instead of the last one. With no packets the result stays -1, which fails the
        // picture check below.
        const auto probed = recordingprobe::probe(path, { "-select_streams", stream, "-show_entries", "packet=pts_time" });
        double last = -1;
        for (const auto& packet : probed.value(QStringLiteral("packets")).toArray())
            last = std::max(last, packet.toObject().value(QStringLiteral("pts_time")).toString().toDouble());
        return last;
    };
    for (std::size_t index = 1; index < collector->segments.size(); ++index) {
        const QString path = folder.filePath(QStringLiteral("segment-%1.mp4").arg(index));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A media segment has no track descriptions of its own; with the initialization segment in
        // front it can be probed as a movie.
        file.write(collector->segments.front() + collector->segments[index]);
        file.close();
        const double video = lastPacketTime(path, "v:0");
        // The sound may lag (its thread is not held back by the pictures), never lead by more than its pace allows.
        const double audio = lastPacketTime(path, "a:0");
        // Times run on from segment to segment instead of restarting. The last picture starts
        // about 0.04 s before the segment's end: 1.96 for segment 1, 7.96 for segment 4.
        EXPECT_NEAR(video, 2.0 * double(index) - 0.04, 0.05) << "segment " << index;
        EXPECT_LT(audio, video + 1.0) << "segment " << index << " holds no sound of later segments";
    }
}

// The settings follow the source: HEVC stays HEVC, a size of 0 x 0 is encoded at 1280 x 720; without a video
// track the transcoder ends at once with nothing written.
TEST(fMP4, settingsFollowTheSourceAndNoVideoIsAFailure)
{
    SKIP_WITHOUT_FFMPEG();
    const QString hevc = MediaFixtures::generated(QStringLiteral("hevc-1s.mp4"),
        { "-f", "lavfi", "-i", "testsrc=s=320x240:r=24:d=1", "-c:v", "libx265", "-x265-params", "log-level=error",
            "-tag:v", "hvc1" });
    ASSERT_FALSE(hevc.isEmpty());
    const auto collector = std::make_shared<SegmentCollector>();
    // The transcoder holds its asset weakly: its owner keeps it.
    const auto hevcComposition = compositionOf(hevc);
    const auto turned = fMP4::create(hevcComposition, collector);
    EXPECT_EQ(turned->videoCompressionSettings().codec, QStringLiteral("hvc1"));
    // The generated source has pictures only, so this is the rate chosen when there is no sound
    // track to follow.
    EXPECT_EQ(turned->audioCompressionSettings().sampleRate, 44100);
    ASSERT_TRUE(waitUntil([&] { return collector->ends.load() == 1; }, 120000)) << "the HEVC transcoder's end";
    EXPECT_FALSE(collector->failed);
    EXPECT_GE(collector->segments.size(), 2u);

    const auto sized = compositionOf(MediaFixtures::indexedMp4());
    // A default QSize is invalid, with -1 for both sides. The video track stays, so only the
    // missing size leads to 1280 x 720.
    sized->setNaturalSize(QSize());
    const auto unsized = std::make_shared<SegmentCollector>();
    const auto large = fMP4::create(sized, unsized);
    EXPECT_EQ(large->videoCompressionSettings().width, 1280);
    EXPECT_EQ(large->videoCompressionSettings().height, 720);
    // The settings are already checked, so the encoding need not finish. A cancelled run must
    // still report its end, or the wait below would time out.
    large->cancel();
    ASSERT_TRUE(waitUntil([&] { return unsized->ends.load() == 1; }, 120000)) << "the cancelled transcoder's end";
    EXPECT_FALSE(unsized->failed) << "a cancel is no failure";

    const auto empty = std::make_shared<SegmentCollector>();
    // Neither the transcoder nor the composition is kept here; the failure must reach the delegate
    // all the same.
    fMP4::create(std::make_shared<Composition>(), empty);
    ASSERT_TRUE(waitUntil([&] { return empty->ends.load() == 1; })) << "the end without a video track";
    EXPECT_TRUE(empty->failed);
    EXPECT_TRUE(empty->segments.empty());
}
