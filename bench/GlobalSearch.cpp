#include "bench/common/BenchmarkGoal.h"
#include "platform/PropertyList.h"
#include "project/GlobalSearchEngine.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// The search across a folder of 50 project packages of 2,000 highlights each (20 rows, two events each, every
// fifth with a comment, 10 markers), to its end, against parsing the same 50 timeline files with QJsonDocument in
// a loop, which any reader of them pays. Beside the ratio (goal: at most 2), the longest turn of the main loop
// while the search runs, as a 1 ms timer on the main thread sees it.
namespace {

constexpr int projectCount = 50;
constexpr int rowCount = 20;
constexpr int highlightsPerRow = 100;

struct Folder {
    Folder()
    {
        auto timeline = Timeline::create(nullptr);
        for (int r = 0; r < rowCount; ++r) {
            auto row = timeline->addRow(QStringLiteral("Row %1").arg(r), QColor::fromHsv(r * 17, 200, 220), false);
            auto& list = row->mutableHighlights();
            for (int index = 0; index < highlightsPerRow; ++index) {
                const double start = index * 7.5 + r * 0.1;
                auto highlight = std::make_shared<Highlight>(row, start, start + 4.25);
                highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Left"), highlight));
                highlight->mutableEvents().push_back(std::make_shared<Event>(
                    index % 7 == 0 ? QStringLiteral("Pass") : QStringLiteral("Run"), highlight));
                if (index % 5 == 0)
                    highlight->storeComment(QStringLiteral("note %1").arg(index));
                list.push_back(highlight);
            }
        }
        for (int index = 0; index < 10; ++index)
            timeline->addGlobalMarker(QStringLiteral("Marker %1").arg(index), index * 60.0);
        const QByteArray bytes = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));
        for (int project = 0; project < projectCount; ++project) {
            const QString package = folder.filePath(QStringLiteral("Match %1.Qorlproject").arg(project));
            QDir().mkpath(package);
            (void)PropertyList::writeFile(QDir(package).filePath(QStringLiteral("project.plist")),
                QVariantMap { { QStringLiteral("currentTimeline"), QStringLiteral("timeline") } });
            const QString file = QDir(package).filePath(QStringLiteral("timeline.json"));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            timelines << file;
        }
    }

    QTemporaryDir folder;
    QStringList timelines;
};

const Folder& folder()
{
    static const Folder made;
    return made;
}

double parseAll(const QStringList& files)
{
    const auto start = std::chrono::steady_clock::now();
    for (const QString& path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(parsed);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Searched {
    double ms = 0;
    double longestTurnMs = 0;
};

Searched searchAll(const QString& where)
{
    GlobalSearchEngine engine;
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    // The main thread waits in its event loop, as the application's does: a loop of processEvents would spin (it
    // never waits) and take the worker's share of the cores.
    QEventLoop loop;
    QObject::connect(&engine, &GlobalSearchEngine::searchingChanged, &loop, [&](bool searching) {
        if (!searching)
            loop.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    tick.start();
    if (!engine.start(where, false, QStringLiteral("Pass")))
        std::abort();
    if (engine.isSearching())
        loop.exec();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (engine.finishedCount() != projectCount || !engine.projects().back().hasResults())
        std::abort();
    return { ms, longest };
}

// Both in one run, alternating, so that the ratio compares like with like.
void BM_GlobalSearchVersusParse(benchmark::State& state)
{
    const Folder& made = folder();
    double parseMs = 0;
    double searchMs = 0;
    double longest = 0;
    for (auto _ : state) {
        parseMs += parseAll(made.timelines);
        const Searched searched = searchAll(made.folder.path());
        searchMs += searched.ms;
        longest = std::max(longest, searched.longestTurnMs);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parseMs / iterations;
    state.counters["search_ms"] = searchMs / iterations;
    reportGoal(state, "Global search across 50 projects of 2,000 highlights", "parsing their timeline files",
        searchMs / parseMs, 2);
    state.counters["main_longest_turn_ms"] = longest;
}
BENCHMARK(BM_GlobalSearchVersusParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
