#include "reports/MigrateReport.h"
#include "reports/MultiProject.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "reports/ui/ReportItemDraw.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "widgets/OffscreenWidgetApplication.h"

#include <QJsonArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace {

// Two rows, "Goal" and "Shot", of three highlights with an event each.
std::shared_ptr<Timeline> smallTimeline()
{
    auto timeline = Timeline::create(nullptr);
    Timeline::RowList rows;
    for (const char* name : { "Goal", "Shot" }) {
        auto row = Row::create(QString::fromLatin1(name), Qt::red);
        row->setTimeline(timeline);
        Row::HighlightList highlights;
        for (int index = 0; index < 3; ++index) {
            auto highlight = std::make_shared<Highlight>(row, 10.0 * index, 10.0 * index + 5);
            highlight->addEvent(QStringLiteral("Assist"));
            highlights.push_back(std::move(highlight));
        }
        row->setHighlights(std::move(highlights));
        rows.push_back(std::move(row));
    }
    timeline->setRows(std::move(rows));
    return timeline;
}

} // namespace

// The report file reader: plain JSON and the enciphered read-only form (deciphered with the report key), loaded
// into a report as opening one does, every item's graph run once over a small timeline and its result shown, then
// drawn once on a small page (charts with their views), then written back out; "projects" entries become
// multi-project sources without loading.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOffscreenWidgetApplication("report_file_fuzzer");

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = ReportFile::parse(bytes);
    if (!contents)
        return 0;
    // A multi-project report's "projects" entries, built as sources (never loaded) and read back.
    for (const QJsonValue& entry : contents->dictionary.value(QLatin1String("projects")).toArray()) {
        if (const auto project = MultiProject::fromEntry(entry.toObject(), QStringLiteral("/reports/Season.report")))
            (void)project->variables().size();
    }
    // A newer version would ask; without alerts installed the question ends unanswered, which declines. The
    // versions the migration converts are all above ours, so it is run here and its result loaded unasked.
    QJsonObject dictionary = contents->dictionary;
    const QString recorded = dictionary.value(QLatin1String("version"))
                                 .toObject()
                                 .value(QLatin1String("application"))
                                 .toObject()
                                 .value(QLatin1String("version"))
                                 .toString();
    if (const auto migrated = Migrate::Report::migrateDictionary(recorded, dictionary)) {
        dictionary = *migrated;
        dictionary.remove(QLatin1String("version"));
    }
    const auto report = Report::create(nullptr);
    report->load(dictionary);
    static const std::shared_ptr<Timeline> timeline = smallTimeline();
    const auto source = ReportTimeline::withTimeline(timeline)->snapshot();
    for (const auto& item : report->reportItems()) {
        item->setVpEndPointData(VPExecute(source, VPGraph::of(*item)).run());
        // What labels and images show: the formatter over the measured values, the colours, the tint.
        if (const auto label = std::dynamic_pointer_cast<ReportItemLabel>(item))
            (void)label->computeResult();
        if (const auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item))
            (void)selector->offeredValue(selector->indexOfOfferedValue(selector->variableValue()));
    }
    ReportItemDraw::drawOffscreen(report->reportItems(), QSize(64, 64));
    (void)report->data();
    report->tearDown();
    return 0;
}
