// The blocks between the Timeline block and the end points, each run by the executor in a real graph over a
// timeline made here.

#include "reports/ReportTimeline.h"
#include "reports/VPContainsEvent.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "tests/reports/ReportGraphSupport.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Block = std::shared_ptr<ReportItemVPBlock>;

// What the text end point below the graph measured on its first result.
struct Measured {
    // Filled by Graph::measure from two runs: duration is the value of the run with the Duration
    // filter, and the other fields come from the run with the Count filter.
    double count = 0;
    double duration = 0;
    double score = 0;
    QString label;
    double opacity = 1;
    std::optional<QColor> color;
    // Start times in the order the result lists its highlights. They stay empty when the result
    // carries no highlight list, so an empty vector alone does not tell an empty selection from a
    // calculated value.
    std::vector<double> starts;
};

// One item's graph: rows picked below the Timeline block, blocks fed by the given ones, a text end point.
class Graph {
public:
    Block rows(const char* name) { return then(VPType::Highlights, named(name), { timeline }); }
    // Adds a block and links its inputs in the order listed. That order is the slot order, and
    // blocks such as Combine depend on it: Ten then Four subtracts to 6, the reverse to -6.
    Block then(VPType type, QVariantMap params, const std::vector<Block>& from)
    {
        auto block = addBlock(item, type, std::move(params));
        for (const auto& input : from)
            link(input, block);
        return block;
    }
    // A Number feeds the same value whichever filter the end point has. Nine divided by a Number
    // of 3 is therefore 9 / 3 = 3 by count and 90 / 3 = 30 by duration.
    Block number(double value) { return addBlock(item, VPType::Number, { { QStringLiteral("number"), value } }); }

    // Nothing when no result reached the end point.
    std::optional<Measured> measure(
        const Block& last, const std::shared_ptr<Timeline>& source, const char* label = "Automatic")
    {
        std::optional<Measured> measured;
        // A text end point measures one quantity per run, so the same graph runs twice with a
        // different end point. The Count pass comes first because it fills the whole struct; the
        // second pass adds only the duration.
        for (const char* filter : { "Count", "Duration" }) {
            const auto end = then(VPType::EndPoint,
                { { QStringLiteral("filter"), filter }, { QStringLiteral("label"), label } }, { last });
            const auto snapshot = ReportTimeline::withTimeline(source)->snapshot();
            const auto results = VPExecute(snapshot, VPGraph::of(*item)).run();
            // Taken out before the result is checked, so the early return also leaves the graph as
            // it was. If it stayed, the second run would hold two end points and front() might not
            // be the new one.
            removeEnd(end);
            if (!results)
                return std::nullopt;
            // Only the first data entry of the first result is read, so a graph under test has to
            // bring what it wants checked into a single entry.
            const VPResultData& result = *results->front()->data.front();
            if (!measured) {
                measured.emplace();
                measured->count = result.value;
                measured->score = result.conditionalScore;
                measured->label = result.label;
                measured->opacity = result.opacity;
                measured->color = result.color;
                for (const auto& highlight :
                    result.highlights.value_or(std::vector<std::shared_ptr<HighlightProtocol>>()))
                    measured->starts.push_back(highlight->start());
            } else {
                measured->duration = result.value;
            }
        }
        return measured;
    }

    // Must stay declared above the Timeline block: members are initialised in declaration order,
    // and the block is added to this item.
    std::shared_ptr<ReportItemLabel> item = emptyLabel();
    Block timeline = addBlock(item, VPType::Timeline);

private:
    void removeEnd(const Block& end)
    {
        // A link is held on both sides, so the end point has to leave the output list of each
        // input as well as the item's own block list. Both lists are edited as copies and do not
        // change until they are set back.
        for (const auto& input : end->inputs()) {
            auto outputs = input->outputs();
            std::erase(outputs, end);
            input->setOutputs(std::move(outputs));
        }
        auto blocks = item->vpBlocks();
        std::erase(blocks, end);
        item->setVpBlocks(std::move(blocks));
    }
};

