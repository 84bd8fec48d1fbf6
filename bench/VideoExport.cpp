// Exports against the ffmpeg program doing the same on the same input in the same run. With goals, each in both
// orders (ffmpeg, ours, ours, ffmpeg) and judged by the worse: the everyday export, a reel of ten 6 s highlights
// of a 1080p match in "HD 720" against ffmpeg making the same cuts with the same x264 settings (goal: at most 1.1
// times as long), and the pass-through of 60 s of one file against ffmpeg -c copy (goal: at most 1.2 times as
// long and 0.1 s). Measured only, of 60 s of 1080p30: "HD 720" of one file, "HD 720" of a two-angle layout
// (ffmpeg: hstack + scale) and a custom export at 1280 x 720, 25 fps with a key frame every second (ffmpeg: fps
// and scale filters, -g 25). And "HD 720" of a 60 s highlight with 50 animated flat lines against the same export
// without its drawings, in the same run (goal: at most 1.3 times as long).
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/TwoAngleLayout.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoCompilation.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr int fileSeconds = 60;

const QString& firstVideo()
{
    static const QString path = realBenchmarkVideo(RealVideo::HighProfile1080p, fileSeconds);
    return path;
}

const QString& secondVideo()
{
    static const QString path = benchmarkVideo(QStringLiteral("1080p30-export.mp4"), 30, fileSeconds);
    return path;
}

// Each file's video on a track of its own and the first file's sound, each track as long as it is in its file: a
// camera's sound often ends a little before its picture (67 ms is common). Null when a file cannot be read.
std::shared_ptr<Composition> compositionOf(const QStringList& files)
{
    auto composition = std::make_shared<Composition>();
    for (int i = 0; i < files.size(); ++i) {
        auto asset = MediaAsset::load(files[i]);
        if (!asset)
            return nullptr;
        for (const MediaTrack& track : (*asset)->tracks()) {
            if (!track.isVideo() && !(track.isAudio() && i == 0))
                continue;
            const MediaTime length = track.timeRange.isValid() && track.timeRange.duration() > MediaTime::zero()
                ? MediaTime::minimum(track.timeRange.end(), (*asset)->duration())
                : (*asset)->duration();
            auto added = composition->addTrack(track.kind, track.isVideo() ? 1001 + i : 2001);
            if (added->insertTimeRange(TimeRange(MediaTime::zero(), length), *asset, track.trackID, MediaTime::zero()))
                return nullptr;
        }
    }
    return composition;
}

// The encoder settings of the "HD 720" preset: x264's main profile at 4000 kbit/s (of 1024 bit) with a key frame
// every 2 s, and stereo AAC at 44.1 kHz and 96 kbit/s.
QStringList hd720Encoding(int frameRate)
{
    return { "-c:v", "libx264", "-profile:v", "main", "-b:v", "4096000", "-g", QString::number(2 * frameRate), "-c:a",
        "aac", "-ar", "44100", "-b:a", "98304", "-ac", "2" };
}

std::shared_ptr<VideoExporter> exporterOf(const std::shared_ptr<Composition>& composition)
{
    return composition ? VideoExporter::initWithComposition(composition) : nullptr;
}

// Wall seconds of one job, or a negative number when it failed.
double exportSeconds(const std::shared_ptr<VideoExporter>& exporter, const QString& path, const QString& preset)
{
    QFile::remove(path);
    exporter->exportWithAudio = true;
    bool ended = false;
    bool failed = false;
    // The main thread waits in its event loop, as the application's does while it exports: polling it would wake
    // it a thousand times a second on one of the two cores the export runs on.
    QEventLoop loop;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        if (error || progress == 1.0f) {
            ended = true;
            failed = bool(error);
            loop.quit();
        }
    };
    QElapsedTimer timer;
    timer.start();
    exporter->exportTo(path, true, preset);
    if (!ended)
        loop.exec();
    return failed ? -1 : timer.elapsed() / 1000.0;
}

