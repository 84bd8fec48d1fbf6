// The player item of a long highlight list: 200 highlights with two still frames each over a two-angle layout,
// judged by what an analyst waits for (goal: its p99 within 50 ms). Inserting the same segments into a bare
// composition is shown beside it, but without the holds, the silence and the layout's instructions it is no
// baseline.
#include "export/AngleLayoutPlayerItem.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "media/PlayerItem.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <chrono>

namespace {

constexpr int highlightCount = 200;

// Thirty seconds of the angles' recording, made once.
QString recording()
{
    return benchmarkVideo(QStringLiteral("recording.mp4"), 25, 30);
}

std::shared_ptr<StillFrameTimeRange> held(double start, double duration)
{
    return std::make_shared<StillFrameTimeRange>(
        MediaTime::fromSeconds(start, 600000), MediaTime::fromSeconds(duration, 600000), std::nullopt, QString());
}

void BM_PlayerItemOfHighlightsWithStillFrames(benchmark::State& state)
{
    if (recording().isEmpty()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    VideoCompilation::installAngleCompositionBuilder();
    auto angles = Angles::create(false);
    for (int i = 0; i < 2; ++i)
        angles->append(Angle::create(QStringLiteral("/videos"), QStringLiteral("Angle"), QUuid::createUuid(),
            { AngleVideo::open(recording(), 0, 0, 0, true) }));
    std::shared_ptr<AngleLayout> side;
    for (const auto& layout : angles->layouts()->items)
        if (layout->positions.size() == 2)
            side = layout;
    if (!side || !side->composition()) {
        state.SkipWithError("no two-angle layout");
        return;
    }
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    std::vector<TimeRange> ranges;
    for (int i = 0; i < highlightCount; ++i) {
        const double start = 0.1 * i;
        auto highlight = std::make_shared<Highlight>(nullptr, start, start + 2);
        highlight->setPinnedAngleLayout(side);
        highlight->setStillFramesInAngle({ { side->uuid, { held(0.5, 1), held(1.5, 2) } } });
        highlights.push_back(highlight);
        ranges.push_back(highlight->timeRange(false));
    }
    AngleLayoutPlayerItem item(highlights);
    (void)item.getSilentAudio(); // once per item, as in the application
    std::vector<double> building;
    double inserting = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        auto player = item.makeComposition(false);
        benchmark::DoNotOptimize(player);
        building.push_back(millisecondsSince(begin));

        // The same angle segments placed one after another, without holds, silence or instructions.
        begin = std::chrono::steady_clock::now();
        auto layoutComposition = side->composition();
        Composition bare;
        std::vector<std::shared_ptr<CompositionTrack>> targets;
        for (size_t k = 0; k < side->positions.size(); ++k) {
            targets.push_back(bare.addTrack(MediaTrack::Kind::Video));
            targets.push_back(bare.addTrack(MediaTrack::Kind::Audio));
        }
        MediaTime at = MediaTime::zero();
        for (const TimeRange& range : ranges) {
            for (size_t k = 0; k < side->positions.size(); ++k) {
                const auto& position = side->positions[k];
                if (auto video = layoutComposition->track(position.videoTrackID))
                    (void)targets[2 * k]->insertTimeRange(*video, range, at);
                if (auto audio = layoutComposition->track(position.audioTrackID))
                    (void)targets[2 * k + 1]->insertTimeRange(*audio, range, at);
            }
            at += range.duration();
        }
        benchmark::DoNotOptimize(bare);
        inserting += millisecondsSince(begin);
    }
    const double p99 = quantileOf(building, 0.99);
    reportPercentiles(state, building);
    state.counters["bare_inserts_ms"] = inserting / double(state.iterations());
    reportGoal(state, "The player item of 200 highlights over a two-angle layout, p99 (ms over 50 ms)", "50 ms",
        p99 / 50, 1);
}
BENCHMARK(BM_PlayerItemOfHighlightsWithStillFrames)->Unit(benchmark::kMillisecond);

} // namespace