// Builds block parameters from Latin-1 keys. If a key appears twice, the later value replaces the
// earlier one, as QVariantMap::insert does.
QVariantMap params(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// The parameters shared by Conditional and Percentage blocks: an operator, the constant to compare
// with, and what is measured. Without a third argument the number of highlights is compared.
QVariantMap condition(const char* type, double value, const char* filter = "Count")
{
    return params({ { "conditionalType", type }, { "conditionalValue", value }, { "filter", filter } });
}

// "(NO EVENT)" in another language.
class NoEventTranslator : public QTranslator {
public:
    // A null string tells Qt that this translator has no answer, so all other texts fall back to
    // the next translator or to the source text. The context is ignored, so the text is translated
    // wherever it is looked up.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // The view compares characters; comparing the two pointers with == would depend on where
        // the literals are stored.
        return QByteArrayView(source) == "(NO EVENT)" ? QStringLiteral("(KEIN EREIGNIS)") : QString();
    }
    // A QTranslator with no translation data loaded reports itself as empty, and Qt then announces
    // no language change when it is installed. This one answers from code, so it has to say it is
    // not empty.
    bool isEmpty() const override { return false; }
};

// Ten: 10 highlights of 1 s; Four: 4 of 1 s; Nine: 9 of 10 s; Instants: 3 of 0 s; Eight: 8 of 1 s.
struct Counts {
    Counts()
    {
        addRow(*timeline, "Ten", spaced(10));
        addRow(*timeline, "Four", spaced(4, 300));
        // Highlights run from 500 to 510, 520 to 530 and so on up to 660 to 670, which gives 90 s
        // in all. Being 10 s long, they keep count and duration apart, where rows of 1 s
        // highlights have equal values for both.
        std::vector<std::pair<double, double>> nine;
        for (int index = 0; index < 9; ++index)
            nine.emplace_back(500 + 20 * index, 510 + 20 * index);
        addRow(*timeline, "Nine", nine);
        addRow(*timeline, "Instants", { { 700, 700 }, { 710, 710 }, { 720, 720 } });
        addRow(*timeline, "Eight", spaced(8, 800));
    }
    // The initialiser runs before the constructor body, so the rows above already have a timeline
    // to go into.
    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
};

} // namespace

