/*
 * Imports XML timeline records into a fresh Timeline and checks the rows, highlights, events and
 * markers that result. Most tests build XML text with the helpers, pass it through the parser and
 * hand the result to importXML; the one on impossible times fills the result structure directly.
 * Alerts raised on the way are answered by a test responder that is held globally, so it has to be
 * installed before the import and removed afterwards. The round trip test runs the other direction
 * too, exporting a timeline and comparing the copy read back from it.
 */
#include "imports/TimelineXMLParser.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineChange.h"
#include "timeline/TimelineXMLInstances.h"
#include "widgets/SkinnedAlert.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Wraps the records in the marker elements and runs them through the real parser, so the tests
// depend on its cleaning as well as on the import. Both strings go in through a single arg call,
// which leaves any percent sign and digit inside the instances alone. A parse error is reported as
// a failure, but the test continues with whatever was read.
XMLTimelineResult records(const QString& instances, const QString& rows = {})
{
    const QString text
        = QStringLiteral("<file><ALL_INSTANCES>%1</ALL_INSTANCES><ROWS>%2</ROWS></file>").arg(instances, rows);
    const auto outcome = TimelineXMLParser::read(text.toUtf8());
    EXPECT_FALSE(outcome.error);
    return outcome.result;
}

// Each chained arg call fills the lowest placeholder still in the string, so a code containing
// "%2" would be filled with the start time as well. The inner markup goes in last and is not
// searched again.
QString instance(const QString& code, double start, double end, const QString& inner = {})
{
    return QStringLiteral("<instance><code>%1</code><start>%2</start><end>%3</end>%4</instance>")
        .arg(code)
        .arg(start)
        .arg(end)
        .arg(inner);
}

// Answers every alert with `answer` and counts them.
struct AnsweredAlerts {
    // Grows by one text per alert, so comparing the whole list checks both the wording and the
    // number of alerts.
    QStringList texts;
    explicit AnsweredAlerts(int answer)
    {
        // The responder keeps a pointer to this object, which therefore must stay where it is for
        // as long as alerts can appear.
        SkinnedAlert::setTestResponder([this, answer](SkinnedAlert& alert) {
            texts << alert.text();
            // The press is queued and not made here, so it happens once the responder has returned
            // and events are being processed. The alert is the context object of the timer, so a
            // press still waiting is dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert, answer] { alert.pressButton(answer); });
        });
    }
    // Without this the responder would outlive the object and write into a destroyed list at the
    // next alert.
    ~AnsweredAlerts() { SkinnedAlert::setTestResponder({}); }
};

} // namespace

TEST(TimelineXMLMerge, rowColoursComeFromTheComponentsOrAreGrey)
{
    auto timeline = Timeline::create(nullptr);
    timeline->addRow(QStringLiteral("Kept"), QColor(Qt::blue), false);
    TimelineXMLInstances::importXML(*timeline, records(instance(QStringLiteral("Unknown"), 1, 2),
                            QStringLiteral("<row><code>Red</code><R>65536</R><G>0</G><B>0</B></row>"
                                           "<row><code>NoRed</code><G>0</G><B>0</B></row>"
                                           "<row><code>Kept</code><R>65536</R><G>65536</G><B>0</B></row>"
                                           "<row><R>1</R><G>1</G><B>1</B></row>")),
        false, true, 0);
    const auto colour = [&](const char* name) { return timeline->rowNamed(QString::fromLatin1(name))->color(); };
    // Kept, Red and NoRed plus Unknown, which only an instance names. The row element without a
    // code adds nothing.
    EXPECT_EQ(timeline->storedRows().size(), 4u);
    EXPECT_EQ(colour("Red"), QColor::fromRgbF(1, 0, 0));
    // QColor keeps 16 bits a component.
    EXPECT_NEAR(colour("NoRed").redF(), 0.9f, 1.0 / 65536);
    // Blue is given as 0 in the XML but comes out as 0.9: one missing component turns the whole
    // colour into light grey, not just that component.
    EXPECT_NEAR(colour("NoRed").blueF(), 0.9f, 1.0 / 65536);
    // A row that exists already keeps its colour, although the file gives yellow for it.
    EXPECT_EQ(colour("Kept"), QColor(Qt::blue));
    // A row created for an instance without a row element gets a darker grey, 0.5, than one with
    // incomplete components.
    EXPECT_NEAR(colour("Unknown").greenF(), 0.5f, 1.0 / 65536);
    EXPECT_EQ(timeline->rowNamed(QStringLiteral("Unknown"))->highlights().size(), 1u);
}

