#include "reports/Report.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportTimeline.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

namespace {

// Results computed on the report's queue while the main thread edits the graph and the timeline they count: the
// run reads only its copies, and the last request's count is the one stored.
TEST(ReportGenerationThreads, ResultsAreComputedWhileTheMainThreadEdits)
{
    auto timeline = Timeline::create(nullptr);
    auto row = Row::create(QStringLiteral("Goal"), Qt::red);
    row->setTimeline(timeline);
    timeline->setRows({ row });
    const auto report = Report::create(nullptr);
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    report->appendItem(item);
    const auto blocks = item->vpBlocks();
    auto goals = std::make_shared<ReportItemVPBlock>(item, VPType::Highlights, std::nullopt);
    blocks[0]->setOutputs({ goals });
    goals->setInputs({ blocks[0] });
    goals->setOutputs({ blocks[1] });
    blocks[1]->setInputs({ goals });
    item->setVpBlocks({ blocks[0], goals, blocks[1] });

    constexpr int edits = 200;
    for (int index = 0; index < edits; ++index) {
        goals->setParams({ { QStringLiteral("name"), index % 2 ? QStringLiteral("Goal") : QStringLiteral("Shot") } });
        auto highlights = row->highlights();
        highlights.push_back(std::make_shared<Highlight>(row, index * 2.0, index * 2.0 + 1));
        row->setHighlights(std::move(highlights));
        item->generateResult();
    }
    goals->setParams({ { QStringLiteral("name"), QStringLiteral("Goal") } });
    item->generateResult();
    ASSERT_TRUE(waitUntil([&] {
        const auto& results = item->vpEndPointData();
        return results && results->front()->data.front()->value == edits;
    }));
    report->tearDown();
}

} // namespace
