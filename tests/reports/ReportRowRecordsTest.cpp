// A report's snapshots copy a row's highlights only when the row changed since the last snapshot: evaluating the
// same unchanged timeline again copies no highlight, and an earlier snapshot keeps reading what it was given.

#include "reports/ReportProject.h"
#include "reports/ReportRowDemand.h"
#include "reports/ReportRowRecords.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "tests/reports/ReportGraphSupport.h"
#include "timeline/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The count and the average duration of the row named `name`.
std::shared_ptr<ReportItemLabel> countAndAverage(const QString& name)
{
    const auto item = emptyLabel();
    const auto timeline = addBlock(item, VPType::Timeline);
    const auto row = addBlock(item, VPType::Highlights, named(name));
    const auto count = addBlock(item, VPType::EndPoint, measuring("Count"), VPEndPointType::Background);
    const auto average = addBlock(item, VPType::EndPoint, measuring("Duration average"), VPEndPointType::Default);
    link(timeline, row);
    link(row, count);
    link(row, average);
    return item;
}

// The values of the item's end points, background first.
std::vector<double> valuesOf(const ReportItem& item, const std::shared_ptr<const ReportSourceSnapshot>& source)
{
    std::vector<double> values;
    const auto results = VPExecute(source, VPGraph::of(item)).run();
    if (results) {
        for (const auto& group : *results)
            for (const auto& result : group->data)
                values.push_back(result->value);
    }
    std::sort(values.begin(), values.end());
    return values;
}

class PlainProject : public ReportProject {
public:
    bool isEnabled() const override { return true; }
    std::shared_ptr<Timeline> loadedTimeline() const override { return timeline; }
    QHash<QString, QString> variables() const override { return values; }
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override
    {
        return highlight;
    }
    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    QHash<QString, QString> values;
};

} // namespace

TEST(ReportRowRecords, SnapshotsCopyOnlyTheRowsChangedSinceTheLastOne)
{
    const auto timeline = Timeline::create(nullptr);
    const auto goals = addRow(*timeline, "Goal", spaced(4));
    const auto shots = addRow(*timeline, "Shot", spaced(6, 200));
    addRow(*timeline, "Hidden", spaced(2))->isVisible = false;
    const auto source = ReportTimeline::withTimeline(timeline);
    const auto item = countAndAverage("Goal");
    auto made = ReportRowRecordsCache::recordsMade();
    const auto copiedSince = [&] {
        const auto now = ReportRowRecordsCache::recordsMade();
        return now - std::exchange(made, now);
    };

    const auto first = source->snapshot();
    EXPECT_EQ(copiedSince(), 10u) << "the visible rows are read once";
    EXPECT_EQ(valuesOf(*item, first), (std::vector<double> { 1, 4 }));

    const auto second = source->snapshot();
    EXPECT_EQ(valuesOf(*item, second), (std::vector<double> { 1, 4 }));
    EXPECT_EQ(copiedSince(), 0u) << "an unchanged timeline is evaluated again without a copy";
    EXPECT_TRUE(second->readsAs(*first));

    // One highlight longer: only its row is read again, and the earlier snapshot still reads what it had.
    goals->highlights().front()->setEnd(103);
    const auto third = source->snapshot();
    EXPECT_EQ(copiedSince(), 4u);
    EXPECT_EQ(valuesOf(*item, third), (std::vector<double> { 1.5, 4 }));
    EXPECT_FALSE(third->readsAs(*second));
    EXPECT_EQ(valuesOf(*item, second), (std::vector<double> { 1, 4 }));

    // An event added, the row renamed: each reads that row again.
    shots->highlights().back()->addEvent(QStringLiteral("Wide"));
    source->snapshot();
    EXPECT_EQ(copiedSince(), 6u);
    shots->setName(QStringLiteral("Goal"));
    const auto renamed = source->snapshot();
    EXPECT_EQ(copiedSince(), 6u);
    EXPECT_EQ(renamed->allHighlights().back()->name, "Goal");
    EXPECT_EQ(renamed->allHighlights().back()->events.size(), 1u);
}

