// The title-slide designer's inspector: a colour change with the canvas drawn anew at 1920 x 1080 (goal: at most
// 1.5x one full-size render of the same slide in the same run, in both orders), and a burst of 50 edits whose save
// requests commit once.
#include "app/ui/TitleSlidesWindowController.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkWait.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/CoreDataController.h"
#include "widgets/ColorWell.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The preset window with its canvas large enough for a 1920 x 1080 slide.
struct TitleSlideInspectorSample {
    TitleSlideInspectorSample()
    {
        // The store first: the window's presets are read from it.
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path()));
        controller = std::make_unique<TitleSlidesWindowController>();
        controller->showWindow();
        TitleSlidesMenuViewController& menu = *controller->menuViewController();
        waitForCondition([&] { return menu.outlineView()->selectionModel()->hasSelection(); });
        canvas = controller->mainViewController()->mainView();
        inspector = controller->inspectorViewController();
        canvas->setFixedSize(int(1920 + 2 * TitleSlidesMainView::inset), int(1080 + 2 * TitleSlidesMainView::inset));
        QApplication::processEvents();
        canvas->showLayout();
        picture = QImage(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    }
    bool ready() const { return canvas && inspector && canvas->layout && canvas->masterRect().width() == 1920; }
    // The colour chosen in the title's well, and the canvas drawn.
    void edit(int step)
    {
        inspector->headerColor()->setColor(QColor::fromHsv(step * 37 % 360, 200, 230));
        canvas->render(&picture);
    }

    QTemporaryDir documents;
    std::unique_ptr<TitleSlidesWindowController> controller;
    TitleSlidesMainView* canvas = nullptr;
    TitleSlidesInspectorViewController* inspector = nullptr;
    QImage picture;
};

TitleSlideInspectorSample& titleSlideInspectorSample()
{
    // Left to the end of the process: its widgets cannot outlive the application object at exit.
    static auto* sample = new TitleSlideInspectorSample;
    return *sample;
}

void BM_TitleSlideInspectorColourEdit(benchmark::State& state)
{
    TitleSlideInspectorSample& sample = titleSlideInspectorSample();
    if (!sample.ready()) {
        state.SkipWithError("no 1920 x 1080 canvas");
        return;
    }
    std::vector<double> edits;
    std::vector<double> renders;
    int step = 0;
    const auto edit = [&] {
        const auto begin = std::chrono::steady_clock::now();
        sample.edit(++step);
        edits.push_back(millisecondsSince(begin));
    };
    const auto render = [&] {
        const auto begin = std::chrono::steady_clock::now();
        auto image = sample.canvas->layout->renderImage(PlaylistTitleSlideData::makePlaceholder(), false);
        benchmark::DoNotOptimize(image->constBits());
        renders.push_back(millisecondsSince(begin));
    };
    edit();
    render();
    edits.clear();
    renders.clear();
    int iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0) {
            edit();
            render();
        } else {
            render();
            edit();
        }
    }
    reportPercentiles(state, edits);
    state.counters["render_ms"] = median(renders);
    reportGoal(state, "A colour edit with the canvas drawn at 1920 x 1080 (medians)",
        "one full-size render of the slide", median(edits) / median(renders), 1.5);
}
BENCHMARK(BM_TitleSlideInspectorColourEdit)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_TitleSlideInspectorEditBurstSavesOnce(benchmark::State& state)
{
    TitleSlideInspectorSample& sample = titleSlideInspectorSample();
    if (!sample.ready()) {
        state.SkipWithError("no 1920 x 1080 canvas");
        return;
    }
    const auto store = CoreDataController::shared();
    const int waitMs = 2 * CoreDataController::defaultSaveDelayMs + 500;
    int commits = 0;
    for (auto _ : state) {
        // What was pending before the burst is written first.
        waitForCondition([] { return false; }, waitMs);
        const int before = store->saveCount();
        for (int step = 0; step < 50; ++step)
            sample.edit(step);
        waitForCondition([] { return false; }, waitMs);
        commits = store->saveCount() - before;
    }
    state.counters["commits"] = commits;
    reportGoal(state, "Commits of a burst of 50 inspector edits", "one commit", commits, 1);
}
BENCHMARK(BM_TitleSlideInspectorEditBurstSavesOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
