#include "media/FormatContext.h"
#include "media/MediaAsset.h"
#include "tests/media/MediaFixtures.h"
#include "video/AssetChecks.h"

#include <QFileInfo>

#include <algorithm>

TEST(AssetChecks, KeyFramesAreCountedInTheFirstTenAndAHalfSeconds)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        int seconds;
        int keyFrameInterval; // frames, at 24 fps
        bool issue;
    };
    const Case cases[] = {
        { 20, 48, true }, // every 2 s: 6 key frames in the first 252 samples
        { 20, 24, false }, // every second: 11
        { 10, 48, false }, // not longer than 10.5 s: not checked
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.seconds) + " s, key frame every " + std::to_string(test.keyFrameInterval));
        const QString path = MediaFixtures::keyFramesMp4(test.seconds, test.keyFrameInterval);
        ASSERT_FALSE(path.isEmpty());
        const auto issues = AssetChecks::issues(path);
        const bool reported
            = std::find(issues.begin(), issues.end(), AssetError::videoKeyFrameIssue) != issues.end();
        EXPECT_EQ(reported, test.issue);
        EXPECT_EQ(issues.size(), test.issue ? 1u : 0u);
    }
}

TEST(AssetChecks, KeyFrameCheckOfALongFileReadsOnlyItsStart)
{
    SKIP_WITHOUT_FFMPEG();
    const QString path = MediaFixtures::keyFramesMp4(240, 24);
    ASSERT_FALSE(path.isEmpty());
    auto asset = MediaAsset::load(path);
    ASSERT_TRUE(asset);
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    ASSERT_TRUE(video);
    EXPECT_EQ(AssetChecks::keyFrameSampleCount(*video), 252);
    auto counted = countKeyFrames(path, video->trackID, AssetChecks::keyFrameSampleCount(*video));
    ASSERT_TRUE(counted) << counted.error().what();
    EXPECT_EQ(counted->packets, 252);
    EXPECT_EQ(counted->keyFrames, 11);
    // 10.5 s of a 240 s file, plus what opening it reads.
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(counted->bytesRead, 0);
    EXPECT_LT(counted->bytesRead, size / 8) << counted->bytesRead << " of " << size;
    EXPECT_TRUE(AssetChecks::issues(path, *asset).empty());

    auto missing = countKeyFrames(MediaFixtures::emptyFile(), 0, 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), MediaErrorCode::EmptyFile);
}
