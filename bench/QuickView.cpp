// The quick view of a playlist row. Space on a 1080p highlight over a two-angle layout until its first frame
// (goal: at most 1.3x building the same item with the angle-layout builder and decoding its first frame with a
// bare Player, and no main-loop turn over 50 ms), and Space on a title slide until its window shows the picture
// (goal: at most 1.2x one full-size render of the same slide; the toolkit's paint that follows is reported beside
// it). Both baselines run in the same iterations, in both orders.
#include "app/ui/QuickView.h"
#include "app/ui/QuickViewPlayerView.h"
#include "app/ui/QuickViewWindowController.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/BenchmarkWait.h"
#include "bench/common/LoopWatch.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoCompilation.h"
#include "media/Player.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr int quickViewFileSeconds = 20;

// A project's playlist tab with a highlight over two 1080p angles and a title slide.
struct QuickViewSample {
    QuickViewSample()
    {
        VideoCompilation::installAngleCompositionBuilder();
        QuickView::install();
        const QString first = realBenchmarkVideo(RealVideo::HighProfile1080p, quickViewFileSeconds);
        const QString second = benchmarkVideo(QStringLiteral("1080p30-quickview.mp4"), 30, quickViewFileSeconds);
        if (first.isEmpty() || second.isEmpty())
            return;
        angles = Angles::create(false);
        for (const QString& file : { first, second })
            angles->append(Angle::create(QStringLiteral("/videos"), QStringLiteral("Angle"), QUuid::createUuid(),
                { AngleVideo::open(file, 0, 0, 0, true) }));
        for (const auto& layout : angles->layouts()->items)
            if (layout->positions.size() == 2)
                both = layout;
        if (!both)
            return;

        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        project.setShouldSave(false);
        playlist = Playlist::initWithDocument("Bench.Qorlplaylist", "Bench", &project);
        clip = PlaylistHighlight::initHighlight(
            QStringLiteral("Attack"), Qt::red, std::nullopt, nullptr, 8, 14, &project, nullptr, playlist);
        clip->setAngleLayout(both);
        const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
        slide = PlaylistHighlight::initTitleSlide(QStringLiteral("Intro"),
            PlaylistTitleSlidePreset::builtInLayouts(style)[6], PlaylistTitleSlideData::makePlaceholder(), Qt::black,
            playlist, 3);
        playlist->setHighlights({ clip, slide });
        controller.resize(500, 600);
        controller.loadViewIfNeeded();
        controller.show();
        controller.setPlaylist(playlist);
        controller.reloadNow();
        QApplication::processEvents();
    }
    bool ready() const { return clip != nullptr; }

    QuickViewWindowController& quick() const { return *QuickView::shared().windowController(); }
    void space(const std::shared_ptr<PlaylistHighlight>& item)
    {
        PlaylistOutlineView& outline = *controller.outlineView();
        outline.clearSelection();
        outline.selectionModel()->select(
            outline.outlineModel()->indexOf(item.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        controller.handleKey(key);
    }

    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Angles> angles;
    std::shared_ptr<AngleLayout> both;
    std::shared_ptr<Playlist> playlist;
    std::shared_ptr<PlaylistHighlight> clip;
    std::shared_ptr<PlaylistHighlight> slide;
    ToolViewPlaylistViewController controller;
};

QuickViewSample& quickViewSample()
{
    // Left to the end of the process: its widgets cannot outlive the application object at exit.
    static auto* sample = new QuickViewSample;
    return *sample;
}

// Each iteration runs both, the preview first in every other one.
void quickViewInBothOrders(
    benchmark::State& state, const std::function<void()>& preview, const std::function<void()>& baseline)
{
    int iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0) {
            preview();
            baseline();
        } else {
            baseline();
            preview();
        }
    }
}

void BM_QuickViewHighlightFirstFrame(benchmark::State& state)
{
    QuickViewSample& sample = quickViewSample();
    if (!sample.ready()) {
        state.SkipWithError("ffmpeg is missing or no two-angle layout");
        return;
    }
    std::vector<double> previews;
    double previewed = 0;
    double bare = 0;
    double longestTurn = 0;
    LoopWatch watch;
    bool failed = false;

    const auto preview = [&] {
        sample.quick().close();
        QApplication::processEvents();
        int frames = 0;
        QuickViewPlayerView* view = sample.quick().videoView();
        const auto connection = QObject::connect(view, &PlayerViewCustom::imageChanged, [&] { ++frames; });
        watch.start();
        const auto begin = std::chrono::steady_clock::now();
        sample.space(sample.clip);
        failed = !waitForCondition([&] { return frames > 0; }) || failed;
        previews.push_back(millisecondsSince(begin));
        previewed += previews.back();
        longestTurn = std::max(longestTurn, watch.stop());
        QObject::disconnect(connection);
    };
    const auto baseline = [&] {
        const auto begin = std::chrono::steady_clock::now();
        AngleLayoutPlayerItem builder({ sample.clip });
        Player player(builder.makeComposition(false));
        bool shown = false;
        player.setFrameHandler([&](const VideoFrame&) { shown = true; });
        player.play();
        failed = !waitForCondition([&] { return shown; }) || failed;
        bare += millisecondsSince(begin);
        player.pause();
    };
    quickViewInBothOrders(state, preview, baseline);
    sample.quick().close();
    if (failed) {
        state.SkipWithError("no first frame");
        return;
    }
    reportPercentiles(state, previews);
    state.counters["bare_player_ms"] = bare / double(state.iterations());
    state.counters["longest_turn_ms"] = longestTurn;
    reportGoal(state, "Space to the first frame of a two-angle 1080p highlight",
        "the angle-layout item and a bare player's first frame", previewed / bare, 1.3);
    reportGoal(state, "Longest main-loop turn of a highlight preview (ms / 50 ms)", "50 ms", longestTurn / 50, 1);
}
BENCHMARK(BM_QuickViewHighlightFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_QuickViewTitleSlide(benchmark::State& state)
{
    QuickViewSample& sample = quickViewSample();
    if (!sample.ready()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    std::vector<double> previews;
    std::vector<double> renders;
    std::vector<double> paints;
    const auto preview = [&] {
        sample.quick().close();
        QApplication::processEvents();
        const auto begin = std::chrono::steady_clock::now();
        sample.space(sample.slide);
        previews.push_back(millisecondsSince(begin));
        // The toolkit's paint of the shown window, beside the goal.
        const auto painting = std::chrono::steady_clock::now();
        QApplication::processEvents();
        paints.push_back(millisecondsSince(painting));
    };
    const auto baseline = [&] {
        // From the same state as a preview: the window closed and the loop idle.
        sample.quick().close();
        QApplication::processEvents();
        const auto begin = std::chrono::steady_clock::now();
        auto image = sample.slide->titleSlideLayout->renderImage(*sample.slide->titleSlideData, false);
        benchmark::DoNotOptimize(image->constBits());
        renders.push_back(millisecondsSince(begin));
    };
    // The window's first showing (fonts, backing store) is not a preview's cost.
    preview();
    baseline();
    previews.clear();
    renders.clear();
    paints.clear();
    quickViewInBothOrders(state, preview, baseline);
    sample.quick().close();
    const double rendered = median(renders);
    const double previewed = median(previews);
    reportPercentiles(state, previews);
    state.counters["render_ms"] = rendered;
    state.counters["paint_ms"] = median(paints);
    reportGoal(state, "Space to a shown title-slide preview (medians)", "one full-size render of the slide",
        previewed / rendered, 1.2);
}
BENCHMARK(BM_QuickViewTitleSlide)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
