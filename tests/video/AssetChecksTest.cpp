#include "media/AssetInspection.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "video/AssetChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// `seconds` of a small test picture at `rate` with a key frame every `keyInterval` frames, plus the extra
// arguments (audio inputs and codecs), into `name`.
QString clip(const QString& name, const QString& rate, double seconds, int keyInterval, QStringList extra = {})
{
    QStringList arguments { "-f", "lavfi", "-i", QStringLiteral("testsrc=s=96x54:r=%1:d=%2").arg(rate).arg(seconds) };
    arguments += extra;
    arguments += { "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", QString::number(keyInterval),
        "-keyint_min", QString::number(keyInterval), "-sc_threshold", "0" };
    return MediaFixtures::generated(name, arguments);
}

QStringList withAudio(const char* codec, double seconds)
{
    return { "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:d=%1").arg(seconds), "-c:a",
        codec };
}

std::vector<AssetError> checked(const QString& path)
{
    auto issues = AssetChecks::issues(path);
    EXPECT_TRUE(issues) << path.toStdString();
    return issues.value_or(std::vector<AssetError> {});
}

TEST(AssetChecks, TheStepsOnGeneratedFiles)
{
    SKIP_WITHOUT_FFMPEG();
    using Issues = std::vector<AssetError>;
    // A 10 s 25 fps H.264 video with AAC in a file named in upper case passes; 24 fps passes; 23.976 is low.
    EXPECT_EQ(checked(clip("upper.MOV", "25", 10, 25, withAudio("aac", 10))), Issues {});
    EXPECT_EQ(checked(clip("cinema.mp4", "24", 4, 24)), Issues {});
    EXPECT_EQ(checked(clip("film.mp4", "24000/1001", 4, 24)), Issues { AssetError::videoLowFrameRate });
    EXPECT_EQ(checked(clip("slow.mp4", "10", 4, 10)), Issues { AssetError::videoLowFrameRate });
    // Linear PCM is an audio issue, and it comes before the container.
    const Issues pcm = checked(clip("pcm.mkv", "25", 4, 25, withAudio("pcm_s16le", 4)));
    const auto audio = std::find(pcm.begin(), pcm.end(), AssetError::audioIssue);
    const auto container = std::find(pcm.begin(), pcm.end(), AssetError::unknownContainer);
    ASSERT_NE(audio, pcm.end());
    ASSERT_NE(container, pcm.end());
    EXPECT_LT(audio, container);
    EXPECT_EQ(checked(clip("pcm.mov", "25", 4, 25, withAudio("pcm_s16le", 4))), Issues { AssetError::audioIssue });
    // Another codec.
    EXPECT_EQ(checked(MediaFixtures::generated("mjpeg.mov",
                  { "-f", "lavfi", "-i", "testsrc=s=96x54:r=25:d=2", "-c:v", "mjpeg", "-q:v", "5" })),
        Issues { AssetError::unknownCodec });
    // Key frames in the first 10.5 s: a 60 fps 20 s video with one every 2 s has 6, with one every second 11.
    EXPECT_EQ(checked(clip("sparse.mp4", "60", 20, 120)), Issues { AssetError::videoKeyFrameIssue });
    EXPECT_EQ(checked(clip("dense.mp4", "60", 20, 60)), Issues {});
    // Exactly 10.5 s: no key-frame test, even with a single key frame.
    EXPECT_EQ(checked(clip("short.mp4", "24", 10.5, 1000)), Issues {});
    // No video: only the audio and the container are looked at.
    EXPECT_EQ(checked(MediaFixtures::generated("sound.m4a",
                  { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=12", "-c:a", "aac" })),
        Issues { AssetError::unknownContainer });
    // A file that does not open as media: only the first failing property.
    EXPECT_EQ(checked(MediaFixtures::unreadableFile()), Issues { AssetError::notPlayable });
}

TEST(AssetChecks, TheKeyFrameStepReadsOnlyTheFirstTenAndAHalfSeconds)
{
    SKIP_WITHOUT_FFMPEG();
    const QString path = clip("sparse.mp4", "60", 20, 120);
    auto asset = MediaAsset::load(path);
    ASSERT_TRUE(asset);
    const auto counted = countLeadingKeyFrames(path, (*asset)->preferredTrack(MediaTrack::Kind::Video)->trackID, 630);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->samples, 630);
    EXPECT_EQ(counted->keyFrames, 6);
    EXPECT_FALSE(countLeadingKeyFrames(path, 7, 630));
    EXPECT_EQ(formatDescriptionText(*(*asset)->preferredTrack(MediaTrack::Kind::Video)), "vide/avc1");
}

TEST(AssetChecks, AFileThatIsGoneIsNotChecked)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString path = folder.filePath("gone.mp4");
    ASSERT_TRUE(QFile::copy(clip("cinema.mp4", "24", 4, 24), path));
    auto asset = MediaAsset::load(path);
    ASSERT_TRUE(asset);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(AssetChecks::issues(**asset));
    EXPECT_FALSE(AssetChecks::issues(path));

    // The queue holds the asset weakly: released before its turn, not checked either.
    std::atomic<int> calls { 0 };
    std::atomic<bool> checkedAnything { true };
    AssetChecks::checkIssues(std::weak_ptr<const MediaAsset>(), [&](std::optional<std::vector<AssetError>> issues) {
        checkedAnything = issues.has_value();
        ++calls;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(checkedAnything);
}

TEST(FrameDurations, OneFrameOfTheFastestTrackAndTheFallbackWithoutVideo)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        QString path;
        MediaTime expected;
    };
    const std::vector<Case> cases = {
        { clip("cinema.mp4", "24", 4, 24), MediaTime(100, 2400) },
        { clip("film.mp4", "24000/1001", 4, 24), MediaTime(100, 2397) },
        { MediaFixtures::generated("two-rates.mkv",
              { "-f", "lavfi", "-i", "testsrc=s=96x54:r=30:d=2", "-f", "lavfi", "-i", "testsrc=s=96x54:r=60:d=2",
                  "-map", "0", "-map", "1", "-c:v", "libx264", "-preset", "ultrafast" }),
            MediaTime(100, 6000) },
        { MediaFixtures::generated("sound.m4a",
              { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=12", "-c:a", "aac" }),
            MediaTime(1, 25) },
    };
    for (const auto& c : cases) {
        auto asset = MediaAsset::load(c.path);
        ASSERT_TRUE(asset) << c.path.toStdString();
        EXPECT_EQ((*asset)->frameDuration(), c.expected) << c.path.toStdString();
    }
}

} // namespace
