// Results of report items: the data source over a timeline and over several projects, the executor with the
// Highlights block and the end point, and the generation on the report's result queue.

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportProject.h"
#include "reports/ReportRowDemand.h"
#include "reports/ReportTimeline.h"
#include "reports/VPEndPoint.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/Event.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each entry is dereferenced unchecked, so the list must hold no null pointers.
std::vector<double> startsOf(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights)
{
    std::vector<double> starts;
    for (const auto& highlight : highlights)
        starts.push_back(highlight->start());
    return starts;
}

// A project of a multi-project report over a timeline of its own.
class TestProject : public ReportProject {
public:
    TestProject(bool enabled, QHash<QString, QString> variables)
        : timeline(Timeline::create(nullptr))
        , enabled(enabled)
        , values(std::move(variables))
    {
    }
    bool isEnabled() const override { return enabled; }
    // Gives null while `loaded` is false although `timeline` exists. A test can therefore fill the
    // rows of a project that counts as not loaded and check that they are left out.
    std::shared_ptr<Timeline> loadedTimeline() const override { return loaded ? timeline : nullptr; }
    QHash<QString, QString> variables() const override { return values; }
    // Hands back the same object, so highlights found through a project are those of its timeline.
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override
    {
        return highlight;
    }

    std::shared_ptr<Timeline> timeline;
    // Public and changeable, so a test can switch a project off after the source has been built
    // over it.
    bool enabled;
    bool loaded = true;
    QHash<QString, QString> values;
};

// Goal: 4 highlights (or `goalCount`), Shot: 6, from 100 s on; a third row, hidden by a search, that is never
// counted.
struct Match {
    // The rows are added after `source` was created over the timeline, because default member
    // initializers run before the constructor body. The source therefore has to read rows when it
    // is asked, not when it is made.
    explicit Match(int goalCount = 4)
    {
        goals = addRow(*timeline, "Goal", spaced(goalCount), QColor(Qt::green));
        addRow(*timeline, "Shot", spaced(6, 200), QColor(Qt::blue));
        addRow(*timeline, "Hidden", spaced(2))->isVisible = false;
    }
    std::shared_ptr<const ReportSourceSnapshot> snapshot() const { return source->snapshot(); }

    // Has to stay declared above `source`, whose initializer reads it; members are initialized in
    // declaration order.
    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    std::shared_ptr<Row> goals;
    std::shared_ptr<ReportTimeline> source = ReportTimeline::withTimeline(timeline);
};

// Builds the graph from the item's blocks as they are now and runs it on the calling thread. The
// result is empty, not a list without groups, when no end point takes part, so callers assert it
// before dereferencing.
std::optional<VPEndPointResults> run(const ReportItem& item, const std::shared_ptr<const ReportSourceSnapshot>& source)
{
    return VPExecute(source, VPGraph::of(item)).run();
}

// The order is that of the group's records, which lets tests check the order of an end point's
// inputs as well as their values.
std::vector<double> valuesOf(const VPEndPointResult& group)
{
    std::vector<double> values;
    for (const auto& result : group.data)
        values.push_back(result->value);
    return values;
}

} // namespace

