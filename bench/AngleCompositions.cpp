// The compositions of angles: an angle's compilation from 40 files with gaps, judged by what an analyst waits for
// (goal: its p99 within 50 ms; inserting the same 40 segments into a bare composition is shown beside it, but a
// bare insert lacks the gaps, the sound's alignment and the checks, so it is no baseline), and a layout
// composition of four angles from their cached compositions (goal: under 1 ms, no file opened again).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>

namespace {

constexpr int fileCount = 40;

// One second of small video with sound, made once.
QString clip()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1", "-f", "lavfi", "-i", "sine=d=1",
                "-shortest", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", file });
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
            return QString();
        }
        return file;
    }();
    return path;
}

// An angle of `count` one-second files, each a second after the previous one ended.
std::shared_ptr<Angle> gappedAngle(int count)
{
    std::vector<std::shared_ptr<AngleVideo>> videos;
    for (int i = 0; i < count; ++i)
        videos.push_back(AngleVideo::open(clip(), 2.0 * i, 0, 0, true));
    return Angle::create(QStringLiteral("/videos"), QStringLiteral("Angle"), QUuid::createUuid(), std::move(videos));
}

void BM_AngleCompilation(benchmark::State& state)
{
    if (clip().isEmpty()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    auto angle = gappedAngle(fileCount);
    std::vector<double> compiling;
    double inserting = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        auto compilation = VideoCompilation::initForAngle(angle);
        benchmark::DoNotOptimize(compilation->composition);
        compiling.push_back(millisecondsSince(begin));

        begin = std::chrono::steady_clock::now();
        Composition bare;
        auto video = bare.addTrack(MediaTrack::Kind::Video);
        auto audio = bare.addTrack(MediaTrack::Kind::Audio);
        for (const auto& file : angle->videos()) {
            const MediaTime at = MediaTime::fromSeconds(file->start, 600000);
            for (auto [track, kind] : { std::pair { video, MediaTrack::Kind::Video }, std::pair { audio, MediaTrack::Kind::Audio } }) {
                const MediaTrack* source = file->asset->preferredTrack(kind);
                (void)track->insertTimeRange(file->timeRange().intersection(source->timeRange), file->asset, source->trackID, at);
            }
        }
        benchmark::DoNotOptimize(bare);
        inserting += millisecondsSince(begin);
    }
    const double runs = double(state.iterations());
    state.counters["bare_inserts_ms"] = inserting / runs;
    const double p99 = quantileOf(compiling, 0.99);
    reportPercentiles(state, compiling, "compilation_");
    reportGoal(state, "An angle compiled from 40 files, p99 (ms over 50 ms)", "50 ms", p99 / 50, 1);
}
BENCHMARK(BM_AngleCompilation)->Unit(benchmark::kMillisecond);

void BM_LayoutCompositionOfFourCachedAngles(benchmark::State& state)
{
    if (clip().isEmpty()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    // Angles compile as the application has them do.
    VideoCompilation::installAngleCompositionBuilder();
    auto angles = Angles::create(false);
    for (int i = 0; i < 4; ++i)
        angles->append(gappedAngle(10));
    std::shared_ptr<AngleLayout> grid;
    for (const auto& layout : angles->layouts()->items)
        if (layout->title == QStringLiteral("4 angles"))
            grid = layout;
    if (!grid || !grid->composition() || grid->composition()->tracks(MediaTrack::Kind::Video).size() != 4) {
        state.SkipWithError("no four-angle layout");
        return;
    }
    state.counters["segments"] = double(grid->composition()->tracks(MediaTrack::Kind::Video).front()->segments().size());
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto composition = grid->composition();
        benchmark::DoNotOptimize(composition);
        milliseconds.push_back(millisecondsSince(begin));
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_LayoutCompositionOfFourCachedAngles)->Unit(benchmark::kMicrosecond);

} // namespace
