// 1x playback of a 1080p30 H.264 file (key frame every 2 s) through Player for 60 s: how many frames
// were never shown. Run it on two cores (taskset -c 0,1) for the goal's setting. The file is made with the
// ffmpeg program in a temporary folder.
#include "media/Player.h"

#include <benchmark/benchmark.h>

#include "bench/common/BenchmarkVideo.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <set>

namespace {

constexpr int frameRate = 30;
constexpr int seconds = 62;

const QString& benchmarkFile()
{
    static const QString path = benchmarkVideo(QStringLiteral("1080p30-long.mp4"), frameRate, seconds);
    return path;
}

// Runs the event loop for `ms`, sleeping between events as the application's own loop does (polling
// processEvents would keep one of the two cores busy).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Argument: the largest picture size asked of the decoder (0: full 1920x1080; 960: a 960x540 pane).
void BM_PlaybackDroppedFrames(benchmark::State& state)
{
    if (benchmarkFile().isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    for (auto _ : state) {
        Player player(PlayerItem::create(benchmarkFile()));
        if (state.range(0) > 0)
            player.setMaximumFrameSize(QSize(int(state.range(0)), int(state.range(0)) * 9 / 16));
        std::set<int64_t> shown;
        player.setFrameHandler([&](const VideoFrame& frame) {
            shown.insert(frame.time.convertScale(frameRate, MediaTime::Rounding::HalfAwayFromZero).value());
        });
        std::optional<bool> ready;
        player.seek(MediaTime::zero(), [&](bool finished) { ready = finished; });
        while (!ready)
            spin(10);
        shown.clear();
        player.play();
        spin(60000);
        player.pause();
        // The frame that became due just before the pause may still be on its way to the screen: it is not
        // counted, every one before it must have been shown.
        int64_t last = player.currentTime().convertScale(frameRate, MediaTime::Rounding::TowardZero).value();
        int64_t expected = last;
        int64_t missing = 0, firstMissing = -1;
        for (int64_t frame = 1; frame < expected; ++frame) {
            if (shown.count(frame))
                continue;
            ++missing;
            if (firstMissing < 0)
                firstMissing = frame;
        }
        state.counters["first_dropped"] = double(firstMissing); // -1: none
        state.counters["frames_expected"] = double(expected);
        state.counters["frames_dropped"] = double(missing);
        state.counters["played_s"] = player.currentTime().seconds();
    }
}

} // namespace

BENCHMARK(BM_PlaybackDroppedFrames)->Arg(0)->Arg(960)->Iterations(1)->Unit(benchmark::kSecond);