TEST(ReportTimeline, TheReportWindowIsStrictAtBothEnds)
{
    struct Case {
        const char* what;
        std::optional<double> from, to;
        std::vector<double> starts;
    };
    // All cases use the highlights 10-11, 10.01-11 and 12-20. A window start of 10 drops the first
    // because its start is equal, not greater; an end of 20 drops the third because it ends
    // exactly there. Only 10.01 is left with both.
    const std::vector<Case> cases {
        { "no window", std::nullopt, std::nullopt, { 10.0, 10.01, 12.0 } },
        { "a start", 10.0, std::nullopt, { 10.01, 12.0 } },
        { "both", 10.0, 20.0, { 10.01 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        auto timeline = Timeline::create(nullptr);
        addRow(*timeline, "Goal", { { 10.0, 11.0 }, { 10.01, 11.0 }, { 12.0, 20.0 } });
        timeline->setDynamicStartTime(one.from);
        timeline->setDynamicEndTime(one.to);
        const auto source = ReportTimeline::withTimeline(timeline);
        EXPECT_EQ(startsOf(source->highlightsByTime()), one.starts);
        // The window narrows highlightsByTime and restrictToTimeRange only. allHighlights and a
        // row's own list keep all three, so a caller that wants the window has to ask for it.
        EXPECT_EQ(source->allHighlights().size(), 3u);
        const auto row = source->rowNamed("Goal");
        ASSERT_TRUE(row);
        EXPECT_EQ(startsOf(source->restrictToTimeRange(row->highlights())), one.starts);
        EXPECT_EQ(startsOf(row->highlights()).size(), 3u);
    }
}

TEST(ReportTimeline, RowsAreTheFirstVisibleOfTheirName)
{
    Match match;
    // A second visible row with a name already taken. Lookup by name still gives the first row
    // with its 4 highlights, but the total counts both: 4 goals, 6 shots and 1 more make 11,
    // without the 2 hidden ones.
    addRow(*match.timeline, "Goal", spaced(1, 500));
    const auto row = match.source->rowNamed("Goal");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->highlights().size(), 4u);
    EXPECT_FALSE(match.source->rowNamed("goal"));
    EXPECT_FALSE(match.source->rowNamed("Hidden"));
    EXPECT_EQ(match.source->allHighlights().size(), 11u);
    // Other kinds of highlights have no place in a timeline's window.
    auto mixed = row->highlights();
    // One entry that is no timeline highlight empties the whole result; the four valid goals
    // before it are dropped too.
    mixed.push_back(nullptr);
    EXPECT_TRUE(match.source->restrictToTimeRange(mixed).empty());

    // A command, not a question: it detaches the source from its data. Afterwards no row is found,
    // and snapshots are of the kind `empty`.
    match.source->empty();
    EXPECT_TRUE(match.source->allHighlights().empty());
    EXPECT_FALSE(match.source->rowNamed("Goal"));
    EXPECT_EQ(match.snapshot()->kind(), ReportSourceSnapshot::Kind::empty);
}

// A bracketed variable in a row name is replaced per project before the lookup. With Team = Ajax
// the name "[Team] attack" becomes "Ajax attack"; a project without that variable falls back to
// the variable's own name, "Team attack".
TEST(ReportTimeline, ProjectsFindTheirRowsByTheirOwnVariableValues)
{
    auto ajax = std::make_shared<TestProject>(true, QHash<QString, QString> { { "Team", "Ajax" } });
    auto plain = std::make_shared<TestProject>(true, QHash<QString, QString> {});
    auto disabled = std::make_shared<TestProject>(false, QHash<QString, QString> {});
    auto loading = std::make_shared<TestProject>(true, QHash<QString, QString> {});
    loading->loaded = false;
    addRow(*ajax->timeline, "Ajax attack", spaced(2));
    // A decoy: this project has a value for Team, so its "Team attack" row must not match. Were it
    // counted, the sum below would not be 5.
    addRow(*ajax->timeline, "Team attack", spaced(5));
    addRow(*plain->timeline, "Team attack", spaced(3));
    addRow(*disabled->timeline, "Team attack", spaced(7));
    addRow(*loading->timeline, "Team attack", spaced(9));
    const auto source = ReportTimeline::withProjects({ ajax, plain, disabled, loading });

    const auto row = source->rowNamed("[Team] attack");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name(), "[Team] attack");
    // 2 from "Ajax attack" and 3 from the plain project's "Team attack". The 7 of the disabled and
    // the 9 of the unloaded project are left out.
    EXPECT_EQ(row->highlights().size(), 5u);
    const auto snapshot = source->snapshot();
    EXPECT_EQ(snapshot->rowHighlights("[Team] attack")->size(), 5u);
    // Without a name the decoy row counts as well: 2 + 5 + 3.
    EXPECT_EQ(snapshot->allHighlights().size(), 10u);
    // Over projects an unknown name gives an empty list, not null.
    ASSERT_TRUE(snapshot->rowHighlights("Nobody"));
    EXPECT_TRUE(snapshot->rowHighlights("Nobody")->empty());

    // The source asks its projects again at each call, so switching them off shows up without
    // building a new source. rowNamed still gives a row, only without highlights, whereas a source
    // over a single timeline gives null for a name it lacks.
    ajax->enabled = false;
    plain->enabled = false;
    EXPECT_TRUE(source->allHighlights().empty());
    ASSERT_TRUE(source->rowNamed("[Team] attack"));
    EXPECT_TRUE(source->rowNamed("[Team] attack")->highlights().empty());
}