TEST(ReportRowRecords, TenProjectsAreEvaluatedAgainWithoutACopy)
{
    std::vector<std::shared_ptr<ReportProject>> projects;
    for (int index = 0; index < 10; ++index) {
        auto project = std::make_shared<PlainProject>();
        addRow(*project->timeline, "Goal", spaced(5));
        addRow(*project->timeline, "Shot", spaced(20));
        projects.push_back(std::move(project));
    }
    const auto source = ReportTimeline::withProjects(projects);
    const auto item = countAndAverage("Goal");
    EXPECT_EQ(valuesOf(*item, source->snapshot()), (std::vector<double> { 1, 50 }));
    const auto made = ReportRowRecordsCache::recordsMade();
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(valuesOf(*item, source->snapshot()), (std::vector<double> { 1, 50 }));
    EXPECT_EQ(ReportRowRecordsCache::recordsMade(), made);

    // A project that stops taking part leaves the others their places: they are counted without it, not read again.
    static_cast<PlainProject&>(*projects.front()).timeline = nullptr;
    EXPECT_EQ(valuesOf(*item, source->snapshot()), (std::vector<double> { 1, 45 }));
    EXPECT_EQ(ReportRowRecordsCache::recordsMade(), made);
}

// A result run's snapshot reads only the rows its graph names: the others are not copied, and a row edited while
// no snapshot read it is read again when one does.
TEST(ReportRowRecords, ASnapshotForAGraphCopiesOnlyTheRowsItNames)
{
    const auto timeline = Timeline::create(nullptr);
    const auto goals = addRow(*timeline, "Goal", spaced(4));
    const auto shots = addRow(*timeline, "Shot", spaced(6, 200));
    const auto source = ReportTimeline::withTimeline(timeline);
    const auto item = countAndAverage("Goal");
    const ReportRowDemand demand = ReportRowDemand::of(VPGraph::of(*item));
    const auto shotsOnly = ReportRowDemand::of(VPGraph::of(*countAndAverage("Shot")));
    auto made = ReportRowRecordsCache::recordsMade();
    const auto copiedSince = [&] {
        const auto now = ReportRowRecordsCache::recordsMade();
        return now - std::exchange(made, now);
    };

    EXPECT_EQ(valuesOf(*item, source->snapshot(demand)), (std::vector<double> { 1, 4 }));
    EXPECT_EQ(copiedSince(), 4u) << "the Goal row only";
    shots->highlights().front()->setEnd(250);
    EXPECT_EQ(valuesOf(*item, source->snapshot(demand)), (std::vector<double> { 1, 4 }));
    EXPECT_EQ(copiedSince(), 0u) << "an edit of a row the graph does not read";

    goals->highlights().front()->setEnd(103);
    source->snapshot(shotsOnly);
    EXPECT_EQ(copiedSince(), 6u);
    EXPECT_EQ(valuesOf(*item, source->snapshot(demand)), (std::vector<double> { 1.5, 4 }))
        << "edited while another row was read";
    EXPECT_EQ(copiedSince(), 4u);
    EXPECT_EQ(source->snapshot()->allHighlights().size(), 10u);
    EXPECT_EQ(copiedSince(), 0u) << "both rows kept";

    // A multi-project graph names the row in placeholder form: each project's own row of it is read.
    std::vector<std::shared_ptr<ReportProject>> projects;
    for (const char* team : { "Ajax", "PSV" }) {
        auto project = std::make_shared<PlainProject>();
        project->values = { { QStringLiteral("Team"), QString::fromLatin1(team) } };
        addRow(*project->timeline, QString::fromLatin1(team) + QStringLiteral(" goal"), spaced(3));
        addRow(*project->timeline, QString::fromLatin1(team) + QStringLiteral(" shot"), spaced(5));
        projects.push_back(std::move(project));
    }
    const auto teams = countAndAverage("[Team] goal");
    const auto snapshot = ReportTimeline::withProjects(projects)->snapshot(ReportRowDemand::of(VPGraph::of(*teams)));
    EXPECT_EQ(valuesOf(*teams, snapshot), (std::vector<double> { 1, 6 }));
    EXPECT_EQ(copiedSince(), 12u) << "each goal once as it is and once as its project counts it";
    EXPECT_FALSE(snapshot->readBeyondItsRows());
    EXPECT_TRUE(snapshot->allHighlights().empty());
    EXPECT_TRUE(snapshot->readBeyondItsRows()) << "every highlight is not in it";
}
