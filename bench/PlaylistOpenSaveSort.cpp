#include "bench/common/BenchmarkGoal.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// A project playlist file of 5,000 items (100 groups of 49 clips, two events each, every third clip with a still
// frame), opened as a project opening reads it, saved, and sorted by name. Opening is compared with QJsonDocument
// parsing the same file in the same run.
namespace {

constexpr int groupCount = 100;
constexpr int clipsPerGroup = 49;

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct PlaylistFile {
    PlaylistFile()
    {
        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        QDir().mkpath(project.fileUrl());
        playlist = project.createPlaylist("Bench");
        const QUuid layout = QUuid::createUuid();
        Playlist::ItemList top;
        int number = 0;
        for (int group = 0; group < groupCount; ++group) {
            auto header = PlaylistHighlight::initHeader(QStringLiteral("Group %1").arg(group), 1, Qt::blue, playlist);
            for (int index = 0; index < clipsPerGroup; ++index, ++number) {
                const double start = number * 6.5;
                // Names in no order, with numbers, as analysts name clips.
                auto clip = PlaylistHighlight::initHighlight(QStringLiteral("Clip %1").arg((number * 7919) % 5000),
                    QColor::fromHsv(number % 360, 200, 220), std::nullopt, nullptr, start, start + 4.25, &project,
                    nullptr, playlist);
                clip->addEventNamed(QStringLiteral("Left"));
                clip->addEventAtTime(QStringLiteral("Pass"), start + 1.5);
                if (number % 3 == 0) {
                    clip->setStillFramesInAngle({ { layout,
                        { std::make_shared<StillFrameTimeRange>(MediaTime::fromSeconds(start + 1, 600000),
                            MediaTime::fromSeconds(2, 600000), QUuid::createUuid(), project.fileUrl()) } } });
                }
                header->appendChild(clip);
            }
            top.push_back(header);
        }
        playlist->setHighlights(std::move(top));
        project.savePlaylist(playlist);
        project.waitForPendingWrites();
        path = QDir(project.fileUrl()).filePath("playlists/" + playlist->filename);
    }

    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Playlist> playlist;
    QString path;
};

PlaylistFile& sample()
{
    static PlaylistFile made;
    return made;
}

double parseBaseline(const QString& path)
{
    const auto start = Clock::now();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
    benchmark::DoNotOptimize(parsed);
    return millisecondsSince(start);
}

// Until the items are in, the main thread idle in its event loop; a 1 ms timer measures its longest turn (goal: at
// most 16 ms).
double openOnce(PlaylistFile& data, double& longestTurnMs)
{
    auto opened = Playlist::initWithDocument(data.playlist->filename, QStringLiteral("playlist"), &data.project);
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    auto lastTick = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestTurnMs = std::max(longestTurnMs, millisecondsSince(lastTick) - 1);
        lastTick = Clock::now();
    });
    const auto start = Clock::now();
    Playlist::loadFileForProjectOpen(data.path, opened, [&](bool ok) {
        if (!ok || opened->highlights().size() != std::size_t(groupCount))
            std::abort();
        loop.quit();
    });
    longestTurnMs = std::max(longestTurnMs, millisecondsSince(start));
    lastTick = Clock::now();
    tick.start();
    loop.exec();
    const double readyMs = millisecondsSince(start);
    opened->cleanupImages();
    return readyMs;
}

// Goals: the items ready in at most 3 times the parse, no main-thread turn over 16 ms.
void BM_PlaylistOpenVersusParse(benchmark::State& state)
{
    PlaylistFile& data = sample();
    double parseMs = 0;
    double readyMs = 0;
    double longestTurnMs = 0;
    for (auto _ : state) {
        parseMs += parseBaseline(data.path);
        readyMs += openOnce(data, longestTurnMs);
    }
    const auto iterations = double(state.iterations());
    state.counters["parse_ms"] = parseMs / iterations;
    state.counters["ready_ms"] = readyMs / iterations;
    reportGoal(state, "Opening a playlist of 5,000 items", "parsing its file", readyMs / parseMs, 3);
    state.counters["longest_main_turn_ms"] = longestTurnMs;
    state.counters["items"] = groupCount * (clipsPerGroup + 1);
}
BENCHMARK(BM_PlaylistOpenVersusParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The main thread's share of a save: the record serialised and handed to the writer (goal: under 100 ms).
void BM_PlaylistSaveMainThread(benchmark::State& state)
{
    PlaylistFile& data = sample();
    double writeMs = 0;
    for (auto _ : state) {
        data.project.savePlaylist(data.playlist);
        state.PauseTiming();
        const auto start = Clock::now();
        data.project.waitForPendingWrites();
        writeMs += millisecondsSince(start);
        state.ResumeTiming();
    }
    state.counters["writer_ms"] = writeMs / double(state.iterations());
}
BENCHMARK(BM_PlaylistSaveMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Every level by name, numbers by value, alternating the order (goal: under 20 ms).
void BM_PlaylistSortByName(benchmark::State& state)
{
    PlaylistFile& data = sample();
    data.playlist->shouldSave = false;
    int order = -1;
    for (auto _ : state) {
        data.playlist->sortItems(QStringLiteral("name"), order);
        order = -order;
    }
    data.playlist->shouldSave = true;
}
BENCHMARK(BM_PlaylistSortByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
