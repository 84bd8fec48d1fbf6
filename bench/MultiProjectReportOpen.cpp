#include "app/ui/MultiProjectReportsWindowController.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/LoopWatch.h"
#include "platform/DocumentController.h"
#include "project/ExternalProjectLoader.h"
#include "project/MultiProjectReportDocument.h"
#include "project/MultiProjectReportWindow.h"
#include "project/ProjectDocument.h"
#include "reports/MultiProject.h"
#include "reports/MultiProjectReportFile.h"
#include "reports/Report.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/ReportAnalyserView.h"
#include "scheme/HighlightVariable.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

// A multi-project report of ten projects of 10,000 highlights each and three reports opened with its window, until
// its first report is drawn over all ten, against loading the same ten packages as report sources (what
// bench_MultiProjectLoad times, its main loop watched as there) in the same run, after one untimed round of each; the
// two take turns going first. Counters: both medians, their ratio, the longest turn of the main loop while the
// document opens, and the processor time each side took (of the main thread, of the whole process).
namespace {

constexpr int multiReportProjects = 10;
constexpr int multiReportRows = 10;
constexpr int multiReportHighlightsPerRow = 1000;
constexpr int multiReportReports = 3;

// Processor time of every thread of the process.
double multiReportProcessCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What one side took: until done, and the processor time of the main thread and of the whole process meanwhile.
struct MultiReportRun {
    double wallMs = 0;
    double mainCpuMs = 0;
    double processCpuMs = 0;
    // From the last project loaded to drawn (none for the baseline).
    double tailMs = 0;
};

struct MultiReportClock {
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    double main = ThreadSchedStat::threadCpuMs();
    double process = multiReportProcessCpuMs();
    MultiReportRun read() const
    {
        return { millisecondsSince(begin), ThreadSchedStat::threadCpuMs() - main, multiReportProcessCpuMs() - process };
    }
};

void multiReportWaitWhile(const std::function<bool()>& busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A label that counts the highlights of "[Team] row <row>".
QByteArray multiReportCountingReport(int row)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::RoundedRect);
    label->setStringValueResult(true);
    label->setPosition(QPointF(20, 20));
    label->setSize(QSizeF(200, 60));
    const auto block = [&](VPType type, QVariantMap params) {
        auto made = std::make_shared<ReportItemVPBlock>(
            label, type, type == VPType::EndPoint ? std::optional(VPEndPointType::Default) : std::nullopt);
        made->setParams(std::move(params));
        return made;
    };
    const auto start = block(VPType::Timeline, {});
    const auto rows = block(VPType::Highlights, { { QStringLiteral("name"), QStringLiteral("[Team] row %1").arg(row) } });
    const auto end = block(VPType::EndPoint, {});
    start->setOutputs({ rows });
    rows->setInputs({ start });
    rows->setOutputs({ end });
    end->setInputs({ rows });
    label->setVpBlocks({ start, rows, end });
    auto report = Report::create(nullptr);
    report->appendItem(label);
    const auto data = report->data();
    return data ? *data : QByteArray();
}

