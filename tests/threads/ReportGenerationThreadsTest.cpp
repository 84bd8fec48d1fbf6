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
// run reads only its copies, and the last request's count is the one stored. The row is large enough for its
// counts to go to the queue; those of the empty "Shot" row run at once in between.
TEST(ReportGenerationThreads, ResultsAreComputedWhileTheMainThreadEdits)
{
    auto timeline = Timeline::create(nullptr);
    auto row = Row::create(QStringLiteral("Goal"), Qt::red);
    row->setTimeline(timeline);
    timeline->setRows({ row });
    const int queued = static_cast<int>(ReportItem::mainThreadResultReads / 3) + 1;
    Row::HighlightList initial;
    for (int index = 0; index < queued; ++index)
        initial.push_back(std::make_shared<Highlight>(row, -2.0 - index, -1.0 - index));
    row->setHighlights(std::move(initial));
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

    constexpr int edits = 60;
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
        return results && results->front()->data.front()->value == queued + edits;
    }));
    report->tearDown();
}

} // namespace
