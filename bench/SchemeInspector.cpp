/*
 * Measures showing, editing and pasting a large selection. The refresh and edit benchmarks each
 * work on one Board built before their loop; the paste takes its source from a Board too, but
 * needs a new document for each iteration. The edit with undo and the plain loop alternate the
 * same two values over equally built selections, so the gap between them is what the multi-button
 * setter costs on top of the values themselves.
 */
#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonArchive.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/InspectorSettingsViewController.h"

#include <QApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The settings inspector with 200 selected Highlight buttons (half of them linking one of 20 events, the
// before-times mixed): one refresh; one edit of all 200 through the multi-button setter with its undo, against a
// plain loop setting the same values without undo in the same run; and the paste of 100 copied buttons. Reports
// p50 and p99 of single runs.
namespace {

constexpr int selectedCount = 200;
constexpr int eventCount = 20;
constexpr int pastedCount = 100;

struct Board {
    Board()
    {
        document.undoManager()->setGroupsByEvent(false);
        Highlightscheme& scheme = *document.highlightscheme();
        Highlightscheme::ButtonList events;
        // The events come first because the buttons below link to them. They fill the column from
        // x = 10 to 160, and the selected buttons start at x = 170 in 20 columns and 10 rows.
        for (int index = 0; index < eventCount; ++index) {
            auto event = std::make_shared<HighlightButton>();
            scheme.appendButton(event);
            event->setType(HighlightButtonType::Event);
            event->setName(QStringLiteral("Pass %1").arg(index));
            event->setRect(QRectF(10, 10 + index * 35, 150, 25));
            events.push_back(event);
        }
        for (int index = 0; index < selectedCount; ++index) {
            auto button = std::make_shared<HighlightButton>();
            scheme.appendButton(button);
            button->setName(QStringLiteral("Attack"));
            button->setRect(QRectF(170 + (index % 20) * 160, 10 + (index / 20) * 35, 150, 25));
            // Gives 0, 1 and 2 in turn, so the selection has no single value for the inspector to
            // show.
            button->setBeforeClickTime(index % 3);
            button->setOnlyAcceptLinkedEvents(true);
            // Odd indices link, and index % 20 keeps them odd, so ten of the events are used, each
            // by ten buttons: 1, 21, 41 and so on up to 181 link event 1.
            if (index % 2)
                button->setHighlightLinks({ events[static_cast<std::size_t>(index % eventCount)] });
            button->setSelected(true);
        }
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }

    HighlightschemeDocument document;
};

void BM_InspectorRefresh(benchmark::State& state)
{
    Board board;
    InspectorSettingsViewController inspector(&board.document);
    inspector.resize(300, 800);
    // The view is shown and its events handled up front, so that work does not land in the first
    // sample.
    inspector.show();
    QApplication::processEvents();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        inspector.update();
        milliseconds.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("200 selected buttons, 20 linked-event rows");
}
BENCHMARK(BM_InspectorRefresh)->Unit(benchmark::kMillisecond);

void BM_EditAllSelectedWithUndo(benchmark::State& state)
{
    Board board;
    const auto selected = board.scheme().selectedHighlightButtons();
    std::vector<double> milliseconds;
    double seconds = 0;
    long long steps = 0;
    for (auto _ : state) {
        // Goes 5, 6, 5, 6, and the buttons start at 0 to 2, so each step brings a new value to all
        // 200 of them and none can be passed over as unchanged.
        seconds = seconds == 5 ? 6 : 5;
        const auto start = std::chrono::steady_clock::now();
        board.scheme().setButtonsDouble(selected, HighlightButtonSetValueForType::beforeClickTime, seconds);
        milliseconds.push_back(millisecondsSince(start));
        // An editing session keeps some hundred steps, not a whole run's.
        if (++steps % 500 == 0) {
            state.PauseTiming();
            board.document.undoManager()->removeAllActions();
            state.ResumeTiming();
        }
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("one before-time step on 200 buttons");
}
BENCHMARK(BM_EditAllSelectedWithUndo)->Unit(benchmark::kMicrosecond);

// The baseline: the same values set in a plain loop, no undo, no filter.
void BM_EditAllSelectedPlainLoop(benchmark::State& state)
{
    Board board;
    const auto selected = board.scheme().selectedHighlightButtons();
    std::vector<double> milliseconds;
    double seconds = 0;
    for (auto _ : state) {
        seconds = seconds == 5 ? 6 : 5;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& button : selected)
            button->setBeforeClickTime(seconds);
        // The loop calls the buttons' own setters, so the change is counted on the scheme here,
        // once for all 200 buttons and inside the sample.
        board.scheme().incrementChangeCounter();
        milliseconds.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("200 buttons");
}
BENCHMARK(BM_EditAllSelectedPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_PasteButtons(benchmark::State& state)
{
    Board source;
    Highlightscheme::ButtonList copied = source.scheme().selectedHighlightButtons();
    // Shortens the list from 200 to 100. A pastedCount above the selection would pad it with null
    // pointers, since resize() also grows.
    copied.resize(pastedCount);
    QMimeData mime;
    HighlightButtonArchive::write(mime, copied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        // A new document each time keeps pastes from adding up, so the count check below can
        // expect exactly 100.
        auto target = std::make_unique<HighlightschemeDocument>();
        target->undoManager()->setGroupsByEvent(false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        target->paste(mime);
        milliseconds.push_back(millisecondsSince(start));
        if (target->highlightscheme()->storedHighlightButtons().size() != pastedCount)
            state.SkipWithError("not every button was pasted");
        state.PauseTiming();
        // Freed while the timer is paused, so tearing down the pasted buttons is not charged to
        // the paste.
        target.reset();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("100 buttons");
}
BENCHMARK(BM_PasteButtons)->Unit(benchmark::kMillisecond);

} // namespace
