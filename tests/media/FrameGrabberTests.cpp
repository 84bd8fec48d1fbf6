#include "MediaFixtures.h"
#include "media/FrameGrabber.h"

#include <sched.h>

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

// Each request after a seek (the frames given back first), at a frame's start and just before the next one's, gives
// that frame with the time to the next one as its duration: where the next frame begins is known before it is
// decoded, from the packets read ahead, also where frames are reordered (B-frames) and their rate changes.
TEST(FrameGrabber, EveryFrameAfterASeekKeepsItsTimeAndDuration)
{
    SKIP_WITHOUT_FFMPEG();
    const struct {
        const char* name;
        QString path;
        MediaTime (*start)(int);
    } files[] = {
        { "constant", MediaFixtures::indexedMp4(), &frameStart },
        { "variable", MediaFixtures::variableFrameRateMp4(), &MediaFixtures::variableFrameTime },
        { "mpegts", MediaFixtures::indexedTransportStream(), &frameStart },
    };
    const MediaTime microsecond(1, 1000000);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        auto grabber = openGrabber(file.path);
        ASSERT_TRUE(grabber);
        // The end of the first second and the start of the next: a key frame, B-frames on both sides, and the
        // variable file's rate halving.
        for (int index = 18; index < 32; ++index) {
            const MediaTime start = file.start(index);
            const MediaTime next = file.start(index + 1);
            for (const MediaTime& time : { start, next - microsecond }) {
                grabber->releaseMemory();
                auto frame = grabber->frameAt(time);
                ASSERT_TRUE(frame) << frame.error().what();
                EXPECT_EQ(MediaFixtures::frameIndex(frame->image), index) << "at " << time;
                EXPECT_EQ(frame->time, start);
                EXPECT_EQ(frame->duration, next - start) << "frame " << index;
            }
        }
    }
}

// A seek decodes only what its frame needs: not the pictures before it that nothing refers to, and at the end of a
// key-frame interval not the next key frame either (the decoder is drained there and starts afresh, unless pictures
// after that key frame refer to those before it, as in an open GOP). Each frame after a fresh seek is exact all the
// same, and so are the frames stepped to from it either way.
TEST(FrameGrabber, EveryFrameOfTheKeyFrameIntervalsIsExactAfterASeekAndItsSteps)
{
    SKIP_WITHOUT_FFMPEG();
    const FixtureFile files[] = {
        { "mp4", &MediaFixtures::indexedMp4 },
        { "mpegts", &MediaFixtures::indexedTransportStream },
        { "open GOP", &MediaFixtures::openGopMp4 },
    };
    for (const FixtureFile& file : files) {
        SCOPED_TRACE(file.name);
        auto grabber = openGrabber(file.make());
        ASSERT_TRUE(grabber);
        for (int index = 0; index < MediaFixtures::frameCount; ++index) {
            grabber->releaseMemory();
            expectFrame(grabber->frameAt(frameStart(index) + MediaTime(1, 100)), index);
            const int next = std::min(index + 1, MediaFixtures::frameCount - 1);
            expectFrame(grabber->nextFrame(), next);
            for (int back = next - 1; back >= std::max(0, index - 3); --back)
                expectFrame(grabber->previousFrame(), back);
        }
    }
}

