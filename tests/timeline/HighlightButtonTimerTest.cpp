/*
 * Checks a one-shot timer that runs a callback from the event loop and then counts as stopped.
 * Firing by hand, cancelling, destroying or replacing the timer must each keep a pending timeout
 * from running the work. The button tests go through startFinishTimer(), where a button holds its
 * current timer and a new one takes the old one's place.
 */
#include "timeline/HighlightButtonTimer.h"
#include "scheme/HighlightButton.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(HighlightButtonTimer, FiresOnceAfterTheDelayAndStops)
{
    // Zero and negative delays behave like a short one: the work waits for the event loop.
    for (const double delay : { 0.02, 0.0, -1.0 }) {
        int runs = 0;
        HighlightButtonTimer timer(delay, [&] { ++runs; });
        EXPECT_TRUE(timer.started());
        EXPECT_EQ(runs, 0); // never at once, even without a delay
        EXPECT_TRUE(waitUntil([&] { return runs == 1; })) << delay;
        EXPECT_FALSE(timer.started());
        // Keeps the loop running after the first run, so a timer that repeats would raise the
        // count to 2.
        spinEventLoop(60);
        EXPECT_EQ(runs, 1) << delay;
    }
}

TEST(HighlightButtonTimer, FiringByHandRunsTheWorkOnceAndTheSourceNever)
{
    int runs = 0;
    HighlightButtonTimer timer(0.02, [&] { ++runs; });
    timer.fire();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.started());
    timer.fire(); // the callback is gone
    spinEventLoop(60);
    EXPECT_EQ(runs, 1);
}

TEST(HighlightButtonTimer, CancelledReleasedOrReplacedTimersNeverRunTheirWork)
{
    int cancelledRuns = 0;
    HighlightButtonTimer cancelled(0.01, [&] { ++cancelledRuns; });
    cancelled.cancel();

    int releasedRuns = 0;
    auto released = std::make_unique<HighlightButtonTimer>(0.01, [&] { ++releasedRuns; });
    released.reset();

    auto button = std::make_shared<HighlightButton>();
    int firstRuns = 0;
    int secondRuns = 0;
    button->startFinishTimer([&] { ++firstRuns; }, 0.01);
    button->startFinishTimer([&] { ++secondRuns; }, 0.01);

    // Waits for the timer started last, then lets the loop run on, so the other three have had
    // their chance to fire before their counts are checked.
    EXPECT_TRUE(waitUntil([&] { return secondRuns == 1; }));
    spinEventLoop(60);
    EXPECT_EQ(cancelledRuns, 0);
    EXPECT_EQ(releasedRuns, 0);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_FALSE(button->finishTimer()->started());
}

TEST(HighlightButtonTimer, WorkThatReplacesItsOwnTimerIsSafe)
{
    auto button = std::make_shared<HighlightButton>();
    int runs = 0;
    button->startFinishTimer(
        [&] {
            ++runs;
            // This replaces the timer whose callback is still running, so the callable and its
            // captures have to outlive the replacement. The second run brings the count to 2.
            button->startFinishTimer([&] { ++runs; }, 0.01);
        },
        0.0);
    EXPECT_TRUE(waitUntil([&] { return runs == 2; }));
}

} // namespace