// Our export of the composition with `preset` against ffmpeg with `arguments` (the output path follows them).
void compare(benchmark::State& state, const std::function<std::shared_ptr<VideoExporter>()>& makeExporter,
    const QString& preset, const QStringList& arguments)
{
    if (firstVideo().isEmpty() || secondVideo().isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        auto exporter = makeExporter();
        if (!exporter) {
            state.SkipWithError("the benchmark's composition could not be made");
            return;
        }
        const double ours = exportSeconds(exporter, folder.filePath(QStringLiteral("ours.mp4")), preset);
        const double theirs = ffmpegSeconds(arguments + QStringList { folder.filePath(QStringLiteral("ffmpeg.mp4")) });
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("an export failed");
            return;
        }
        state.counters["export_s"] = ours;
        state.counters["ffmpeg_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
    }
}

void BM_ExportHd720(benchmark::State& state)
{
    compare(state, [] { return exporterOf(compositionOf({ firstVideo() })); }, QStringLiteral("HD 720"),
        QStringList { "-i", firstVideo(), "-vf", "scale=1280:720" } + hd720Encoding(30));
}
BENCHMARK(BM_ExportHd720)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ExportTwoAngleLayoutHd720(benchmark::State& state)
{
    compare(state,
        []() -> std::shared_ptr<VideoExporter> {
            auto composition = compositionOf({ firstVideo(), secondVideo() });
            if (!composition)
                return nullptr;
            return VideoExporter::initWithVideoComposition(composition, twoAngleLayout(composition->duration()));
        },
        QStringLiteral("HD 720"),
        QStringList { "-i", firstVideo(), "-i", secondVideo(), "-filter_complex",
            "[0:v][1:v]hstack=inputs=2,scale=1280:360[v]", "-map", "[v]", "-map", "0:a" }
            + hd720Encoding(30));
}
BENCHMARK(BM_ExportTwoAngleLayoutHd720)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The pass-through of one file against ffmpeg -c copy, in both orders each round: the pass-through's own start (its
// checks and the queue) may take 0.1 s beside 1.2 times ffmpeg's copy.
void BM_ExportPassThroughAgainstFfmpeg(benchmark::State& state)
{
    if (firstVideo().isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    QTemporaryDir folder;
    std::vector<double> ratios;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        const auto runs = runBothOrders(
            [&] {
                auto exporter = exporterOf(compositionOf({ firstVideo() }));
                return exporter ? exportSeconds(exporter, folder.filePath(QStringLiteral("ours.mp4")),
                                      QStringLiteral("No compression (Pass through)"))
                                : -1;
            },
            [&] {
                return ffmpegSeconds(
                    { "-i", firstVideo(), "-c", "copy", folder.filePath(QStringLiteral("ffmpeg.mp4")) });
            });
        if (!runs) {
            state.SkipWithError("an export failed");
            return;
        }
        ratios.push_back(std::max((runs->oursSecond - 0.1) / runs->baselineFirst, (runs->oursFirst - 0.1) / runs->baselineSecond));
        ours.push_back(runs->oursMean());
        theirs.push_back(runs->baselineMean());
    }
    state.counters["export_s"] = median(ours);
    state.counters["ffmpeg_s"] = median(theirs);
    reportGoal(state, "Pass-through export of 60 s of 1080p, less 0.1 s (median of rounds, worse order)",
        "ffmpeg -c copy of the same file", median(ratios), 1.2);
}
BENCHMARK(BM_ExportPassThroughAgainstFfmpeg)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int reelClips = 10;
constexpr double reelClipSeconds = 6;
constexpr int matchSeconds = 300;

// Where the reel's clips start in the match: spread over it, off its key frames (every 2 s).
double reelClipStart(int index)
{
    return 13.3 + 28.1 * index;
}

const QString& matchVideo()
{
    static const QString path = realBenchmarkVideo(RealVideo::HighProfile1080p, matchSeconds);
    return path;
}

// The reel as the highlight list's export makes it: ten highlights of the match's one angle, their player item
// built, exported in "HD 720" without overlay and drawings.
double exportReel(const QString& path)
{
    VideoCompilation::installAngleCompositionBuilder();
    auto angles = Angles::create(false);
    angles->append(Angle::create(QStringLiteral("/videos"), QStringLiteral("Main camera"), QUuid::createUuid(),
        { AngleVideo::open(matchVideo(), 0, 0, 0, true) }));
    std::shared_ptr<AngleLayout> single;
    for (const auto& layout : angles->layouts()->items) {
        if (layout->positions.size() == 1)
            single = layout;
    }
    if (!single || !single->composition())
        return -1;
    static auto row = Row::create(QStringLiteral("Attack"), Qt::red);
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    for (int index = 0; index < reelClips; ++index) {
        const double start = reelClipStart(index);
        auto highlight = std::make_shared<Highlight>(row, start, start + reelClipSeconds);
        highlight->setPinnedAngleLayout(single);
        highlights.push_back(highlight);
    }
    QElapsedTimer timer;
    timer.start();
    AngleLayoutPlayerItem source(highlights);
    auto item = source.makeComposition(false);
    auto exporter = VideoExporter::initWithPlayerItem(item, source);
    exporter->exportWithOverlay = false;
    exporter->exportWithDrawings = false;
    const double exported = exportSeconds(exporter, path, QStringLiteral("HD 720"));
    return exported < 0 ? -1 : timer.elapsed() / 1000.0;
}

