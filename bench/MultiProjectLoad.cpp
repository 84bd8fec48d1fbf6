#include "bench/common/BenchmarkReport.h"
#include "bench/common/LoopWatch.h"
#include "platform/DocumentController.h"
#include "project/ExternalProjectLoader.h"
#include "project/ProjectDocument.h"
#include "reports/MultiProject.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// Ten projects of 10,000 highlights each loaded as the sources of a multi-project report (all started at once, read
// in the background), against opening the same ten packages one after the other as the menu command opens them,
// in one run. Counters: the longest turn of the main loop while the sources load (in wall time, split into the main
// thread's processor time, its wait for a core and its sleep; and the longest in processor time), the median of both
// totals and their ratio. The two take turns going first.
namespace {

constexpr int projectCount = 10;
constexpr int rowCount = 10;
constexpr int highlightsPerRow = 1000;

// Sleeps between events as the application's main loop does. With a time limit processEvents never sleeps (it drops
// WaitForMoreEvents): the main thread would spin, and on the two cores of a run compete with the loading workers.
void waitWhile(const std::function<bool()>& busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Packages {
    Packages()
    {
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(ProjectDocument::typeName),
            { QString::fromLatin1(ProjectDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<ProjectDocument>(); } });
        MultiProjectLoader::install(std::make_unique<ExternalProjectLoader>());
        for (int project = 0; project < projectCount; ++project) {
            const QString path = folder.filePath(QStringLiteral("Match %1.Qorlproject").arg(project));
            ProjectDocument document;
            for (int rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
                const auto row = document.timeline()->addRow(
                    QStringLiteral("Team %1 row %2").arg(project).arg(rowIndex), Qt::red, false);
                for (int index = 0; index < highlightsPerRow; ++index) {
                    const double start = index * 10.0;
                    auto stored = row->addHighlight(
                        std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
                    stored->addEvent(QStringLiteral("Left"));
                    if (index % 4 == 0)
                        stored->addTimedEvent(QStringLiteral("Pass"), std::nullopt, start + 1);
                }
            }
            bool done = false;
            document.saveAs(path, [&](const std::optional<Error>&) { done = true; });
            waitWhile([&] { return !done; });
            document.close();
            paths.push_back(path);
        }
    }
    QTemporaryDir folder;
    std::vector<QString> paths;
};

Packages& packages()
{
    static Packages made;
    return made;
}

// Each package opened and its timeline loaded before the next one starts.
double openOneAfterTheOther(const std::vector<QString>& paths)
{
    const auto begin = std::chrono::steady_clock::now();
    for (const QString& path : paths) {
        std::shared_ptr<ProjectDocument> document;
        bool ended = false;
        DocumentController::shared().openDocument(
            path, false, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
                document = std::static_pointer_cast<ProjectDocument>(opened);
                ended = true;
            });
        const auto& open = DocumentController::shared().documents();
        auto* opening = open.empty() ? nullptr : qobject_cast<ProjectDocument*>(open.back().get());
        bool loaded = opening == nullptr;
        if (opening)
            QObject::connect(opening, &ProjectDocument::timelineLoadFinished, [&](bool) { loaded = true; });
        waitWhile([&] { return !loaded || !ended; });
        if (document)
            document->close();
    }
    const double total = millisecondsSince(begin);
    QCoreApplication::processEvents();
    return total;
}

void BM_MultiProjectLoad(benchmark::State& state)
{
    const std::vector<QString>& paths = packages().paths;
    std::vector<double> sources;
    std::vector<double> sequential;
    LoopWatch::Turn longestTurn;
    std::vector<double> longestCpuTurns;
    LoopWatch watch;
    bool sequentialFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (sequentialFirst)
            sequential.push_back(openOneAfterTheOther(paths));
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        watch.start();
        std::vector<std::shared_ptr<MultiProject>> projects;
        for (const QString& path : paths) {
            projects.push_back(std::make_shared<MultiProject>(path));
            projects.back()->reload(true);
        }
        waitWhile([&] {
            return std::any_of(
                projects.begin(), projects.end(), [](const auto& project) { return !project->doneLoading(); });
        });
        watch.stop();
        if (watch.longest().wallMs > longestTurn.wallMs)
            longestTurn = watch.longest();
        longestCpuTurns.push_back(watch.longestCpu());
        sources.push_back(millisecondsSince(begin));
        const bool allRead = std::all_of(
            projects.begin(), projects.end(), [](const auto& project) { return project->projectExists(); });
        if (!allRead) {
            state.SkipWithError("a project did not load");
            return;
        }

        state.PauseTiming();
        projects.clear();
        QCoreApplication::processEvents();
        if (!sequentialFirst)
            sequential.push_back(openOneAfterTheOther(paths));
        sequentialFirst = !sequentialFirst;
        state.ResumeTiming();
    }
    state.counters["projects"] = projectCount;
    state.counters["highlights_each"] = rowCount * highlightsPerRow;
    state.counters["sources_ms"] = median(sources);
    state.counters["one_after_the_other_ms"] = median(sequential);
    state.counters["ratio"] = median(sources) / median(sequential);
    state.counters["longest_turn_ms"] = longestTurn.wallMs;
    // What the longest turn was made of: the main thread's own work, waiting for a core, sleeping.
    state.counters["longest_turn_own_ms"] = longestTurn.cpuMs;
    state.counters["longest_turn_queued_ms"] = longestTurn.waitMs;
    state.counters["longest_turn_slept_ms"] = longestTurn.sleptMs();
    state.counters["longest_turn_cpu_ms"] = *std::max_element(longestCpuTurns.begin(), longestCpuTurns.end());
}
BENCHMARK(BM_MultiProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
