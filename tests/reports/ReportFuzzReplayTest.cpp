// The fuzzers' seeds and reproducers, replayed through the readers they feed.

#include "reports/MultiProject.h"
#include "reports/MultiProjectReportFile.h"
#include "reports/ReportFile.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemArchive.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "reports/ui/ReportItemDraw.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/FuzzInputs.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QSize>

#include <gtest/gtest.h>

// Runs the stored fuzz inputs of three readers through the same steps: parse the bytes, use what
// was parsed, then check what must hold for accepted input. Each callback given to
// replayFuzzInputs returns whether its reader accepted the bytes, so rejected input fails no
// expectation here. Report files go furthest, from the parsed dictionary through loading and graph
// runs to an offscreen drawing. The two archive formats are written out and read back instead.
TEST(ReportFuzzReplay, ReportFiles)
{
    // Declared first and so destroyed last: the fixed answer 0 is there for every input replayed
    // below.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    const auto timeline = Timeline::create(nullptr);
    // Both rows get highlights at 100–101, 102–103 and 104–105, so the graphs run over data that
    // isn't empty.
    addRow(*timeline, "Goal", spaced(3));
    addRow(*timeline, "Shot", spaced(3));
    const auto source = ReportTimeline::withTimeline(timeline)->snapshot();
    replayFuzzInputs("report-file", [&source](const QByteArray& bytes) {
        const auto contents = ReportFile::parse(bytes);
        if (!contents)
            return false;
        // A missing or non-array "projects" turns into an empty array, and the loop then runs zero
        // times.
        for (const QJsonValue& entry : contents->dictionary.value(QLatin1String("projects")).toArray()) {
            if (const auto project = MultiProject::fromEntry(entry.toObject(), std::nullopt)) {
                EXPECT_FALSE(project->url().isEmpty());
            }
        }
        const auto report = reportWith({});
        EXPECT_TRUE(report->load(contents->dictionary));
        // The graphs run before the drawing, so that each item is drawn with its own end point
        // data.
        for (const auto& item : report->reportItems())
            item->setVpEndPointData(VPExecute(source, VPGraph::of(*item)).run());
        ReportItemDraw::drawOffscreen(report->reportItems(), QSize(64, 64));
        EXPECT_TRUE(report->data());
        // Only JSON of another form may load without giving an item.
        if (contents->form != ReportFile::Form::otherJson) {
            EXPECT_FALSE(report->reportItems().empty());
        }
        return true;
    });
}

TEST(ReportFuzzReplay, ItemArchives)
{
    replayFuzzInputs("report-item-archive", [](const QByteArray& bytes) {
        const auto items = ReportItemArchive::items(bytes);
        for (const auto& item : items)
            EXPECT_EQ(ReportItemArchive::item(ReportItemArchive::archivedData(item))->dictionary(), item->dictionary());
        // An empty list counts as rejected input.
        return !items.empty();
    });
}

TEST(ReportFuzzReplay, MultiProjectReportFiles)
{
    replayFuzzInputs("multi-project-report", [](const QByteArray& bytes) {
        const auto contents = MultiProjectReportFile::parse(bytes);
        if (!contents)
            return false;
        for (const QJsonObject& entry : contents->projects) {
            if (const auto project = MultiProject::fromEntry(entry, std::nullopt)) {
                EXPECT_TRUE(QDir::isAbsolutePath(project->url()));
            }
        }
        // Writing and parsing again must keep all three fields; the leading test of again stops
        // the comparison if the second parse fails.
        const auto again = MultiProjectReportFile::parse(MultiProjectReportFile::write(*contents));
        EXPECT_TRUE(again && again->reports == contents->reports && again->projects == contents->projects
            && again->lastLoadedReport == contents->lastLoadedReport);
        return true;
    });
}
