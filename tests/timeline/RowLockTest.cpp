/*
 * Runs four writers and one reader against a single Row; the writers call addHighlight without
 * locking, while the reader takes the read lock itself.
 */
#include "tests/timeline/RowTestSupport.h"

#include <atomic>
#include <thread>

namespace {

// Insertions from several threads while another reads through the lock: nothing is lost, the reader never sees a
// half-done insertion and the row ends sorted.
TEST(RowLock, InsertionsFromSeveralThreadsAreSerialised)
{
    const auto row = Row::create(QStringLiteral("Shared"), Qt::red);
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::atomic<bool> done = false;
    std::atomic<int> overlapsSeen = 0;
    std::thread reader([&] {
        while (!done) {
            if (row->readWriteLock().read([&] { return row->hasOverlappingHighlights(); }))
                ++overlapsSeen;
        }
    });
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threads; ++thread) {
        writers.emplace_back([&, thread] {
            for (int index = 0; index < perThread; ++index) {
                // Every span is distinct and leaves a 5 s gap, so no insertion merges: thread 1 at
                // index 2 gets (2 * 4 + 1) * 10 = 90, ending at 95. Any overlap the reader sees is
                // therefore an unfinished insertion.
                const double start = (index * threads + thread) * 10.0;
                row->addHighlight(std::make_shared<Highlight>(row, start, start + 5));
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    // Set only after the writers have finished, so the reader runs throughout the insertions.
    done = true;
    reader.join();

    EXPECT_EQ(overlapsSeen, 0);
    // No lock is needed here because all the threads have been joined.
    const auto& highlights = row->highlights();
    ASSERT_EQ(highlights.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_TRUE(std::is_sorted(
        highlights.begin(), highlights.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); }));
}

} // namespace
