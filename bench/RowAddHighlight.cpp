/*
 * Times the two halves of one cycle separately: the first benchmark measures the add and undoes it
 * with the timer paused, the second adds with the timer paused and measures the undo. Either way
 * the row holds about the same 10,000 highlights at each measured call, so the cost does not drift
 * as the run goes on.
 */
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSubscription.h"
#include "timeline/TimelineSubscriptionUpdate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Adding one highlight to a row of 10,000 and undoing it, with undo registration, the overlap rules and a
// subscription on the row, as a tag press does.
namespace {

constexpr int rowSize = 10000;
constexpr double spacing = 10.0;

class CountOnly : public TimelineSubscriptionUpdate {
public:
    void invalidate(std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>&) override
    {
        benchmark::DoNotOptimize(count);
    }
};

struct Project {
    Project()
    {
        document.undoManager()->setGroupsByEvent(false);
        row = document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
        document.timeline()->setSubscriptions({ std::make_shared<TimelineSubscription>(
            std::make_shared<CountOnly>(), QStringLiteral("Shot"), std::vector<std::shared_ptr<HighlightButton>> {}) });
        for (int index = 0; index < rowSize; ++index) {
            const double start = index * spacing;
            row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
        }
        // Drops the records of the filling, so an undo() in the loops has just the newly added
        // highlight to take back.
        document.undoManager()->removeAllActions();
    }
    // Into a gap between two highlights, or overlapping one of them, somewhere in the row.
    std::shared_ptr<Highlight> next(bool overlapping)
    {
        // 7919 shares no factor with 10,000, so the index jumps about and meets each highlight
        // once before repeating: 0, 7919, 5838. Stored highlights cover base to base + 5 and the
        // next begins at base + 10, so base + 3 to base + 7 cuts into one and base + 6 to base + 8
        // touches none.
        const double base = ((counter++ * 7919) % rowSize) * spacing;
        return overlapping ? std::make_shared<Highlight>(row, base + 3, base + 7)
                           : std::make_shared<Highlight>(row, base + 6, base + 8);
    }
    void flush()
    {
        // Both benchmarks call this with the timer paused; handling events on one call in a
        // thousand keeps posted ones from piling up through a long run.
        if (++flushes % 1000 == 0)
            QCoreApplication::processEvents();
    }

    ProjectDocument document;
    std::shared_ptr<Row> row;
    long long counter = 0;
    long long flushes = 0;
};

void BM_RowAddHighlight(benchmark::State& state)
{
    Project project;
    const bool overlapping = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(project.row->addHighlight(project.next(overlapping)));
        state.PauseTiming();
        project.document.undoManager()->undo();
        project.flush();
        state.ResumeTiming();
    }
    state.SetLabel(overlapping ? "overlapping one" : "into a gap");
}
BENCHMARK(BM_RowAddHighlight)->Arg(0)->Arg(1);

void BM_RowUndoAddHighlight(benchmark::State& state)
{
    Project project;
    const bool overlapping = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        project.row->addHighlight(project.next(overlapping));
        project.flush();
        state.ResumeTiming();
        benchmark::DoNotOptimize(project.document.undoManager()->undo());
    }
    state.SetLabel(overlapping ? "overlapping one" : "into a gap");
}
BENCHMARK(BM_RowUndoAddHighlight)->Arg(0)->Arg(1);

} // namespace
