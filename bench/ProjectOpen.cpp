#include "platform/DocumentController.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Opening a project whose timeline holds 50,000 highlights (reading the package, parsing the timeline file and
// building the model), against the bare parse of the same file with QJsonDocument, in one run. Counters: the
// parse's own time and the ratio of the two.
namespace {

constexpr int rowCount = 10;
constexpr int highlightsPerRow = 5000;

struct Package {
    Package()
    {
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(ProjectDocument::typeName),
            { QString::fromLatin1(ProjectDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<ProjectDocument>(); } });
        path = folder.filePath(QStringLiteral("Large.Qorlproject"));
        ProjectDocument document;
        for (int rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
            const auto row = document.timeline()->addRow(QStringLiteral("Row %1").arg(rowIndex), Qt::red, false);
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
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        document.close();
        QFile file(path + QStringLiteral("/timeline.json"));
        file.open(QIODevice::ReadOnly);
        timelineBytes = file.readAll();
    }
    QTemporaryDir folder;
    QString path;
    QByteArray timelineBytes;
};

Package& package()
{
    static Package shared;
    return shared;
}

void BM_ProjectOpen(benchmark::State& state)
{
    Package& large = package();
    double openNs = 0;
    double parseNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto made = DocumentController::shared().makeDocumentWithContentsOfUrl(
            large.path, QString::fromLatin1(ProjectDocument::typeName));
        if (!made) {
            state.SkipWithError("the package did not open");
            return;
        }
        auto document = std::static_pointer_cast<ProjectDocument>(*made);
        bool loaded = false;
        QObject::connect(document.get(), &ProjectDocument::timelineLoadFinished, [&](bool) { loaded = true; });
        while (!loaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        openNs += double(timer.nsecsElapsed());
        benchmark::DoNotOptimize(document->timeline()->storedRows().size());

        state.PauseTiming();
        document->close();
        document.reset();
        QCoreApplication::processEvents();
        QElapsedTimer parseTimer;
        parseTimer.start();
        const QJsonDocument parsed = QJsonDocument::fromJson(large.timelineBytes);
        parseNs += double(parseTimer.nsecsElapsed());
        benchmark::DoNotOptimize(parsed.isObject());
        state.ResumeTiming();
    }
    state.counters["highlights"] = rowCount * highlightsPerRow;
    state.counters["parseMs"] = benchmark::Counter(parseNs / 1e6 / double(state.iterations()));
    state.counters["openMs"] = benchmark::Counter(openNs / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(openNs / parseNs);
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareJsonParse(benchmark::State& state)
{
    const QByteArray& bytes = package().timelineBytes;
    for (auto _ : state) {
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(parsed.isObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

} // namespace