// Each case checks count, duration and score, because the operator is applied to the counts and to
// the durations separately. A lower score is better, and inputs scored worse than the best are
// left out before the arithmetic. When two or more inputs are joined the result's score starts
// again at 0.
TEST(ReportBlocks, CombineJoinsTheBestScoredInputsInSlotOrder)
{
    Counts counts;
    struct Case {
        const char* what;
        std::function<Block(Graph&)> build;
        double count, duration, score;
    };
    const auto combine = [](const char* type) { return params({ { "combineType", type } }); };
    const std::vector<Case> cases {
        { "ten minus four",
            [&](Graph& g) {
                return g.then(VPType::Combine, combine("Substract"), { g.rows("Ten"), g.rows("Four") });
            },
            6, 6, 0 },
        { "the slots swapped",
            [&](Graph& g) {
                const auto ten = g.rows("Ten");
                const auto four = g.rows("Four");
                const auto block = g.then(VPType::Combine, combine("Substract"), { ten, four });
                // Only the input list is reordered; the links stay as they are. The result turns
                // from 10 - 4 = 6 into 4 - 10 = -6, so the operands follow the input list and not
                // the order in which the blocks were created.
                block->setInputs({ four, ten });
                return block;
            },
            -6, -6, 0 },
        { "divided by a Number",
            [&](Graph& g) {
                return g.then(VPType::Combine, combine("Divide"), { g.rows("Nine"), g.number(3) });
            },
            3, 30, 0 },
        { "divided by an empty branch, whatever follows",
            [&](Graph& g) {
                // Nobody matches no row, so the divisor is 0. The quotient is defined as 0 rather
                // than infinity, and dividing that by the following 2 leaves it at 0.
                return g.then(VPType::Combine, combine("Divide"), { g.rows("Ten"), g.rows("Nobody"), g.number(2) });
            },
            0, 0, 0 },
        { "divided by zero-length highlights",
            [&](Graph& g) {
                // Instants has a count of 3 but a duration of 0. The expected count is 0 too, not
                // 10 / 3, so a divisor without duration brings both measures to 0.
                return g.then(VPType::Combine, combine("Divide"), { g.rows("Ten"), g.rows("Instants") });
            },
            0, 0, 0 },
        { "scores 0, -100 and 2 keep the first two",
            [&](Graph& g) {
                // An equality that holds scores -100, and 9 > 7 scores its margin of 2. Ten has no
                // condition and scores 0. The -100 does not push out the 0, but the 2 is dropped:
                // 10 + 4 = 14, where all three would give 23.
                const auto best = g.then(VPType::Conditional, condition("=", 4), { g.rows("Four") });
                const auto worse = g.then(VPType::Conditional, condition(">", 7), { g.rows("Nine") });
                return g.then(VPType::Combine, combine("Add"), { g.rows("Ten"), best, worse });
            },
            14, 14, 0 },
        { "equal scores all take part",
            [&](Graph& g) {
                // The margins are 10 - 5 = 5 and 9 - 4 = 5, so neither input is worse than the
                // other although both are above 0. The counts give 10 * 9 = 90 and the durations
                // 10 * 90 = 900.
                const auto ten = g.then(VPType::Conditional, condition(">", 5), { g.rows("Ten") });
                const auto nine = g.then(VPType::Conditional, condition(">", 4), { g.rows("Nine") });
                return g.then(VPType::Combine, combine("Multiply"), { ten, nine });
            },
            90, 900, 0 },
        { "a lower-case operator adds",
            [&](Graph& g) {
                return g.then(VPType::Combine, combine("add"), { g.rows("Ten"), g.rows("Four") });
            },
            14, 14, 0 },
        { "one input passes as it is, score and all",
            [&](Graph& g) {
                // With a single input there is nothing to divide, so the result goes through
                // untouched and keeps its -100. A join of several inputs would have reset it to 0.
                const auto scored = g.then(VPType::Conditional, condition("=", 4), { g.rows("Four") });
                return g.then(VPType::Combine, combine("Divide"), { scored });
            },
            4, 4, -100 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // A new graph for each case, so that no blocks of an earlier case are still attached to
        // the item when the executor runs.
        Graph graph;
        const auto measured = graph.measure(one.build(graph), counts.timeline);
        // A failed ASSERT leaves the whole test, not just this round of the loop, so the cases
        // after it do not run. It has to come before the dereferences below.
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->count, one.count);
        EXPECT_EQ(measured->duration, one.duration);
        EXPECT_EQ(measured->score, one.score);
    }
}

