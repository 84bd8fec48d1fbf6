/*
 * Registers observers at a NotificationCenter, posts to it and counts the calls. The tests cover
 * which posts reach an observer, what a removal does during a delivery or before a queued one, and
 * on which thread the call is made. The callbacks capture locals of their test by reference, so
 * they may run only while those locals exist.
 */
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// Each test uses its own centre, so observers never leak between tests.
struct NotificationCenterTest : ::testing::Test {
    NotificationCenter center;
    // The senders are told apart by address; their values are not used.
    int senderA = 0;
    int senderB = 0;
};
} // namespace

TEST_F(NotificationCenterTest, filtersByNameAndObject)
{
    int anyA = 0, onlyA = 0, everything = 0;
    center.addObserver("changed", nullptr, [&](const Notification&) { ++anyA; });
    center.addObserver("changed", &senderA, [&](const Notification& n) {
        EXPECT_EQ(n.object, &senderA);
        EXPECT_EQ(n.userInfo.value("row").toString(), "Goals");
        ++onlyA;
    });
    // An empty name and a null object filter nothing, so this observer also hears "other".
    center.addObserver({}, nullptr, [&](const Notification&) { ++everything; });

    center.post("changed", &senderA, {{"row", "Goals"}});
    center.post("changed", &senderB, {{"row", "Goals"}});
    center.post("other", &senderA);

    EXPECT_EQ(anyA, 2);
    EXPECT_EQ(onlyA, 1);
    EXPECT_EQ(everything, 3);
}

TEST_F(NotificationCenterTest, removalByTokenAndSelfRemovalDuringDelivery)
{
    int selfRemoving = 0, second = 0, removedByOther = 0;
    // Declared ahead because the first callback captures both by reference, and victim gets its
    // token only after that callback is registered.
    ObserverToken self, victim;
    self = center.addObserver("tick", nullptr, [&](const Notification&) {
        ++selfRemoving;
        center.removeObserver(self);
        center.removeObserver(victim); // later in this same delivery
    });
    victim = center.addObserver("tick", nullptr, [&](const Notification&) { ++removedByOther; });
    auto kept = center.addObserver("tick", nullptr, [&](const Notification&) { ++second; });

    center.post("tick");
    center.post("tick");

    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(removedByOther, 0) << "removed during delivery, before its turn";
    EXPECT_EQ(second, 2);

    center.removeObserver(kept);
    center.removeObserver(kept); // twice is harmless
    center.post("tick");
    EXPECT_EQ(second, 2);
}

TEST_F(NotificationCenterTest, deliversOnTheThreadTheObserverChose)
{
    // A call on the wrong thread adds 100, so a total of 1 means one call on the right thread.
    std::atomic<int> onMain = 0, onPoster = 0;
    std::thread::id posterThread;
    center.addObserver("work", nullptr, NotificationCenter::Delivery::MainThread,
                       [&](const Notification&) { onMain += isMainThread() ? 1 : 100; });
    center.addObserver("work", nullptr, NotificationCenter::Delivery::PostingThread, [&](const Notification&) {
        onPoster += std::this_thread::get_id() == posterThread ? 1 : 100;
    });

    std::thread worker([&] {
        posterThread = std::this_thread::get_id();
        center.post("work");
    });
    worker.join();
    // The posting-thread observer has run by the time post returns, so it is checked without
    // waiting; the main-thread delivery may still be pending.
    EXPECT_EQ(onPoster.load(), 1);
    ASSERT_TRUE(waitUntil([&] { return onMain.load() != 0; }));
    EXPECT_EQ(onMain.load(), 1);
}

TEST_F(NotificationCenterTest, aMainThreadObserverRemovedBeforeTheQueuedDeliveryIsNotCalled)
{
    int calls = 0;
    auto token = center.addObserver("late", nullptr, [&](const Notification&) { ++calls; });
    // The join makes sure the post is over before the observer is removed.
    std::thread([&] { center.post("late"); }).join();
    center.removeObserver(token);
    // Gives a delivery that is still queued its chance to run; without this the count would be 0
    // in any case.
    spinEventLoop(20);
    EXPECT_EQ(calls, 0);
}
