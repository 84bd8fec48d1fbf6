/*
 * Times the event sheet over a large timeline: once for making it, once for a Save and the undo of
 * that Save. Both benchmarks work on one shared project, so each iteration has to leave it as it
 * found it: the sheet is destroyed, the Save undone and the undo stack emptied. An observer on the
 * timeline's change notification counts refreshes, and the Save benchmark reads that count as a
 * difference.
 */
#include "bench/common/BenchmarkReport.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEvents.h"
#include "timeline/ui/EditEventsWindowController.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int highlightCount = 1000;
constexpr int eventsPerHighlight = 5;
constexpr int eventNameCount = 40;
constexpr int otherHighlightCount = 9000;
constexpr int otherNameCount = 400;

// A project without windows: 1,000 selected highlights in 20 rows carry five untimed events each, drawn from 40
// names; 9,000 more highlights carry events of 400 other names, which the combo box suggests.
struct Project {
    std::unique_ptr<ProjectDocument> document = std::make_unique<ProjectDocument>();
    std::vector<std::shared_ptr<Highlight>> highlights;
    int refreshes = 0;
    // Held so that the destructor can take the observer out again; its callback captures this
    // project by pointer.
    ObserverToken observer;

    Project()
    {
        auto& timeline = *document->timeline();
        std::vector<std::shared_ptr<Row>> rows;
        for (int index = 0; index < 20; ++index)
            rows.push_back(timeline.addRow(QStringLiteral("Row %1").arg(index), Qt::red, false));
        // Highlight n starts at 3n seconds and lasts 2, so the last selected one starts at 2997
        // and the others follow from 3000 on.
        for (int index = 0; index < highlightCount; ++index) {
            const auto& row = rows[static_cast<std::size_t>(index % 20)];
            auto highlight = std::make_shared<Highlight>(row, index * 3.0, index * 3.0 + 2);
            // The step of 13 gives one highlight five different names: index 0 gets 0, 13, 26, 39
            // and 12 (52 % 40). Over the 1,000 highlights each of the 40 names comes up 125 times.
            for (int event = 0; event < eventsPerHighlight; ++event)
                highlight->mutableEvents().push_back(std::make_shared<Event>(
                    QStringLiteral("Event %1").arg((index * 7 + event * 13) % eventNameCount), highlight));
            highlight->selected = true;
            row->mutableHighlights().push_back(highlight);
            highlights.push_back(std::move(highlight));
        }
        for (int index = 0; index < otherHighlightCount; ++index) {
            const auto& row = rows[static_cast<std::size_t>(index % 20)];
            const double start = (highlightCount + index) * 3.0;
            auto highlight = std::make_shared<Highlight>(row, start, start + 2);
            highlight->mutableEvents().push_back(
                std::make_shared<Event>(QStringLiteral("Other %1").arg(index % otherNameCount), highlight));
            row->mutableHighlights().push_back(std::move(highlight));
        }
        // Starts the benchmarks with an empty undo stack, whatever building the timeline put
        // there.
        document->undoManager()->removeAllActions();
        observer
            = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::timelineChanged),
                nullptr, [this](const Notification&) { ++refreshes; });
        // Lets events already posted by the setup run here instead of inside the first timed
        // iteration.
        QApplication::processEvents();
    }
    ~Project() { NotificationCenter::defaultCenter().removeObserver(observer); }
};

Project& project()
{
    // Built on the first call, outside the timed stretches, and kept until the program exits.
    static Project shared;
    return shared;
}

// The sheet made and filled: the union of the events, the suggestions of the timeline.
void BM_OpenSheet(benchmark::State& state)
{
    auto& shared = project();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto sheet = std::make_shared<EditEvents>(shared.document.get(), shared.highlights, false);
        // The clock is read before the counters and the teardown, so the percentiles cover the
        // construction alone, unlike the benchmark's own time per iteration.
        milliseconds.push_back(millisecondsSince(start));
        state.counters["listed"] = static_cast<double>(sheet->windowController()->currentEvents().size());
        state.counters["suggested"] = sheet->windowController()->inputField()->count();
        sheet->close();
        sheet.reset();
        // No event loop runs between iterations, so deferred deletions are delivered by hand;
        // otherwise closed sheets' objects could pile up.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_OpenSheet)->Unit(benchmark::kMillisecond);

// Save with one more name typed, and the undo of that Save, each with the refresh it leads to on the main loop.
void BM_SaveAndUndo(benchmark::State& state)
{
    auto& shared = project();
    UndoManager& undo = *shared.document->undoManager();
    std::vector<double> saves;
    std::vector<double> undos;
    int refreshes = 0;
    for (auto _ : state) {
        auto sheet = std::make_shared<EditEvents>(shared.document.get(), shared.highlights, false);
        sheet->windowController()->inputField()->lineEdit()->setText(QStringLiteral("Added"));
        // The counter runs on across iterations and benchmarks, so only the difference belongs to
        // this Save.
        const int before = shared.refreshes;
        auto start = std::chrono::steady_clock::now();
        sheet->windowController()->save();
        // Inside the timed stretch, so that work the Save posts to the main loop counts as part of
        // it.
        QApplication::processEvents();
        saves.push_back(millisecondsSince(start));
        refreshes = shared.refreshes - before;

        start = std::chrono::steady_clock::now();
        undo.undo();
        QApplication::processEvents();
        undos.push_back(millisecondsSince(start));
        sheet.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops what the undo left for redo, so the stack does not grow from one iteration to the
        // next.
        undo.removeAllActions();
    }
    reportPercentiles(state, saves);
    reportPercentiles(state, undos, "undo_");
    // Holds the count of the last iteration, not a mean.
    state.counters["refreshes_per_save"] = refreshes;
}
BENCHMARK(BM_SaveAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
