// The reader/writer lock and the dictionary it guards, under many threads (also run under ThreadSanitizer).
#include "services/ReadWriteLock.h"
#include "services/ThreadSafeDictionary.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Spins until `condition` holds or 30 s (times the time scale) passed: the deadline only bounds a failing test.
template <typename Condition> bool eventually(Condition condition)
{
    // The scale stretches the limit, so a scale of 2 gives 60 s. The cast is needed because a
    // duration in double does not convert implicitly to the clock's own.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(30 * testTimeScale()));
    // The condition is tested before the clock, so one that already holds succeeds even when the
    // thread was held up past the deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST(ReadWriteLock, OwnerLabelsAreUniqueAndFixedLabelsKept)
{
    const ReadWriteLock first(QStringLiteral("TimelineRow"));
    const ReadWriteLock second(QStringLiteral("TimelineRow"));
    const QString prefix = QStringLiteral("com.Quorlane.ReadWriteLock.TimelineRow.");
    for (const ReadWriteLock* lock : { &first, &second }) {
        ASSERT_TRUE(lock->label().startsWith(prefix)) << lock->label().toStdString();
        const QString uuid = lock->label().mid(prefix.size());
        // A UUID without braces has 32 hex digits and 4 hyphens; with braces it would be 38
        // characters.
        EXPECT_EQ(uuid.size(), 36);
        EXPECT_EQ(uuid, uuid.toUpper());
    }
    EXPECT_NE(first.label(), second.label());

    const auto report = ReadWriteLock::withLabel(QStringLiteral("com.Quorlane.ReportReadWriteLock"));
    EXPECT_EQ(report->label(), QStringLiteral("com.Quorlane.ReportReadWriteLock"));
}

TEST(ReadWriteLock, ReturnsWhatTheWorkReturns)
{
    const ReadWriteLock lock(QStringLiteral("Test"));
    int value = 1;
    // The work may return nothing, as here, or a value that is handed back to the caller, as in
    // the next two calls.
    lock.write([&] { value = 41; });
    EXPECT_EQ(lock.write([&] { return ++value; }), 42);
    EXPECT_EQ(lock.read([&] { return QString::number(value); }), QStringLiteral("42"));
}

// Each reader stays inside its read until it sees the other there too. Under an exclusive lock the
// first would wait out its deadline and only the second would count both, leaving sawBoth at 1.
TEST(ReadWriteLock, ReadsOverlapEachOther)
{
    const ReadWriteLock lock(QStringLiteral("Test"));
    // Never lowered, so a reader still sees 2 after the other has left.
    std::atomic<int> inside = 0;
    std::atomic<int> sawBoth = 0;
    auto reader = [&] {
        lock.read([&] {
            ++inside;
            if (eventually([&] { return inside.load() == 2; }))
                ++sawBoth;
        });
    };
    std::thread a(reader);
    std::thread b(reader);
    a.join();
    b.join();
    EXPECT_EQ(sawBoth.load(), 2);
}

TEST(ReadWriteLock, ReadWaitsForTheRunningWrite)
{
    const ReadWriteLock lock(QStringLiteral("Test"));
    std::atomic<bool> writing = false;
    std::atomic<bool> release = false;
    std::atomic<bool> writeDone = false;
    std::atomic<bool> readSawWriteDone = false;
    std::thread writer([&] {
        lock.write([&] {
            writing = true;
            // Keeps the write open until the main thread lets go, so the reader starts while the
            // lock is taken.
            eventually([&] { return release.load(); });
            // Set as the last step of the write: a read that overlapped it would still find false.
            writeDone = true;
        });
    });
    ASSERT_TRUE(eventually([&] { return writing.load(); }));
    std::thread reader([&] { lock.read([&] { readSawWriteDone = writeDone.load(); }); });
    // Gives the reader time to reach the lock before the write is allowed to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    writer.join();
    reader.join();
    EXPECT_TRUE(readSawWriteDone.load());
}

TEST(ReadWriteLock, ManyReadersAndWritersLoseNoUpdate)
{
    const ReadWriteLock lock(QStringLiteral("Stress"));
    // Writers keep both halves equal; a reader that sees them differ caught a write half done.
    struct Pair {
        // Plain longs on purpose: only the lock keeps the two increments together and visible to
        // the readers as one change.
        long first = 0;
        long second = 0;
    } pair;
    constexpr int writers = 4;
    constexpr int writesEach = 2000;
    std::atomic<bool> stop = false;
    std::atomic<long> tornReads = 0;
    std::atomic<long> reads = 0;
    // The writers begin once every reader has read: on a busy machine the readers could otherwise start after the
    // writes ended, and read none of them.
    constexpr int readers = 8;
    std::atomic<int> readersIn = 0;

    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            bool counted = false;
            while (!stop.load()) {
                const bool torn = lock.read([&] { return pair.first != pair.second; });
                tornReads += torn ? 1 : 0;
                ++reads;
                // The exchange returns the old flag, so each reader adds itself once, after its
                // first completed read, however often it loops.
                if (!std::exchange(counted, true))
                    ++readersIn;
            }
        });
    }
    std::vector<std::thread> writing;
    for (int i = 0; i < writers; ++i) {
        writing.emplace_back([&] {
            while (readersIn.load() < readers)
                std::this_thread::yield();
            for (int n = 0; n < writesEach; ++n) {
                lock.write([&] {
                    ++pair.first;
                    ++pair.second;
                });
            }
        });
    }
    // The writers are joined before stop is set, so the readers keep reading through all the
    // writes. Joining the readers first would never return, as they loop until stop.
    for (std::thread& thread : writing)
        thread.join();
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // 4 writers with 2000 writes each must give 8000; a smaller number means two writes
    // overlapped.
    EXPECT_EQ(lock.read([&] { return pair.first; }), long(writers) * writesEach);
    // Read without the lock, which is fine once every thread has been joined.
    EXPECT_EQ(pair.second, pair.first);
}

