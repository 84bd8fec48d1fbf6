/*
 * Times a replace-all and a search's filter pass on one large generated project, each against a
 * plain loop over the same strings run in the same iteration. Both benchmarks share a single
 * project that is built on first use, along with a flat copy of its texts that feeds the
 * baselines. Because the document is shared, each benchmark has to leave it as it found it: the
 * replace is undone and saved again after each iteration, and the search is stopped at the end.
 * Samples are taken by hand around each step and reported as percentiles, plus a ratio of medians.
 */
#include "bench/common/BenchmarkReport.h"
#include "bench/common/ProjectSave.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// Replace-all in a project of 100,000 highlights in 20 rows, each with a comment and two events; one highlight in
// ten holds the query in its comment and one event. Beside it in the same run: QString::replace over the same
// texts in a plain loop (the baseline), the main thread's longest turn (the call and the turn after it), and the
// main-thread share of the autosave that follows. Then the filter pass of a search (Timeline::rows) against the
// same loop of SearchReplace::matches over the texts it looks at.
namespace {

constexpr int rowCount = 20;
// Has to stay a multiple of rowCount for the rows to be equally full: 100,000 over 20 rows gives
// 5,000 highlights each.
constexpr int highlightCount = 100000;

// The constructor fills the timeline, collects the texts, saves once and sets the search options,
// so the benchmarks only have to set the query.
struct Project {
    Project()
    {
        auto& timeline = *document.timeline();
        std::vector<std::shared_ptr<Row>> rows;
        for (int index = 0; index < rowCount; ++index)
            rows.push_back(timeline.addRow(QStringLiteral("Row %1").arg(index), Qt::red, false));
        for (int index = 0; index < highlightCount; ++index) {
            // Highlights are dealt out in turn, so row 0 gets indexes 0, 20, 40 at 0, 60 and 120
            // seconds. Each lasts 2 seconds, so bars in a row never overlap.
            const auto& row = rows[static_cast<std::size_t>(index % rowCount)];
            const double start = index * 3.0;
            auto highlight = std::make_shared<Highlight>(row, start, start + 2);
            // As 20 rows is a multiple of ten, the matches are not spread evenly: every highlight
            // of rows 0 and 10 matches and none in the other rows does.
            const bool match = index % 10 == 0;
            highlight->storeComment(match ? QStringLiteral("Goal from a corner %1").arg(index)
                                          : QStringLiteral("Build-up play %1").arg(index));
            auto& events = highlight->mutableEvents();
            events.push_back(
                std::make_shared<Event>(match ? QStringLiteral("Goal") : QStringLiteral("Pass"), highlight));
            events.push_back(std::make_shared<Event>(QStringLiteral("Cross"), start + 1, highlight));
            row->mutableHighlights().push_back(std::move(highlight));
        }
        // Three strings a highlight, 300,000 in all. The comment is dereferenced without a check,
        // which relies on every highlight having been given one above.
        for (const auto& each : timeline.storedRows()) {
            for (const auto& highlight : each->highlights()) {
                texts.push_back(*highlight->comment());
                for (const auto& event : highlight->events())
                    texts.push_back(event->name());
            }
        }
        // Building the project must not leave undo steps behind, since BM_ReplaceAll later calls
        // undo() to take back its own edit. The save then gives the document the file URL that
        // autosave() writes to.
        document.undoManager()->removeAllActions();
        saveAndWait(document, Document::SaveOperation::saveAs, folder.filePath(QStringLiteral("Replace.Qorlproject")));
        search().setSearchComments(true);
        search().setSearchEvents(true);
        search().setSearchTimedEvents(true);
        search().setSearchRows(true);
        // Needed for the lower-case query "goal" to find "Goal", and it matches the
        // Qt::CaseInsensitive of the baseline loop.
        search().setIgnoreCase(true);
        search().setFullWordMatch(false);
        search().setOnlyInSelection(false);
    }

    TimelineSearchReplace& search() { return *document.timeline()->searchReplace(); }

    // The main-thread share of an autosave: the call and the turn that takes the snapshot.
    double autosave()
    {
        // The completion callback writes to this local by reference, so the function may not
        // return before it has run. The clock is read before that wait, which keeps the rest of
        // the save out of the figure.
        bool done = false;
        const auto begin = std::chrono::steady_clock::now();
        document.saveTo(document.fileUrl(), document.fileType(), Document::SaveOperation::autosaveInPlace,
            [&](const std::optional<Error>&) { done = true; });
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        const double milliseconds = millisecondsSince(begin);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return milliseconds;
    }