// Frames asked for one after another, as an export asks, decode on across key frames (B-frames on both sides of
// them): no seek after the first request.
TEST(FrameGrabber, FramesInOrderDecodeOnAcrossKeyFrames)
{
    SKIP_WITHOUT_FFMPEG();
    for (const auto& file : constantRateFiles) {
        SCOPED_TRACE(file.name);
        auto grabber = openGrabber(file.make());
        ASSERT_TRUE(grabber);
        expectFrame(grabber->frameAt(frameStart(5)), 5);
        const int seeks = grabber->seekCount();
        for (int index = 6; index < 48; ++index)
            expectFrame(grabber->frameAt(frameStart(index)), index);
        EXPECT_EQ(grabber->seekCount(), seeks);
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

// On a machine (or a CI job) with one core the converter must still be freed whole: the sanitized run's leak
// check at exit fails otherwise.
TEST(FrameGrabber, ConvertsOnOneCore)
{
    SKIP_WITHOUT_FFMPEG();
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    {
        FrameGrabber::Options options;
        options.maximumSize = QSize(160, 160);
        auto grabber = openGrabber(MediaFixtures::indexedMp4(), options);
        ASSERT_TRUE(grabber);
        expectFrame(grabber->frameAt(frameStart(3)), 3);
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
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

TEST(FrameGrabber, FramesAtPaneSizeAreExactOnA4kVideo)
{
    SKIP_WITHOUT_FFMPEG();
    // Scaled and converted straight into the pane's size on several threads, or on one: the same pictures.
    struct Case {
        QSize pane;
        QSize expected;
        int threads;
    };
    const Case cases[] = {
        { QSize(1280, 720), QSize(1280, 720), 0 },
        { QSize(1280, 720), QSize(1280, 720), 1 },
        { QSize(1001, 1001), QSize(1001, 563), 0 }, // odd sizes keep the aspect ratio
        { QSize(), QSize(3840, 2160), 0 }, // full size where it is asked for
    };
    std::vector<QImage> firstPictures;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.pane.width()) + " threads " + std::to_string(test.threads));
        FrameGrabber::Options options;
        options.maximumSize = test.pane;
        options.conversionThreads = test.threads;
        auto grabber = openGrabber(MediaFixtures::indexed4kMp4(), options);
        ASSERT_TRUE(grabber);
        for (int index : { 17, 3, 12, 23, 0 }) {
            auto frame = grabber->frameAt(frameStart(index) + MediaTime(1, 100));
            expectFrame(frame, index);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->image.size(), test.expected);
            if (index == 17 && test.pane == QSize(1280, 720))
                firstPictures.push_back(frame->image);
        }
        for (int index = 1; index < 24; ++index)
            expectFrame(grabber->nextFrame(), index);
    }
    ASSERT_EQ(firstPictures.size(), 2u);
    EXPECT_EQ(firstPictures[0], firstPictures[1]);
}

TEST(FrameGrabber, RingsOfAWindowShareOneBudget)
{
    SKIP_WITHOUT_FFMPEG();
    // Room for five 4K frames per decoder with three of them: no ring takes more than its share, a ring that
    // joins shrinks the others, and one that leaves gives its room back.
    constexpr int64_t frameBytes = 3840 * 2160 * 3 / 2;
    auto budget = std::make_shared<FrameMemoryBudget>(3 * 5 * frameBytes);
    FrameGrabber::Options options;
    options.memoryBudget = budget;
    options.maximumSize = QSize(640, 360);
    std::vector<std::unique_ptr<FrameGrabber>> grabbers;
    for (int i = 0; i < 3; ++i) {
        grabbers.push_back(openGrabber(MediaFixtures::indexed4kMp4(), options));
        ASSERT_TRUE(grabbers.back());
    }
    EXPECT_EQ(budget->members(), 3);
    for (int index = 0; index < 24; ++index) {
        for (auto& grabber : grabbers) {
            expectFrame(grabber->frameAt(frameStart(index)), index);
            EXPECT_LE(grabber->cacheCapacity(), 5);
            EXPECT_LE(budget->usedBytes(), budget->limit()) << "at frame " << index;
        }
    }
    EXPECT_GE(budget->usedBytes(), 3 * 4 * frameBytes); // the rings are used
    grabbers.pop_back();
    EXPECT_EQ(grabbers[0]->cacheCapacity(), 7);
    expectFrame(grabbers[0]->frameAt(frameStart(0)), 0);
    for (int index = 1; index < 24; ++index)
        expectFrame(grabbers[0]->nextFrame(), index);
    EXPECT_EQ(grabbers[0]->heldBytes(), 7 * frameBytes);
    grabbers.clear();
    EXPECT_EQ(budget->usedBytes(), 0);
    EXPECT_EQ(budget->members(), 0);
}