TEST(VPExecute, HighlightsBlocksSelectRowsAndNames)
{
    Match match;
    match.timeline->setDynamicStartTime(101.0); // the first goal is outside
    struct Case {
        const char* what;
        std::vector<QVariantMap> filters;
        double count;
        std::optional<QString> highlightName;
    };
    // The window leaves 3 of the 4 goals, and 3 + 6 = 9 highlights for an empty name. A second
    // Highlights block narrows the record it receives and does not read the source anew, so "Goal"
    // then "Shot" leaves 0, yet the record carries the later name. A missing name, or one that is
    // not a string, changes neither the highlights nor the name.
    const std::vector<Case> cases {
        { "a row", { named("Goal") }, 3, QStringLiteral("Goal") },
        { "no such row", { named("Corner") }, 0, QStringLiteral("Corner") },
        { "another letter case", { named("goal") }, 0, QStringLiteral("goal") },
        { "every row", { named("") }, 9, std::nullopt },
        { "every row, then one name", { named(""), named("Shot") }, 6, QStringLiteral("Shot") },
        { "one row, then another name", { named("Goal"), named("Shot") }, 0, QStringLiteral("Shot") },
        { "no name passes the record on", { named("Goal"), {} }, 3, QStringLiteral("Goal") },
        { "a number for a name", { named("Goal"), { { "name", 3 } } }, 3, QStringLiteral("Goal") },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto item = emptyLabel();
        // Each case is one chain: Timeline, its filters in order, then the end point.
        auto previous = addBlock(item, VPType::Timeline);
        for (const auto& params : one.filters) {
            const auto filter = addBlock(item, VPType::Highlights, params);
            link(previous, filter);
            previous = filter;
        }
        const auto end = addBlock(item, VPType::EndPoint, { { "label", "Highlight" } });
        link(previous, end);
        const auto results = run(*item, match.snapshot());
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 1u);
        EXPECT_EQ(results->front()->type, VPEndPointType::Default);
        ASSERT_EQ(results->front()->data.size(), 1u);
        const auto& result = *results->front()->data.front();
        EXPECT_EQ(result.value, one.count);
        EXPECT_EQ(result.emptyLabelCharts, one.highlightName);
        // With the "Highlight" label rule, a record without a highlight name is labelled with a
        // single space, not with an empty string.
        EXPECT_EQ(result.label, one.highlightName.value_or(" "));
        ASSERT_TRUE(result.highlights);
        EXPECT_EQ(result.highlights->size(), static_cast<std::size_t>(one.count));
    }
}

