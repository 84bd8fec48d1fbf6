// File ▸ Export timeline as XML on a 100,000-highlight timeline (two labels and a comment on each, 60 rows): the
// whole command behind the save panel (the document built, its lines trimmed, the file written atomically) against
// TimelineXMLInstances::exportXML alone on the same timeline, alternating in the same run. Goal: at most 1.5.
#include "bench/common/BenchmarkReport.h"
#include "project/ProjectDocument.h"
#include "project/ProjectExports.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineXMLInstances.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int xmlExportRows = 60;
constexpr int xmlExportHighlights = 100000;

void fillXmlExportTimeline(Timeline& timeline)
{
    std::vector<std::shared_ptr<Row>> rows;
    for (int index = 0; index < xmlExportRows; ++index)
        rows.push_back(
            timeline.addRow(QStringLiteral("Row %1").arg(index), QColor::fromHsv(index * 6, 200, 220), false));
    for (int index = 0; index < xmlExportHighlights; ++index) {
        const auto& row = rows[static_cast<std::size_t>(index % xmlExportRows)];
        const double start = (index / xmlExportRows) * 12.0 + 0.04 * (index % 7);
        auto highlight = std::make_shared<Highlight>(row, start, start + 6.5);
        highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Pass & move"), highlight));
        highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Shot"), start + 2, highlight));
        highlight->editComment(QStringLiteral("Run <behind> the line\n    then cross"));
        row->mutableHighlights().push_back(highlight);
    }
}

double xmlExportMilliseconds(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_XmlExportCommandAgainstTheDocumentAlone(benchmark::State& state)
{
    QTemporaryDir folder;
    ProjectDocument project;
    fillXmlExportTimeline(*project.timeline());
    const QString path = folder.filePath(QStringLiteral("Match.xml"));
    std::vector<double> command, document;
    for (auto _ : state) {
        // Both orders, so that neither gains from what the other left in the caches.
        const bool commandFirst = command.size() % 2 == 0;
        const auto runCommand = [&] {
            command.push_back(xmlExportMilliseconds([&] {
                if (!ProjectExports::writeTimelineXML(project, path, false))
                    std::abort();
            }));
        };
        const auto runDocument = [&] {
            document.push_back(xmlExportMilliseconds([&] {
                benchmark::DoNotOptimize(TimelineXMLInstances::exportXML(*project.timeline(), false));
            }));
        };
        if (commandFirst) {
            runCommand();
            runDocument();
        } else {
            runDocument();
            runCommand();
        }
    }
    state.counters["command_ms"] = median(command);
    state.counters["exportXML_ms"] = median(document);
    reportGoal(state, "XML export of 100,000 highlights", "TimelineXMLInstances::exportXML",
        median(command) / median(document), 1.5);
}
BENCHMARK(BM_XmlExportCommandAgainstTheDocumentAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
