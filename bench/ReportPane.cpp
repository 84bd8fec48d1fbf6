#include "bench/common/BenchmarkReport.h"
#include "platform/DocumentController.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Opening a 300-item report in the project's report pane until every result has arrived and the canvas has drawn,
// against reading the same file and computing its results without the pane in the same run; and switching between
// two open reports.
namespace {

constexpr int itemCount = 300;

struct Project {
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document = std::make_shared<ProjectDocument>();
    ReportAnalyserViewController* pane = nullptr;
    QString first, second;

    Project()
    {
        // Saved, so that the pane's records of the open reports are written without a question.
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(ProjectDocument::typeName),
            { QString::fromLatin1(ProjectDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<ProjectDocument>(); } });
        bool saved = false;
        document->saveAs(folder.filePath(QStringLiteral("Match.Qorlproject")),
            [&saved](const std::optional<Error>&) { saved = true; });
        while (!saved)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const char* name : { "Goal", "Shot", "Corner" }) {
            auto row = document->timeline()->addRow(QString::fromLatin1(name), Qt::red, false);
            for (int index = 0; index < 40; ++index)
                row->addHighlight(std::make_shared<Highlight>(row, index * 5.0, index * 5.0 + 2));
        }
        pane = new ReportAnalyserViewController(document.get());
        pane->resize(800, 600);
        first = write("First.Qorlreport");
        second = write("Second.Qorlreport");
    }
    ~Project()
    {
        delete pane;
        document->close();
    }

    QString write(const char* name) const
    {
        const auto report = Report::create(nullptr);
        for (int index = 0; index < itemCount; ++index) {
            auto label = ReportItemLabel::create(ReportItemShapeType::RoundedRect);
            label->setPosition(QPointF((index % 10) * 120, (index / 10) * 50));
            label->setSize(QSizeF(110, 40));
            report->appendItem(label);
        }
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*report->data());
        return path;
    }
};

// Between two timed runs of either benchmark: the events run for a while, so that what the setup left queued (the
// project's timeline refresh after the pane let go of its report, the save of its settings) is done before the
// clock runs again; and a page of the canvas's size is painted, as each run in the pane ends by painting its
// canvas, so that both benchmarks open the report from the same state of the caches (without it the baseline
// opened the file it had just read with warm caches, about 1.5 ms faster than the pane could).
void settle()
{
    const auto start = std::chrono::steady_clock::now();
    while (millisecondsSince(start) < 20)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QImage page(1200, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    benchmark::DoNotOptimize(page.bits());
}

// Runs the events until the report has told each of its results.
void waitForResults(const Report* report, std::atomic<int>& delivered)
{
    while (delivered.load() < itemCount && report)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct ResultCounter {
    std::atomic<int> delivered { 0 };
    const void* report = nullptr;
    ObserverToken token
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::reportNeedsRedraw),
            nullptr, NotificationCenter::Delivery::PostingThread, [this](const Notification& notification) {
                if (notification.object == report)
                    ++delivered;
            });
    ~ResultCounter() { NotificationCenter::defaultCenter().removeObserver(token); }
};

// The mean milliseconds of each phase, as counters.
struct Phases {
    std::vector<std::pair<std::string, double>> totals;
    int runs = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void begin() { start = std::chrono::steady_clock::now(); }
    void end(const char* name)
    {
        const double elapsed = millisecondsSince(start);
        const auto found
            = std::find_if(totals.begin(), totals.end(), [name](const auto& entry) { return entry.first == name; });
        if (found == totals.end())
            totals.emplace_back(name, elapsed);
        else
            found->second += elapsed;
        start = std::chrono::steady_clock::now();
    }
    void report(benchmark::State& state) const
    {
        for (const auto& [name, total] : totals)
            state.counters[name] = runs ? total / runs : 0;
    }
};

// The baseline's work: the report file read and loaded over the project's timeline, its results asked for.
std::shared_ptr<Report> openWithResults(const Project& project, ResultCounter& counter)
{
    const auto contents = ReportFile::parse(*ReportFile::readBytes(project.first));
    auto report = Report::create(nullptr);
    report->load(contents->dictionary);
    report->setTimeline(ReportTimeline::withTimeline(project.document->timeline()));
    counter.report = report.get();
    report->generateResults();
    return report;
}

