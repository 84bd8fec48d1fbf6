#pragma once

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

// Runs `work` on a thread of its own while the main thread's event loop goes on (a local server of the test
// answers there), and returns its result. For calls that wait for the network and refuse the main thread.
template <typename Work> auto runOffMainThread(Work work)
{
    auto result = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}