TEST(VPExecute, BlocksFireOnceWhenAllTheirInputsArrived)
{
    Match match;
    const auto source = match.snapshot();
    {
        SCOPED_TRACE("end points take their records in connection order, whatever the order of arrival");
        const auto item = emptyLabel();
        const auto timeline = addBlock(item, VPType::Timeline);
        const auto shots = addBlock(item, VPType::Highlights, named("Shot"));
        const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
        const auto end = addBlock(item, VPType::EndPoint);
        link(timeline, shots);
        link(timeline, goals);
        // Inputs and outputs are set by hand here because the two orders must differ: Timeline is
        // linked to the shots first, while the end point lists the goals first. The values 4, 6
        // follow the end point's list.
        end->setInputs({ goals, shots });
        shots->setOutputs({ end });
        goals->setOutputs({ end });
        const auto results = run(*item, source);
        ASSERT_TRUE(results);
        EXPECT_EQ(valuesOf(*results->front()), (std::vector<double> { 4, 6 }));
    }
    {
        SCOPED_TRACE("a block also fed by a Number waits for it");
        const auto item = emptyLabel();
        const auto timeline = addBlock(item, VPType::Timeline);
        const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
        const auto number = addBlock(item, VPType::Number, { { "number", 7 } });
        // The number is given as text, so this block yields no record. It must not hold up the end
        // point either: the result has two values, 7 and 4, not three and not none.
        const auto missing = addBlock(item, VPType::Number, { { "number", "7" } });
        const auto end = addBlock(item, VPType::EndPoint);
        link(timeline, goals);
        end->setInputs({ number, goals, missing });
        // Gives the two Number blocks and the goals their way to the end point. The Number blocks
        // have no link from Timeline and still deliver.
        for (const auto& input : end->inputs())
            input->setOutputs({ end });
        const auto results = run(*item, source);
        ASSERT_TRUE(results);
        EXPECT_EQ(valuesOf(*results->front()), (std::vector<double> { 7, 4 }));
    }
    {
        SCOPED_TRACE("a diamond fires once, after both paths");
        const auto item = emptyLabel();
        const auto timeline = addBlock(item, VPType::Timeline);
        const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
        // Label and Opacity have no parameters and serve only as two separate paths that pass the
        // goals on.
        const auto left = addBlock(item, VPType::Label);
        const auto right = addBlock(item, VPType::Opacity);
        const auto join = addBlock(item, VPType::Range);
        const auto end = addBlock(item, VPType::EndPoint);
        link(timeline, goals);
        link(goals, left);
        link(goals, right);
        link(left, join);
        link(right, join);
        link(join, end);
        const auto results = run(*item, source);
        ASSERT_TRUE(results);
        // One value, not { 4, 4 }: the joining block waits for both paths and then sends a single
        // record on.
        EXPECT_EQ(valuesOf(*results->front()), std::vector<double> { 4 });
    }
    {
        SCOPED_TRACE("a block fed from outside the Timeline's graph never fires; a failed condition ends its branch");
        const auto item = emptyLabel();
        const auto timeline = addBlock(item, VPType::Timeline);
        const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
        // Has an output but no input from Timeline, so its record never arrives and `waiting` is
        // never complete.
        const auto stray = addBlock(item, VPType::Highlights, named("Shot"));
        const auto waiting = addBlock(item, VPType::Range);
        // A condition without parameters counts as failed. With `waiting` stuck as well, nothing
        // reaches the end point, and the run has no result at all.
        const auto condition = addBlock(item, VPType::Conditional);
        const auto end = addBlock(item, VPType::EndPoint);
        link(timeline, goals);
        link(goals, waiting);
        link(stray, waiting);
        link(waiting, end);
        link(goals, condition);
        link(condition, end);
        EXPECT_FALSE(run(*item, source));
    }
    {
        SCOPED_TRACE("groups come in the order their types first occur");
        const auto item = emptyLabel();
        const auto timeline = addBlock(item, VPType::Timeline);
        // Added and linked before the Default end point, so its group comes first.
        const auto background = addBlock(item, VPType::EndPoint, measuring("Count"), VPEndPointType::Background);
        const auto text = addBlock(item, VPType::EndPoint, measuring("Count"), VPEndPointType::Default);
        const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
        link(timeline, goals);
        link(goals, background);
        link(goals, text);
        const auto results = run(*item, source);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 2u);
        EXPECT_EQ((*results)[0]->type, VPEndPointType::Background);
        EXPECT_EQ((*results)[1]->type, VPEndPointType::Default);
    }
    {
        SCOPED_TRACE("a Timeline block without outputs");
        const auto item = emptyLabel();
        addBlock(item, VPType::Timeline);
        addBlock(item, VPType::EndPoint);
        EXPECT_FALSE(run(*item, source));
        // An item without any blocks ends the same way as one whose Timeline leads nowhere.
        EXPECT_FALSE(run(*emptyLabel(), source));
    }
}

