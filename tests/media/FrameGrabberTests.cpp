#include "MediaFixtures.h"
#include "media/FrameGrabber.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::unique_ptr<FrameGrabber> openGrabber(const QString& path, FrameGrabber::Options options = {})
{
    auto grabber = FrameGrabber::open(path, options);
    EXPECT_TRUE(grabber) << (grabber ? "" : grabber.error().what());
    return grabber ? std::move(grabber).value() : nullptr;
}

MediaTime frameStart(int index)
{
    return MediaTime(index, MediaFixtures::frameRate);
}

// Expects `result` to be frame `index` of a 24 fps fixture, read from its pixels.
void expectFrame(const FrameGrabber::Result& result, int index)
{
    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(MediaFixtures::frameIndex(result->image), index) << "asked for frame " << index;
    EXPECT_EQ(result->time, frameStart(index));
}

struct FixtureFile {
    const char* name;
    QString (*make)();
};
const FixtureFile constantRateFiles[] = {
    { "mp4", &MediaFixtures::indexedMp4 },
    { "mpegts", &MediaFixtures::indexedTransportStream },
};

} // namespace

TEST(FrameGrabber, ExactFrameAtRandomTimesIncludingBothEnds)
{
    SKIP_WITHOUT_FFMPEG();
    for (const FixtureFile& file : constantRateFiles) {
        SCOPED_TRACE(file.name);
        auto grabber = openGrabber(file.make());
        ASSERT_TRUE(grabber);

        std::vector<int> targets { 0 };
        for (int i = MediaFixtures::frameCount - 10; i < MediaFixtures::frameCount; ++i)
            targets.push_back(i);
        std::mt19937 random(7);
        for (int i = 0; i < 30; ++i)
            targets.push_back(int(random() % MediaFixtures::frameCount));
        std::shuffle(targets.begin(), targets.end(), random);
        targets.push_back(0); // back to the start after the end

        const MediaTime microsecond(1, 1000000);
        for (int index : targets) {
            // The start of the frame, its middle and just before the next frame all give it.
            expectFrame(grabber->frameAt(frameStart(index)), index);
            expectFrame(grabber->frameAt(frameStart(index) + MediaTime(1, 48)), index);
            expectFrame(grabber->frameAt(frameStart(index + 1) - microsecond), index);
        }
        // Past the end: the last frame, never nothing.
        expectFrame(grabber->frameAt(MediaTime(10, 1)), MediaFixtures::frameCount - 1);
    }
}

TEST(FrameGrabber, StepsForwardAndBackAcrossKeyFrames)
{
    SKIP_WITHOUT_FFMPEG();
    // The default ring holds the whole file; a tiny one forces refills on every step back, which the
    // backward prefetch serves from its second decoder.
    const int64_t cacheSizes[] = { int64_t(256) << 20, 1 };
    for (const FixtureFile& file : constantRateFiles) {
        for (int64_t cacheBytes : cacheSizes) {
            for (bool prefetch : { false, true }) {
                SCOPED_TRACE(
                    std::string(file.name) + " cache " + std::to_string(cacheBytes) + (prefetch ? " prefetch" : ""));
                FrameGrabber::Options options;
                options.cacheBytes = cacheBytes;
                options.prefetchesBackward = prefetch;
                auto grabber = openGrabber(file.make(), options);
                ASSERT_TRUE(grabber);

                expectFrame(grabber->nextFrame(), 0); // nothing asked yet: the first frame
                expectFrame(grabber->frameAt(frameStart(20)), 20);
                for (int index = 21; index < MediaFixtures::frameCount; ++index)
                    expectFrame(grabber->nextFrame(), index);
                expectFrame(grabber->nextFrame(), MediaFixtures::frameCount - 1); // stays at the end
                for (int index = MediaFixtures::frameCount - 2; index >= 0; --index)
                    expectFrame(grabber->previousFrame(), index);
                expectFrame(grabber->previousFrame(), 0); // stays at the start
                expectFrame(grabber->nextFrame(), 1);
            }
        }
    }
}