// ffmpeg making the same cuts (an exact seek into each clip), joined, scaled to 720p and encoded as "HD 720".
QStringList ffmpegReel(const QString& path)
{
    QStringList arguments;
    QString joined;
    for (int index = 0; index < reelClips; ++index) {
        arguments << "-ss" << QString::number(reelClipStart(index)) << "-t" << QString::number(reelClipSeconds) << "-i"
                  << matchVideo();
        joined += QStringLiteral("[%1:v][%1:a]").arg(index);
    }
    joined += QStringLiteral("concat=n=%1:v=1:a=1[joined][a];[joined]scale=1280:720[v]").arg(reelClips);
    return arguments + QStringList { "-filter_complex", joined, "-map", "[v]", "-map", "[a]" } + hd720Encoding(30)
        + QStringList { path };
}

void BM_ExportReelAgainstFfmpeg(benchmark::State& state)
{
    if (matchVideo().isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    QTemporaryDir folder;
    // CPU seconds beside the wall times: on a shared machine they tell whether both did the same work.
    double oursCpu = 0;
    double theirsCpu = 0;
    for (auto _ : state) {
        const auto runs = runBothOrders(
            [&] {
                const double before = cpuSeconds(RUSAGE_SELF);
                const double seconds = exportReel(folder.filePath(QStringLiteral("reel.mp4")));
                oursCpu += cpuSeconds(RUSAGE_SELF) - before;
                return seconds;
            },
            [&] {
                const double before = cpuSeconds(RUSAGE_CHILDREN);
                const double seconds = ffmpegSeconds(ffmpegReel(folder.filePath(QStringLiteral("ffmpeg-reel.mp4"))));
                theirsCpu += cpuSeconds(RUSAGE_CHILDREN) - before;
                return seconds;
            });
        if (!runs) {
            state.SkipWithError("an export failed");
            return;
        }
        state.counters["export_s"] = runs->oursMean();
        state.counters["ffmpeg_s"] = runs->baselineMean();
        state.counters["export_cpu_s"] = oursCpu / 2;
        state.counters["ffmpeg_cpu_s"] = theirsCpu / 2;
        state.counters["ratio_ffmpeg_first"] = runs->ratioBaselineFirst();
        state.counters["ratio_ours_first"] = runs->ratioOursFirst();
        reportGoal(state, "A reel of 10 highlights of 6 s from a 1080p match, \"HD 720\" (worse order)",
            "ffmpeg making the same cuts with the same x264 settings", runs->worseRatio(), 1.1);
    }
}
BENCHMARK(BM_ExportReelAgainstFfmpeg)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ExportCustom720p25(benchmark::State& state)
{
    // The custom settings live in a store of their own, never in the user's.
    QTemporaryDir store;
    auto defaults = std::make_shared<UserDefaults>(store.filePath(QStringLiteral("Quorlane.defaults")));
    UserDefaults::setStandardForTesting(defaults);
    Preferences::registerDefaults();
    using V = PreferenceIdentifier::Export::Video;
    Preferences::set(V::videoExportSize, true);
    Preferences::set(V::videoExportFrameRate, true);
    Preferences::set(V::videoExportFrameRateFps, qlonglong(25));
    Preferences::set(V::videoExportDataRate, true);
    Preferences::set(V::videoExportDataRateKbps, qlonglong(2500));
    compare(state, [] { return exporterOf(compositionOf({ firstVideo() })); },
        localized("Custom", "custom video preset item"),
        { "-i", firstVideo(), "-vf", "fps=25,scale=1280:720", "-c:v", "libx264", "-b:v", "2500k", "-g", "25", "-c:a",
            "aac" });
    UserDefaults::setStandardForTesting(nullptr);
}
BENCHMARK(BM_ExportCustom720p25)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 50 flat lines with both heads, each moving through 20 keyframes over the minute.
std::shared_ptr<AnimatedDrawing> fiftyMovingLines(double length)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    for (int index = 0; index < 50; ++index) {
        const double x = 0.05 + (index % 10) * 0.09;
        const double y = 0.1 + (index / 10) * 0.17;
        std::vector<std::shared_ptr<DrawingObject>> keyframes;
        for (int key = 0; key < 20; ++key) {
            const double shift = 0.01 * (key % 4);
            auto line = DrawingObjectLine::make(QColor::fromHsv((index * 37) % 360, 200, 240), 0.9, 0.004, false, false,
                DrawingObjectLineArrowType::both, QPointF(x + shift, y), QPointF(x + 0.07, y + 0.05 - shift),
                std::nullopt, DrawingObjectLineType::solid, std::nullopt);
            line->start = key * length / 20;
            line->end = (key + 1) * length / 20 - (key < 19 ? AnimatedDrawingObject::keyframeGap : 0);
            keyframes.push_back(line);
        }
        drawing->objects.push_back(std::make_shared<AnimatedDrawingObject>(std::move(keyframes)));
    }
    return drawing;
}

