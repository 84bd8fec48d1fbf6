#include "capture/IPCaptureTiming.h"
#include "capture/IPCaptureError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(IPCaptureTimingTest, picturesBehindTheLastAreDroppedOrStartAnew)
{
    using Verdict = IPCaptureTiming::Verdict;
    const struct {
        std::int64_t pts;
        Verdict verdict;
    } steps[] = {
        { 1000, Verdict::accept },
        { 995, Verdict::drop }, // 5 behind
        { 1000, Verdict::accept }, // the same time
        { 899, Verdict::acceptAsNewStart }, // 101 behind: the new reference
        { 900, Verdict::accept },
        { 800, Verdict::drop }, // exactly 100 behind
        { -1, Verdict::acceptAsNewStart }, // far behind
        { -1, Verdict::drop }, // negative: no time
        { std::numeric_limits<std::int64_t>::min(), Verdict::acceptAsNewStart },
        { std::numeric_limits<std::int64_t>::max(), Verdict::accept },
    };
    IPCaptureTiming timing;
    for (const auto& step : steps)
        EXPECT_EQ(timing.check(step.pts), step.verdict) << step.pts;
    timing.resetPts();
    EXPECT_EQ(timing.check(0), Verdict::accept);
}

TEST(IPCaptureTimingTest, theRateUsedAlwaysTimesPictures)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double detected;
        std::optional<double> manual;
        double rate;
        bool ask;
    } cases[] = {
        { nan, std::nullopt, 25.0, false }, // 0/0 announced
        { 29.97, std::nullopt, 29.97, false },
        { 25, 30.0, 30, true },
        { 30, 25.0, 25, false },
        { nan, 50.0, 50, false },
        { inf, std::nullopt, 25.0, false },
        { 0.5, std::nullopt, 25.0, false },
        { 1e12, std::nullopt, 25.0, false },
        { 25, nan, 25.0, false },
    };
    for (const auto& row : cases) {
        const auto choice = IPCaptureTiming::chooseFrameRate(row.detected, row.manual);
        EXPECT_EQ(choice.rate, row.rate) << row.detected;
        EXPECT_EQ(choice.askUser, row.ask) << row.detected;
    }
    EXPECT_EQ(IPCaptureTiming::pictureTime(58, 29.97), MediaTime(2, 1));
    EXPECT_EQ(IPCaptureTiming::pictureDuration(29.97), MediaTime(1, 29));
    EXPECT_TRUE(IPCaptureTiming::forcesKeyFrame(29, 29.97));
    EXPECT_FALSE(IPCaptureTiming::forcesKeyFrame(30, 29.97));
}

TEST(IPCaptureTimingTest, errorsKeepTheirCodesAndTexts)
{
    EXPECT_EQ(int(IPCaptureError::unableToOpenURL), 0);
    EXPECT_EQ(int(IPCaptureError::errorOpeningCodec), 6);
    EXPECT_EQ(localizedDescription(IPCaptureError::codecNotFound), QStringLiteral("Codec not found"));
    EXPECT_EQ(localizedDescription(IPCaptureError::issueRetrievingContext),
        QStringLiteral("An allocated pointer was not available"));
}