TEST(TimelineXMLMerge, theOffsetMovesInstancesButNotLabelsOrMarkers)
{
    auto timeline = Timeline::create(nullptr);
    XMLTimelineResult result = records(instance(QStringLiteral("Goal"), 5, 8,
        QStringLiteral("<free_text>first</free_text><label><text>Shot</text><time>6</time></label>")));
    // The marker is added to the parsed result by hand; this relies on the parser having set the
    // global list even when the text holds no markers.
    result.global->push_back({ QStringLiteral("Kick-off"), 2.0 });
    TimelineXMLInstances::importXML(*timeline, result, true, true, 10);
    const auto& highlights = timeline->rowNamed(QStringLiteral("Goal"))->highlights();
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0]->start(), 15.0);
    EXPECT_EQ(highlights[0]->end(), 18.0);
    EXPECT_EQ(highlights[0]->comment(), QStringLiteral("first"));
    ASSERT_EQ(highlights[0]->events().size(), 1u);
    // Label times are taken as written, so with an offset of 10 the event stays at 6 while its
    // highlight now runs from 15 to 18.
    EXPECT_EQ(highlights[0]->events()[0]->time(), 6.0);
    ASSERT_EQ(timeline->storedGlobalMarkers().size(), 1u);
    EXPECT_EQ(timeline->storedGlobalMarkers()[0]->time, 2.0);
}

TEST(TimelineXMLMerge, instancesWithinFiveHundredthsAttachToTheFirstMatch)
{
    auto timeline = Timeline::create(nullptr);
    // The starts differ by 0.02 and the ends by 0.03, both under 0.05, so the second instance
    // counts as a match for the first.
    TimelineXMLInstances::importXML(*timeline, records(instance(QStringLiteral("Goal"), 5, 8, QStringLiteral("<label><text>A</text></label>"))
                            + instance(QStringLiteral("Goal"), 5.02, 8.03,
                                QStringLiteral("<free_text>second</free_text><label><text>B</text></label>"))),
        true, true, 0);
    const auto& highlights = timeline->rowNamed(QStringLiteral("Goal"))->highlights();
    // The matching instance still gets a highlight of its own; only its label and its comment go
    // to the earlier one.
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0]->start(), 5.0);
    EXPECT_EQ(highlights[0]->events().size(), 2u);
    EXPECT_EQ(highlights[0]->comment(), QStringLiteral("second"));
    EXPECT_TRUE(highlights[1]->events().empty());
}