TEST(FrameGrabber, BackwardDecoderOpensAtTheFirstStepBackAndMemoryIsGivenBack)
{
    SKIP_WITHOUT_FFMPEG();
    auto budget = std::make_shared<FrameMemoryBudget>();
    FrameGrabber::Options options;
    options.prefetchesBackward = true;
    options.memoryBudget = budget;
    auto grabber = openGrabber(MediaFixtures::indexedMp4(), options);
    ASSERT_TRUE(grabber);
    for (int target : { 40, 13, 30 })
        expectFrame(grabber->frameAt(frameStart(target)), target);
    EXPECT_FALSE(grabber->hasBackwardDecoder());
    expectFrame(grabber->previousFrame(), 29);
    expectFrame(grabber->frameAt(frameStart(44)), 44);
    EXPECT_TRUE(grabber->hasBackwardDecoder());
    EXPECT_GT(grabber->heldBytes(), 0);

    // After a pause: nothing kept, and the next requests are as exact as before.
    grabber->releaseMemory();
    EXPECT_FALSE(grabber->hasBackwardDecoder());
    EXPECT_EQ(grabber->heldBytes(), 0);
    EXPECT_EQ(budget->usedBytes(), 0);
    expectFrame(grabber->nextFrame(), 45);
    grabber->releaseMemory();
    expectFrame(grabber->previousFrame(), 44);
    expectFrame(grabber->previousFrame(), 43);
    grabber->releaseMemory();
    expectFrame(grabber->frameAt(frameStart(7)), 7);
}

// The three ways playback and dragging reach a frame without an exact decode from the key frame before it: playback
// that fell behind jumps to the key frame before its clock (a second apart here) only when it lies well ahead; a
// drag's stand-in is the key frame before the target; a seek a later one superseded gives up, and the grabber goes
// on exactly afterwards.
TEST(FrameGrabber, CatchesUpStandsInAndGivesUpWithoutExactDecodes)
{
    SKIP_WITHOUT_FFMPEG();
    auto opened = FrameGrabber::open(MediaFixtures::indexedMp4());
    ASSERT_TRUE(opened);
    FrameGrabber& grabber = **opened;
    const auto index = [](const FrameGrabber::Result& frame) { return frame ? MediaFixtures::frameIndex(frame->image) : -1; };

    EXPECT_EQ(index(grabber.frameAt(MediaTime(2, 24))), 2);
    // The clock well past the key frame at 1 s: decoding jumps there, nothing in between decoded.
    const int seeks = grabber.seekCount();
    EXPECT_EQ(index(grabber.nextFrameCatchingUp(MediaTime(30, 24))), 24);
    EXPECT_EQ(grabber.seekCount(), seeks + 1);
    EXPECT_EQ(index(grabber.nextFrame()), 25);
    // Past what is decoded but short of the next key frame: the newest frame decoded, else the next one.
    const int shown = index(grabber.nextFrameCatchingUp(MediaTime(40, 24)));
    EXPECT_GE(shown, 26);
    EXPECT_LE(shown, 40);
    EXPECT_EQ(index(grabber.nextFrameCatchingUp(MediaTime(40, 24))), shown + 1);
    EXPECT_EQ(grabber.seekCount(), seeks + 1);

    // A drag's stand-in far from what is decoded: the key frame before the target.
    EXPECT_EQ(index(grabber.keyFrameBefore(MediaTime(10, 24))), 0);

    EXPECT_FALSE(grabber.frameAt(MediaTime(40, 24), [] { return true; }));
    EXPECT_EQ(index(grabber.frameAt(MediaTime(40, 24))), 40);
    EXPECT_EQ(index(grabber.previousFrame()), 39);
}
