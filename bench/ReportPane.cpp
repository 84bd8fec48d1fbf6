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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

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

// Runs the events until the report has told each of its results.
void waitForResults(const Report* report, std::atomic<int>& delivered)
{
    while (delivered.load() < itemCount && report)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct ResultCounter {
    std::atomic<int> delivered { 0 };
    const void* report = nullptr;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::reportNeedsRedraw), nullptr, NotificationCenter::Delivery::PostingThread,
        [this](const Notification& notification) {
            if (notification.object == report)
                ++delivered;
        });
    ~ResultCounter() { NotificationCenter::defaultCenter().removeObserver(token); }
};

void BM_OpenReportAndResults300(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        ResultCounter counter;
        const auto contents = ReportFile::parse(*ReportFile::readBytes(project.first));
        const auto report = Report::create(nullptr);
        report->load(contents->dictionary);
        report->setTimeline(ReportTimeline::withTimeline(project.document->timeline()));
        counter.report = report.get();
        report->generateResults();
        waitForResults(report.get(), counter.delivered);
        state.PauseTiming();
        report->tearDown();
        state.ResumeTiming();
    }
}

void BM_OpenReportInPane300(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        state.PauseTiming();
        project.pane->closeAllReports();
        ResultCounter counter;
        state.ResumeTiming();
        project.pane->loadReport(project.first);
        counter.report = project.pane->reportView()->report().get();
        waitForResults(project.pane->reportView()->report().get(), counter.delivered);
        project.pane->reportView()->grab();
    }
}

void BM_SwitchReportTabs(benchmark::State& state)
{
    Project project;
    project.pane->appendReport(project.first);
    project.pane->appendReport(project.second);
    bool toFirst = true;
    for (auto _ : state) {
        ResultCounter counter;
        project.pane->openReport(toFirst ? project.first : project.second);
        counter.report = project.pane->reportView()->report().get();
        waitForResults(project.pane->reportView()->report().get(), counter.delivered);
        project.pane->reportView()->grab();
        toFirst = !toFirst;
    }
}

} // namespace

BENCHMARK(BM_OpenReportAndResults300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReportInPane300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchReportTabs)->Unit(benchmark::kMillisecond);
