#include "media/Composition.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

namespace {

using AnglePlacement = PackageFixture;

TEST_F(AnglePlacement, AddedVideosMoveBehindTheLastOneOnlyWhenTheyOverlap)
{
    auto angle = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    auto first = AngleVideo::placeholder(40, 10, 0, 0);
    angle->addVideo(first);
    EXPECT_EQ(first->start, 0); // the first video of an empty angle starts at 0
    auto touching = AngleVideo::placeholder(10, 5, 0, 0);
    angle->addVideo(touching);
    EXPECT_EQ(touching->start, 10);
    auto later = AngleVideo::placeholder(30, 5, 0, 0);
    angle->addVideo(later);
    EXPECT_EQ(later->start, 30);
    auto inside = AngleVideo::placeholder(3, 4, 0, 0);
    angle->addVideo(inside);
    EXPECT_EQ(inside->start, 35); // the end of the last video
    ASSERT_EQ(angle->videos().size(), 4u);
    EXPECT_EQ(angle->videos()[1], touching);
    EXPECT_EQ(inside->angle.lock(), angle);
    EXPECT_EQ(inside->previousVideoInAngle(), later);
    EXPECT_EQ(first->nextVideoInAngle(), touching);

    EXPECT_EQ(angle->video(10), first); // both ends belong to a video
    EXPECT_EQ(angle->video(20), nullptr); // a gap
    EXPECT_EQ(angle->video(39), inside);
    EXPECT_EQ(angle->video(39.5), nullptr);
    EXPECT_EQ(angle->video(-1), nullptr);
}

struct LayoutComposition : PackageFixture {
    void SetUp() override
    {
        PackageFixture::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        addVideoFile(MediaFixtures::mp4WithAudio(), QStringLiteral("sound.mp4"));
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("silent.mp4"));
    }
};

TEST_F(LayoutComposition, OneTrackPerPositionWithThePositionsTrackIDs)
{
    auto angles = Angles::create(false);
    auto cameraA = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    ASSERT_TRUE(cameraA->appendVideoFile(QStringLiteral("sound.mp4")));
    ASSERT_TRUE(cameraA->appendVideoFile(QStringLiteral("silent.mp4")));
    auto cameraB = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid());
    ASSERT_TRUE(cameraB->appendVideoFile(QStringLiteral("sound.mp4")));
    cameraB->videos().front()->start = 1; // starts a second into the project
    angles->append(cameraA);
    angles->append(cameraB);

    const auto& side = angles->layouts()->items[2];
    ASSERT_EQ(side->title, QStringLiteral("2 angles horizontal"));
    EXPECT_EQ(side->videoSize, QSize(320, 240));
    EXPECT_EQ(side->renderSize(), QSize(640, 240));
    EXPECT_EQ(side->highestNominalFrameDuration, MediaTime(100, 2400));
    auto composition = side->composition();
    ASSERT_NE(composition, nullptr);
    auto video = composition->tracks(MediaTrack::Kind::Video);
    auto audio = composition->tracks(MediaTrack::Kind::Audio);
    ASSERT_EQ(video.size(), 2u);
    ASSERT_EQ(audio.size(), 1u); // only the first position carries sound
    EXPECT_EQ(video[0]->trackID(), side->positions[0].videoTrackID);
    EXPECT_EQ(video[1]->trackID(), side->positions[1].videoTrackID);
    EXPECT_EQ(audio[0]->trackID(), side->positions[0].audioTrackID);
    EXPECT_NE(side->positions[0].videoTrackID, side->positions[1].videoTrackID);
    // Angle A plays its two files one after the other, B begins at 1 s: all on the project time axis.
    EXPECT_NEAR(video[0]->duration().seconds(), 4.0, 0.05);
    ASSERT_NE(video[1]->segmentAt(MediaTime(3, 2)), nullptr);
    // The second before B's video shows the empty-angle picture.
    ASSERT_FALSE(video[1]->segmentAt(MediaTime(1, 2))->isEmpty());
    EXPECT_TRUE(video[1]->segmentAt(MediaTime(1, 2))->asset->path().endsWith(QStringLiteral("black.mov")));
    EXPECT_NEAR(video[1]->segmentAt(MediaTime(3, 2))->sourceTime(MediaTime(3, 2)).seconds(), 0.5, 1e-6);

    // The angle's composition is built once and reused until its videos change.
    EXPECT_TRUE(cameraA->hasCachedComposition());
    auto cached = cameraA->composition();
    EXPECT_EQ(cameraA->composition(), cached);
    cameraA->removeVideo(cameraA->videos().back());
    EXPECT_FALSE(cameraA->hasCachedComposition());
    // A now ends at 2 s and is padded to B's end at 3 s.
    EXPECT_NEAR(angles->layouts()->items[0]->composition()->duration().seconds(), 3.0, 0.05);
}

TEST_F(LayoutComposition, TrimmedAndEarlyVideosLeaveOutWhatLiesBeforeZero)
{
    auto angle = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    auto early = AngleVideo::open(QDir(videos).filePath("silent.mp4"), -0.5, 0.25, 0.25, true);
    ASSERT_NE(early, nullptr);
    angle->addVideo(early);
    early->start = -0.5; // placed by hand, as the angle editor does
    angle->dropComposition();
    auto composition = angle->composition();
    ASSERT_NE(composition, nullptr);
    const auto& segments = composition->tracks(MediaTrack::Kind::Video).front()->segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].sourceRange.start().seconds(), 0.75, 1e-6);
    EXPECT_NEAR(segments[0].targetRange.duration().seconds(), 1.0, 0.05);

    AngleLayout empty(QStringLiteral("Nothing"), {});
    EXPECT_EQ(empty.composition(), nullptr);
    EXPECT_EQ(empty.videoSize, QSize(1920, 1080));
}

} // namespace
