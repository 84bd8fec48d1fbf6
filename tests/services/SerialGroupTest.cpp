/*
 * Checks that a serial group starts one job at a time, in the order added and off the main thread,
 * and how finishing and cancelling change its queue. Jobs write their starts and cancels to a
 * shared Journal. A job stays active until the group's finish is called for it, by the job itself
 * inside start() or by the test through done(), or until cancelAll. Starts come from another
 * thread, so the tests wait for the journal or the count before they compare.
 */
#include "services/SerialGroup.h"
#include "platform/Dispatch.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Records what the group did with it into a shared journal.
struct Journal {
    // Guards events only; the counters below are atomic.
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> running = 0;
    // The highest number of jobs seen running at once; more than 1 means that two overlapped.
    std::atomic<int> mostRunning = 0;
    std::atomic<bool> startedOnMain = false;

    void record(const std::string& event)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    // Returns a copy made under the lock, so a test can compare it while jobs go on recording.
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

// Runs until done() is called, or ends itself inside start() when it was given a group. It holds
// the journal by reference, so each test declares the journal before the group and the jobs.
class Job : public SerialGroupElement {
public:
    Job(std::string name, Journal& journal, SerialGroup* finishOnStart = nullptr)
        : name(std::move(name))
        , journal(journal)
        , group(finishOnStart)
    {
    }
    void start() override
    {
        if (isMainThread())
            journal.startedOnMain = true;
        const int now = ++journal.running;
        int most = journal.mostRunning;
        // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends once
        // this value is stored or another thread has stored one at least as high.
        while (now > most && !journal.mostRunning.compare_exchange_weak(most, now)) { }
        journal.record("start " + name);
        if (group) {
            // Lowered before finish(), because finishing lets the group start the next job, which
            // would otherwise be counted as an overlap.
            --journal.running;
            group->finish(this);
        }
    }
    // Leaves the running count alone: a job cancelled after its start still counts as running
    // until done().
    void cancel() override { journal.record("cancel " + name); }
    void done(SerialGroup& owner)
    {
        --journal.running;
        owner.finish(this);
    }

    std::string name;
    Journal& journal;
    SerialGroup* group;
};

// Counts journal entries of both kinds, so earlier cancels must be included in count.
bool startsRecorded(Journal& journal, std::size_t count)
{
    return waitUntil([&] { return journal.snapshot().size() >= count; });
}
} // namespace

TEST(SerialGroup, RunsOneJobAtATimeInOrder)
{
    Journal journal;
    std::atomic<int> progressCalls = 0;
    SerialGroup group([&] { ++progressCalls; });
    auto a = std::make_shared<Job>("a", journal);
    auto b = std::make_shared<Job>("b", journal);
    auto c = std::make_shared<Job>("c", journal);
    group.add(a);
    group.add(b);
    group.add(c);
    // Waits until all three adds have been reported, so that a journal holding only "start a"
    // means b and c are being held back.
    ASSERT_TRUE(waitUntil([&] { return group.count() == 3 && progressCalls >= 3; }));
    EXPECT_EQ(journal.snapshot(), std::vector<std::string> { "start a" });
    EXPECT_EQ(group.activeElement(), a);

    a->done(group);
    ASSERT_TRUE(startsRecorded(journal, 2));
    b->done(group);
    ASSERT_TRUE(startsRecorded(journal, 3));
    c->done(group);
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0; }));
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string> { "start a", "start b", "start c" }));
    EXPECT_EQ(group.activeElement(), nullptr);
    EXPECT_FALSE(journal.startedOnMain);
}

TEST(SerialGroup, ConcurrentSubmittersKeepTheirOrderAndNeverOverlap)
{
    Journal journal;
    SerialGroup group;
    constexpr int submitters = 4;
    constexpr int jobsEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < submitters; ++t) {
        threads.emplace_back([&, t] {
            // These jobs finish inside start(), so the queue can drain while other threads are
            // still adding. The test keeps no pointer to them; the group owns them.
            for (int n = 0; n < jobsEach; ++n)
                group.add(std::make_shared<Job>(std::to_string(t) + ":" + std::to_string(n), journal, &group));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(startsRecorded(journal, submitters * jobsEach));
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0; }));

    EXPECT_EQ(journal.mostRunning.load(), 1);
    // The order between threads is open, so the next expected number is kept for each submitter.
    std::vector<int> next(submitters, 0);
    for (const std::string& event : journal.snapshot()) {
        const auto colon = event.find(':');
        // "start " is six characters long: in "start 2:7" the colon is at 7, which gives submitter
        // 2 and job 7, and next[2] must then be 7.
        const int submitter = std::stoi(event.substr(6, colon - 6));
        EXPECT_EQ(std::stoi(event.substr(colon + 1)), next[submitter]++) << event;
    }
}

TEST(SerialGroup, FinishingWaitingOrRepeatedJobs)
{
    Journal journal;
    SerialGroup group;
    auto running = std::make_shared<Job>("running", journal);
    auto twice = std::make_shared<Job>("twice", journal);
    group.add(running);
    group.add(twice);
    group.add(twice);
    ASSERT_TRUE(waitUntil([&] { return group.count() == 3; }));

    // One finish removes both entries and leaves the running job alone.
    group.finish(twice.get());
    ASSERT_TRUE(waitUntil([&] { return group.count() == 1; }));
    EXPECT_EQ(group.activeElement(), running);

    // A job the group does not know only prompts a start attempt.
    Job stranger("stranger", journal);
    group.finish(&stranger);
    running->done(group);
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0 && !group.activeElement(); }));
    // Neither the removed entries nor the stranger was started.
    EXPECT_EQ(journal.snapshot(), std::vector<std::string> { "start running" });
}

TEST(SerialGroup, CancelAllCancelsEveryJobThenAcceptsNewOnes)
{
    Journal journal;
    std::atomic<int> progressCalls = 0;
    SerialGroup group([&] { ++progressCalls; });
    // An empty group reports progress too, and does so before cancelAll returns: the count is read
    // without waiting.
    group.cancelAll();
    EXPECT_EQ(progressCalls.load(), 1);

    auto a = std::make_shared<Job>("a", journal);
    auto b = std::make_shared<Job>("b", journal);
    group.add(a);
    group.add(b);
    // Three calls are one from the cancelAll above and one for each add.
    ASSERT_TRUE(waitUntil([&] { return group.count() == 2 && progressCalls >= 3; }));
    group.cancelAll();
    // Checked without waiting: when cancelAll returns, the queue is empty and the cancels are
    // recorded, also for b, which never started.
    EXPECT_EQ(group.count(), 0u);
    EXPECT_EQ(group.activeElement(), nullptr);
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string> { "start a", "cancel a", "cancel b" }));

    // The cancelled job reports its end late; the new job must not wait for it.
    auto c = std::make_shared<Job>("c", journal);
    group.add(c);
    // The fourth entry follows "start a" and the two cancels.
    ASSERT_TRUE(startsRecorded(journal, 4));
    EXPECT_EQ(journal.snapshot().back(), "start c");
    // The group no longer holds a, so its late finish must not displace c as the active job.
    a->done(group);
    ASSERT_TRUE(waitUntil([&] { return group.activeElement() == c; }));
    c->done(group);
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0; }));
}
