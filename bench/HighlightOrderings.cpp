#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineOrderings.h"


#include <benchmark/benchmark.h>

#include <random>

// The orderings and per-highlight look-ups that the views run on every redraw, over growing timelines: each should
// grow as n log n (sorts) or n (numbering a row in start order, adding events), never as n squared.
namespace {

std::vector<std::shared_ptr<Row>> makeRows(int count)
{
    std::vector<std::shared_ptr<Row>> rows;
    for (int index = 0; index < count; ++index)
        rows.push_back(Row::create(QStringLiteral("Row %1").arg(index), Qt::red));
    return rows;
}

void BM_SortHighlightsByRowAndStart(benchmark::State& state)
{
    const auto rows = makeRows(40);
    std::mt19937 random(7);
    std::vector<std::shared_ptr<Highlight>> shuffled;
    for (int index = 0; index < state.range(0); ++index) {
        const double start = std::uniform_real_distribution<double>(0, 5400)(random);
        shuffled.push_back(std::make_shared<Highlight>(rows[random() % rows.size()], start, start + 5));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shuffled;
        state.ResumeTiming();
        sortHighlightsByRowAndStart(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortHighlightsByRowAndStart)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN);

// Numbering every highlight of one row, as a redraw of its titles does.
void BM_NumberEveryHighlightOfARow(benchmark::State& state)
{
    auto row = Row::create(QStringLiteral("Shot"), Qt::red);
    for (int index = 0; index < state.range(0); ++index)
        row->mutableHighlights().push_back(std::make_shared<Highlight>(row, index * 10.0, index * 10.0 + 5));
    for (auto _ : state) {
        long long sum = 0;
        for (const auto& highlight : row->highlights())
            sum += highlight->number();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NumberEveryHighlightOfARow)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oNLogN);

// Timed events added one by one to a highlight of a project, each an undoable step.
void BM_AddTimedEvents(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<ProjectDocument>();
        document->undoManager()->setGroupsByEvent(false);
        auto row = document->timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
        auto highlight = std::make_shared<Highlight>(row, 0, 5400);
        row->mutableHighlights().push_back(highlight);
        state.ResumeTiming();
        for (int index = 0; index < state.range(0); ++index)
            highlight->addTimedEvent(QStringLiteral("Pass"), std::nullopt, index * 0.5);
        benchmark::DoNotOptimize(highlight->events().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddTimedEvents)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

} // namespace
