#include "bench/common/BenchmarkReport.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"

#include <QPlainTextEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// One keystroke in the title-slide editor with its preview drawn at 1920 x 1080 ("Text + Image", placeholder texts
// where a field is empty): the fields read, the preview's layer tree made anew and painted. The baseline is one
// render of the same slide by the layout's own renderer in the same run. Goal: at most 1.5 times the baseline.
namespace {

std::shared_ptr<PlaylistTitleSlideLayout> editorBenchLayout()
{
    static const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
    static const auto layouts = PlaylistTitleSlidePreset::builtInLayouts(style);
    return layouts[6];
}

void BM_RenderSlideBaseline(benchmark::State& state)
{
    const auto layout = editorBenchLayout();
    PlaylistTitleSlideData data = PlaylistTitleSlideData::makePlaceholder().copy();
    data.title = "Set pieces";
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = layout->renderImage(data, false);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image->constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("1920 x 1080, Text + Image");
}
BENCHMARK(BM_RenderSlideBaseline)->Unit(benchmark::kMillisecond);

void BM_EditorKeystroke(benchmark::State& state)
{
    auto editor = std::make_unique<TitleSlideViewController>();
    editor->previewData = PlaylistTitleSlideData::makePlaceholder().copy();
    editor->updatePreview(editorBenchLayout());
    // The slide itself 1920 x 1080 inside the canvas's inset.
    const int inset = int(2 * TitleSlidesMainView::inset);
    editor->previewView()->resize(1920 + inset, 1080 + inset);
    const QString typed = "Set pieces";
    std::vector<double> milliseconds;
    int at = 0;
    for (auto _ : state) {
        const QString text = typed.left(1 + at++ % typed.size());
        const auto start = std::chrono::steady_clock::now();
        editor->titleField()->setPlainText(text);
        const QPixmap painted = editor->previewView()->grab();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("a key typed into the title, the preview redrawn at 1920 x 1080");
}
BENCHMARK(BM_EditorKeystroke)->Unit(benchmark::kMillisecond);

// The two above in turn in one benchmark, so that both meet the same load.
void BM_EditorKeystrokeAgainstRender(benchmark::State& state)
{
    const auto layout = editorBenchLayout();
    PlaylistTitleSlideData data = PlaylistTitleSlideData::makePlaceholder().copy();
    data.title = "Set pieces";
    auto editor = std::make_unique<TitleSlideViewController>();
    editor->previewData = PlaylistTitleSlideData::makePlaceholder().copy();
    editor->updatePreview(layout);
    const int inset = int(2 * TitleSlidesMainView::inset);
    editor->previewView()->resize(1920 + inset, 1080 + inset);
    const QString typed = "Set pieces";
    int at = 0;
    const auto runs = runAlternated(
        state,
        [&] {
            editor->titleField()->setPlainText(typed.left(1 + at++ % typed.size()));
            const QPixmap painted = editor->previewView()->grab();
            benchmark::DoNotOptimize(painted.cacheKey());
        },
        [&] {
            auto image = layout->renderImage(data, false);
            benchmark::DoNotOptimize(image->constBits());
        });
    reportGoal(state, "A key typed into the title-slide editor, preview at 1920 x 1080, p50",
        "one render of the same slide by its layout", runs.p50Ratio(), 1.5);
}
BENCHMARK(BM_EditorKeystrokeAgainstRender)->Unit(benchmark::kMillisecond);

} // namespace
