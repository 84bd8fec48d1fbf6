/*
 * Drives a repeating tick callback through start, stop and invalidate, on the event loop when no
 * queue is given and otherwise on a serial queue. Stopping can be undone by another start;
 * invalidating cannot.
 */
#include "subvideo/DisplayLink.h"
#include "platform/SerialQueue.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(DisplayLink, RefreshRateFromTheScreen)
{
    EXPECT_EQ(DisplayLink::refreshRateFor(60), 60);
    // 60 is the floor: 24 and 0 both give it, while 120 passes through.
    EXPECT_EQ(DisplayLink::refreshRateFor(24), 60);
    EXPECT_EQ(DisplayLink::refreshRateFor(120), 120);
    EXPECT_EQ(DisplayLink::refreshRateFor(0), 60);
}

TEST(DisplayLink, StartsOnceStopsAndResumes)
{
    int ticks = 0;
    DisplayLink link(nullptr, [&] { ++ticks; });
    ASSERT_TRUE(link.hasLink()); // the offscreen platform has a screen
    link.start();
    link.start();
    // Starting a running link is not counted; the start after the stop below makes it 2.
    EXPECT_EQ(link.timesStarted(), 1);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    link.stop();
    link.stop();
    EXPECT_FALSE(link.isRunning());
    const int stopped = ticks;
    spinEventLoop(60);
    EXPECT_EQ(ticks, stopped);
    // From another thread: takes effect on the main thread.
    std::thread([&] { link.start(); }).join();
    ASSERT_TRUE(waitUntil([&] { return ticks > stopped; }));
    EXPECT_EQ(link.timesStarted(), 2);

    link.invalidate();
    const int invalidated = ticks;
    link.tick();
    link.start();
    spinEventLoop(60);
    EXPECT_EQ(ticks, invalidated);
}

TEST(DisplayLink, QueuedTickAfterInvalidateRunsNothing)
{
    auto queue = std::make_shared<SerialQueue>("link");
    std::atomic<int> ticks { 0 };
    DisplayLink link(queue, [&] { ++ticks; });
    std::atomic<bool> release { false };
    // Keeps the queue busy so that the tick is still waiting when the link is invalidated.
    // Releasing it earlier could let the tick run first.
    queue->async([&] {
        while (!release)
            std::this_thread::yield();
    });
    link.tick(); // queued behind the blocker
    link.invalidate();
    release = true;
    queue->sync([] {});
    EXPECT_EQ(ticks, 0);
    link.tick();
    queue->sync([] {});
    EXPECT_EQ(ticks, 0);
}
