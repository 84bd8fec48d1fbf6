#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeArrange.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// The scheme editor's arrangement commands in the editor (undo recorded): aligning and then spreading 500 selected
// buttons, and making 30 selected buttons exclusive (870 triggers). The baseline in the same run is the multi-button
// setter giving the 500 buttons a rectangle: one call, and two calls for the two steps of align and spread. A paint of the arranged board is measured beside a
// paint of the board as it was. Each command is undone, and its records freed, outside the measured time. Reports p50 and p99.
namespace {

constexpr int buttonCount = 500;
constexpr int columns = 25;
constexpr int exclusiveCount = 30;

struct Board {
    explicit Board(int count)
    {
        document.undoManager()->setGroupsByEvent(false);
        auto& scheme = *document.highlightscheme();
        for (int index = 0; index < count; ++index) {
            auto button = std::make_shared<HighlightButton>();
            scheme.appendButton(button);
            button->setName(QStringLiteral("Button %1").arg(index));
            button->setRect(QRectF(10 + (index % columns) * 160, 10 + (index / columns) * 35, 150, 25));
            button->setSelected(true);
        }
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager& undo() { return *document.undoManager(); }

    HighlightschemeDocument document;
};

void BM_AlignThenSpread500(benchmark::State& state)
{
    Board board(buttonCount);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HighlightschemeArrange::alignSelectedButtons(board.scheme(), HighlightschemeArrange::Axis::vertical);
        HighlightschemeArrange::separateSelectedButtons(board.scheme(), HighlightschemeArrange::Axis::vertical);
        milliseconds.push_back(millisecondsSince(start));
        state.PauseTiming();
        board.undo().undo();
        board.undo().undo();
        // The undone steps' records go outside the measured time too, as a new step would free them.
        board.undo().removeAllActions();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("500 buttons, two steps");
}
BENCHMARK(BM_AlignThenSpread500)->Unit(benchmark::kMillisecond);

// The baseline: the multi-button setter giving all 500 buttons one rectangle, in one call.
void BM_SetButtonsValueOneCall500(benchmark::State& state)
{
    Board board(buttonCount);
    const auto buttons = board.scheme().storedHighlightButtons();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board.scheme().setButtonsValue(buttons, HighlightButtonSetValueForType::rect, QRectF(40, 40, 150, 25));
        milliseconds.push_back(millisecondsSince(start));
        state.PauseTiming();
        board.undo().undo();
        // The undone steps' records go outside the measured time too, as a new step would free them.
        board.undo().removeAllActions();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("500 buttons, one step");
}
BENCHMARK(BM_SetButtonsValueOneCall500)->Unit(benchmark::kMillisecond);

// The same baseline for the two commands' two steps: one call each.
void BM_SetButtonsValueTwoCalls500(benchmark::State& state)
{
    Board board(buttonCount);
    const auto buttons = board.scheme().storedHighlightButtons();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board.scheme().setButtonsValue(buttons, HighlightButtonSetValueForType::rect, QRectF(40, 40, 150, 25));
        board.scheme().setButtonsValue(buttons, HighlightButtonSetValueForType::rect, QRectF(40, 80, 150, 25));
        milliseconds.push_back(millisecondsSince(start));
        state.PauseTiming();
        board.undo().undo();
        board.undo().undo();
        // The undone steps' records go outside the measured time too, as a new step would free them.
        board.undo().removeAllActions();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("500 buttons, two steps");
}
BENCHMARK(BM_SetButtonsValueTwoCalls500)->Unit(benchmark::kMillisecond);

void BM_ExclusiveTriggers30(benchmark::State& state)
{
    Board board(exclusiveCount);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HighlightschemeArrange::createExclusiveActiveTriggers(board.scheme());
        milliseconds.push_back(millisecondsSince(start));
        if (board.scheme().triggers().size() != exclusiveCount * (exclusiveCount - 1))
            state.SkipWithError("not every pair got its trigger");
        state.PauseTiming();
        board.undo().undo();
        // The undone steps' records go outside the measured time too, as a new step would free them.
        board.undo().removeAllActions();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("30 buttons, 870 triggers");
}
BENCHMARK(BM_ExclusiveTriggers30)->Unit(benchmark::kMillisecond);

void paint(benchmark::State& state, bool arranged)
{
    Board board(buttonCount);
    if (arranged) {
        HighlightschemeArrange::alignSelectedButtons(board.scheme(), HighlightschemeArrange::Axis::vertical);
        HighlightschemeArrange::separateSelectedButtons(board.scheme(), HighlightschemeArrange::Axis::vertical);
    }
    QWidget parent;
    parent.resize(4100, 740);
    auto* canvas = new HighlightschemeView(&parent);
    canvas->setDocument(&board.document);
    canvas->updateFrameSize();
    parent.show();
    QApplication::processEvents();
    // The visible part: the column is far taller than the window.
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        canvas->render(&image, QPoint(), QRegion(QRect(QPoint(), parent.size())));
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel(arranged ? "500 selected buttons in one column" : "500 selected buttons in a grid");
}

void BM_PaintAfterArrange(benchmark::State& state)
{
    paint(state, true);
}
BENCHMARK(BM_PaintAfterArrange)->Unit(benchmark::kMillisecond);

void BM_PaintBeforeArrange(benchmark::State& state)
{
    paint(state, false);
}
BENCHMARK(BM_PaintBeforeArrange)->Unit(benchmark::kMillisecond);

} // namespace
