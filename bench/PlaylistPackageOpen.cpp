/*
 * Writes a playlist package into a temporary folder once, then times two ways of loading it in
 * turn: the loader on the record held in memory, and a full open from the path. Both report
 * completion through a callback that sets a flag, and runUntilReady() keeps the event loop turning
 * until it is set. A failed load, or an opened document with the wrong number of groups, aborts
 * the process, so no figure comes from a partial load. The database and document type are set up
 * in the sample, before the first open.
 */
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkVideo.h"
#include "platform/DocumentController.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "services/CoreDataController.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// A stand-alone playlist package of 2,000 items (40 groups of 49 clips over one video of the package), opened through
// the document controller until its items are in. The baseline is the playlist's own loader on the same record in the
// same run. Goals: at most 1.5 times the loader, no main-thread turn over 50 ms.
namespace {

constexpr int groupCount = 40;
// The header counts as an item too, so a group holds 50 and the package 40 * 50 = 2,000.
constexpr int clipsPerGroup = 49;

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Package {
    Package()
    {
        database = std::make_shared<CoreDataController>(folder.filePath("Documents"), 0);
        CoreDataController::setShared(database);
        // The factory makes a new PlaylistDocument on each call.
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(PlaylistDocument::typeName),
            { QString::fromLatin1(PlaylistDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<PlaylistDocument>(); } });
        path = folder.filePath("Bench.Qorlstandaloneplaylist");
        // Creates the package folder along with its videos folder. QFile::copy makes no folders
        // itself, so this has to come first.
        QDir().mkpath(QDir(path).filePath("videos"));
        QFile::copy(benchmarkVideo("bench-package.mp4", 25, 2), QDir(path).filePath("videos/match.mp4"));
        QJsonArray groups;
        int number = 0;
        for (int group = 0; group < groupCount; ++group) {
            QJsonArray children;
            for (int index = 0; index < clipsPerGroup; ++index, ++number) {
                children.append(QJsonObject { { "type", 0 }, { "name", QStringLiteral("Clip %1").arg(number) },
                    { "start", 0 }, { "end", 2 }, { "color", "FF0000" }, { "standaloneFile", "match.mp4" },
                    { "events", QJsonArray { QJsonObject { { "name", "Left" } } } } });
            }
            groups.append(QJsonObject { { "type", 1 }, { "name", QStringLiteral("Group %1").arg(group) },
                { "color", "0000FF" }, { "children", children } });
        }
        // Kept in memory as well as written out, so the loader starts from parsed JSON and the
        // baseline holds no file reading or parsing.
        record = QJsonObject { { "name", "Bench" }, { "highlights", groups } };
        // Closed and flushed when the constructor ends, before any open can read it.
        QFile file(QDir(path).filePath("playlist.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    }

    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    QString path;
    QJsonObject record;
};

Package& sample()
{
    static Package made;
    return made;
}

// Runs the event loop until `ready`, a 1 ms timer measuring the main thread's longest turn.
void runUntilReady(bool& ready, double& longestTurnMs)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    auto lastTick = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The timer's own 1 ms is taken off, so a gap of 6 ms between ticks counts as a turn of 5
        // ms.
        longestTurnMs = std::max(longestTurnMs, millisecondsSince(lastTick) - 1);
        lastTick = Clock::now();
        if (ready)
            loop.quit();
    });
    tick.start();
    // A callback that has already run needs no loop. Otherwise the flag is noticed at the next
    // tick, which can add about a millisecond to either side of the comparison.
    if (!ready)
        loop.exec();
}

double loaderOnce(Package& data)
{
    // Declared before the playlist that is given its address, so it outlives it. Both are made
    // before the clock starts, leaving only the load in the time.
    PlaylistDocument host;
    host.setFileUrl(data.path);
    auto playlist = Playlist::initWithPlaylistDocument(data.path, "playlist", &host);
    bool ready = false;
    double ignored = 0;
    const auto start = Clock::now();
    Playlist::loadForPlaylistDocument(data.record, playlist, [&](bool ok) {
        if (!ok)
            std::abort();
        ready = true;
    });
    runUntilReady(ready, ignored);
    const double ms = millisecondsSince(start);
    playlist->cleanupImages();
    return ms;
}

double openOnce(Package& data, double& longestTurnMs)
{
    bool ready = false;
    std::shared_ptr<Document> opened;
    const auto start = Clock::now();
    DocumentController::shared().openDocument(
        data.path, false, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
            if (error || !document)
                std::abort();
            opened = document;
            ready = true;
        });
    // The call itself runs before the tick timer exists, so its length is entered here by hand.
    longestTurnMs = std::max(longestTurnMs, millisecondsSince(start));
    runUntilReady(ready, longestTurnMs);
    const double ms = millisecondsSince(start);
    auto* document = dynamic_cast<PlaylistDocument*>(opened.get());
    // Compares top-level groups, 40, not the 2,000 items.
    if (!document || document->playlist()->highlights().size() != std::size_t(groupCount))
        std::abort();
    // Closing and the remaining writes and events are finished here so that they do not run into
    // the next iteration. They come after `ms` was taken and stay out of the ratio, though not out
    // of the library's own time.
    document->close();
    document->waitForWrites();
    QCoreApplication::processEvents();
    return ms;
}

void BM_PlaylistPackageOpenVersusLoader(benchmark::State& state)
{
    Package& data = sample();
    double loaderMs = 0;
    double openMs = 0;
    double longestTurnMs = 0;
    for (auto _ : state) {
        loaderMs += loaderOnce(data);
        openMs += openOnce(data, longestTurnMs);
    }
    const auto iterations = double(state.iterations());
    state.counters["loader_ms"] = loaderMs / iterations;
    state.counters["open_ms"] = openMs / iterations;
    // A ratio of totals, in which the iteration count cancels out: 650 ms of opening over 500 ms
    // of loading is 1.3, within the goal of 1.5.
    state.counters["ratio"] = openMs / loaderMs;
    reportGoal(state, "Playlist package open", "its loader alone", openMs / loaderMs, 1.5);
    state.counters["longest_main_turn_ms"] = longestTurnMs;
    state.counters["items"] = groupCount * (clipsPerGroup + 1);
}
// Real time, because the main thread's CPU time would leave out the spans it spends waiting in the
// event loop.
BENCHMARK(BM_PlaylistPackageOpenVersusLoader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