TEST(FrameGrabber, StepsBackRightAfterJumps)
{
    SKIP_WITHOUT_FFMPEG();
    // After an exact seek the ring holds only some frames before the target: the steps back go on past
    // them, across key frames, exactly; with a tiny ring too, with and without the backward prefetch.
    for (int64_t cacheBytes : { int64_t(256) << 20, int64_t(1) }) {
        for (bool prefetch : { false, true }) {
            SCOPED_TRACE(std::to_string(cacheBytes) + (prefetch ? " prefetch" : ""));
            FrameGrabber::Options options;
            options.cacheBytes = cacheBytes;
            options.prefetchesBackward = prefetch;
            auto grabber = openGrabber(MediaFixtures::indexedMp4(), options);
            ASSERT_TRUE(grabber);
            for (int target : { 40, 13, 47, 30 }) {
                expectFrame(grabber->frameAt(frameStart(target) + MediaTime(1, 100)), target);
                for (int index = target - 1; index >= std::max(0, target - 16); --index)
                    expectFrame(grabber->previousFrame(), index);
            }
        }
    }
}

TEST(FrameGrabber, VariableFrameRateUsesTimestamps)
{
    SKIP_WITHOUT_FFMPEG();
    auto grabber = openGrabber(MediaFixtures::variableFrameRateMp4());
    ASSERT_TRUE(grabber);
    for (int index : { 0, 23, 24, 25, 40, 46, 47, 30, 10, 35 }) {
        MediaTime start = MediaFixtures::variableFrameTime(index);
        for (MediaTime time : { start, start + MediaTime(1, 30) }) {
            auto frame = grabber->frameAt(time);
            ASSERT_TRUE(frame) << frame.error().what();
            EXPECT_EQ(MediaFixtures::frameIndex(frame->image), index) << "at " << time;
            EXPECT_EQ(frame->time, start);
            if (index + 1 < MediaFixtures::frameCount) {
                EXPECT_EQ(frame->duration, MediaFixtures::variableFrameTime(index + 1) - start);
            }
        }
    }
    grabber->frameAt(MediaFixtures::variableFrameTime(22)).value();
    for (int index = 23; index < 30; ++index) {
        auto frame = grabber->nextFrame();
        ASSERT_TRUE(frame) << frame.error().what();
        EXPECT_EQ(MediaFixtures::frameIndex(frame->image), index);
        EXPECT_EQ(frame->time, MediaFixtures::variableFrameTime(index));
    }
}

TEST(FrameGrabber, ScalesIntoRequestedSize)
{
    SKIP_WITHOUT_FFMPEG();
    FrameGrabber::Options options;
    options.maximumSize = QSize(160, 160);
    auto grabber = openGrabber(MediaFixtures::indexedMp4(), options);
    ASSERT_TRUE(grabber);
    auto small = grabber->frameAt(frameStart(13));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->image.size(), QSize(160, 120));
    EXPECT_EQ(small->image.format(), QImage::Format_RGB32);
    EXPECT_EQ(MediaFixtures::frameIndex(small->image), 13);

    grabber->setMaximumSize({});
    EXPECT_EQ(grabber->frameAt(frameStart(13))->image.size(), QSize(320, 240));

    // A turned video comes out as shown, and fits the maximum as shown.
    auto rotated = openGrabber(MediaFixtures::rotatedMp4(), options);
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->frameAt(frameStart(13))->image.size(), QSize(120, 160));
    options.appliesRotation = false;
    options.maximumSize = {};
    auto unturned = openGrabber(MediaFixtures::rotatedMp4(), options);
    ASSERT_TRUE(unturned);
    auto plain = unturned->frameAt(frameStart(13));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->image.size(), QSize(320, 240));
    EXPECT_EQ(MediaFixtures::frameIndex(plain->image), 13);
}

TEST(FrameGrabber, ErrorsAreValues)
{
    SKIP_WITHOUT_FFMPEG();
    auto empty = FrameGrabber::open(MediaFixtures::emptyFile());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code(), MediaErrorCode::EmptyFile);
    auto unreadable = FrameGrabber::open(MediaFixtures::unreadableFile());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code(), MediaErrorCode::UnreadableFile);

    auto grabber = openGrabber(MediaFixtures::indexedMp4());
    ASSERT_TRUE(grabber);
    for (MediaTime bad :
        { MediaTime(-1, 24), MediaTime::invalid(), MediaTime::indefinite(), MediaTime::positiveInfinity() }) {
        auto frame = grabber->frameAt(bad);
        ASSERT_FALSE(frame) << bad;
        EXPECT_EQ(frame.error().code(), MediaErrorCode::InvalidTime);
    }
    expectFrame(grabber->frameAt(frameStart(5)), 5); // still usable
}