TEST(VPEndPoint, MeasuresCountsDurationsAndPercentages)
{
    Match match;
    const auto source = match.snapshot();
    const ReportHighlightList goals = *source->rowHighlights("Goal"); // four of one second each
    const ReportHighlightList shots = *source->rowHighlights("Shot"); // six
    // The goals and shots in one list, so that both are true subsets of it in the percentage
    // cases.
    const ReportHighlightList ten = [&] {
        ReportHighlightList all = goals;
        all.insert(all.end(), shots.begin(), shots.end());
        return all;
    }();
    // Makes a record as it would reach an end point. It gets the snapshot as a raw pointer, so
    // `source` has to outlive the records.
    const auto record = [&](std::optional<ReportHighlightList> highlights) {
        return VPData::copying(nullptr, std::move(highlights), source.get(), false);
    };
    struct Case {
        const char* what;
        const char* filter;
        std::vector<std::shared_ptr<VPData>> inputs;
        std::vector<double> values;
    };
    // Three highlights but a calculated count of 7, so the expected value tells which of the two a
    // filter reads.
    auto calculated = record(ReportHighlightList(goals.begin(), goals.begin() + 3));
    calculated->calculatedCount = 7;
    auto notANumber = record(goals);
    notANumber->calculatedCount = std::numeric_limits<double>::quiet_NaN();
    // The same highlight twice; `extraGoal` holds it once, among five.
    const auto duplicated = ReportHighlightList { goals[0], goals[0] };
    auto extraGoal = goals;
    extraGoal.push_back(shots[0]);
    // If one list is contained in another, the larger is the whole: 6 shots of 10 give 60, and the
    // 100 of the full list is dropped because it is not the only value. Disjoint lists are added
    // up: 6 and 4 of 10 give 60 and 40. With a repeated highlight the lists are added up too, 5 +
    // 2 = 7, although the repeated one is in both. The average ignores the calculated count: 3
    // seconds over 3 highlights give 1, not 3/7.
    const std::vector<Case> cases {
        { "count", "Count", { record(goals) }, { 4 } },
        { "the only percentage of 100 stays", "Count %", { record(goals) }, { 100 } },
        { "a subset", "Count %", { record(ten), record(shots) }, { 60 } },
        { "disjoint sets", "Count %", { record(shots), record(goals) }, { 60, 40 } },
        { "disjoint durations", "Duration %", { record(shots), record(goals) }, { 60, 40 } },
        { "a highlight twice in the smaller set", "Count %", { record(extraGoal), record(duplicated) },
            { 5.0 / 7 * 100, 2.0 / 7 * 100 } },
        { "a calculated count", "Count", { calculated }, { 7 } },
        { "an average over the highlights, not the calculated count", "Duration average", { calculated }, { 1 } },
        { "not a number", "Count", { notANumber }, { 0 } },
        { "no highlights", "Duration", { record(std::nullopt) }, { 0 } },
        { "an unknown filter counts", "Seconds", { record(goals) }, { 4 } },
        { "names measure nothing", "Highlight name", { record(goals) }, { 0 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto measured = VPEndPoint(one.inputs, measuring(one.filter), VPEndPointType::Default).evaluate();
        std::vector<double> values;
        for (const auto& data : measured) {
            values.push_back(data->result->value);
            EXPECT_EQ(data->result->endPointType, VPEndPointType::Default);
        }
        // Has to stop the test on a mismatch, since the loop below indexes both lists; dropped
        // percentages make the number of values differ from the number of inputs.
        ASSERT_EQ(values.size(), one.values.size());
        for (std::size_t index = 0; index < values.size(); ++index)
            EXPECT_DOUBLE_EQ(values[index], one.values[index]);
    }
    // The inputs stay without results.
    EXPECT_FALSE(calculated->result);
}

TEST(VPEndPoint, LabelsAndColoursComeFromTheRecords)
{
    Match match;
    match.goals->highlights().front()->addEvent("Goal");
    // Two events on one highlight: the "Event name" rule joins them in the order added, with a
    // comma and no space.
    match.goals->highlights().front()->addEvent("Assist");
    const auto source = match.snapshot();
    const auto goals = VPData::copying(nullptr, *source->rowHighlights("Goal"), source.get(), false);
    // Passing no highlights and no snapshot keeps those of `goals`. The copy therefore has a label
    // and colour of its own as well as the goals' highlights, which lets the cases check which one
    // wins.
    auto labelled = VPData::copying(goals.get(), std::nullopt, nullptr, false);
    labelled->label = "Mine";
    labelled->color = QColor(Qt::yellow);
    labelled->opacity = 0.5;
    const auto empty = VPData::copying(nullptr, std::nullopt, source.get(), false);
    struct Case {
        const char* what;
        QVariantMap params;
        std::shared_ptr<VPData> input;
        QString label;
    };
    // The automatic rule tries the record's label, then the first highlight's name, then gives an
    // empty string. The "Highlight" rule reads only the record's highlight name. `goals` was made
    // directly, without a Highlights block, and has none, hence the single space.
    const std::vector<Case> cases {
        { "the first highlight's name", measuring("Count"), goals, "Goal" },
        { "the record's label first", measuring("Count"), labelled, "Mine" },
        { "nothing to name", measuring("Count"), empty, "" },
        { "the first highlight's events", measuring("Event name"), goals, "Goal,Assist" },
        { "highlight names without one", { { "label", "Highlight" } }, goals, " " },
        { "label names", { { "label", "Label" } }, labelled, "Mine" },
        { "an unknown rule is automatic", { { "label", "Other" } }, goals, "Goal" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto measured = VPEndPoint({ one.input }, one.params, VPEndPointType::Default).evaluate();
        ASSERT_EQ(measured.size(), 1u);
        EXPECT_EQ(measured.front()->result->label, one.label);
    }
    // A background end point without a filter measures nothing but keeps the colours.
    const auto background = VPEndPoint({ labelled }, {}, VPEndPointType::Background).evaluate();
    ASSERT_EQ(background.size(), 1u);
    const auto& result = *background.front()->result;
    // The missing filter matters only for the background: a Default end point without one counts
    // its highlights, as the executor tests rely on.
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(result.filter, std::nullopt);
    // Two colours are kept apart: the record's own yellow, and the green of the Goal row its
    // highlights come from.
    EXPECT_EQ(result.color, QColor(Qt::yellow));
    EXPECT_EQ(result.highlightColor, QColor(Qt::green));
    EXPECT_EQ(result.opacity, 0.5);
    EXPECT_EQ(result.endPointType, VPEndPointType::Background);
    EXPECT_EQ(VPEndPoint::localizedName(VPEndPointFilterType::CountPercentage), "Count %");
}

TEST(VPData, CopiesTakeWhatTheyAreGivenAndNeverTheResult)
{
    Match match;
    const auto source = match.snapshot();
    auto original = VPData::copying(nullptr, std::nullopt, source.get(), false);
    EXPECT_FALSE(original->highlights);
    // Zero on purpose: a calculated count of 0 is a value and has to survive the copy, not be
    // taken for a missing one.
    original->calculatedCount = 0;
    original->calculatedDuration = 2;
    original->result = std::make_shared<VPResultData>();
    original->endPointType = VPEndPointType::Background;
    original->highlightName = "Goal";
    // A copy given nothing takes over the snapshot, the calculated values and the highlight name.
    // The result and the end point type belong to one end point's evaluation, so the copy starts
    // without a result and with the Default type.
    const auto kept = VPData::copying(original.get(), std::nullopt, nullptr, false);
    EXPECT_FALSE(kept->highlights);
    EXPECT_EQ(kept->timeline, source.get());
    EXPECT_EQ(kept->calculatedCount, 0);
    EXPECT_EQ(kept->calculatedDuration, 2);
    EXPECT_FALSE(kept->result);
    EXPECT_EQ(kept->endPointType, VPEndPointType::Default);
    EXPECT_EQ(kept->highlightName, "Goal");
    // The last argument set to true discards the calculated count and duration, which would no
    // longer fit a new highlight list. An empty list counts as given and is stored, unlike
    // std::nullopt, which leaves the highlights as they were.
    const auto dropped = VPData::copying(original.get(), ReportHighlightList(), nullptr, true);
    EXPECT_FALSE(dropped->calculatedCount);
    EXPECT_FALSE(dropped->calculatedDuration);
    EXPECT_TRUE(dropped->highlights && dropped->highlights->empty());
    // A number stands in for both count and duration, so either kind of filter reads 3.5. Its
    // highlights are an empty list, not a missing one.
    const auto number = VPData::number(3.5);
    EXPECT_EQ(number->calculatedCount, 3.5);
    EXPECT_EQ(number->calculatedDuration, 3.5);
    EXPECT_TRUE(number->highlights && number->highlights->empty());
    EXPECT_FALSE(number->timeline);
}

namespace {

// Counts "reportNeedsRedraw" of one report.
struct RedrawCounter {
    // Passing the report as the sender keeps redraws of other reports out of the count. The
    // observer captures `this`, so the counter must stay where it was built and has to unregister
    // before it goes away.
    explicit RedrawCounter(const Report& report)
        : token(
            NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::reportNeedsRedraw),
                &report, [this](const Notification&) { ++count; }))
    {
    }
    ~RedrawCounter() { NotificationCenter::defaultCenter().removeObserver(token); }
    // A copy would remove the same observer a second time, while the observer would go on counting
    // in the original.
    RedrawCounter(const RedrawCounter&) = delete;
    RedrawCounter& operator=(const RedrawCounter&) = delete;

    ObserverToken token;
    int count = 0;
};

// Lets every computation queued so far end and its delivery reach the main thread.
void settle(Report& report)
{
    // The queue is serial, so this empty job returns only after all jobs queued before it.
    // Deliveries are then waiting as events of the main thread, which is why processEvents comes
    // second; the other way round they could be missed.
    report.generateResultQueue().sync([] {});
    QCoreApplication::processEvents();
}

// The end point has no filter, so the item's value is the number of goals.
std::shared_ptr<ReportItemLabel> countingGoals()
{
    const auto item = emptyLabel();
    const auto timeline = addBlock(item, VPType::Timeline);
    const auto goals = addBlock(item, VPType::Highlights, named("Goal"));
    const auto end = addBlock(item, VPType::EndPoint);
    link(timeline, goals);
    link(goals, end);
    return item;
}

} // namespace

// So many goals that counting them (three blocks) goes to the result queue.
constexpr int queuedGoalCount = static_cast<int>(ReportItem::mainThreadResultReads / 3) + 1;

TEST(ReportItem, TheLatestOfTwoRequestsIsStoredAndAnnouncedOnce)
{
    Match match(queuedGoalCount);
    const auto item = countingGoals();
    const auto report = reportWith({ item });
    RedrawCounter redraws(*report);
    // No data source is set yet, so this request has nothing to compute and must not announce a
    // redraw; the final count of 1 covers it too.
    item->generateResult();
    EXPECT_FALSE(item->vpEndPointData()) << "stored on the main thread only";

    report->setTimeline(match.source);
    item->generateResult();
    match.goals->setHighlights({}); // the request has its own copy
    // Replaces the request before it. The value 0 belongs to this one; the many goals of the first
    // must be neither stored nor announced.
    item->generateResult();
    ASSERT_TRUE(waitUntil([&] { return redraws.count > 0; }));
    // Waiting ends at the first redraw, so the queue is emptied as well before counting; a late
    // second announcement would otherwise go unnoticed.
    settle(*report);
    EXPECT_EQ(redraws.count, 1);
    ASSERT_TRUE(item->vpEndPointData());
    EXPECT_EQ(item->vpEndPointData()->front()->data.front()->value, 0);

    // Without a Timeline block, or without a data source, the result goes at once.
    report->generateResults();
    // Removing the blocks clears the stored value at once. The check after settle makes sure that
    // no earlier request's delivery brings a value back.
    item->setVpBlocks({});
    item->generateResult();
    EXPECT_FALSE(item->vpEndPointData());
    settle(*report);
    EXPECT_FALSE(item->vpEndPointData());
}

TEST(ReportItem, ResultsOfATornDownReportOrAReleasedItemAreDropped)
{
    Match match(queuedGoalCount);
    auto item = countingGoals();
    const auto report = reportWith({ item });
    report->setTimeline(match.source);
    RedrawCounter redraws(*report);
    item->generateResult();
    // Comes between request and delivery. This needs the large goal count: a small run would have
    // stored its result before the teardown.
    report->tearDown();
    settle(*report);
    EXPECT_FALSE(item->vpEndPointData());

    auto released = countingGoals();
    // This item knows the report but is not in its list, so the pointer held here is the one to
    // drop while its computation is under way.
    released->setReport(report);
    report->setTimeline(ReportTimeline::withTimeline(match.timeline));
    released->generateResult();
    released.reset();
    settle(*report);
    // Covers both halves: neither the torn-down report's result nor the released item's may cause
    // a redraw.
    EXPECT_EQ(redraws.count, 0);
}

// A small run is stored and announced before generateResult returns, a large one later; a snapshot given without
// the row the graph reads (or a run that asks it for every highlight) is answered from a snapshot of every row.
TEST(ReportItem, ASmallRunIsDeliveredAtOnceAndARowTheSnapshotLacksIsReadAfterAll)
{
    struct Case {
        const char* what;
        int goals;
        bool atOnce;
    };
    for (const Case& one : { Case { "small", 4, true }, Case { "queued", queuedGoalCount, false } }) {
        SCOPED_TRACE(one.what);
        Match match(one.goals);
        const auto item = countingGoals();
        const auto report = reportWith({ item });
        report->setTimeline(match.source);
        RedrawCounter redraws(*report);
        // The value of the first end point of `of` once the report has been redrawn `redrawn` times in all.
        const auto counted = [&](const ReportItem& of, int redrawn) {
            // The small case does not wait, so a delivery that came late would fail the count
            // right below.
            if (!one.atOnce) {
                EXPECT_TRUE(waitUntil([&] { return redraws.count >= redrawn; }));
            }
            EXPECT_EQ(redraws.count, redrawn);
            // -1 can never be a count, so a missing result fails the comparison instead of
            // crashing it.
            return of.vpEndPointData() ? of.vpEndPointData()->front()->data.front()->value : -1.0;
        };

        item->generateResult();
        EXPECT_EQ(counted(*item, 1), one.goals);
        // Makes the second answer differ from the first: 0 can only come from reading the emptied
        // row again, not from a stored result.
        match.goals->setHighlights({});
        item->generateResult(match.source->snapshot(ReportRowDemand::noRow()));
        EXPECT_EQ(counted(*item, 2), 0) << "the Goal row read after all";

        // Every highlight: a Highlights block without a name.
        const auto all = emptyLabel();
        const auto every = addBlock(all, VPType::Highlights, named(""));
        link(addBlock(all, VPType::Timeline), every);
        link(every, addBlock(all, VPType::EndPoint));
        // The item is not in the report's list, yet its redraw is announced for the same report
        // and becomes the third. The 6 are the shots alone: the goals were emptied above, and the
        // hidden row does not count.
        all->setReport(report);
        all->generateResult(match.source->snapshot(ReportRowDemand::noRow()));
        EXPECT_EQ(counted(*all, 3), 6) << "Shot";
    }
}

TEST(ReportItem, AStoredGraphThatLoopsLoadsAndComputes)
{
    Match match;
    // The fuzzers' seed of a graph whose Highlights block and Label block feed each other.
    const QByteArray file
        = fileBytes(sourceDir() + QStringLiteral("/fuzz/corpus/report-file/graph-loop.Qorlreport"));
    const auto contents = ReportFile::parse(file);
    ASSERT_TRUE(contents);
    const auto report = Report::create(nullptr);
    ASSERT_TRUE(report->load(contents->dictionary));
    report->setTimeline(match.source);
    const auto item = report->reportItems().front();
    // Checked before blocks are taken by index.
    ASSERT_EQ(item->vpBlocks().size(), 4u);
    // The walk over the outputs ends despite the loop and lists each block once: three blocks lie
    // beyond the first.
    EXPECT_EQ(ReportItemVPBlock::allOutputs({ item->vpBlocks()[0] }).size(), 3u);
    report->generateResults();
    ASSERT_TRUE(waitUntil([&] { return item->vpEndPointData().has_value(); }));
    // Highlights waits for its inputs, and one of them is the Label block that it feeds itself.
    // The 4 goals arriving at the end point mean that the run does not wait forever for that link
    // back.
    EXPECT_EQ(item->vpEndPointData()->front()->data.front()->value, 4);
}
