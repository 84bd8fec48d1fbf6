/*
 * Checks the text rows shown for a video's file, picture and sound against media with known
 * properties, generated with ffmpeg at test time. Each opened video goes through
 * VideoInformation::of and its rows are compared one by one; a placeholder covers the case without
 * a file, and a composition track joined from two codecs covers the text for mixed formats.
 */
#include "media/Composition.h"
#include "media/CompositionTrack.h"
#include "media/MediaAsset.h"
#include "services/SystemInformation.h"
#include "tests/media/MediaFixtures.h"
#include "video/AngleVideo.h"
#include "video/VideoInformation.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// 2 s of 320x240 H.264 at 25 fps with 5.1 AAC at 48 kHz.
QString sixChannelVideo()
{
    // The silent source never ends by itself, so -t and -shortest bound the file at 2 s. The pixel
    // format is set because testsrc delivers RGB, which x264 would otherwise encode as 4:4:4.
    return MediaFixtures::generated(QStringLiteral("info-320x240-25fps-5.1.mp4"),
        { "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
            "anullsrc=channel_layout=5.1:sample_rate=48000", "-t", "2", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
}

// 1 s of MPEG-4 part 2 video.
QString mpeg4Video()
{
    return MediaFixtures::generated(QStringLiteral("info-mpeg4.mp4"),
        { "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1", "-c:v", "mpeg4" });
}

} // namespace

TEST(VideoInformation, theRowsOfFilesWithKnownFacts)
{
    SKIP_WITHOUT_FFMPEG();
    // File size and bit rate stay empty here since they vary with the encoder; the loop checks
    // them without these values.
    const struct {
        QString path;
        VideoInformation expected;
    } cases[] = {
        { sixChannelVideo(),
            { {}, QStringLiteral("00:00:02.000"), QStringLiteral("vide/avc1"), QStringLiteral("320x240"),
                QStringLiteral("25.00"), {}, QStringLiteral("soun/aac"), QStringLiteral("6 (5.1)"),
                QStringLiteral("48000") } },
        { MediaFixtures::indexedMp4(),
            { {}, QStringLiteral("00:00:02.000"), QStringLiteral("vide/avc1"), QStringLiteral("320x240"),
                QStringLiteral("24.00"), {}, QStringLiteral("No audio"), QStringLiteral("No audio"),
                QStringLiteral("No audio") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto video = AngleVideo::open(c.path, 0, 0, 0, true);
        ASSERT_NE(video, nullptr);
        const VideoInformation shown = VideoInformation::of(*video);
        EXPECT_EQ(shown.fileSize, byteCountDescription(QFileInfo(c.path).size()));
        // Only hours, minutes and seconds are compared: 00:00:02.021 would pass, 00:00:01.999
        // would not.
        EXPECT_EQ(shown.fileDuration.left(8), c.expected.fileDuration.left(8));
        EXPECT_EQ(shown.videoCodec, c.expected.videoCodec);
        EXPECT_EQ(shown.videoDisplaySize, c.expected.videoDisplaySize);
        EXPECT_EQ(shown.videoFPS, c.expected.videoFPS);
        EXPECT_TRUE(shown.videoBitRate.endsWith(QStringLiteral(" Mbit/s"))) << shown.videoBitRate.toStdString();
        EXPECT_EQ(shown.audioCodec, c.expected.audioCodec);
        EXPECT_EQ(shown.audioChannels, c.expected.audioChannels);
        EXPECT_EQ(shown.audioSampleRate, c.expected.audioSampleRate);
    }
}

// A placeholder plays its test picture: the codec comes from that, the picture size from the (missing) file.
TEST(VideoInformation, aPlaceholderHasNoFileSize)
{
    auto placeholder = AngleVideo::placeholder(0, 10, 0, 0);
    ASSERT_NE(placeholder, nullptr);
    const VideoInformation shown = VideoInformation::of(*placeholder);
    EXPECT_EQ(shown.videoDisplaySize, QStringLiteral("0x0"));
    EXPECT_TRUE(shown.videoCodec.startsWith(QStringLiteral("vide/"))) << shown.videoCodec.toStdString();
    EXPECT_EQ(shown.fileSize, byteCountDescription(0));
}

TEST(VideoInformation, aTrackOfTwoFormatsNamesBoth)
{
    SKIP_WITHOUT_FFMPEG();
    auto h264 = MediaAsset::load(MediaFixtures::indexedMp4());
    auto mpeg4 = MediaAsset::load(mpeg4Video());
    ASSERT_TRUE(h264 && mpeg4);
    Composition composition;
    auto track = composition.addTrack(MediaTrack::Kind::Video);
    // Puts the first second of an asset's video at the given time. A failing ASSERT leaves just
    // the lambda, not the test.
    const auto place = [&](const std::shared_ptr<const MediaAsset>& asset, const MediaTime& at) {
        const MediaTrack* source = asset->preferredTrack(MediaTrack::Kind::Video);
        ASSERT_EQ(track->insertTimeRange(TimeRange(MediaTime::zero(), MediaTime(1, 1)), asset, source->trackID, at),
            std::nullopt);
    };
    place(*h264, MediaTime::zero());
    place(*mpeg4, MediaTime(1, 1));
    place(*h264, MediaTime(2, 1));
    // The track runs H.264, MPEG-4, H.264 for a second each; the third piece repeats a format and
    // adds no name.
    EXPECT_EQ(formatDescriptionText(*track), QStringLiteral("vide/avc1,vide/mp4v"));
}
