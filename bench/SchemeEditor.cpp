/*
 * Measures painting and dragging on one standard board. fill() makes the same buttons and triggers
 * for the editor and for the tagging board, and both views sit in a parent of the same size, so
 * their paint times can be set side by side. The widgets are shown and pending events handled
 * before the first sample, and painting goes through QWidget::render() into an image, which draws
 * inside the call instead of waiting for a paint event.
 */
#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeView.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The scheme editor's canvas on a board of 500 buttons with 200 triggers, every automation line shown: one paint
// of the whole canvas, with the tagging board's paint of the same buttons in the same run as the baseline; and one
// snapping drag step of 10 selected buttons among the 500. Reports p50 and p99 of single runs.
namespace {

constexpr int buttonCount = 500;
constexpr int columns = 25;
constexpr int triggerCount = 200;
constexpr int selectedCount = 10;

void fill(Highlightscheme& scheme)
{
    for (int index = 0; index < buttonCount; ++index) {
        auto button = std::make_shared<HighlightButton>();
        scheme.appendButton(button);
        button->setName(QStringLiteral("Button %1").arg(index));
        // Twenty rows of 25: before any rotation the last button ends at x = 4000 and y = 700,
        // which fits the parents of 4100 by 740 used below.
        button->setRect(QRectF(10 + (index % columns) * 160, 10 + (index / columns) * 35, 150, 25));
        button->setBackgroundColor(QColor::fromHsv((index * 7) % 360, 180, 230));
        if (index % 13 == 6)
            button->setRotation(0.3);
    }
    const auto& buttons = scheme.storedHighlightButtons();
    // Sources take even indices up to 398 and targets lie 37 further on, so they are odd and end
    // at 435. No trigger points at its own button and both lookups stay inside the 500; a change
    // to the counts has to keep (triggerCount - 1) * 2 + 37 below buttonCount.
    for (int index = 0; index < triggerCount; ++index) {
        scheme.triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
            static_cast<HighlightTriggerActionType>(1 + index % 3), HighlightTriggerOrder::after, 0,
            buttons[static_cast<std::size_t>(index * 2)], buttons[static_cast<std::size_t>(index * 2 + 37)]));
    }
}

struct Editor {
    Editor()
    {
        document.undoManager()->setGroupsByEvent(false);
        fill(*document.highlightscheme());
        parent.resize(4100, 740);
        canvas = new HighlightschemeView(&parent);
        canvas->setDocument(&document);
        canvas->setShowAllAutomations(true);
        canvas->updateFrameSize();
        parent.show();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so parent goes first and deletes the canvas, its
    // child, while the document the canvas was given still exists.
    HighlightschemeDocument document;
    QWidget parent;
    HighlightschemeView* canvas = nullptr;
};

void editorPaint(benchmark::State& state, bool lines)
{
    Editor editor;
    // The fixture has switched the lines on, so the run without them has to switch them off before
    // the first render.
    editor.canvas->setShowAllAutomations(lines);
    QImage image(editor.canvas->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.canvas->render(&image);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    if (editor.canvas->automationLines().size() != (lines ? triggerCount : 0))
        state.SkipWithError("not every trigger line was drawn");
    reportPercentiles(state, milliseconds);
    state.SetLabel(lines ? "500 buttons, 200 trigger lines" : "500 buttons, no lines");
}

void BM_EditorPaint(benchmark::State& state)
{
    editorPaint(state, true);
}
BENCHMARK(BM_EditorPaint)->Unit(benchmark::kMillisecond);

void BM_EditorPaintWithoutLines(benchmark::State& state)
{
    editorPaint(state, false);
}
BENCHMARK(BM_EditorPaintWithoutLines)->Unit(benchmark::kMillisecond);

// The baseline: the tagging board painting the same buttons.
void BM_TaggingBoardPaintSameBoard(benchmark::State& state)
{
    ProjectDocument project;
    auto scheme = Highlightscheme::create(&project);
    fill(*scheme);
    QWidget parent;
    parent.resize(4100, 740);
    auto* board = new ToolViewHighlightschemeView(&parent);
    board->setDocument(&project);
    board->setHighlightscheme(scheme);
    parent.show();
    QApplication::processEvents();
    QImage image(board->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board->render(&image);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    // Takes the scheme out of the view while board, scheme and project are all still alive, ahead
    // of the destructors at the end of the function.
    board->setHighlightscheme(nullptr);
    reportPercentiles(state, milliseconds);
    state.SetLabel("500 buttons");
}
BENCHMARK(BM_TaggingBoardPaintSameBoard)->Unit(benchmark::kMillisecond);

void BM_SnappingDragStep(benchmark::State& state)
{
    Editor editor;
    editor.canvas->setSnap(true);
    const auto& buttons = editor.document.highlightscheme()->storedHighlightButtons();
    // Steps of 41 put the selection at 0, 41, 82 and on to 369, scattered over the rows and
    // columns instead of forming one block.
    for (int index = 0; index < selectedCount; ++index)
        buttons[static_cast<std::size_t>(index * 41)]->setSelected(true);
    std::vector<double> milliseconds;
    // Even counts move by +3.3 across and odd ones by -3.3, while the vertical 0.7 is the same in
    // both.
    long long counter = 0;
    for (auto _ : state) {
        // Back and forth, so the selection stays among the others.
        const QPointF step((counter++ % 2) ? -3.3 : 3.3, 0.7);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(editor.canvas->moveSelectedButtons({ 0, 0 }, step));
        milliseconds.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("10 of 500 buttons");
}
BENCHMARK(BM_SnappingDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