struct MultiReportFiles {
    MultiReportFiles()
    {
        auto& controller = DocumentController::shared();
        controller.registerDocumentType({ QString::fromLatin1(ProjectDocument::typeName),
            { QString::fromLatin1(ProjectDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<ProjectDocument>(); } });
        controller.registerDocumentType({ QString::fromLatin1(MultiProjectReportDocument::typeName),
            { QString::fromLatin1(MultiProjectReportDocument::fileExtension) }, DocumentController::Storage::file,
            [] { return std::make_shared<MultiProjectReportDocument>(); } });
        MultiProjectLoader::install(std::make_unique<ExternalProjectLoader>());
        MultiProjectReportWindow::install([] { return std::make_unique<MultiProjectReportsWindowController>(); });
        MultiProjectReportFile::Contents contents;
        for (int project = 0; project < multiReportProjects; ++project) {
            const QString team = QStringLiteral("Team %1").arg(project);
            const QString path = folder.filePath(QStringLiteral("Match %1.Qorlproject").arg(project));
            ProjectDocument document;
            for (int rowIndex = 0; rowIndex < multiReportRows; ++rowIndex) {
                const auto row
                    = document.timeline()->addRow(team + QStringLiteral(" row %1").arg(rowIndex), Qt::red, false);
                for (int index = 0; index < multiReportHighlightsPerRow; ++index) {
                    const double start = index * 10.0;
                    auto stored = row->addHighlight(
                        std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
                    stored->addEvent(QStringLiteral("Left"));
                }
            }
            document.setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Team"), team) });
            bool done = false;
            document.saveAs(path, [&](const std::optional<Error>&) { done = true; });
            multiReportWaitWhile([&] { return !done; });
            document.close();
            packages.push_back(path);
            contents.projects.push_back(QJsonObject { { "url", MultiProjectReportFile::urlText(path) },
                { "variables", QJsonObject { { "Team", team } } }, { "isEnabled", true } });
        }
        for (int report = 0; report < multiReportReports; ++report) {
            const QString path = folder.filePath(QStringLiteral("Report %1.Qorlreport").arg(report));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(multiReportCountingReport(report));
            contents.reports.append(path);
        }
        document = folder.filePath(QStringLiteral("Season.QorlmultiProjectReport"));
        QFile file(document);
        file.open(QIODevice::WriteOnly);
        file.write(MultiProjectReportFile::write(contents));
    }
    QTemporaryDir folder;
    std::vector<QString> packages;
    QString document;
};

MultiReportFiles& multiReportFiles()
{
    static MultiReportFiles made;
    return made;
}

// The baseline: the packages loaded as the sources of a report, all started at once, with the main loop watched as
// bench_MultiProjectLoad watches it (and as the document's open is watched here).
MultiReportRun multiReportSourcesOnly(const std::vector<QString>& paths, LoopWatch& watch)
{
    const MultiReportClock clock;
    watch.start();
    std::vector<std::shared_ptr<MultiProject>> projects;
    for (const QString& path : paths) {
        projects.push_back(std::make_shared<MultiProject>(path));
        projects.back()->reload(true);
    }
    multiReportWaitWhile([&] {
        return std::any_of(projects.begin(), projects.end(), [](const auto& project) { return !project->doneLoading(); });
    });
    watch.stop();
    const MultiReportRun total = clock.read();
    projects.clear();
    QCoreApplication::processEvents();
    return total;
}

// The first report's count once it is over every project, or none yet.
std::optional<std::size_t> multiReportShownCount(const MultiProjectReportDocument& document)
{
    auto* window = dynamic_cast<MultiProjectReportsWindowController*>(document.window());
    ReportAnalyserView* canvas = window ? window->mainViewController()->reportView() : nullptr;
    const auto report = canvas ? canvas->report() : nullptr;
    if (!report || report->reportItems().empty())
        return std::nullopt;
    const auto label = std::dynamic_pointer_cast<ReportItemLabel>(report->reportItems().front());
    const auto result = label ? label->currentResult() : std::nullopt;
    return result ? std::optional(result->size()) : std::nullopt;
}

// Opens the document until its first report is drawn over every project, closes it; the time to drawn.
MultiReportRun multiReportOpenOnce(const MultiReportFiles& files, LoopWatch& watch)
{
    const std::size_t expected = std::size_t(multiReportProjects) * multiReportHighlightsPerRow;
    const MultiReportClock clock;
    watch.start();
    std::shared_ptr<MultiProjectReportDocument> document;
    DocumentController::shared().openDocument(
        files.document, true, [&](std::shared_ptr<Document> made, bool, const std::optional<Error>&) {
            document = std::dynamic_pointer_cast<MultiProjectReportDocument>(made);
        });
    std::optional<std::chrono::steady_clock::time_point> loaded;
    multiReportWaitWhile([&] {
        if (!loaded && document && document->allProjectsLoaded())
            loaded = std::chrono::steady_clock::now();
        return !document || !document->allProjectsLoaded() || multiReportShownCount(*document) != expected;
    });
    // Drawn: the turn that paints the canvas.
    QCoreApplication::processEvents();
    watch.stop();
    MultiReportRun total = clock.read();
    total.tailMs = loaded ? millisecondsSince(*loaded) : 0;
    document->close();
    document.reset();
    QCoreApplication::processEvents();
    return total;
}

void BM_MultiProjectReportOpen(benchmark::State& state)
{
    MultiReportFiles& files = multiReportFiles();
    std::vector<MultiReportRun> opened;
    std::vector<MultiReportRun> baseline;
    LoopWatch::Turn longestTurn;
    LoopWatch watch;
    LoopWatch baselineWatch;
    // One round of each first, untimed: the process's first window and first reads pay once for what no later
    // document does (fonts, styles, the heap's growth).
    (void)multiReportSourcesOnly(files.packages, baselineWatch);
    (void)multiReportOpenOnce(files, watch);
    bool baselineFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (baselineFirst)
            baseline.push_back(multiReportSourcesOnly(files.packages, baselineWatch));
        state.ResumeTiming();
        opened.push_back(multiReportOpenOnce(files, watch));
        if (watch.longest().wallMs > longestTurn.wallMs)
            longestTurn = watch.longest();
        state.PauseTiming();
        if (!baselineFirst)
            baseline.push_back(multiReportSourcesOnly(files.packages, baselineWatch));
        baselineFirst = !baselineFirst;
        state.ResumeTiming();
    }
    state.counters["projects"] = multiReportProjects;
    state.counters["reports"] = multiReportReports;
    const auto medianOf = [](const std::vector<MultiReportRun>& runs, double MultiReportRun::*field) {
        std::vector<double> values;
        for (const MultiReportRun& run : runs)
            values.push_back(run.*field);
        return median(values);
    };
    const double openedMs = medianOf(opened, &MultiReportRun::wallMs);
    const double baselineMs = medianOf(baseline, &MultiReportRun::wallMs);
    state.counters["opened_ms"] = openedMs;
    state.counters["sources_only_ms"] = baselineMs;
    // The work behind the two, less moved by other programs on the same cores than the times are.
    state.counters["opened_main_cpu_ms"] = medianOf(opened, &MultiReportRun::mainCpuMs);
    state.counters["sources_only_main_cpu_ms"] = medianOf(baseline, &MultiReportRun::mainCpuMs);
    state.counters["opened_cpu_ms"] = medianOf(opened, &MultiReportRun::processCpuMs);
    state.counters["sources_only_cpu_ms"] = medianOf(baseline, &MultiReportRun::processCpuMs);
    // What is left once the last project has loaded: reading its rows, the report's results and their drawing.
    state.counters["opened_tail_ms"] = medianOf(opened, &MultiReportRun::tailMs);
    state.counters["longest_turn_ms"] = longestTurn.wallMs;
    // What the longest turn was made of: the main thread's own work, waiting for a core, sleeping.
    state.counters["longest_turn_own_ms"] = longestTurn.cpuMs;
    state.counters["longest_turn_queued_ms"] = longestTurn.waitMs;
    state.counters["longest_turn_slept_ms"] = longestTurn.sleptMs();
    reportGoal(state, "longest main-thread turn while opening / 50 ms", "50 ms", longestTurn.wallMs / 50.0, 1.0);
    reportGoal(state, "first report drawn / the projects loaded as sources", "bench_MultiProjectLoad's sources",
        openedMs / baselineMs, 1.3);
}
BENCHMARK(BM_MultiProjectReportOpen)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
