/*
 * Loads generated videos and deliberately bad files through MediaAsset and checks the tracks,
 * durations, rotation and error codes that come back. MediaFixtures supplies the paths; a load
 * gives a result that holds either an asset or an error, so the tests assert on the result before
 * they dereference it. Tests that need an encoded video skip when ffmpeg is absent, while the
 * bad-file test runs without it. The last two tests cover loading with a callback and the reuse of
 * an asset while its file stays unchanged.
 */
#include "MediaFixtures.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

TEST(MediaAsset, DescribesVideoTrack)
{
    // GTEST_SKIP returns from the function it is expanded in, so this has to stand in the test
    // body itself, ahead of the first fixture that needs ffmpeg.
    SKIP_WITHOUT_FFMPEG();
    auto asset = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(asset) << asset.error().what();
    // The fixture has 48 frames at 24 per second, so the duration is exactly 2/1 s and can be
    // compared without a tolerance.
    EXPECT_EQ((*asset)->duration(), MediaTime(2, 1));
    EXPECT_FALSE((*asset)->hasAudio());
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codecName, "h264");
    EXPECT_EQ(video->codecTag, "avc1");
    EXPECT_GT(video->timeBaseDenominator, 0);
    EXPECT_EQ(video->naturalSize, QSize(320, 240));
    EXPECT_EQ(video->rotationDegrees, 0);
    EXPECT_DOUBLE_EQ(video->nominalFrameRate, 24.0);
    EXPECT_EQ(video->minFrameDuration, MediaTime(1, 24));
    EXPECT_EQ(video->timeRange, TimeRange(MediaTime::zero(), MediaTime(2, 1)));
}

TEST(MediaAsset, DescribesAudioTrackAndRotation)
{
    SKIP_WITHOUT_FFMPEG();
    auto withAudio = MediaAsset::load(MediaFixtures::mp4WithAudio());
    ASSERT_TRUE(withAudio) << withAudio.error().what();
    const MediaTrack* audio = (*withAudio)->preferredTrack(MediaTrack::Kind::Audio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codecName, "aac");
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_EQ(audio->channelCount, 2);
    EXPECT_EQ((*withAudio)->tracks(MediaTrack::Kind::Video).size(), 1u);

    auto rotated = MediaAsset::load(MediaFixtures::rotatedMp4());
    ASSERT_TRUE(rotated) << rotated.error().what();
    // FFmpeg releases disagree on the direction the "rotate" tag writes: check for a quarter turn.
    int degrees = (*rotated)->rotationDegrees();
    EXPECT_TRUE(degrees == 90 || degrees == 270) << degrees;
    // The stored picture is 320x240; a quarter turn in either direction swaps the sides, so this
    // check holds for both 90 and 270.
    EXPECT_EQ((*rotated)->preferredTrack(MediaTrack::Kind::Video)->displaySize(), QSize(240, 320));
}

TEST(MediaAsset, TransportStreamStartsAtZero)
{
    SKIP_WITHOUT_FFMPEG();
    auto asset = MediaAsset::load(MediaFixtures::indexedTransportStream());
    ASSERT_TRUE(asset) << asset.error().what();
    EXPECT_EQ((*asset)->formatName(), "mpegts");
    // The container's own clock starts above 0, yet the track's range below has to start at zero:
    // the offset is reported separately and is not left in the track times.
    EXPECT_GT((*asset)->startTimeMicroseconds(), 0);
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->timeRange.start(), MediaTime::zero());
    // The tolerance of 0.05 s is a little more than one frame (1/24 s is about 0.042 s).
    EXPECT_NEAR((*asset)->duration().seconds(), 2.0, 0.05);
}

// Needs no ffmpeg, because the empty and the unreadable file are written directly as bytes. Each
// case checks the exact code and that the message names the file, such as match.mp4 for the first.
TEST(MediaAsset, BadFilesAreErrors)
{
    struct Case {
        QString path;
        MediaErrorCode code;
    };
    const Case cases[] = {
        { QStringLiteral("/nonexistent/folder/match.mp4"), MediaErrorCode::FileNotFound },
        { MediaFixtures::emptyFile(), MediaErrorCode::EmptyFile },
        { MediaFixtures::unreadableFile(), MediaErrorCode::UnreadableFile },
    };
    for (const Case& c : cases) {
        // An empty path means the fixture could not be written, which would otherwise be mistaken
        // for a load error.
        ASSERT_FALSE(c.path.isEmpty());
        auto asset = MediaAsset::load(c.path);
        ASSERT_FALSE(asset) << c.path.toStdString();
        EXPECT_EQ(asset.error().code(), c.code) << c.path.toStdString();
        EXPECT_TRUE(asset.error().localizedDescription().contains(QFileInfo(c.path).fileName()))
            << asset.error().what();
    }
}

