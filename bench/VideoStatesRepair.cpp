// The video health window over 40 videos: opened, then its rows sorted anew ten times after every file was
// renamed, with no main-loop turn over 50 ms (goal: the longest turn at most 1.0 times 50 ms). And the repair of
// 60 s of 1080p30 through "FixAngleVideo" (export, check of the new file, replacement) against the ffmpeg program
// encoding the same file with the x264 preset, profile and bit rate "FixAngleVideo" uses and a key frame each
// second, in the same run (goal: at most 1.3 times as long).
#include "app/ui/VideoStatesWindowController.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/LoopWatch.h"
#include "export/ExportSettings.h"
#include "export/ui/VideoStatesViewController.h"
#include "media/AssetWriterSettings.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

void videoStatesSpin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::shared_ptr<AngleVideo> videoStatesAdd(ProjectDocument& document, const QString& path)
{
    auto video = AngleVideo::open(path, 0, 0, 0, true);
    if (video)
        document.projectAngles().angles()->append(
            Angle::create(QFileInfo(path).path(), QFileInfo(path).baseName(), QUuid::createUuid(), { video }), true);
    return video;
}

void BM_VideoStatesWindowFortyVideos(benchmark::State& state)
{
    const QString source = benchmarkVideo(QStringLiteral("1080p30-2s.mp4"), 30, 2);
    QTemporaryDir folder;
    if (source.isEmpty() || !folder.isValid()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    // Names out of order, issues of one to three lines.
    std::mt19937 random(132);
    std::vector<int> order(40);
    for (int i = 0; i < 40; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    auto document = std::make_shared<ProjectDocument>();
    std::vector<std::shared_ptr<AngleVideo>> videos;
    for (int number : order) {
        const QString path = folder.filePath(QStringLiteral("camera %1.mp4").arg(number));
        QFile::copy(source, path);
        auto video = videoStatesAdd(*document, path);
        if (!video) {
            state.SkipWithError("a video could not be opened");
            return;
        }
        const int issues = number % 4;
        for (int i = 0; i < issues; ++i)
            video->foundIssues.push_back(AssetError(4 + i * 3));
        video->needsConversion = issues > 0;
        video->videoSuccessfullyChecked = issues == 0 ? std::optional<int>(1) : std::nullopt;
        videos.push_back(video);
    }
    double longest = 0;
    for (auto _ : state) {
        LoopWatch watch;
        watch.start();
        VideoStatesWindowController* states = VideoStatesWindowController::show(document.get());
        videoStatesSpin(200);
        for (int round = 0; round < 10; ++round) {
            // Every path changes (as repairs rename files): the order is worked out again.
            for (auto& video : videos)
                video->url = QDir(folder.path()).filePath(QStringLiteral("%1 %2").arg(round).arg(QFileInfo(video->url).fileName()));
            std::shuffle(videos.begin(), videos.end(), random);
            states->contentViewController()->checkVideos();
            videoStatesSpin(20);
        }
        longest = watch.stop();
        state.counters["longest_turn_ms"] = longest;
        states->window()->close();
        delete states;
    }
    reportGoal(state, "video states window of 40 videos, longest main-loop turn", "50 ms", longest / 50.0, 1.0);
}
BENCHMARK(BM_VideoStatesWindowFortyVideos)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The x264 options of the repair's writer for a 30 fps source: its profile and bit rate from the export settings,
// x264's own preset, a key frame each second.
QStringList videoStatesFfmpegEncoding(const QSize& size)
{
    const VideoWriterSettings settings = ExportSettings::exportVideoSettings(size);
    QStringList arguments { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30" };
    const QString profile = settings.profileLevel.value_or(QString()).toLower();
    for (const char* name : { "baseline", "main", "high" })
        if (profile.contains(QLatin1String(name)))
            arguments << "-profile:v" << QString::fromLatin1(name);
    if (settings.averageBitRate)
        arguments << "-b:v" << QString::number(*settings.averageBitRate);
    if (settings.allowFrameReordering == false)
        arguments << "-bf" << "0";
    return arguments + QStringList { "-c:a", "aac", "-ac", "2" };
}

void BM_VideoStatesRepair60sOf1080p30(benchmark::State& state)
{
    const QString source = realBenchmarkVideo(RealVideo::HighProfile1080p, 60);
    QTemporaryDir folder;
    if (source.isEmpty() || !folder.isValid()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    // The replaced file is removed, not put into the desktop Trash.
    AngleVideoFix::FileOperations operations = AngleVideoFix::defaultFileOperations();
    operations.discard = [](const QString& path) { return QFile::remove(path); };
    AngleVideoFix::setFileOperations(operations);
    double ratio = 0;
    for (auto _ : state) {
        const QString copy = folder.filePath(QStringLiteral("match.mp4"));
        QFile::remove(copy);
        QFile::remove(folder.filePath(QStringLiteral("match.mov")));
        QFile::copy(source, copy);
        auto document = std::make_shared<ProjectDocument>();
        auto video = videoStatesAdd(*document, copy);
        if (!video) {
            state.SkipWithError("the benchmark file could not be opened");
            break;
        }
        video->foundIssues = { AssetError::videoKeyFrameIssue };
        QElapsedTimer timer;
        timer.start();
        AngleVideoFix::start(*document, video);
        while (!(video->fixError && !video->tryingToFix)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        const double ours = timer.elapsed() / 1000.0;
        if (*video->fixError != QLatin1String("Fix implemented")) {
            state.SkipWithError(video->fixError->toStdString().c_str());
            break;
        }
        const QSize size = video->asset ? video->asset->naturalSize() : QSize(1920, 1080);
        const double theirs = ffmpegSeconds(QStringList { "-i", source } + videoStatesFfmpegEncoding(size)
            + QStringList { folder.filePath(QStringLiteral("ffmpeg.mov")) });
        if (theirs <= 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        ratio = ours / theirs;
        state.counters["repair_s"] = ours;
        state.counters["ffmpeg_s"] = theirs;
        document.reset();
    }
    AngleVideoFix::setFileOperations({});
    reportGoal(state, "repair of 60 s of 1080p30 through FixAngleVideo", "ffmpeg with the same x264 settings", ratio, 1.3);
}
BENCHMARK(BM_VideoStatesRepair60sOf1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