    // Declared before the document so that it is destroyed after it: the directory is removed only
    // once the document that has its file there is gone.
    QTemporaryDir folder;
    ProjectDocument document;
    // Every comment and event name, in timeline order.
    std::vector<QString> texts;
};

Project& project()
{
    // Built by whichever benchmark runs first. Both call this ahead of their timing loop, so the
    // construction is in no sample.
    static Project shared;
    return shared;
}

// Each iteration runs the baseline, the replace, the turn after it and an autosave of the edited
// document, then restores the project with the library's timer paused.
void BM_ReplaceAll(benchmark::State& state)
{
    Project& shared = project();
    UndoManager& undo = *shared.document.undoManager();
    std::vector<double> replaces, baselines, turns, autosaves;
    std::size_t changed = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        std::size_t count = 0;
        for (const auto& text : shared.texts) {
            // Replacing in a copy leaves the shared texts as they were, so every iteration's
            // baseline does the same work.
            QString copy = text;
            copy.replace(QStringLiteral("goal"), QStringLiteral("Score"), Qt::CaseInsensitive);
            count += static_cast<std::size_t>(copy.size());
        }
        benchmark::DoNotOptimize(count);
        baselines.push_back(millisecondsSince(begin));

        shared.search().setSearchString(QStringLiteral("goal"));
        begin = std::chrono::steady_clock::now();
        // Collecting the matches and applying them are timed as one call together with stop(). The
        // result is kept because its sizes give the "changed" counter; 10,000 comments and 10,000
        // event names hold the query.
        const TimelineReplacement found = shared.search().collect(*shared.document.timeline(), QStringLiteral("Score"));
        shared.search().apply(*shared.document.timeline(), QStringLiteral("Score"), found);
        shared.search().stop();
        const double call = millisecondsSince(begin);
        replaces.push_back(call);
        changed = found.comments.size() + found.events.size();
        // The turn after it: the change observers' refreshes that the edits queued.
        begin = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        // The longer of the two, not their sum: a call of 80 ms followed by a turn of 30 ms counts
        // as 80.
        turns.push_back(std::max(call, millisecondsSince(begin)));
        autosaves.push_back(shared.autosave());

        state.PauseTiming();
        // One undo() has to take back the whole replacement, or the next iteration would find
        // fewer matches. The events it queued are then handled and the restored state saved here,
        // so that neither is charged to the next iteration's samples.
        undo.undo();
        undo.removeAllActions();
        QCoreApplication::processEvents();
        shared.autosave();
        state.ResumeTiming();
    }
    reportPercentiles(state, replaces);
    reportPercentiles(state, baselines, "baseline_");
    reportPercentiles(state, turns, "longest_turn_");
    reportPercentiles(state, autosaves, "autosave_");
    // Sorted to pick the middle element. With 20 iterations that is index 10, the upper of the two
    // middle values.
    std::sort(replaces.begin(), replaces.end());
    std::sort(baselines.begin(), baselines.end());
    state.counters["ratio_p50"] = replaces[replaces.size() / 2] / baselines[baselines.size() / 2];
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_ReplaceAll)->Iterations(20)->Unit(benchmark::kMillisecond);

// Nothing is edited here, so the iterations need no restoring; the query is set once and stays
// active for all of them.
void BM_FilterPass(benchmark::State& state)
{
    Project& shared = project();
    Timeline& timeline = *shared.document.timeline();
    TimelineSearchReplace& search = shared.search();
    search.search(QStringLiteral("goal"));
    std::vector<double> filters, baselines;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        std::size_t found = 0;
        // Walks the stored rows, because rows() is the filter being measured and would put its
        // cost into the baseline. The 20 row names come on top of the 300,000 texts.
        for (const auto& row : timeline.storedRows())
            found += search.matches(row->name()) ? 1 : 0;
        for (const auto& text : shared.texts)
            found += search.matches(text) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        baselines.push_back(millisecondsSince(begin));

        begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(timeline.rows().size());
        filters.push_back(millisecondsSince(begin));
    }
    // Ends the search and handles what it queued, so the shared project is not left filtered for a
    // later run.
    search.stop();
    QCoreApplication::processEvents();
    reportPercentiles(state, filters);
    reportPercentiles(state, baselines, "baseline_");
    std::sort(filters.begin(), filters.end());
    std::sort(baselines.begin(), baselines.end());
    state.counters["ratio_p50"] = filters[filters.size() / 2] / baselines[baselines.size() / 2];
}
BENCHMARK(BM_FilterPass)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