// The labels cover both cases: a group equal to its text, which is never put in front, and a group
// that differs, where the answer decides. Button 0 gives "Team: Home" and button 1 gives plain
// "Home".
TEST(TimelineXMLMerge, theGroupQuestionIsAskedOnceForTheWholeImport)
{
    const QString labels = QStringLiteral("<label><group>Same</group><text>Same</text></label>"
                                          "<label><group>Team</group><text>Home</text></label>"
                                          "<label><group>Team</group><text>Away</text></label>");
    for (const auto& [answer, first] : { std::pair { 0, "Team: Home" }, std::pair { 1, "Home" } }) {
        SCOPED_TRACE(answer);
        // Made anew in each pass, so the count starts at zero and the previous responder is gone
        // before the next import.
        AnsweredAlerts alerts(answer);
        auto timeline = Timeline::create(nullptr);
        TimelineXMLInstances::importXML(*timeline, records(instance(QStringLiteral("Goal"), 1, 2, labels)
                                + instance(QStringLiteral("Goal"), 4, 5, labels)),
            true, true, 0);
        EXPECT_EQ(alerts.texts, QStringList { "The events in this timeline contain a group, do you want to add the name "
                                              "of the group before the event?" });
        // Looks at the second highlight to show that the one answer also holds for later
        // instances. The instances lie 3 seconds apart, so neither attaches its labels to the
        // other.
        const auto& events = timeline->rowNamed(QStringLiteral("Goal"))->highlights()[1]->events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0]->name(), QStringLiteral("Same"));
        EXPECT_EQ(events[1]->name(), QString::fromLatin1(first));
    }

    // Labels without a group must not raise the question at all.
    AnsweredAlerts none(0);
    auto timeline = Timeline::create(nullptr);
    TimelineXMLInstances::importXML(*timeline, 
        records(instance(QStringLiteral("Goal"), 1, 2, QStringLiteral("<label><text>Plain</text></label>"))), true, true, 0);
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST(TimelineXMLMerge, isOneChangeBatchToldToTheCompanions)
{
    auto timeline = Timeline::create(nullptr);
    std::vector<TimelineChange> changes;
    // Registered before the import, as the test counts what observers hear while it runs. Two new
    // rows with a highlight each must still arrive as one change.
    timeline->addChangeObserver([&](const TimelineChange& change) { changes.push_back(change); });
    TimelineXMLInstances::importXML(*timeline, records(instance(QStringLiteral("A"), 1, 2) + instance(QStringLiteral("B"), 3, 4)), true, true, 0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].fromBatch);
    EXPECT_TRUE(changes[0].tellsCompanions);
    EXPECT_FALSE(timeline->isImporting());
}

TEST(TimelineXMLMerge, exportThenImportKeepsRowsTimesCommentsAndEvents)
{
    auto source = Timeline::create(nullptr);
    const auto goal = source->addRow(QStringLiteral("Goal & Co"), QColor::fromRgbF(0.2f, 0.6f, 0.9f), false);
    source->addRow(QStringLiteral("Empty"), QColor(Qt::darkGreen), false);
    auto stored = goal->addHighlight(std::make_shared<Highlight>(goal, 20, 31.125), { .quiet = true, .plain = true });
    // Quotes and ">" are written as they are, since the reader takes entities other than "&amp;" literally.
    stored->storeComment(QStringLiteral("Pass \"inside\" -> goal & cheers"));
    stored->addEvent(QStringLiteral("Left"));
    // The sum is not exactly 0.3 in binary, so the equality check further down fails if the export
    // rounds the time to fewer digits.
    stored->addTimedEvent(QStringLiteral("Shot"), std::nullopt, 0.1 + 0.2);
    goal->addHighlight(std::make_shared<Highlight>(goal, 40, 45), { .quiet = true, .plain = true });
    source->addGlobalMarker(QStringLiteral("Not written"), 3);

    const QByteArray written = TimelineXMLInstances::exportXML(*source, false);
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << written.left(60).toStdString();
    // Whole seconds are written with a decimal part.
    EXPECT_TRUE(written.contains("<start>20.0</start>"));
    const auto outcome = TimelineXMLParser::read(written);
    ASSERT_FALSE(outcome.error);
    auto copy = Timeline::create(nullptr);
    TimelineXMLInstances::importXML(*copy, outcome.result, true, true, 0);

    // The row without highlights is exported too.
    ASSERT_EQ(copy->storedRows().size(), 2u);
    EXPECT_TRUE(copy->storedGlobalMarkers().empty());
    const auto row = copy->rowNamed(QStringLiteral("Goal & Co"));
    ASSERT_TRUE(row);
    // Colours pass through a scale of 65536 and QColor's 16-bit components, so they are compared
    // with a tolerance, while times must match exactly.
    for (const auto& [read, original] : { std::pair { row->color().redF(), 0.2f }, std::pair { row->color().greenF(), 0.6f },
             std::pair { row->color().blueF(), 0.9f } })
        EXPECT_NEAR(read, original, 1.0 / 65536 + 1e-6);
    ASSERT_EQ(row->highlights().size(), 2u);
    const auto& first = row->highlights()[0];
    EXPECT_EQ(first->start(), 20.0);
    EXPECT_EQ(first->end(), 31.125);
    EXPECT_EQ(first->comment(), QStringLiteral("Pass \"inside\" -> goal & cheers"));
    ASSERT_EQ(first->events().size(), 2u);
    EXPECT_EQ(first->events()[0]->name(), QStringLiteral("Left"));
    EXPECT_FALSE(first->events()[0]->time());
    EXPECT_EQ(first->events()[1]->time(), 0.1 + 0.2);

    // Nothing selected: both lists empty.
    const auto selected = TimelineXMLParser::read(TimelineXMLInstances::exportXML(*source, true));
    EXPECT_TRUE(selected.result.rows->empty());
    EXPECT_TRUE(selected.result.highlights->empty());
    // Selecting the highlight at 40 brings in its row as well, but neither the unselected
    // highlight at 20 nor the empty row.
    goal->highlights()[1]->selected = true;
    const auto one = TimelineXMLParser::read(TimelineXMLInstances::exportXML(*source, true));
    ASSERT_EQ(one.result.highlights->size(), 1u);
    EXPECT_EQ(one.result.highlights->front().start, 40.0);
    EXPECT_EQ(one.result.rows->size(), 1u);
}

