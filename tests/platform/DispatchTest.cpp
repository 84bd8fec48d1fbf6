/*
 * Checks how work moves between threads: posting to the main thread, a serial queue, a group of
 * pending work and a main-thread timer. Worker threads report through atomics, and the test body,
 * on the main thread, turns the event loop with waitUntil or spinEventLoop so that posted work can
 * run. The order of joining a worker and turning the loop matters: work sent to the main thread
 * stays pending while the test blocks in a join. Plain variables serve where the main thread does
 * both the writing and the reading.
 */
#include "platform/Dispatch.h"
#include "platform/DispatchGroup.h"
#include "platform/MainThreadTimer.h"
#include "platform/SerialQueue.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

TEST(Dispatch, runOnMainDeliversWorkFromAWorkerOnTheMainThread)
{
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        runOnMain([&] {
            ranOnMain = isMainThread();
            done = true;
        });
    });
    // Joining before the loop turns keeps the main thread blocked here, so posted work is still
    // pending afterwards. Work run inline would already have set done.
    worker.join();
    EXPECT_FALSE(done) << "runOnMain must not run the work inline on the worker";
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
}

TEST(Dispatch, runOnMainSyncWaitsFromAWorkerAndRunsAtOnceOnMain)
{
    bool inline_ = false;
    runOnMainSync([&] { inline_ = true; });
    EXPECT_TRUE(inline_) << "on the main thread it must not deadlock";

    std::atomic<bool> finished = false;
    int value = 0;
    std::thread worker([&] {
        runOnMainSync([&] { value = isMainThread() ? 42 : -1; });
        finished = true; // value is set by now
    });
    // The loop has to turn before the join: the worker sits in runOnMainSync until the main thread
    // runs its job, so joining first would deadlock.
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST(SerialQueue, keepsEachSubmittersOrderAndRunsOneJobAtATime)
{
    SerialQueue queue("test.serial");
    constexpr int submitters = 8;
    constexpr int perSubmitter = 500;
    std::vector<std::pair<int, int>> seen; // touched only by the queue's thread
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;

    std::vector<std::thread> threads;
    for (int s = 0; s < submitters; ++s) {
        threads.emplace_back([&, s] {
            for (int i = 0; i < perSubmitter; ++i) {
                queue.async([&, s, i] {
                    // fetch_add returns the count before the addition, so anything but 0 means
                    // another job is between its add and its sub.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    seen.emplace_back(s, i);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // This empty job queues behind the 8 × 500 = 4000 submitted ones, so its return means they
    // have run and seen can be read here.
    queue.sync([] {});

    ASSERT_EQ(seen.size(), std::size_t(submitters * perSubmitter));
    EXPECT_FALSE(overlapped);
    // Jobs of different submitters may interleave freely; what must hold is that one submitter's
    // numbers rise by 1, so 0, 1, 2 passes and 0, 2 fails.
    std::map<int, int> last;
    for (auto [s, i] : seen) {
        auto found = last.find(s);
        if (found != last.end()) {
            EXPECT_EQ(i, found->second + 1) << "submitter " << s;
        }
        last[s] = i;
    }
}

TEST(SerialQueue, syncFromItsOwnJobRunsInlineAndExceptionsReachTheCaller)
{
    SerialQueue queue("test.reentrant");
    bool nested = false;
    // The inner sync is called on the queue's own thread. Queued as usual, it would wait for the
    // outer job, which waits for it.
    queue.sync([&] { queue.sync([&] { nested = queue.isCurrent(); }); });
    EXPECT_TRUE(nested);
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    bool after = false;
    queue.sync([&] { after = true; });
    EXPECT_TRUE(after) << "the queue keeps running after a failed job";
}

// The process's threads, as the kernel lists them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(SerialQueue, startsItsThreadWithItsFirstJobAndAnUnusedOneEndsWithoutOne)
{
    constexpr int unused = 64;
    const int before = threadCount();
    {
        std::vector<std::unique_ptr<SerialQueue>> queues;
        // One thread per queue would add 64, well over the limit of before + 32, while a few
        // unrelated threads stay below it.
        for (int index = 0; index < unused; ++index)
            queues.push_back(std::make_unique<SerialQueue>("test.unused"));
        // Other threads of the process may come or go meanwhile, never 64 of them.
        EXPECT_LT(threadCount(), before + unused / 2);
    }
    SerialQueue queue("test.first");
    EXPECT_FALSE(queue.isCurrent());
    std::atomic<bool> onItsThread = false;
    queue.sync([&] { onItsThread = queue.isCurrent() && !isMainThread(); });
    EXPECT_TRUE(onItsThread);
}

// A job holding the last reference to the queue's owner destroys the queue on its own thread: no self-join (which
// aborted the program), and the job submitted after it still runs.
TEST(SerialQueue, destroyedByItsOwnJobFinishesWhatWasSubmitted)
{
    std::atomic<bool> release = false;
    std::atomic<bool> destroyedOffMain = false;
    std::atomic<bool> laterJobRan = false;
    struct Owner {
        explicit Owner(std::atomic<bool>* offMain)
            : offMain(offMain)
        {
        }
        // A destructor's body runs before the members are destroyed, so the thread is noted just
        // before the queue itself goes.
        ~Owner() { *offMain = !isMainThread(); }
        std::atomic<bool>* offMain;
        SerialQueue queue { "test.owner" };
    };
    auto owner = std::make_shared<Owner>(&destroyedOffMain);
    // The job spins until release is set, so kept is still held when the test drops its own
    // reference, and the last one goes on the queue's thread.
    owner->queue.async([kept = owner, &release] {
        while (!release)
            std::this_thread::yield();
    });
    owner->queue.async([&laterJobRan] { laterJobRan = true; });
    owner.reset();
    release = true;
    // Both flags are locals that the queue's thread writes, so the test must not return before
    // they are set.
    EXPECT_TRUE(waitUntil([&] { return laterJobRan.load() && destroyedOffMain.load(); }));
}

TEST(DispatchGroup, notifiesOnMainOnlyAfterTheLastLeave)
{
    DispatchGroup group;
    constexpr int workers = 4;
    std::atomic<int> finished = 0;
    std::atomic<bool> notifiedEarly = false;
    std::atomic<bool> notifiedOnMain = false;
    std::atomic<int> notifications = 0;

    // All four enters come before notify. With nothing outstanding, notify would run on the next
    // turn of the loop, before the workers finish.
    for (int i = 0; i < workers; ++i)
        group.enter();
    group.notify([&] {
        notifiedEarly = finished.load() != workers;
        notifiedOnMain = isMainThread();
        ++notifications;
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            QThread::msleep(5);
            // Counted before leave, so finished is already 4 when the last leave lets the
            // notification go.
            ++finished;
            group.leave();
        });
    }
    EXPECT_TRUE(group.wait(scaledMs(30000)));
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(waitUntil([&] { return notifications.load() == 1; }));
    EXPECT_FALSE(notifiedEarly);
    EXPECT_TRUE(notifiedOnMain);

    // Nothing outstanding: notify still runs, on the next turn of the loop.
    bool idleNotified = false;
    group.notify([&] { idleNotified = true; });
    EXPECT_FALSE(idleNotified);
    EXPECT_TRUE(waitUntil([&] { return idleNotified; }));
}

TEST(DispatchGroup, waitTimesOutWhileWorkIsOutstanding)
{
    DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.wait(20));
    group.leave();
    // With nothing outstanding, even a timeout of 0 succeeds.
    EXPECT_TRUE(group.wait(0));
}

TEST(MainThreadTimer, firesOnceOnMainAndNotAfterCancelOrRestart)
{
    MainThreadTimer timer;
    int fired = 0;
    bool onMain = false;
    timer.start(10, [&] {
        ++fired;
        onMain = isMainThread();
    });
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(timer.isActive());

    int cancelled = 0;
    timer.start(10, [&] { ++cancelled; });
    timer.cancel();
    EXPECT_FALSE(timer.isActive());

    int first = 0, second = 0;
    timer.start(10, [&] { ++first; });
    // The first handler would be due at 10 ms, before this one at 20 ms, so a surviving first
    // timer would show by the time second is 1.
    timer.start(20, [&] { ++second; });
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    spinEventLoop(30);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(first, 0) << "a restart replaces the pending handler";
    EXPECT_EQ(fired, 1);
}

TEST(MainThreadTimer, cancelFromAWorkerStopsIt)
{
    MainThreadTimer timer;
    int fired = 0;
    timer.start(30, [&] { ++fired; });
    std::thread([&] { timer.cancel(); }).join();
    // The cancel has returned before the loop turns, and 60 ms is twice the timer's delay, so a
    // timer still running would fire here.
    spinEventLoop(60);
    EXPECT_EQ(fired, 0);
}
