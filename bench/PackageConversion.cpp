// A package of three 60 s 1080p parts converted into a project with "HD1080 AVC/H.264", against the ffmpeg program
// joining the same parts with its concat demuxer and the preset's encoder settings (x264 high profile at 6000 kbit/s
// of 1024 bit, a key frame every 2 s, stereo AAC at 44.1 kHz and 96 kbit/s), in both orders in the same run (goal:
// at most 1.3 times as long). QUORLANE_BENCH_PART_SECONDS sets shorter parts: every second of the test video costs
// the same to decode and encode, so the ratio holds for them too.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkVideo.h"
#include "imports/SportsCodePackage.h"
#include "project/SportsCodeConversion.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

double conversionSeconds(const QString& package, const QString& target)
{
    auto read = SportsCodePackage::read(package);
    if (!read)
        return -1;
    std::optional<SportsCodeConversion::Outcome> outcome;
    float progress = 0;
    SportsCodeConversion::Observer observer;
    observer.progress = [&](float fraction) { progress = fraction; };
    QElapsedTimer clock;
    clock.start();
    // The main loop waits as the application's does: a loop that polls would take one of the two cores from the
    // export.
    QEventLoop loop;
    SportsCodeConversion::start(std::move(*read), target, SportsCodeConversion::Result::project, 1, nullptr, observer,
        [&](const SportsCodeConversion::Outcome& done) {
            outcome = done;
            loop.quit();
        });
    if (!outcome) {
        QTimer::singleShot(3600000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome)
        std::fprintf(stderr, "the conversion did not end (progress %.4f)\n", double(progress));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const bool made = outcome && outcome->made;
    QDir(target).removeRecursively();
    return made ? seconds : -1;
}

void BM_ConvertThreeParts(benchmark::State& state)
{
    bool set = false;
    const int partSeconds = qEnvironmentVariableIntValue("QUORLANE_BENCH_PART_SECONDS", &set);
    const QString part = realBenchmarkVideo(RealVideo::HighProfile1080p, set && partSeconds > 0 ? partSeconds : 60);
    if (part.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Match.SCVideo"));
    QDir().mkpath(package + QStringLiteral("/Video/cam"));
    QFile::copy(part, package + QStringLiteral("/Video/cam/a.mp4"));
    QFile::copy(part, package + QStringLiteral("/Video/cam/b.mp4"));
    QFile::copy(part, package + QStringLiteral("/Video/cam/c.mp4"));
    QFile timeline(package + QStringLiteral("/Match.SCTimeline"));
    timeline.open(QIODevice::WriteOnly);
    timeline.write("{\"timeline\": {\"rows\": []}}");
    timeline.close();
    QFile list(folder.filePath(QStringLiteral("parts.txt")));
    list.open(QIODevice::WriteOnly);
    for (const char* name : { "a", "b", "c" })
        list.write(QStringLiteral("file '%1/Video/cam/%2.mp4'\n").arg(package, QLatin1String(name)).toUtf8());
    list.close();
    const QStringList ffmpeg { "-f", "concat", "-safe", "0", "-i", list.fileName(), "-vf", "scale=1920:1080", "-c:v",
        "libx264", "-profile:v", "high", "-b:v", "6144000", "-g", "60", "-c:a", "aac", "-ar", "44100", "-b:a", "98304",
        "-ac", "2", folder.filePath(QStringLiteral("ffmpeg.mp4")) };
    const QString target = folder.filePath(QStringLiteral("Match.Qorlproject"));
    for (auto _ : state) {
        const double first = conversionSeconds(package, target);
        const double ffmpegFirst = ffmpegSeconds(ffmpeg);
        const double ffmpegSecond = ffmpegSeconds(ffmpeg);
        const double second = conversionSeconds(package, target);
        if (first <= 0 || second <= 0 || ffmpegFirst <= 0 || ffmpegSecond <= 0) {
            state.SkipWithError("a conversion or the ffmpeg run failed");
            break;
        }
        state.counters["convert_s"] = (first + second) / 2;
        state.counters["ffmpeg_s"] = (ffmpegFirst + ffmpegSecond) / 2;
        reportGoal(state, "conversion of three 60 s 1080p parts, time", "ffmpeg -f concat with the same encoding",
            std::max(first / ffmpegFirst, second / ffmpegSecond), 1.3);
    }
}
BENCHMARK(BM_ConvertThreeParts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
