/*
 * Builds one report of 300 linked items in memory and times three things on its bytes: the bare
 * JSON parse, the full open, and the taking of the dictionary. The full open is ReportFile::parse
 * followed by Report::load into an empty report. Each benchmark makes its bytes with the same
 * builder before its timed loop, so the times can be set side by side.
 */
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

// Opening and saving a report of 300 items with their block graphs, each against the bare QJsonDocument parse of
// the same file in the same run: opening is parse and load, saving's main-thread share is taking the dictionary.
namespace {

constexpr int itemCount = 300;

QByteArray reportFile()
{
    const auto report = Report::create(nullptr);
    for (int index = 0; index < itemCount; ++index) {
        std::shared_ptr<ReportItem> item;
        // Every third item is a chart: indexes 2, 5, up to 299, which makes 100 charts and 200
        // labels.
        if (index % 3 == 2)
            item = ReportItemChart::create(ReportItemChartType::Bar);
        else {
            auto label = ReportItemLabel::create(ReportItemShapeType::RoundedRect);
            label->setStringValue(QStringLiteral("Shots [Team] %1").arg(index));
            item = label;
        }
        item->setPosition(QPointF((index % 10) * 160, (index / 10) * 160));
        // A filter between the timeline and the text end point, linked at both ends.
        auto blocks = item->vpBlocks();
        // The list from vpBlocks() is a local copy and has to hold at least two blocks. The new
        // filter belongs to the item only once setVpBlocks hands the longer list back. It stands
        // last in that list although it sits in the middle of the chain, so the order of the run
        // comes from the links.
        auto filter = std::make_shared<ReportItemVPBlock>(item, VPType::Highlights, std::nullopt);
        filter->setParams({ { QStringLiteral("name"), QStringLiteral("Shot [Half]") } });
        blocks[0]->setOutputs({ filter });
        filter->setInputs({ blocks[0] });
        filter->setOutputs({ blocks[1] });
        blocks[1]->setInputs({ filter });
        blocks.push_back(filter);
        item->setVpBlocks(blocks);
        report->appendItem(item);
    }
    return *report->data();
}

void BM_ParseReport300(benchmark::State& state)
{
    const QByteArray data = reportFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}

void BM_OpenReport300(benchmark::State& state)
{
    const QByteArray data = reportFile();
    for (auto _ : state) {
        const auto contents = ReportFile::parse(data);
        const auto report = Report::create(nullptr);
        report->load(contents->dictionary);
        // A load that dropped items would look fast, so a short report is marked as an error.
        if (report->reportItems().size() != itemCount)
            state.SkipWithError("incomplete report");
        state.PauseTiming();
        report->tearDown();
        state.ResumeTiming();
    }
}

void BM_ReportDictionary300(benchmark::State& state)
{
    const auto contents = ReportFile::parse(reportFile());
    const auto report = Report::create(nullptr);
    report->load(contents->dictionary);
    // The dictionary is taken under the report's write lock, so taking and releasing that lock is
    // part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(report->readWriteLock().write([&report] { return report->dictionary(); }));
}

} // namespace

BENCHMARK(BM_ParseReport300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReport300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDictionary300)->Unit(benchmark::kMillisecond);
