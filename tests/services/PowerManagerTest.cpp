#include "services/PowerManager.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(PowerManager, HoldsAreCountedAndGivenBackASecondLaterNeverBelowZero)
{
    ASSERT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    PowerManager::preventSleep();
    PowerManager::preventSleep();
    EXPECT_EQ(PowerManager::holdCount(), 2);
    PowerManager::allowSleep();
    const auto released = std::chrono::steady_clock::now();
    spinEventLoop(300);
    // Not yet: the hold outlives the job by a second, so the next job keeps the machine awake. Only telling
    // while the second has not passed, which a busy machine may let happen before the test looks.
    const int held = PowerManager::holdCount();
    if (std::chrono::steady_clock::now() - released < std::chrono::milliseconds(900)) {
        EXPECT_EQ(held, 2);
    }
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 1; }));
    PowerManager::allowSleep();
    PowerManager::allowSleep();
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    spinEventLoop(1300);
    EXPECT_EQ(PowerManager::holdCount(), 0);
    // The test machine has no logind to ask; the holds still count.
    EXPECT_FALSE(PowerManager::isInhibiting());
}

} // namespace
