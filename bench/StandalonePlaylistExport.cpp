#include "app/ui/SkinnedProjectWindows.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkVideo.h"
#include "export/AnglesExporter.h"
#include "export/VideoCompilation.h"
#include "platform/Alerts.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "services/CoreDataController.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

// A stand-alone playlist package of a 40-item playlist over a 1080p project video, through the project's own export
// (the items' part files cut per angle, pictures, record and settings, built beside the target and moved into
// place). The baseline is the plain export of the same items with the same pass-through preset in the same run:
// each item's stretch of the angle cut and written as a file of its own. Goal: at most 1.3 times the baseline.
namespace {

constexpr int itemCount = 40;

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    tick.start();
    if (!done())
        loop.exec();
}

struct Project {
    Project()
    {
        database = std::make_shared<CoreDataController>(folder.filePath("Documents"), 0);
        CoreDataController::setShared(database);
        VideoCompilation::installAngleCompositionBuilder();
        Alerts::install(std::make_unique<SkinnedAlerts>());
        ProjectWindows::install(std::make_unique<SkinnedProjectWindows>());
        // No one is there to press the progress sheet's Cancel.
        SkinnedAlert::setTestResponder([](SkinnedAlert&) { });
        document = std::make_shared<ProjectDocument>();
        bool saved = false;
        document->saveAs(folder.filePath("Bench.Qorlproject"), [&](const std::optional<Error>& error) {
            if (error)
                std::abort();
            saved = true;
        });
        runUntil([&] { return saved; });
        document->makeWindowControllers();
        document->showWindows();
        const QString video = folder.filePath("match.mp4");
        QFile::copy(benchmarkVideo("bench-standalone.mp4", 25, 60), video);
        bool imported = false;
        if (AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
                [&](bool success, const std::optional<DocumentFailure>&) {
                    if (!success)
                        std::abort();
                    imported = true;
                }))
            std::abort();
        runUntil([&] { return imported; });
        auto row = document->timeline()->addRow("Attack", QColor(220, 60, 60), false);
        playlist = document->createPlaylist("Attacks");
        for (int index = 0; index < itemCount; ++index) {
            const double start = 0.5 + index * 1.4;
            auto highlight = row->addHighlight(std::make_shared<Highlight>(row, start, start + 1.2));
            playlist->addHighlights(PlaylistHighlight::initHighlight(QStringLiteral("Attack %1").arg(index),
                QColor(Qt::red), std::nullopt, nullptr, highlight->start(), highlight->end(), document.get(), nullptr,
                playlist));
        }
    }
    ~Project()
    {
        document->close();
        SkinnedAlert::setTestResponder({});
    }

    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> document;
    std::shared_ptr<Playlist> playlist;
    int run = 0;
};

Project& sample()
{
    // Never destroyed: its document must not outlive the application, which main ends first.
    static auto* made = new Project;
    return *made;
}

// The items' parts with the same cut and preset, as plain files in a folder.
double plainOnce(Project& data)
{
    const QString target = data.folder.filePath(QStringLiteral("plain-%1").arg(++data.run));
    QDir().mkpath(target);
    const auto start = Clock::now();
    auto exporter = AnglesExporter::create(data.document->angles());
    for (const auto& item : data.playlist->highlights())
        exporter->exportHighlightParts(item, target, {});
    exporter->startAll();
    runUntil([&] { return exporter->exportersDone() >= exporter->exportersTotal(); });
    const double ms = millisecondsSince(start);
    if (QDir(target).entryList({ "*.mov" }, QDir::Files).size() != itemCount)
        std::abort();
    QDir(target).removeRecursively();
    return ms;
}

double standaloneOnce(Project& data)
{
    const QString target = data.folder.filePath(QStringLiteral("Bench-%1.Qorlstandaloneplaylist").arg(++data.run));
    bool ended = false;
    const auto start = Clock::now();
    data.document->exportStandalonePlaylist(data.playlist, target, nullptr, [&](bool success, std::optional<int> failures) {
        if (!success || failures.value_or(1) != 0)
            std::abort();
        ended = true;
    });
    runUntil([&] { return ended; });
    const double ms = millisecondsSince(start);
    QDir(target).removeRecursively();
    return ms;
}

void BM_StandaloneExportVersusPlainParts(benchmark::State& state)
{
    Project& data = sample();
    double plainMs = 0;
    double standaloneMs = 0;
    for (auto _ : state) {
        plainMs += plainOnce(data);
        standaloneMs += standaloneOnce(data);
    }
    const auto iterations = double(state.iterations());
    state.counters["plain_ms"] = plainMs / iterations;
    state.counters["standalone_ms"] = standaloneMs / iterations;
    state.counters["ratio"] = standaloneMs / plainMs;
    reportGoal(state, "Standalone playlist export", "cutting the same stretches", standaloneMs / plainMs, 1.3);
    state.counters["items"] = itemCount;
}
BENCHMARK(BM_StandaloneExportVersusPlainParts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
