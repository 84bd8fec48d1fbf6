#include "remote/RemoteHighlight.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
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
                const double start = (index * threads + thread) * 10.0;
                row->addHighlight(std::make_shared<Highlight>(row, start, start + 5));
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();

    EXPECT_EQ(overlapsSeen, 0);
    const auto& highlights = row->highlights();
    ASSERT_EQ(highlights.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_TRUE(std::is_sorted(
        highlights.begin(), highlights.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); }));
}

// A batch from the companion apps writes a row only once a reader of it is done.
TEST(RowLock, ARemoteBatchWaitsForAReaderOfTheRow)
{
    const auto timeline = Timeline::create(nullptr);
    const auto shot = timeline->addRow(QStringLiteral("Shot"), Qt::red, false);
    std::atomic<bool> reading = false;
    std::atomic<bool> released = false;
    std::thread reader([&] {
        shot->readWriteLock().read([&] {
            reading = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            released = true;
        });
    });
    while (!reading)
        std::this_thread::yield();
    timeline->addRemoteHighlights(
        { RemoteHighlight { QStringLiteral("Shot"), QColor(Qt::darkGreen), 1, 2, std::nullopt, {} } });
    EXPECT_TRUE(released); // the batch's write waited for the read to end
    reader.join();
    EXPECT_EQ(shot->highlights().size(), 1u);
}

} // namespace