void BM_OpenReportAndResults300(benchmark::State& state)
{
    Project project;
    Phases phases;
    for (auto _ : state) {
        phases.begin();
        ResultCounter counter;
        const auto report = openWithResults(project, counter);
        phases.end("open_ms");
        waitForResults(report.get(), counter.delivered);
        phases.end("results_ms");
        ++phases.runs;
        state.PauseTiming();
        report->tearDown();
        settle();
        state.ResumeTiming();
    }
    phases.report(state);
}

void BM_OpenReportInPane300(benchmark::State& state)
{
    Project project;
    Phases phases;
    for (auto _ : state) {
        state.PauseTiming();
        project.pane->closeAllReports();
        settle();
        ResultCounter counter;
        state.ResumeTiming();
        phases.begin();
        project.pane->loadReport(project.first);
        counter.report = project.pane->reportView()->report().get();
        phases.end("open_ms");
        waitForResults(project.pane->reportView()->report().get(), counter.delivered);
        phases.end("results_ms");
        project.pane->reportView()->grab();
        phases.end("draw_ms");
        ++phases.runs;
    }
    phases.report(state);
}

// A switch to the other open report until its results are drawn. Settled: as for the opening, what a switch leaves
// to run once its report is drawn (the old report let go, the save of the last report) is done before the next
// one, as between an analyst's clicks; back to back: switches one after the other, that work included.
void switchReportTabs(benchmark::State& state, bool settled)
{
    Project project;
    project.pane->appendReport(project.first);
    project.pane->appendReport(project.second);
    Phases phases;
    bool toFirst = true;
    for (auto _ : state) {
        if (settled) {
            state.PauseTiming();
            settle();
            state.ResumeTiming();
        }
        phases.begin();
        ResultCounter counter;
        project.pane->openReport(toFirst ? project.first : project.second);
        counter.report = project.pane->reportView()->report().get();
        phases.end("open_ms");
        waitForResults(project.pane->reportView()->report().get(), counter.delivered);
        phases.end("results_ms");
        project.pane->reportView()->grab();
        phases.end("draw_ms");
        ++phases.runs;
        toFirst = !toFirst;
    }
    phases.report(state);
}

void BM_SwitchReportTabs(benchmark::State& state)
{
    switchReportTabs(state, true);
}

void BM_SwitchReportTabsBackToBack(benchmark::State& state)
{
    switchReportTabs(state, false);
}

// The time from `show` until the report the pane then shows has all its results and is drawn.
double untilShown(Project& project, const std::function<void()>& show)
{
    const auto start = std::chrono::steady_clock::now();
    ResultCounter counter;
    show();
    const Report* shown = project.pane->reportView()->report().get();
    counter.report = shown;
    waitForResults(shown, counter.delivered);
    project.pane->reportView()->grab();
    return millisecondsSince(start);
}

// The three measures above in turn within each iteration, so that a load that changes during a run weighs on all
// three alike: the file's open plus results, the first opening in the pane, then a switch back to that report
// from the other open one. Medians of each, and their ratios.
void BM_OpenAndSwitchInTurn(benchmark::State& state)
{
    Project project;
    std::vector<double> baseline, opening, switching;
    for (auto _ : state) {
        state.PauseTiming();
        project.pane->closeAllReports();
        settle();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            ResultCounter counter;
            const auto report = openWithResults(project, counter);
            waitForResults(report.get(), counter.delivered);
            baseline.push_back(millisecondsSince(start));
            state.PauseTiming();
            report->tearDown();
        }
        settle();
        state.ResumeTiming();
        opening.push_back(untilShown(project, [&] { project.pane->loadReport(project.first); }));
        state.PauseTiming();
        project.pane->appendReport(project.first);
        project.pane->appendReport(project.second);
        project.pane->openReport(project.second);
        settle();
        state.ResumeTiming();
        switching.push_back(untilShown(project, [&] { project.pane->openReport(project.first); }));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    };
    const double base = median(baseline), open = median(opening), tab = median(switching);
    state.counters["baseline_ms"] = base;
    state.counters["opening_ms"] = open;
    state.counters["switch_ms"] = tab;
    if (base > 0 && open > 0) {
        state.counters["opening_over_baseline"] = open / base;
        state.counters["switch_over_opening"] = tab / open;
    }
}

} // namespace

BENCHMARK(BM_OpenReportAndResults300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReportInPane300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchReportTabs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchReportTabsBackToBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndSwitchInTurn)->Unit(benchmark::kMillisecond)->Iterations(60);