TEST(ThreadSafeDictionary, SetGetRemoveAndCount)
{
    ThreadSafeDictionary<QString, int> map;
    EXPECT_EQ(map.label(), QStringLiteral("com.Quorlane.ThreadSafeDictionary"));
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(map.snapshot().empty());
    EXPECT_EQ(map.get(QStringLiteral("never set")), std::nullopt);

    map.set(QStringLiteral("a"), 1);
    EXPECT_EQ(map.get(QStringLiteral("a")), 1);
    map.set(QStringLiteral("a"), 2);
    map.set(QStringLiteral("b"), 3);
    EXPECT_EQ(map.get(QStringLiteral("a")), 2);
    EXPECT_EQ(map.count(), 2u);

    // Setting no value removes the key, and doing so for a key that was never there adds none, so
    // "b" alone is left below.
    map.set(QStringLiteral("a"), std::nullopt);
    EXPECT_EQ(map.get(QStringLiteral("a")), std::nullopt);
    map.set(QStringLiteral("missing"), std::nullopt);
    EXPECT_EQ(map.keys(), std::vector<QString> { QStringLiteral("b") });

    // The callback gets the stored value to edit in place: 3 becomes 13. Dereferencing needs the
    // key to be present.
    map.modify(QStringLiteral("b"), [](std::optional<int>& value) { *value += 10; });
    EXPECT_EQ(map.get(QStringLiteral("b")), 13);
    // For an absent key the optional arrives empty, so the fallback of 0 makes this 1, and the
    // value left in it is stored.
    map.modify(QStringLiteral("c"), [](std::optional<int>& value) { value = value.value_or(0) + 1; });
    EXPECT_EQ(map.get(QStringLiteral("c")), 1);
    // Leaving the optional empty takes the entry away again.
    map.modify(QStringLiteral("c"), [](std::optional<int>& value) { value.reset(); });
    EXPECT_EQ(map.get(QStringLiteral("c")), std::nullopt);

    map.removeAll();
    EXPECT_EQ(map.count(), 0u);
}

// All threads raise key 0, while thread t alone writes key t + 1. The shared key shows lost
// updates, the others that neighbouring writes leave an entry intact.
TEST(ThreadSafeDictionary, ConcurrentEditsLoseNothing)
{
    ThreadSafeDictionary<int, long> map;
    constexpr int threadCount = 8;
    constexpr int editsEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < editsEach; ++n) {
                // The read and the write of the counter have to happen in one modify; a get
                // followed by a set would let two threads store the same sum.
                map.modify(0, [](std::optional<long>& value) { value = value.value_or(0) + 1; });
                map.set(t + 1, n);
                (void)map.get(t + 1);
                // Walks the entries while other threads go on changing the map, so the snapshot
                // must not be affected by their edits.
                for (const auto& [key, value] : map.snapshot())
                    (void)value;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(map.get(0), long(threadCount) * editsEach);
    // Key 0 and the keys 1 to 8 make 9 entries.
    EXPECT_EQ(map.count(), std::size_t(threadCount + 1));
    // Key 8 belongs to the last thread, whose final set stored 999.
    EXPECT_EQ(map.get(threadCount), editsEach - 1);
}
