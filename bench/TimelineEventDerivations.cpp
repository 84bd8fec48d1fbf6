/*
 * Times four derived reads of a timeline: building its event rows, collecting the event names of
 * its rows, finding the highlights of one event, and listing the rows under an active search. All
 * four use one generated timeline, built on first use and kept until the process ends, so its
 * making stays outside their timed loops. Because it is shared, the search benchmark ends its
 * search before it returns.
 */
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"

#include <benchmark/benchmark.h>


#include <memory>

namespace {

constexpr int rowCount = 40;
constexpr int highlightCount = 50000;
constexpr int eventNameCount = 30;

// 50,000 highlights in 40 rows, each with two untimed events and one timed event drawn from 30 names.
std::shared_ptr<Timeline> makeTimeline()
{
    auto timeline = Timeline::create(nullptr);
    std::vector<std::shared_ptr<Row>> rows;
    for (int index = 0; index < rowCount; ++index)
        rows.push_back(timeline->addRow(QStringLiteral("Row %1").arg(index), Qt::red, false));
    for (int index = 0; index < highlightCount; ++index) {
        const auto& row = rows[static_cast<std::size_t>(index % rowCount)];
        const double start = index * 2.0;
        auto highlight = std::make_shared<Highlight>(row, start, start + 1.5);
        auto& events = highlight->mutableEvents();
        // Rows repeat every 40 indexes and names every 30, so a row meets few names: row 3 gets
        // indexes 3, 43, 83 and 123, hence Event 3, 13, 23 and 3 again here, and 21, 1 and 11 from
        // the next event. When index is a multiple of 5, both untimed events have the same name,
        // as 5 * 7 % 30 = 5.
        events.push_back(std::make_shared<Event>(QStringLiteral("Event %1").arg(index % eventNameCount), highlight));
        events.push_back(
            std::make_shared<Event>(QStringLiteral("Event %1").arg((index * 7) % eventNameCount), highlight));
        events.push_back(
            std::make_shared<Event>(QStringLiteral("Timed %1").arg(index % eventNameCount), start + 1, highlight));
        row->mutableHighlights().push_back(std::move(highlight));
    }
    return timeline;
}

const std::shared_ptr<Timeline>& sharedTimeline()
{
    static const auto timeline = makeTimeline();
    return timeline;
}

void BM_BuildEventRows(benchmark::State& state)
{
    const auto& timeline = sharedTimeline();
    for (auto _ : state) {
        timeline->setChanged(true);
        timeline->buildEventRows();
        benchmark::DoNotOptimize(timeline->eventRows().size());
    }
    state.counters["highlights"] = highlightCount;
}
BENCHMARK(BM_BuildEventRows)->Unit(benchmark::kMillisecond);

// The sorted event names of every row, as the row-title column asks for them.
void BM_EventNamesOfAllRows(benchmark::State& state)
{
    const auto& timeline = sharedTimeline();
    for (auto _ : state) {
        std::size_t names = 0;
        for (const auto& row : timeline->rows())
            names += static_cast<std::size_t>(row->eventNames().size() + row->timedEventNames().size());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_EventNamesOfAllRows)->Unit(benchmark::kMillisecond);

void BM_HighlightsForEvent(benchmark::State& state)
{
    const auto& timeline = sharedTimeline();
    // Event 3 is on the highlights whose index % 30 is 3 or 9 (9 * 7 % 30 = 3), which makes 3,334
    // of the 50,000.
    for (auto _ : state)
        benchmark::DoNotOptimize(timeline->highlightsForEvent(QStringLiteral("Event 3")).size());
}
BENCHMARK(BM_HighlightsForEvent)->Unit(benchmark::kMillisecond);

// The search filter runs on every read of the rows while a search is active.
void BM_RowsUnderSearch(benchmark::State& state)
{
    const auto& timeline = sharedTimeline();
    timeline->searchReplace()->search(QStringLiteral("event 2"));
    for (auto _ : state)
        benchmark::DoNotOptimize(timeline->rows().size());
    // Without this the search would stay active on the shared timeline, and later runs would read
    // filtered rows.
    timeline->searchReplace()->stop();
}
BENCHMARK(BM_RowsUnderSearch)->Unit(benchmark::kMillisecond);

} // namespace