// Conditional and Percentage share one scoring: a satisfied equality gives -100, a satisfied
// inequality gives its distance from the constant, and a failed comparison lets nothing reach the
// end point. The defaults are the operator = and the constant 0.
TEST(ReportBlocks, ConditionalsScoreWhatPassesAndPercentagesCompareTwoInputs)
{
    Counts counts;
    // The lengths are 4, 9.99, 10 and 20 s, so a limit of 10 has one highlight just below it and
    // one exactly on it. Strictly below 10 leaves two.
    addRow(*counts.timeline, "Lengths", { { 1, 5 }, { 10, 19.99 }, { 30, 40 }, { 50, 70 } });
    addRow(*counts.timeline, "Thirty", spaced(30, 1000));
    addRow(*counts.timeline, "Sixty", spaced(60, 2000));
    struct Case {
        const char* what;
        std::function<Block(Graph&)> build;
        // Both are empty when the case expects no result to arrive. That differs from a count of
        // 0, where a result arrives without highlights.
        std::optional<double> count, score;
    };
    const std::vector<Case> cases {
        { "the defaults pass count 0", [](Graph& g) { return g.then(VPType::Conditional, {}, { g.rows("Nobody") }); },
            0, -100 },
        { "the defaults stop any highlight",
            [](Graph& g) { return g.then(VPType::Conditional, {}, { g.rows("Four") }); }, std::nullopt, std::nullopt },
        { "> 5 on 8 adds the margin",
            [](Graph& g) { return g.then(VPType::Conditional, condition(">", 5), { g.rows("Eight") }); }, 8, 3 },
        { ">= 4 on 4 adds nothing",
            [](Graph& g) { return g.then(VPType::Conditional, condition(">=", 4), { g.rows("Four") }); }, 4, 0 },
        { "> 4 on 4 stops", [](Graph& g) { return g.then(VPType::Conditional, condition(">", 4), { g.rows("Four") }); },
            std::nullopt, std::nullopt },
        { "a positive score restarts at -1",
            [](Graph& g) {
                // The first condition leaves a score of 8 - 5.5 = 2.5. The second has a margin of
                // 10 - 8 = 2 and adds it to -1 instead of 2.5, which gives 1; plain adding would
                // give 4.5.
                const auto first = g.then(VPType::Conditional, condition(">", 5.5), { g.rows("Eight") });
                return g.then(VPType::Conditional, condition("<", 10), { first });
            },
            8, 1 },
        { "an unknown operator and a text constant are = 0",
            [](Graph& g) {
                // Two fallbacks in one case: the unknown operator is taken as = and the text \"8\"
                // as 0. The empty row passes only because both apply, since 0 = 8 would fail.
                return g.then(VPType::Conditional, params({ { "conditionalType", "=>" }, { "conditionalValue", "8" } }),
                    { g.rows("Nobody") });
            },
            0, -100 },
        { "highlight durations below 10 s; exactly 10 s is not",
            [](Graph& g) {
                // With this filter the condition is applied to each highlight instead of to the
                // total. It thins out the highlights and adds no margin, so the score stays 0.
                return g.then(VPType::Conditional, condition("<", 10, "Highlight duration"), { g.rows("Lengths") });
            },
            2, 0 },
        { "no highlight short enough still passes, empty",
            [](Graph& g) {
                // No length is below 1 s, yet a result still arrives, with a count of 0. A
                // condition on the count stops the whole result when it fails; this filter only
                // removes highlights.
                return g.then(VPType::Conditional, condition("<", 1, "Highlight duration"), { g.rows("Lengths") });
            },
            0, 0 },
        { "30 of 60 passes the first",
            [](Graph& g) {
                return g.then(VPType::Percentage, condition("=", 50), { g.rows("Thirty"), g.rows("Sixty") });
            },
            30, -100 },
        { "60 then 30 passes the second",
            [](Graph& g) {
                // The smaller count is taken as a share of the larger in either slot order, and
                // the input with the smaller count passes on. Here that is 30 / 60 = 50 %, which
                // is 10 above the 40 asked for; 60 / 30 would have left a margin of 160.
                return g.then(VPType::Percentage, condition(">=", 40), { g.rows("Sixty"), g.rows("Thirty") });
            },
            30, 10 },
        { "0 of 0 is 0",
            [](Graph& g) {
                // Both counts are 0, and the share is set to 0 instead of the NaN that 0.0 / 0.0
                // yields. A NaN would fail the comparison with 0 and stop the result.
                return g.then(VPType::Percentage, condition("=", 0), { g.rows("Nobody"), g.rows("Nowhere") });
            },
            0, -100 },
        { "a failed percentage stops",
            [](Graph& g) {
                return g.then(VPType::Percentage, condition("=", 50), { g.rows("Four"), g.rows("Ten") });
            },
            std::nullopt, std::nullopt },
        { "three inputs are no percentage: the last input passes",
            [](Graph& g) {
                // A share needs exactly two inputs. With three the condition is not applied at
                // all, which is why Four arrives with a score of 0.
                return g.then(
                    VPType::Percentage, condition("=", 50), { g.rows("Thirty"), g.rows("Sixty"), g.rows("Four") });
            },
            4, 0 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Graph graph;
        const auto measured = graph.measure(one.build(graph), counts.timeline);
        ASSERT_EQ(measured.has_value(), one.count.has_value());
        // Both sides agree that nothing arrived, so there is no value to compare, and
        // dereferencing the empty optionals would be undefined behaviour.
        if (!measured)
            continue;
        EXPECT_EQ(measured->count, *one.count);
        EXPECT_EQ(measured->score, *one.score);
    }
}

TEST(ReportBlocks, EventBlocksSelectByNameOrByHavingNoEvent)
{
    auto timeline = Timeline::create(nullptr);
    // The four highlights cover the combinations that matter: timed and untimed events together,
    // timed only, no events, and untimed only. An event given with {} has no time.
    const auto row = addRow(*timeline, "Attack", { { 10, 20 }, { 30, 40 }, { 50, 60 }, { 70, 80 } });
    // The two timed Pass events make this highlight appear twice under ContainsTimedEvent. The
    // untimed Pass makes it appear once under ContainsEvent.
    setEvents(row->highlights()[0], { { "Pass", 11 }, { "Pass", 12 }, { "Shot", 13 }, { "Pass", {} } });
    setEvents(row->highlights()[1], { { "Pass", 31 } });
    setEvents(row->highlights()[3], { { "Goal", {} } });
    NoEventTranslator translator;
    struct Case {
        const char* what;
        VPType type;
        QString name;
        std::vector<double> starts;
        bool translated = false;
    };
    // ContainsEvent looks only at untimed events and ContainsTimedEvent only at timed ones, and
    // their no-event choices follow the same split. The highlight at 30 has just a timed Pass, so
    // it has no event for the first block but has one for the second; the one at 70 is the
    // reverse.
    const std::vector<Case> cases {
        { "timed Pass, once per timed event", VPType::ContainsTimedEvent, "Pass", { 10, 10, 30 } },
        { "untimed Pass", VPType::ContainsEvent, "Pass", { 10 } },
        { "no untimed event: also those with timed events only", VPType::ContainsEvent, "(NO EVENT)", { 30, 50 } },
        { "no timed event: also those with untimed events", VPType::ContainsTimedEvent, "(NO EVENT)", { 50, 70 } },
        { "the empty name keeps all", VPType::ContainsEvent, "", { 10, 30, 50, 70 } },
        { "the English no-event under another language", VPType::ContainsEvent, "(NO EVENT)", { 30, 50 }, true },
        { "the other language's no-event", VPType::ContainsEvent, "(KEIN EREIGNIS)", { 30, 50 }, true },
        { "another language's no-event is a name here", VPType::ContainsEvent, "(KEIN EREIGNIS)", {} },
    };
    for (const Case& one : cases) {
        // Attack is the only row, so the row and the whole timeline hold the same highlights and
        // must give the same answer through either input.
        for (const bool fromRow : { true, false }) {
            SCOPED_TRACE(std::string(one.what) + (fromRow ? ", below a row" : ", below the Timeline block"));
            // Installed before the graph is built, so that building and running both see the other
            // language.
            if (one.translated)
                QCoreApplication::installTranslator(&translator);
            Graph graph;
            const auto input = fromRow ? graph.rows("Attack") : graph.timeline;
            const auto block = graph.then(one.type, named(one.name), { input });
            const auto measured = graph.measure(block, timeline, "Event");
            // Translators are global to the application. This one is removed before the ASSERT,
            // which may leave the test, and before the next round, since the last case needs the
            // English name. Removing one that was not installed does nothing.
            QCoreApplication::removeTranslator(&translator);
            ASSERT_TRUE(measured);
            EXPECT_EQ(measured->starts, one.starts);
            // The label repeats the name as it was given to the block, even when another language
            // is installed and the English name was used.
            EXPECT_EQ(measured->label, one.name);
        }
    }
    // Checked once the loop has removed the translator, so the name is the untranslated one again.
    EXPECT_EQ(VPContainsEvent::noEventName(), "(NO EVENT)");
}

TEST(ReportBlocks, RangesOverlapsAndExclusivesSelectByTimeAndIdentity)
{
    auto timeline = Timeline::create(nullptr);
    // The clips sit on and just beside the edges of the window from 10 to 20. For instance 9.9 to
    // 15 starts too early to be contained, 15 to 20.1 ends too late, and 5 to 10 only touches the
    // lower edge.
    addRow(
        *timeline, "Clips", { { 10, 20 }, { 9.9, 15 }, { 15, 20.1 }, { 5, 10 }, { 20, 25 }, { 20.1, 25 }, { 19, 40 } });
    addRow(*timeline, "Possession", { { 0, 50 }, { 40, 100 } });
    // The pass at 45 lies inside both possessions, from 0 to 50 and from 40 to 100, yet is
    // expected once. The pass at 95 ends at 101, past the end of the second possession, so it is
    // not contained.
    addRow(*timeline, "Passes", { { 45, 46 }, { 10, 12 }, { 95, 101 } });
    addRow(*timeline, "ABC", { { 1, 2 }, { 3, 4 }, { 5, 6 } });
    addRow(*timeline, "Early", { { 0, 0.4 } });
    // Moves the start of the report window past Early, which ends at 0.4, and past the start of
    // the possession from 0 to 50. This separates blocks that respect the window from those that
    // read the whole timeline.
    timeline->setDynamicStartTime(0.5);
    const auto range = [](const char* type, double start, double end) {
        return params({ { "rangeType", type }, { "start", start }, { "end", end } });
    };
    const auto overlap = [](const char* type, const char* name) {
        return params({ { "rangeType", type }, { "name", name } });
    };
    struct Case {
        const char* what;
        std::function<Block(Graph&)> build;
        std::vector<double> starts;
    };
    const std::vector<Case> cases {
        { "contain, bounds inclusive",
            [&](Graph& g) { return g.then(VPType::Range, range("Contain", 10, 20), { g.rows("Clips") }); }, { 10 } },
        { "intersect, touching counts",
            [&](Graph& g) { return g.then(VPType::Range, range("Intersect", 10, 20), { g.rows("Clips") }); },
            { 10, 9.9, 15, 5, 20, 19 } },
        { "starting inside",
            [&](Graph& g) { return g.then(VPType::Range, range("IntersectWithStart", 10, 20), { g.rows("Clips") }); },
            { 10, 15, 20, 19 } },
        { "ending inside",
            [&](Graph& g) { return g.then(VPType::Range, range("IntersectWithEnd", 10, 20), { g.rows("Clips") }); },
            { 10, 9.9, 5 } },
        { "an unknown relation contains; a reversed window keeps nothing",
            [&](Graph& g) {
                const auto contained = g.then(VPType::Range, range("Within", 10, 20), { g.rows("Clips") });
                // A contained highlight would have to start at 20 or later and end at 10 or
                // earlier, which no highlight can do. The bounds are not swapped into order.
                return g.then(VPType::Range, range("Contain", 20, 10), { contained });
            },
            {} },
        { "below the Timeline block the report window does not count",
            [&](Graph& g) { return g.then(VPType::Range, range("Contain", 0, 10), { g.timeline }); },
            { 5, 1, 3, 5, 0 } },
        { "inside a possession, each once",
            [&](Graph& g) { return g.then(VPType::Overlap, overlap("Contain", "Possession"), { g.rows("Passes") }); },
            { 45, 10 } },
        { "a row that does not exist",
            [&](Graph& g) { return g.then(VPType::Overlap, overlap("Contain", "Nobody"), { g.rows("Passes") }); }, {} },
        { "no name keeps all",
            [&](Graph& g) { return g.then(VPType::Overlap, overlap("Intersect", ""), { g.rows("Passes") }); },
            { 45, 10, 95 } },
        { "{A, B} and {B, C} give {A, C}",
            [&](Graph& g) {
                // Both ranges hang on this one row block. The ranges give 1 and 3, and 3 and 5;
                // the highlight at 3 occurs in both, so it drops out and 1 and 5 remain.
                const auto abc = g.rows("ABC");
                const auto ab = g.then(VPType::Range, range("Contain", 0, 4), { abc });
                const auto bc = g.then(VPType::Range, range("Contain", 3, 6), { abc });
                return g.then(VPType::Exclusive, {}, { ab, bc });
            },
            { 1, 5 } },
        { "{A, B, A} gives {B}",
            [&](Graph& g) {
                const auto abc = g.rows("ABC");
                const auto ab = g.then(VPType::Range, range("Contain", 0, 4), { abc });
                const auto a = g.then(VPType::Range, range("Contain", 0, 2), { abc });
                // Combine without parameters adds, which for highlights means one list after the
                // other with repeats kept: 1, 3, 1. Exclusive then counts occurrences over
                // everything it receives, so even with a single input the repeated highlight at 1
                // goes.
                const auto aba = g.then(VPType::Combine, {}, { ab, a });
                return g.then(VPType::Exclusive, {}, { aba });
            },
            { 3 } },
        { "the Timeline block stands for the highlights inside the window",
            [&](Graph& g) {
                // The Passes cancel out because they come through both inputs. Early and the
                // possession starting at 0 are missing because they begin before the window opens
                // at 0.5; the possession at 40 stays.
                return g.then(VPType::Exclusive, {}, { g.timeline, g.rows("Passes") });
            },
            { 10, 9.9, 15, 5, 20, 20.1, 19, 40, 1, 3, 5 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Graph graph;
        const auto measured = graph.measure(one.build(graph), timeline);
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->starts, one.starts);
    }
}

// Each case starts from Four, so the count must stay 4 whatever the appearance block does. A label
// of one space, an opacity of 1 and no colour are what a result has when no such block took
// effect.
TEST(ReportBlocks, AppearanceBlocksReplaceOneFieldAndKeepTheRest)
{
    Counts counts;
    struct Case {
        const char* what;
        std::function<Block(Graph&)> build;
        QString label;
        double opacity;
        std::optional<QColor> color;
        double score;
    };
    const std::vector<Case> cases {
        { "a numeric label is not built",
            [](Graph& g) {
                return g.then(VPType::Label, params({ { "label", 3 } }), { g.rows("Four") });
            },
            " ", 1, std::nullopt, 0 },
        { "the second of two labels wins",
            [](Graph& g) {
                const auto first = g.then(VPType::Label, params({ { "label", "First" } }), { g.rows("Four") });
                return g.then(VPType::Label, params({ { "label", "Second" } }), { first });
            },
            "Second", 1, std::nullopt, 0 },
        { "an opacity read back as an integer",
            [](Graph& g) {
                // The 0.25 comes first because 1 is also the default: without it, an ignored
                // integer would look the same as an applied one. It also shows that the later
                // opacity replaces the earlier one and is not multiplied with it.
                const auto half = g.then(VPType::Opacity, params({ { "opacity", 0.25 } }), { g.rows("Four") });
                return g.then(VPType::Opacity, params({ { "opacity", qint64(1) } }), { half });
            },
            " ", 1, std::nullopt, 0 },
        { "an opacity is not clamped",
            [](Graph& g) {
                return g.then(VPType::Opacity, params({ { "opacity", 1.5 } }), { g.rows("Four") });
            },
            " ", 1.5, std::nullopt, 0 },
        { "a colour after a condition keeps its score",
            [](Graph& g) {
                const auto scored = g.then(VPType::Conditional, condition("=", 4), { g.rows("Four") });
                return g.then(VPType::Color, params({ { "color", QColor(Qt::blue) } }), { scored });
            },
            " ", 1, QColor(Qt::blue), -100 },
        { "a colour as text is not built",
            [](Graph& g) {
                // The parameter has to hold a QColor. Text is not converted, even when it looks
                // like a colour value, and the result goes on without one.
                return g.then(VPType::Color, params({ { "color", "0000FF" } }), { g.rows("Four") });
            },
            " ", 1, std::nullopt, 0 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Graph graph;
        const auto measured = graph.measure(one.build(graph), counts.timeline, "Label");
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->count, 4);
        EXPECT_EQ(measured->label, one.label);
        EXPECT_EQ(measured->opacity, one.opacity);
        EXPECT_EQ(measured->color, one.color);
        EXPECT_EQ(measured->score, one.score);
    }
    // Calculated values pass a colour unchanged.
    Graph graph;
    // Ten highlights plus the Number make a calculated value of 10 + 5 = 15, which has to come out
    // of the Color block unchanged.
    const auto sum = graph.then(VPType::Combine, {}, { graph.rows("Ten"), graph.number(5) });
    const auto measured
        = graph.measure(graph.then(VPType::Color, params({ { "color", QColor(Qt::red) } }), { sum }), counts.timeline);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->count, 15);
}

TEST(ReportBlocks, LimitsOrderAndCutRecordsOrTheHighlightsOfOne)
{
    auto timeline = Timeline::create(nullptr);
    // Stored out of time order and with lengths of 1, 5 and 2 s, so that row order, order by start
    // and order by duration all differ.
    addRow(*timeline, "Times", { { 10, 11 }, { 30, 35 }, { 20, 22 } });
    addRow(*timeline, "First five", spaced(5, 100));
    addRow(*timeline, "Two", spaced(2, 200));
    addRow(*timeline, "Second five", spaced(5, 300));
    // Start and count are variants so that cases can pass integers, fractions, text and NaN
    // through the same helper.
    const auto limit = [](const char* type, QVariant start, QVariant count) {
        return params({ { "limitSortType", type }, { "startValue", start }, { "limitValue", count } });
    };
    // With several inputs Limit sorts and cuts whole records, while with one input it does the
    // same to the highlights inside it. The two records of five tie on count, and ties keep input
    // order, so the one from 100 is first and the one from 300 second.
    const auto threeRecords = [](Graph& g) {
        return std::vector<Block> { g.rows("First five"), g.rows("Two"), g.rows("Second five") };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<Block(Graph&)> build;
        std::vector<double> starts;
    };
    // The start counts from 1: values below 1 become 1, fractions are cut off, and text counts as
    // missing, which also gives 1. The limit defaults to 1, and 0 or a negative number means no
    // limit. So on Times sorted by start (10, 20, 30), start 2.9 with limit 1 gives 20.
    const std::vector<Case> cases {
        { "the two latest",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (desc)", 1, 2), { g.rows("Times") }); },
            { 30, 20 } },
        { "the longest",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Duration (desc)", 1, 1), { g.rows("Times") }); },
            { 30 } },
        { "no parameters: the first in time", [&](Graph& g) { return g.then(VPType::Limit, {}, { g.rows("Times") }); },
            { 10 } },
        { "the record with most, the first of equals",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Count (desc)", 1, 1), threeRecords(g)); },
            { 100, 102, 104, 106, 108 } },
        { "the second with most",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Count (desc)", 2, 1), threeRecords(g)); },
            { 300, 302, 304, 306, 308 } },
        { "all records, fewest first",
            [&](Graph& g) {
                // Two has 2 highlights and Times has 3, so Two comes first. Only the records are
                // sorted: the highlights of Times keep their row order of 10, 30, 20.
                return g.then(VPType::Limit, limit("Count (asc)", 1, 0), { g.rows("Two"), g.rows("Times") });
            },
            { 200, 202, 10, 30, 20 } },
        { "a start beyond the entries",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", 4, 1), { g.rows("Times") }); }, {} },
        { "start 0 is 1",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", 0, 1), { g.rows("Times") }); },
            { 10 } },
        { "start -3 is 1",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", -3, 1), { g.rows("Times") }); },
            { 10 } },
        { "start 2.9 is 2",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", 2.9, 1), { g.rows("Times") }); },
            { 20 } },
        { "a start as text is 1, a limit of -1 is none",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", "2", -1), { g.rows("Times") }); },
            { 10, 20, 30 } },
        { "a limit that is no number counts as missing",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", 1, nan), { g.rows("Times") }); },
            { 10 } },
        { "a limit beyond every count keeps all",
            [&](Graph& g) { return g.then(VPType::Limit, limit("Start time (asc)", 2, 1e300), { g.rows("Times") }); },
            { 20, 30 } },
        { "a start beyond every count keeps none",
            [&](Graph& g) {
                // 1e300 fits no integer type, and converting such a double directly is undefined
                // behaviour in C++. The value has to be bounded first, and the sum of start and
                // limit must not overflow either.
                return g.then(VPType::Limit, limit("Start time (asc)", 1e300, 1e300), { g.rows("Times") });
            },
            {} },
        { "an order in other letters is the start time",
            [&](Graph& g) { return g.then(VPType::Limit, limit("duration (desc)", 1, 1), { g.rows("Times") }); },
            { 10 } },
        { "scores -100, 0 and 3: the last takes no part",
            [&](Graph& g) {
                // The scores are -100 for 2 = 2, 0 for Times and 5 - 2 = 3 for the last. The last
                // is dropped before sorting; otherwise its five highlights would lead the list.
                // Times with 3 then comes before Two with 2.
                const auto best = g.then(VPType::Conditional, condition("=", 2), { g.rows("Two") });
                const auto worse = g.then(VPType::Conditional, condition(">", 2), { g.rows("Second five") });
                return g.then(VPType::Limit, limit("Count (desc)", 1, 0), { best, g.rows("Times"), worse });
            },
            { 10, 30, 20, 200, 202 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Graph graph;
        const auto measured = graph.measure(one.build(graph), timeline);
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->starts, one.starts);
    }
}