TEST(MediaAsset, AVideoCutShortBehindItsIndexIsAnError)
{
    SKIP_WITHOUT_FFMPEG();
    const QString path = MediaFixtures::cutShortMp4();
    ASSERT_FALSE(path.isEmpty());
    auto asset = MediaAsset::load(path);
    // The streamed text is evaluated only when the assertion fails, that is when a value exists,
    // so calling value() here is valid.
    ASSERT_FALSE(asset) << "opened with a duration of " << asset.value()->duration().seconds() << " s";
    EXPECT_EQ(asset.error().code(), MediaErrorCode::FileCutShort);
    // The 2.0 s comes from the index, which survives the cut and still describes the whole video.
    EXPECT_TRUE(asset.error().localizedDescription().contains("of 2.0 s")) << asset.error().what();
    // The whole file of the same layout opens.
    EXPECT_TRUE(MediaAsset::load(MediaFixtures::indexedMp4()));
}

TEST(MediaAsset, LoadsAsynchronouslyWithCompletionOnMainThread)
{
    SKIP_WITHOUT_FFMPEG();
    QString good = MediaFixtures::indexedMp4();
    QString empty = MediaFixtures::emptyFile();
    // The optional tells "not called back yet" from "called back with an error": the wait below
    // tests the optionals, and the later assertions test the results inside them.
    std::optional<MediaAsset::Result> loaded, failed;
    bool onMain = true;
    MediaAsset::loadAsync(good, [&](MediaAsset::Result result) {
        // Accumulated with &&, so a single callback on another thread is enough to fail the check
        // after the wait.
        onMain = onMain && QThread::currentThread() == qApp->thread();
        loaded = std::move(result);
    });
    MediaAsset::loadAsync(empty, [&](MediaAsset::Result result) {
        onMain = onMain && QThread::currentThread() == qApp->thread();
        failed = std::move(result);
    });
    ASSERT_TRUE(waitUntil([&] { return loaded && failed; }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(*loaded);
    EXPECT_EQ((**loaded)->path(), good);
    ASSERT_FALSE(*failed);
    EXPECT_EQ(failed->error().code(), MediaErrorCode::EmptyFile);
}

// An unchanged file is probed once; rewritten in place (same inode) it is probed again, and a file that no longer
// reads is an error rather than what it was.
TEST(MediaAsset, AnUnchangedFileIsProbedOnceAndAChangedOneAgain)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.mp4"));
    // Truncates and refills the file at the same path instead of replacing it. Both QFile objects
    // close when the lambda returns, so the bytes are written out before the next load. An empty
    // source counts as failure because the write must exceed 0 bytes.
    const auto writeFrom = [&path](const QString& source) {
        QFile from(source);
        QFile to(path);
        return from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && to.write(from.readAll()) > 0;
    };
    ASSERT_TRUE(writeFrom(MediaFixtures::indexedMp4()));
    const auto first = MediaAsset::load(path);
    ASSERT_TRUE(first) << first.error().what();
    const auto second = MediaAsset::load(path);
    ASSERT_TRUE(second);
    // Equal pointers show that the second load handed out the same asset and did not build a new
    // one.
    EXPECT_EQ(second->get(), first->get());

    // Three seconds instead of two, so the duration check below can tell the new contents from the
    // old.
    ASSERT_TRUE(writeFrom(MediaFixtures::indexedMp4(3, QSize(320, 240))));
    const auto rewritten = MediaAsset::load(path);
    ASSERT_TRUE(rewritten) << rewritten.error().what();
    // `first` still holds its asset here, so the new one cannot have been given the same address
    // by chance.
    EXPECT_NE(rewritten->get(), first->get());
    EXPECT_EQ((*rewritten)->duration(), MediaTime(3, 1));

    ASSERT_TRUE(writeFrom(MediaFixtures::unreadableFile()));
    EXPECT_FALSE(MediaAsset::load(path));
    // A removed file must fail as well, although this path loaded successfully earlier in the
    // test.
    QFile::remove(path);
    EXPECT_FALSE(MediaAsset::load(path));
}