// Without a video a day stands for its length: times up to a day before 0 or after the end come in, the others are
// left out (the offset counts), and one alert says how many.
TEST(TimelineXMLMerge, impossibleTimesAreLeftOutAndCounted)
{
    constexpr double day = 24 * 60 * 60;
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double start, end;
        bool kept;
    };
    // With a day of 86400 seconds the range runs from -86400 to 172800, both limits included. One
    // bad end is enough to drop an instance, and NaN must count as impossible although every
    // ordered comparison with it is false.
    const Case cases[] = {
        { 10, 12, true },
        { -day, -day + 1, true },
        { 2 * day - 1, 2 * day, true },
        { -day - 1, 5, false },
        { 5, 2 * day + 1, false },
        { 1e308, 1e308, false },
        { -1e11, 4, false },
        { 3, infinity, false },
        { std::nan(""), 4, false },
    };
    // Filled directly because the reader gives no number for text such as "inf", so an infinite
    // time could not get here through XML. The lists are optional and have to be emplaced before
    // records are pushed.
    XMLTimelineResult result;
    result.rows.emplace();
    result.highlights.emplace();
    int expectedKept = 0;
    for (const Case& entry : cases) {
        XMLInstance record;
        record.code = QStringLiteral("Attack");
        record.start = entry.start;
        record.end = entry.end;
        result.highlights->push_back(record);
        expectedKept += entry.kept ? 1 : 0;
    }
    auto timeline = Timeline::create(nullptr);
    AnsweredAlerts alerts(0);
    TimelineXMLInstances::importXML(*timeline, result, true, true, 0);
    // Stops the test if the row is missing, since the next check dereferences it.
    ASSERT_TRUE(timeline->rowNamed(QStringLiteral("Attack")));
    EXPECT_EQ(int(timeline->rowNamed(QStringLiteral("Attack"))->highlights().size()), expectedKept);
    EXPECT_EQ(alerts.texts, QStringList { QStringLiteral("6 instances with impossible times were skipped.") });

    // The offset moves an instance out of what is possible; a file of possible times asks nothing.
    auto moved = Timeline::create(nullptr);
    AnsweredAlerts none(0);
    XMLTimelineResult one;
    one.rows.emplace();
    one.highlights.emplace();
    XMLInstance record;
    record.code = QStringLiteral("Attack");
    // Runs from 172790 to 172795, just inside the limit of 172800. An offset of 20 moves it to
    // 172810 and beyond, so the second import skips it.
    record.start = 2 * day - 10;
    record.end = 2 * day - 5;
    one.highlights->push_back(record);
    TimelineXMLInstances::importXML(*moved, one, true, true, 0);
    EXPECT_TRUE(none.texts.isEmpty());
    TimelineXMLInstances::importXML(*moved, one, false, false, 20);
    EXPECT_EQ(none.texts, QStringList { QStringLiteral("1 instances with impossible times were skipped.") });
    // Still the one highlight from the first import.
    EXPECT_EQ(moved->rowNamed(QStringLiteral("Attack"))->highlights().size(), 1u);
}
