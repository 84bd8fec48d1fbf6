// A two-angle 1080p30 layout ("2 angles horizontal") played by one player through the layout compositor into a
// 1280-px pane: frames dropped over 60 s at 1x, and exact seeks against the same seeks of one angle alone.
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/TwoAngleLayout.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "video/ui/PlayerViewCustom.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

#include <random>

namespace {

// Everything here depends on a running Qt event loop: spinLoop keeps it turning while the player
// plays and while seekAndWait waits for a seek's callback. layoutItem builds what is played, with
// one track per angle and a video composition only for two angles. The playback benchmark shows
// the item in a view and takes the difference of the player's counters around the timed minute.
// The seek benchmark uses two players without a view and sends each target to one and then the
// other.
constexpr int fileSeconds = 64;

void spinLoop(int ms)
{
    QEventLoop loop;
    // Qt's default coarse timer may be off by 5 percent, which would be 3 s on the 60 s run, hence
    // the precise one.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Two different 1080p30 files, one per angle; with `angles` 1 only the first, without a video composition.
std::shared_ptr<PlayerItem> layoutItem(int angles)
{
    // The paths are looked up once per process, and an empty one stays empty for later calls. Both
    // files are required even when only one angle is wanted.
    static const QString first = realBenchmarkVideo(RealVideo::HighProfile1080p, fileSeconds);
    static const QString second = benchmarkVideo(QStringLiteral("1080p30-long.mp4"), 30, fileSeconds);
    if (first.isEmpty() || second.isEmpty())
        return nullptr;
    auto composition = std::make_shared<Composition>();
    const QString files[] = { first, second };
    for (int i = 0; i < angles; ++i) {
        auto asset = MediaAsset::load(files[i]);
        if (!asset)
            return nullptr;
        auto track = composition->addTrack(MediaTrack::Kind::Video, 1001 + i);
        const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
        // A result that tests true is an error here. Each track is filled from time zero, so the
        // angles run side by side and not one after the other.
        if (track->insertTimeRange(
                TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, video->trackID, MediaTime::zero()))
            return nullptr;
    }
    if (angles == 1)
        return PlayerItem::create(*composition);
    return PlayerItem::create(*composition, twoAngleLayout(composition->duration()));
}

// Returns what the player reported for the seek. The callback writes to a local variable, so the
// function must not return before it has run; the optional tells "no answer yet" from an answer of
// false. Waiting in turns of 1 ms can add about that much to a measured seek, for both players
// alike.
bool seekAndWait(Player& player, const MediaTime& time)
{
    std::optional<bool> done;
    player.seek(time, [&](bool finished) { done = finished; });
    while (!done)
        spinLoop(1);
    return *done;
}

void BM_TwoAngleLayoutPlayback(benchmark::State& state)
{
    auto item = layoutItem(2);
    if (!item) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    for (auto _ : state) {
        auto player = std::make_shared<Player>(item);
        PlayerViewCustom view;
        // Two 16:9 pictures side by side are 32:9, so a 1280-px width needs 1280 * 9 / 32 = 360 px
        // of height.
        view.resize(1280, 360);
        view.show();
        view.setPlayer(player);
        seekAndWait(*player, MediaTime::zero());
        spinLoop(500);
        // Read only after the first seek and half a second of settling, so frames shown or dropped
        // while starting up are not counted.
        const Player::Statistics before = player->statistics();
        player->play();
        // The 64 s files leave 4 s to spare, so play does not reach the end within this minute.
        spinLoop(60000);
        player->pause();
        const Player::Statistics after = player->statistics();
        state.counters["frames_shown"] = double(after.framesShown - before.framesShown);
        state.counters["frames_dropped"] = double(after.framesDropped - before.framesDropped);
        state.counters["played_s"] = player->currentTime().seconds();
    }
}
BENCHMARK(BM_TwoAngleLayoutPlayback)->Iterations(1)->Unit(benchmark::kSecond);

// Exact seeks to the same random times with one angle and with the two-angle layout, in the same run.
void BM_LayoutExactSeek(benchmark::State& state)
{
    auto one = layoutItem(1);
    auto two = layoutItem(2);
    if (!one || !two) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    Player single(one);
    Player layout(two);
    single.setMaximumFrameSize(QSize(1280, 720));
    layout.setMaximumFrameSize(QSize(1280, 360));
    // The first seek on each player happens outside the loop, which keeps start-up costs out of
    // the recorded times.
    seekAndWait(single, MediaTime::zero());
    seekAndWait(layout, MediaTime::zero());
    std::mt19937 random(30);
    // The highest frame number is 63 * 30 = 1890, at 63 s, so a target is at least a second before
    // the nominal end. The fixed seed repeats the same targets from run to run.
    std::uniform_int_distribution<int> frames(0, (fileSeconds - 1) * 30);
    std::vector<double> singleTimes, layoutTimes;
    for (auto _ : state) {
        const MediaTime target(frames(random), 30);
        auto start = std::chrono::steady_clock::now();
        seekAndWait(single, target);
        singleTimes.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        seekAndWait(layout, target);
        layoutTimes.push_back(millisecondsSince(start));
    }
    reportP95(state, singleTimes, "one_angle_");
    reportP95(state, layoutTimes, "two_angles_");
    // Reads the counters that the two reports above have just written under their prefixes, so it
    // has to come after them.
    state.counters["p95_ratio"] = state.counters["two_angles_p95_ms"] / state.counters["one_angle_p95_ms"];
}
BENCHMARK(BM_LayoutExactSeek)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