void BM_ExportHd720WithDrawingsAgainstWithout(benchmark::State& state)
{
    auto composition = compositionOf({ firstVideo() });
    if (firstVideo().isEmpty() || !composition) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    static auto row = Row::create(QStringLiteral("Attack"), Qt::red);
    auto clip = std::make_shared<Highlight>(row, 0, fileSeconds);
    row->mutableHighlights().push_back(clip);
    // No layout: the entry's drawing is the one it has, laid out for 1280 x 720 fitted into the picture.
    clip->mutableAnimatedDrawingInAngle()
        = AnimatedDrawingInAngle { { QUuid::createUuid(), fiftyMovingLines(fileSeconds) } };
    QTemporaryDir folder;
    auto exportOnce = [&](bool drawings) {
        AngleLayoutPlayerItem source({ clip });
        source.composition = composition;
        auto exporter = VideoExporter::initWithPlayerItem(nullptr, source);
        exporter->exportWithOverlay = false;
        exporter->exportWithDrawings = drawings;
        return exportSeconds(exporter, folder.filePath(QStringLiteral("drawings.mp4")), QStringLiteral("HD 720"));
    };
    reportWithAgainstWithout(state, exportOnce, "HD 720 export with 50 animated lines", 1.3);
}
BENCHMARK(BM_ExportHd720WithDrawingsAgainstWithout)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The export's per-picture drawing work alone: the tree of the same minute of fifty moving lines drawn over a
// 1080p picture at successive frame times (each line brought to its state there, then painted).
void BM_RenderFiftyMovingLines1080p(benchmark::State& state)
{
    static auto row = Row::create(QStringLiteral("Attack"), Qt::red);
    auto clip = std::make_shared<Highlight>(row, 0, fileSeconds);
    row->mutableHighlights().push_back(clip);
    clip->mutableAnimatedDrawingInAngle()
        = AnimatedDrawingInAngle { { QUuid::createUuid(), fiftyMovingLines(fileSeconds) } };
    AngleLayoutPlayerItem source({ clip });
    source.composition = std::make_shared<Composition>();
    source.composition->setNaturalSize(QSize(1920, 1080));
    auto exporter = VideoExporter::initWithPlayerItem(nullptr, source);
    exporter->exportWithOverlay = false;
    exporter->exportWithDrawings = true;
    exporter->setPreset(QString::fromLatin1(ExportSession::preset1920x1080));
    VideoComposition videoComposition;
    auto tool = exporter->createAnimationTool(videoComposition);
    if (!tool) {
        state.SkipWithError("no drawing tree");
        return;
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    std::vector<double> milliseconds;
    double time = 1;
    for (auto _ : state) {
        picture.fill(QColor(90, 120, 60));
        const auto start = std::chrono::steady_clock::now();
        tool->render(picture, MediaTime::fromSeconds(time, 600000));
        milliseconds.push_back(millisecondsSince(start));
        time += 1.0 / 30;
        benchmark::DoNotOptimize(picture.constBits());
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_RenderFiftyMovingLines1080p)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
