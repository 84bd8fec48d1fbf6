#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/LoopWatch.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "project/PlaylistDocument.h"
#include "media/MediaProbeMemo.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// 200 clips of another stand-alone package, each with two angles of its own one-second 1080p part (400 files of
// about 1.5 MB, as cameras record them), pasted into a new package: the items read and their videos copied in,
// against a plain QFile::copy of the same 400 files in the same run, in both orders. The source package is open,
// as it is when its items are copied from its window, so its files were probed when it opened. Goals: at most 1.3
// times the plain copy, and no main-thread turn over 50 ms while it runs. For comparison only, "cold_ratio" is a
// paste whose source files were never probed in this process (each is probed once, which decodes frames).
namespace {

constexpr int copyClips = 200;

struct CopySample {
    CopySample()
    {
        const QString part = realBenchmarkVideo(RealVideo::HighProfile1080p, 1);
        if (part.isEmpty())
            return;
        source = folder.filePath("Source.Qorlstandaloneplaylist");
        const QString videos = QDir(source).filePath("videos");
        QDir().mkpath(videos);
        document.setFileUrl(source);
        auto playlist = Playlist::initWithPlaylistDocument(source, "Source", &document);
        document.setPlaylist(playlist);
        Playlist::ItemList items;
        for (int clip = 0; clip < copyClips; ++clip) {
            const QString wide = QStringLiteral("clip%1-wide.mp4").arg(clip, 3, 10, QLatin1Char('0'));
            const QString tight = QStringLiteral("clip%1-tight.mp4").arg(clip, 3, 10, QLatin1Char('0'));
            QFile::copy(part, QDir(videos).filePath(wide));
            QFile::copy(part, QDir(videos).filePath(tight));
            files << QDir(videos).filePath(wide) << QDir(videos).filePath(tight);
            auto item = PlaylistHighlight::initStandaloneVideo(QDir(videos).filePath(wide), wide, playlist);
            if (!item)
                return;
            auto second = Angle::create(videos, "Angle 2", QUuid::createUuid(), {}, 0);
            item->standaloneAngles->append(second);
            second->appendVideoFile(tight);
            // As a package opened before carries it: its sport is known, nothing is detected again.
            if (item->sportsDetector)
                item->sportsDetector.reset();
            item->detectedSport = SportDetectorType::Soccer;
            item->detectedSportVersion = 1;
            item->detectedSportConfidence = 0.9;
            items.push_back(item);
        }
        // As in a package opened a while ago: its files were checked before anything is copied (the checks would
        // otherwise take the benchmark's two cores from whatever is timed first).
        const auto unchecked = [&items] {
            for (const auto& item : items)
                for (const auto& video : item->standaloneAngles->allVideos())
                    if (!video->videoSuccessfullyChecked && !video->needsConversion)
                        return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (unchecked() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile record(QDir(source).filePath("playlist.json"));
        record.open(QIODevice::WriteOnly);
        record.write(R"({"name":"Source","highlights":[]})");
        const auto archived = PlaylistItemsRecord::archive(items, source);
        if (archived)
            this->record = PlaylistItemsRecord::read(*archived);
    }

    QTemporaryDir folder;
    QString source;
    QStringList files;
    PlaylistDocument document;
    std::optional<PlaylistItemsRecord> record;
};

CopySample& copySample()
{
    static CopySample shared;
    return shared;
}

// Seconds of a plain copy of the files into a new folder; negative when one failed.
double plainCopy(CopySample& sample, int round)
{
    const QString target = sample.folder.filePath(QStringLiteral("plain%1").arg(round));
    QDir().mkpath(target);
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (const QString& file : sample.files)
        ok = QFile::copy(file, QDir(target).filePath(QFileInfo(file).fileName())) && ok;
    const double seconds = millisecondsSince(start) / 1000;
    QDir(target).removeRecursively();
    return ok ? seconds : -1;
}

// Seconds of the paste into a new package, with the longest main-thread turn in `longestTurn`.
double pasted(CopySample& sample, int round, double& longestTurn)
{
    const QString target = sample.folder.filePath(QStringLiteral("Copy%1.Qorlstandaloneplaylist").arg(round));
    QDir().mkpath(QDir(target).filePath("videos"));
    double seconds = -1;
    {
        PlaylistDocument document;
        document.setFileUrl(target);
        auto playlist = Playlist::initWithPlaylistDocument(target, "Copy", &document);
        document.setPlaylist(playlist);
        StandalonePlaylistViewController view;
        view.setPlaylist(playlist);
        LoopWatch watch;
        watch.start();
        const auto start = std::chrono::steady_clock::now();
        if (view.copyStandaloneItems(*sample.record, nullptr, -1) && view.waitForCopy(600000)
            && playlist->highlights().size() == std::size_t(copyClips))
            seconds = millisecondsSince(start) / 1000;
        // Every video is in the new package, whole.
        const QFileInfoList copies = QDir(QDir(target).filePath("videos")).entryInfoList(QDir::Files);
        if (copies.size() != sample.files.size()
            || std::any_of(copies.begin(), copies.end(),
                [&](const QFileInfo& copy) { return copy.size() != QFileInfo(sample.files.front()).size(); }))
            seconds = -1;
        longestTurn = std::max(longestTurn, watch.stop());
        document.setShouldCleanupOnClose(false);
        document.close();
    }
    QApplication::processEvents();
    QDir(target).removeRecursively();
    return seconds;
}

void BM_StandaloneCopyAgainstPlainCopy(benchmark::State& state)
{
    auto& sample = copySample();
    if (!sample.record) {
        state.SkipWithError("no sample package (ffmpeg?)");
        return;
    }
    int round = 0;
    double longestTurn = 0;
    reportWithAgainstWithout(
        state,
        [&](bool with) { return with ? pasted(sample, round++, longestTurn) : plainCopy(sample, round++); },
        "copyStandaloneItems of 200 clips over 400 files against QFile::copy", 1.3);
    MediaProbeMemo::clear();
    const double cold = pasted(sample, round++, longestTurn);
    state.counters["cold_ratio"] = cold / state.counters["without_s"];
    state.counters["longest_main_turn_ms"] = longestTurn;
    reportGoal(state, "longest main-thread turn of the copy (ms over 50)", "50 ms", longestTurn / 50, 1.0);
    state.SetLabel("200 clips, 2 angles each, 1 s 1080p parts");
}
BENCHMARK(BM_StandaloneCopyAgainstPlainCopy)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
