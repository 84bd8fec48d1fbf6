#include "timeline/EventViewer.h"
#include "bench/common/BenchmarkReport.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QHash>

#include <chrono>
#include <random>

// The event viewer's count of a timeline of 200 rows and 100 event names over 50,000 highlights (three untimed
// events and one timed event each), against one pass over every event of the timeline in the same run: each
// event's name counted in a hash table. A rebuild is the copy on the main thread plus the count on a worker; the
// main thread's share (the copy) is reported beside it, and the rebuild through the cache, from an edit to the new
// model in place, end to end.
namespace {

constexpr int rowCount = 200;
constexpr int eventNameCount = 100;
constexpr int highlightCount = 50000;

struct Project {
    Project()
    {
        std::mt19937 random(7);
        QStringList names;
        for (int index = 0; index < eventNameCount; ++index)
            names << QStringLiteral("Event %1").arg(index);
        std::vector<std::shared_ptr<Row>> rows;
        for (int index = 0; index < rowCount; ++index)
            rows.push_back(document.timeline()->addRow(QStringLiteral("Row %1").arg(index), Qt::red, false));
        for (int index = 0; index < highlightCount; ++index) {
            const auto& row = rows[std::size_t(index % rowCount)];
            const double start = double(index / rowCount) * 10.0;
            auto highlight = std::make_shared<Highlight>(row, start, start + 5);
            for (int event = 0; event < 3; ++event)
                highlight->mutableEvents().push_back(
                    std::make_shared<Event>(names[int(random() % eventNameCount)], highlight));
            highlight->mutableEvents().push_back(
                std::make_shared<Event>(names[int(random() % eventNameCount)], start + 1, highlight));
            row->mutableHighlights().push_back(highlight);
        }
    }
    ProjectDocument document;
};

Project& project()
{
    static Project made;
    return made;
}

// The baseline: every event of every row looked at once, its name counted.
int onePass(Timeline& timeline)
{
    QHash<QString, int> counts;
    for (const auto& row : timeline.rows()) {
        for (const auto& highlight : row->highlights()) {
            for (const auto& event : highlight->events())
                ++counts[event->name()];
        }
    }
    return int(counts.size());
}

void BM_OnePassOverEveryEvent(benchmark::State& state)
{
    Timeline& timeline = *project().document.timeline();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(onePass(timeline));
        milliseconds.push_back(millisecondsSince(begin));
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_OnePassOverEveryEvent)->Unit(benchmark::kMillisecond);

// Copy and count one after the other, with the baseline taken in turns with them; the copy is the main thread's.
void BM_Rebuild(benchmark::State& state)
{
    Timeline& timeline = *project().document.timeline();
    std::vector<double> rebuild;
    std::vector<double> copy;
    std::vector<double> baseline;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(onePass(timeline));
        baseline.push_back(millisecondsSince(begin));

        begin = std::chrono::steady_clock::now();
        EventViewerSource source = EventViewerSource::ofTimeline(timeline);
        copy.push_back(millisecondsSince(begin));
        auto model = EventViewer::build(std::move(source));
        rebuild.push_back(millisecondsSince(begin));
        benchmark::DoNotOptimize(model->headers().size());
    }
    std::vector<double> sortedRebuild = rebuild;
    std::vector<double> sortedBaseline = baseline;
    std::sort(sortedRebuild.begin(), sortedRebuild.end());
    std::sort(sortedBaseline.begin(), sortedBaseline.end());
    reportPercentiles(state, rebuild, "rebuild_");
    reportPercentiles(state, copy, "main_thread_");
    reportPercentiles(state, baseline, "one_pass_");
    state.counters["ratio_p50"] = sortedRebuild[sortedRebuild.size() / 2] / sortedBaseline[sortedBaseline.size() / 2];
}
BENCHMARK(BM_Rebuild)->Iterations(40)->Unit(benchmark::kMillisecond);

// From an edit to the new model in place while a viewer watches: the copy, the count on a worker, the hand-over.
void BM_RebuildThroughTheCache(benchmark::State& state)
{
    Timeline& timeline = *project().document.timeline();
    EventViewerCache& cache = timeline.eventViewerCache();
    int replaced = 0;
    const int token = cache.addObserver([&] { ++replaced; });
    cache.currentModel();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const int before = replaced;
        const auto begin = std::chrono::steady_clock::now();
        timeline.didChange({});
        while (replaced == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        milliseconds.push_back(millisecondsSince(begin));
    }
    cache.removeObserver(token);
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_RebuildThroughTheCache)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
