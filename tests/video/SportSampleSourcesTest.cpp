/*
 * Opens two generated videos as angles beside a placeholder and checks that the sampling sources
 * come back in angle order, with the placeholder skipped and the trim taken off the length, then
 * feeds one length to the sport detector's sample times.
 */
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/SportSampleSources.h"

#include "tests/common/SportDetectionFixtures.h"

#include <gtest/gtest.h>

TEST(SportSampleSources, realVideosInAngleOrderWithTheirTrimmedLengthFromTheFileStart)
{
    SKIP_WITHOUT_FFMPEG();
    const QString long_ = SportDetectionFixtures::colourVideo("red", 1000);
    const QString short_ = SportDetectionFixtures::colourVideo("blue", 20);
    // The third argument trims 100 s, so 1000 - 100 = 900 s stay usable.
    auto trimmed = AngleVideo::open(long_, 0, 100, 0, true);
    auto plain = AngleVideo::open(short_, 0, 0, 0, true);
    ASSERT_TRUE(trimmed && plain);
    auto angles = Angles::create(true);
    angles->append(Angle::create(QFileInfo(long_).path(), "A", QUuid::createUuid(),
                       { trimmed, AngleVideo::placeholder(1000, 30, 0, 0) }),
        true);
    angles->append(Angle::create(QFileInfo(short_).path(), "B", QUuid::createUuid(), { plain }), true);

    const std::vector<SportSampleSource> sources = sportSampleSources(*angles);
    ASSERT_EQ(sources.size(), 2u) << "the placeholder is left out";
    EXPECT_EQ(sources[0].path, long_);
    EXPECT_NEAR(sources[0].usableDuration, 900, 0.05);
    EXPECT_EQ(sources[1].path, short_);
    // 900 s used of a 1000 s file: its frames at 90, 450 and 810 s of the file, the trim not added.
    const auto times = SportDetector::sampleTimes(sources[0].usableDuration);
    ASSERT_EQ(times.size(), 3u);
    // A tenth and nine tenths of 900 s; with the trim added they would be 190 and 910.
    EXPECT_NEAR(times[0], 90, 0.01);
    EXPECT_NEAR(times[2], 810, 0.05);
}
