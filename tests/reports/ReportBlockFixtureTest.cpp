// Report files holding every kind of block, and a report recorded before 2.4 beside its hand-migrated twin, computed
// over one timeline.

#include "reports/Report.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/Event.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Goal: 10–12 (Header), 30–35 (two timed Assists), 50–51, 70–80 (Header); Shot: six of 1 s from 200 s;
// Possession: 0–40 and 60–100.
std::shared_ptr<Timeline> matchTimeline()
{
    auto timeline = Timeline::create(nullptr);
    const auto goals = addRow(*timeline, "Goal", { { 10, 12 }, { 30, 35 }, { 50, 51 }, { 70, 80 } });
    goals->highlights()[0]->addEvent("Header");
    // Both Assists sit in the one highlight 30–35, so counting events gives 2 where counting
    // highlights gives 1.
    goals->highlights()[1]->addTimedEvent("Assist", std::nullopt, 31);
    goals->highlights()[1]->addTimedEvent("Assist", std::nullopt, 33);
    goals->highlights()[3]->addEvent("Header");
    addRow(*timeline, "Shot", spaced(6, 200));
    // Goals 10–12, 30–35 and 70–80 lie inside a Possession and 50–51 falls in the gap from 40 to
    // 60, so three of the four goals meet this row.
    addRow(*timeline, "Possession", { { 0, 40 }, { 60, 100 } });
    return timeline;
}

// One computed figure, cut down to the compared fields. The defaults mean no score, full opacity
// and no colour, so an expected row spells out only what differs.
struct Shown {
    double value;
    QString label;
    double score = 0;
    double opacity = 1;
    std::optional<QColor> color;
};

// The first result of every item, in item order.
std::vector<Shown> resultsOf(Report& report, const std::shared_ptr<Timeline>& timeline)
{
    const auto source = ReportTimeline::withTimeline(timeline)->snapshot();
    std::vector<Shown> shown;
    for (const auto& item : report.reportItems()) {
        const auto results = VPExecute(source, VPGraph::of(*item)).run();
        if (!results) {
            // A missing figure still takes its place, so later items keep their index. NAN is near
            // no number, not even NAN, so such a row fails in expectSame.
            shown.push_back({ NAN, "no result" });
            continue;
        }
        const VPResultData& result = *results->front()->data.front();
        shown.push_back({ result.value, result.label, result.conditionalScore, result.opacity, result.color });
    }
    return shown;
}

std::shared_ptr<Report> loaded(const QJsonObject& stored)
{
    // Recorded versions above ours are asked about; yes.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    auto report = Report::create(nullptr);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function that returns
    // the report can't do.
    EXPECT_TRUE(report->load(stored));
    return report;
}

QJsonObject fixture(const char* name)
{
    return QJsonDocument::fromJson(fileBytes(fixturesDir() + QStringLiteral("/reports/") + name)).object();
}

void expectSame(const std::vector<Shown>& actual, const std::vector<Shown>& expected)
{
    // Stops on a length mismatch, since the loop indexes both lists by the length of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < actual.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "item " << index);
        EXPECT_NEAR(actual[index].value, expected[index].value, 1e-9);
        EXPECT_EQ(actual[index].label, expected[index].label);
        EXPECT_NEAR(actual[index].score, expected[index].score, 1e-9);
        EXPECT_EQ(actual[index].opacity, expected[index].opacity);
        EXPECT_EQ(actual[index].color, expected[index].color);
    }
}

} // namespace

TEST(ReportBlockFixture, EveryBlockKindComputesItsFigureAlsoAfterASaveAndReload)
{
    const auto timeline = matchTimeline();
    const auto report = loaded(fixture("EveryBlock.Qorlreport"));
    // In the order of the stored items. The score 100.0 * 4 / 6 - 50 is about 16.67; with 100 for
    // 100.0 the division would be done in integers and give 16.
    const std::vector<Shown> expected {
        { 4, "Goal" },
        { 2, "Header" },
        { 2, "Assist" },
        { 4, "Goal", 0, 1, QColor(Qt::red) },
        { 4, "Goal", 0, 1 },
        { 4, "Goals" },
        { 2, "Shot" },
        { 4, "Goal", 1 },
        { 4, "Goal", 100.0 * 4 / 6 - 50 },
        { 10, "Goal" },
        { 2, "Goal" },
        { 3, "Goal" },
        { 2, "Goal" },
        { 2, "Goal" },
    };
    expectSame(resultsOf(*report, timeline), expected);

    const auto saved = report->data();
    ASSERT_TRUE(saved);
    // Reads back the written bytes, so a setting lost in saving can show up as a changed figure.
    const auto reloaded = loaded(QJsonDocument::fromJson(*saved).object());
    expectSame(resultsOf(*reloaded, timeline), expected);
}

TEST(ReportBlockFixture, AReportBefore24ComputesAsItsHandMigratedTwin)
{
    const auto timeline = matchTimeline();
    const auto old = loaded(fixture("SingleResult-2.3.Qorlreport"));
    const auto twin = loaded(fixture("SingleResult-2.4.Qorlreport"));
    // The first of Goal and Shot lasts 2 s, the last goal 10 s; Shot has the most; the longest lasts 10 s.
    const std::vector<Shown> expected { { 2, "Goal" }, { 10, "Goal" }, { 6, "Shot" }, { 10, "Goal" } };
    // The twin goes first: if both reports fail, the timeline or the expected figures are in
    // doubt; if only the old one fails, its migration is.
    expectSame(resultsOf(*twin, timeline), expected);
    expectSame(resultsOf(*old, timeline), expected);

    // Saved, the old report takes the new form.
    const auto saved = old->data();
    ASSERT_TRUE(saved);
    // Searches the raw bytes, so the old name may not appear anywhere in the saved file.
    EXPECT_FALSE(saved->contains("SingleResult"));
    EXPECT_TRUE(saved->contains("Combine"));
}
