#include "services/PowerManager.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PowerManager, HoldsAreCountedAndGivenBackASecondLaterNeverBelowZero)
{
    ASSERT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }, 3000));
    PowerManager::preventSleep();
    PowerManager::preventSleep();
    EXPECT_EQ(PowerManager::holdCount(), 2);
    PowerManager::allowSleep();
    spinEventLoop(300);
    // Not yet: the hold outlives the job by a second, so the next job keeps the machine awake.
    EXPECT_EQ(PowerManager::holdCount(), 2);
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 1; }, 3000));
    PowerManager::allowSleep();
    PowerManager::allowSleep();
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }, 3000));
    spinEventLoop(1300);
    EXPECT_EQ(PowerManager::holdCount(), 0);
    // The test machine has no logind to ask; the holds still count.
    EXPECT_FALSE(PowerManager::isInhibiting());
}

} // namespace
