// Object tracking: 300 frames of a 1080p video with two moving players, two spotlights tracked by the tool's run
// (decoding at the tool's 1280-pixel size, keyframes and progress handed to the main thread included), against a
// bare loop of the same CSRT updates on the same decoded frames in the same run; and the main thread's longest
// turn while the run works, its end's keyframe writing included, with the processor time the main thread spent in
// that turn and in its busiest one (a long turn with little processor time is the loaded machine's scheduling).
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/LoopWatch.h"
#include "bench/common/MachineLoad.h"
#include "detection/ObjectTracker.h"
#include "detection/PlayerTrackingSettings.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QUuid>

#include <chrono>

namespace {

constexpr int toolWidth = 1280;

// Two players 48 × 108 pixels of 1920 × 1080, running across a green field for 10 s at 30 frames a second.
QString twoPlayers()
{
    return benchmarkVideoMadeWith(QStringLiteral("two-players-1080p.mp4"),
        { "-f", "lavfi", "-i", "color=c=0x288c32:s=1920x1080:r=30:d=10", "-f", "lavfi", "-i",
            "color=c=0xdc1e1e:s=48x108:r=30:d=10", "-f", "lavfi", "-i", "color=c=0x1e3cdc:s=48x108:r=30:d=10",
            "-filter_complex", "[0][1]overlay=x='300+90*t':y=500[a];[a][2]overlay=x='1500-80*t':y='300+20*t'",
            "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60" });
}

// The spotlight under a player at (x, y) pixels of the 1080p picture (rows down), as the overlay places it.
QRectF spotlightUnder(double x, double y)
{
    // Measured in pixels (y up), as the overlay measures on its canvas.
    const double w = 48;
    const double feet = 1080 - (y + 108);
    const double middle = x + w / 2;
    return QRectF((middle - 1.2 * w) / 1920, (feet - w / 3) / 1080, 2.4 * w / 1920, w / 1.3 / 1080);
}

std::vector<DrawingToolObjectTrackingObject> spotlights()
{
    std::vector<DrawingToolObjectTrackingObject> objects(2);
    objects[0].identity = QUuid::createUuid();
    objects[0].spotlightRect = spotlightUnder(300, 500);
    objects[1].identity = QUuid::createUuid();
    objects[1].spotlightRect = spotlightUnder(1500, 300);
    return objects;
}

double secondsSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_TrackTwoSpotlightsAgainstBareTrackers(benchmark::State& state)
{
    const QString video = twoPlayers();
    if (video.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the video");
        return;
    }
    double ours = 0;
    double bare = 0;
    LoopWatch::Turn longest;
    LoopWatch::Turn busiest;
    std::size_t keyframes = 0;
    int progress = 0;
    double applying = 0;
    for (auto _ : state) {
        // The tool's run on its own thread, the main loop turning as it would under the window.
        auto run = DrawingToolObjectTracking::make(
            DrawingToolObjectTrackingFileFrames::open(video, 0, toolWidth), spotlights(), nullptr, {});
        if (!run) {
            state.SkipWithError("the run could not start");
            return;
        }
        // The tool's drawing: the run's end writes the keyframes into it in one step, as the overlay does.
        AnimatedDrawing drawing;
        for (const auto& object : run->objects()) {
            auto spotlight = DrawingObjectSpotlight::make();
            spotlight->uniqueID = object.identity;
            spotlight->setRect(object.spotlightRect);
            spotlight->finishInitialization();
            drawing.add(spotlight, 0, 10);
        }
        QEventLoop loop;
        QObject::connect(run.get(), &DrawingToolObjectTracking::advanced, &loop, [&] { ++progress; });
        QObject::connect(run.get(), &DrawingToolObjectTracking::finished, &loop, [&] {
            const double before = LoopWatch::threadCpuMs();
            run->applyTo(drawing);
            applying = std::max(applying, LoopWatch::threadCpuMs() - before);
            loop.quit();
        });
        LoopWatch watch;
        const auto begin = std::chrono::steady_clock::now();
        watch.start();
        run->start();
        loop.exec();
        watch.stop();
        ours += secondsSince(begin);
        if (watch.longest().wallMs > longest.wallMs)
            longest = watch.longest();
        if (watch.busiest().cpuMs > busiest.cpuMs)
            busiest = watch.busiest();
        keyframes = run->objects()[0].keyframes.size() + run->objects()[1].keyframes.size();

        // The same updates on the same frames, decoding not counted.
        auto frames = DrawingToolObjectTrackingFileFrames::open(video, 0, toolWidth);
        auto first = frames->nextFrame();
        std::vector<std::unique_ptr<ObjectTracker>> trackers;
        {
            const ObjectTracker::Frame pixels(first->image);
            const PlayerTrackingDefault settings;
            for (const auto& object : spotlights())
                trackers.push_back(ObjectTracker::start(pixels,
                    DrawingToolObjectTracking::markerRect(settings, object.spotlightRect, first->image.size())));
        }
        while (auto frame = frames->nextFrame()) {
            const auto begin = std::chrono::steady_clock::now();
            const ObjectTracker::Frame pixels(frame->image);
            for (const auto& tracker : trackers)
                benchmark::DoNotOptimize(tracker->update(pixels));
            bare += secondsSince(begin);
        }
    }
    const double iterations = double(state.iterations());
    state.counters["ours_s"] = ours / iterations;
    state.counters["bare_s"] = bare / iterations;
    state.counters["ratio"] = ours / bare;
    state.counters["longest_main_turn_ms"] = longest.wallMs;
    state.counters["longest_turn_cpu_ms"] = longest.cpuMs;
    state.counters["busiest_turn_cpu_ms"] = busiest.cpuMs;
    state.counters["busiest_turn_wall_ms"] = busiest.wallMs;
    state.counters["progress_per_run"] = double(progress) / iterations;
    state.counters["keyframes"] = double(keyframes);
    state.counters["apply_cpu_ms"] = applying;
    state.counters["load_average"] = machineLoadAverage();
}
BENCHMARK(BM_TrackTwoSpotlightsAgainstBareTrackers)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
