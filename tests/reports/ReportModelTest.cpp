// The report model: stacking order and hit tests, variables, the data source's changes, the teardown, and the
// items' default graphs, stored form and pasteboard form.

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "reports/ReportItemArchive.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemReader.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportSearchReplace.h"
#include "reports/ReportTimeline.h"
#include "scheme/HighlightVariable.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QJsonArray>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A Rect label with the given frame in place of its default one; the rotation is in radians about
// the frame's centre.
std::shared_ptr<ReportItemLabel> labelAt(const QRectF& frame, double rotation = 0)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::Rect);
    label->setPosition(frame.topLeft());
    label->setSize(frame.size());
    label->setRotation(rotation);
    return label;
}

// Keeps the report's own order, so the tests can check the order of registration too.
QStringList variableNames(const Report& report)
{
    QStringList names;
    for (const auto& variable : report.variables())
        names.append(variable->name());
    return names;
}

} // namespace

TEST(Report, HitTestTakesTheTopmostOutline)
{
    const auto bottom = labelAt(QRectF(0, 0, 100, 100));
    const auto top = labelAt(QRectF(50, 50, 100, 100));
    // 200 wide and 20 high about (400, 100); a quarter turn makes it 20 wide and 200 high.
    const auto turned = labelAt(QRectF(300, 90, 200, 20), std::numbers::pi / 2);
    const auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    chart->setPosition(QPointF(600, 0));
    chart->setSize(QSizeF(200, 20));
    // A chart is tested by its plain frame whatever its neighbours' rotation.
    const auto report = reportWith({ bottom, top, turned, chart });

    // Later items lie on top: (75, 75) is inside both bottom (0 to 100) and top (50 to 150) and
    // goes to top. The turned label covers x 390 to 410 and y 0 to 200, so (400, 180) hits it
    // although outside its plain frame, and (310, 100) misses although inside it.
    const struct {
        QPointF point;
        std::shared_ptr<ReportItem> expected;
    } cases[] = {
        { { 75, 75 }, top },
        { { 10, 10 }, bottom },
        { { 140, 140 }, top },
        { { 400, 180 }, turned },
        { { 310, 100 }, nullptr },
        { { 700, 10 }, chart },
        { { 1000, 1000 }, nullptr },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.point.x() << ", " << item.point.y());
        EXPECT_EQ(report->itemAtPoint(item.point), item.expected);
    }
    EXPECT_EQ(reportWith({})->itemAtPoint(QPointF(0, 0)), nullptr);

    // The rectangle from 90 to 110 touches both labels. The result runs from bottom to top, the
    // reverse of the hit test's preference.
    const auto inRect = report->itemsInRect(QRectF(90, 90, 20, 20));
    ASSERT_EQ(inRect.size(), 2u);
    EXPECT_EQ(inRect[0], bottom);
    EXPECT_EQ(inRect[1], top);
}

TEST(Report, SelectionIsAnnouncedEvenWhenEmpty)
{
    const auto first = labelAt(QRectF(0, 0, 10, 10));
    const auto second = labelAt(QRectF(0, 0, 10, 10));
    const auto report = reportWith({ first, second });
    int posted = 0;
    // No sender is given, so the empty report created below is heard as well. Delivery on the
    // posting thread runs the callback inside each post, so the count can be read without running
    // the event loop.
    const auto token
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::updateReportInspectors),
            nullptr, NotificationCenter::Delivery::PostingThread, [&posted](const Notification&) { ++posted; });
    report->selectAll();
    EXPECT_EQ(report->selectedItems().size(), 2u);
    report->deselectAll();
    EXPECT_TRUE(report->selectedItems().empty());
    reportWith({})->selectAll();
    // The callback holds a reference to the local counter and must not outlive it. Three posts are
    // expected: selecting, deselecting, and selecting all in an empty report.
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 3);
}

TEST(Report, VariablesAreRegisteredOnceAndSetByName)
{
    const auto report = reportWith({});
    // Names are taken in the order they first appear, and the second [A] adds nothing.
    report->registerVariables(QStringLiteral("Shots [A] by [B] against [A]"));
    EXPECT_EQ(variableNames(*report), (QStringList { "A", "B" }));

    report->setVariable(QStringLiteral("A"), QStringLiteral("Home"));
    // Null does not clear a value: Home stays. For a name the report does not know, as C below,
    // null still adds the variable, without a value.
    report->setVariable(QStringLiteral("A"), std::nullopt);
    EXPECT_EQ(report->variables()[0]->replacementName(), QStringLiteral("Home"));
    report->setVariable(QStringLiteral("C"), std::nullopt);
    EXPECT_EQ(variableNames(*report), (QStringList { "A", "B", "C" }));
    EXPECT_FALSE(report->variables()[2]->replacementName().has_value());
    // Registering never changes a variable the report has.
    report->registerVariables(QStringLiteral("[A]"));
    EXPECT_EQ(report->variables()[0]->replacementName(), QStringLiteral("Home"));
}

TEST(Report, AppliedVariablesReachTheSelectorsAndAskForResults)
{
    auto selector = ReportItemVariableSelector::create();
    const auto report = reportWith({ selector });
    // Naming the variable registers it with the report, which works here because the selector
    // already belongs to one.
    selector->setVariableName(QStringLiteral("Team"));
    ASSERT_EQ(variableNames(*report), (QStringList { "Team" }));
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    label->setStringValue(QStringLiteral("Goals [Team] [team]"));
    report->appendItem(label);
    // Created after the setup, so the edits above are not counted.
    ReportChangeCounter counter(report);

    // Applying fills variables the report has and adds none, so Unknown is ignored. Results are
    // asked for once per call, not once per variable.
    report->applyVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Team"), QStringLiteral("Home")),
        std::make_shared<HighlightVariable>(QStringLiteral("Unknown"), QStringLiteral("x")) });
    EXPECT_EQ(selector->variableValue(), QStringLiteral("Home"));
    EXPECT_EQ(variableNames(*report), (QStringList { "Team" }));
    EXPECT_EQ(label->displayText(), QStringLiteral("Goals Home [team]"));
    EXPECT_EQ(counter.results, 1);

    // Nothing matches in this call, yet results are asked for again.
    report->applyVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Unknown"), QStringLiteral("x")) });
    EXPECT_EQ(counter.results, 2);
}

TEST(Report, OnlyItsOwnTimelineAsksForResults)
{
    const auto report = reportWith({ labelAt(QRectF(0, 0, 10, 10)) });
    ReportChangeCounter counter(report);
    const auto own = Timeline::create(nullptr);
    const auto other = Timeline::create(nullptr);
    const QString name = QString::fromLatin1(NotificationName::timelineChanged);

    NotificationCenter::defaultCenter().post(name, own.get());
    // A request for results may come with a delay, so the event loop runs for a moment before the
    // count is checked to be still 0.
    spinEventLoop(20);
    EXPECT_EQ(counter.results, 0) << "no data source yet";

    report->setTimeline(ReportTimeline::withTimeline(own));
    EXPECT_EQ(report->timeline()->uuid(), own->uuid());
    // The notification's name is the same as for the report's own timeline; the sender alone tells
    // them apart.
    NotificationCenter::defaultCenter().post(name, other.get());
    spinEventLoop(20);
    EXPECT_EQ(counter.results, 0);
    NotificationCenter::defaultCenter().post(name, own.get());
    // Here a request must arrive, so the test waits for the count itself, with a generous limit,
    // instead of for a fixed time.
    EXPECT_TRUE(waitUntil([&] { return counter.results == 1; }, 30000));
}

// A "timelineChanged" after which the rows the items read are as the last results read them (a tab switch's refresh
// of the timeline views, an edit of a row no item reads) asks for none; a change of those rows or of the item list
// does.
TEST(Report, ARefreshOfAnUnchangedSourceAsksForNoResults)
{
    const auto label = labelAt(QRectF(0, 0, 10, 10));
    // The default graph is replaced by one that reads the Goal row, so that changes to the Shot
    // row concern no item.
    label->setVpBlocks({});
    const auto goals = addBlock(label, VPType::Highlights, named("Goal"));
    link(addBlock(label, VPType::Timeline), goals);
    link(goals, addBlock(label, VPType::EndPoint));
    const auto report = reportWith({ label });
    const auto timeline = Timeline::create(nullptr);
    const auto row = timeline->addRow(QStringLiteral("Goal"), Qt::red, false);
    row->addHighlight(std::make_shared<Highlight>(row, 1, 2));
    const auto shots = timeline->addRow(QStringLiteral("Shot"), Qt::blue, false);
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    // Gives the report a first set of results to compare later states with; without it the label
    // would count as not yet computed, and the first refresh would ask for results.
    report->generateResults();
    ReportChangeCounter counter(report);
    // Posts the notification whether or not the timeline changed, so the report has to compare for
    // itself.
    const auto refresh = [&timeline] {
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(NotificationName::timelineChanged), timeline.get());
    };

    refresh();
    spinEventLoop(20);
    EXPECT_EQ(counter.results, 0) << "nothing changed";
    shots->addHighlight(std::make_shared<Highlight>(shots, 3, 4));
    refresh();
    spinEventLoop(20);
    EXPECT_EQ(counter.results, 0) << "a row no item reads";
    row->addHighlight(std::make_shared<Highlight>(row, 3, 4));
    refresh();
    EXPECT_TRUE(waitUntil([&] { return counter.results == 1; }, 30000)) << "a highlight more";
    // The new highlight was already answered by a request, so the same state again adds none.
    refresh();
    spinEventLoop(20);
    EXPECT_EQ(counter.results, 1) << "the same again";
    // The row keeps its highlights but is no longer named Goal, so the label stops reading it;
    // that counts as a change too.
    row->setName(QStringLiteral("Shot"));
    refresh();
    EXPECT_TRUE(waitUntil([&] { return counter.results == 2; }, 30000)) << "a row renamed";
    // The timeline is unchanged this time; the added label alone makes the refresh ask for
    // results.
    report->appendItem(labelAt(QRectF(20, 0, 10, 10)));
    refresh();
    EXPECT_TRUE(waitUntil([&] { return counter.results == 3; }, 30000)) << "an item more, without a result yet";
}

TEST(Report, TearDownCutsTheLinksButKeepsTheVariables)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    // A copy of the list, so the blocks can still be looked at after tearDown has emptied the
    // label's own.
    const auto blocks = label->vpBlocks();
    // A link is recorded at both ends, so both are set here and both are checked after the
    // teardown.
    blocks[0]->setOutputs({ blocks[1] });
    blocks[1]->setInputs({ blocks[0] });
    const auto report = reportWith({ label });
    report->registerVariables(QStringLiteral("[Team]"));
    const auto timeline = Timeline::create(nullptr);
    report->setTimeline(ReportTimeline::withTimeline(timeline));

    report->tearDown();
    EXPECT_TRUE(report->reportItems().empty());
    EXPECT_EQ(report->searchReplace(), nullptr);
    EXPECT_EQ(variableNames(*report), (QStringList { "Team" }));
    // The report keeps its ReportTimeline object; what goes is the timeline inside it.
    ASSERT_NE(report->timeline(), nullptr);
    EXPECT_EQ(report->timeline()->timeline(), nullptr);
    EXPECT_TRUE(label->vpBlocks().empty());
    EXPECT_TRUE(blocks[0]->outputs().empty());
    EXPECT_TRUE(blocks[1]->inputs().empty());
}

TEST(ReportItem, NewItemsGetTheirDefaultGraph)
{
    const struct {
        const char* kind;
        std::shared_ptr<ReportItem> item;
        std::vector<VPType> types;
        QSizeF size;
    } cases[] = {
        { "label", ReportItemLabel::create(ReportItemShapeType::None),
            { VPType::Timeline, VPType::EndPoint, VPType::EndPoint }, { 150, 25 } },
        { "oval", ReportItemLabel::create(ReportItemShapeType::Oval),
            { VPType::Timeline, VPType::EndPoint, VPType::EndPoint }, { 150, 150 } },
        { "image", ReportItemImage::create(), { VPType::Timeline, VPType::EndPoint, VPType::EndPoint }, { 150, 150 } },
        { "chart", ReportItemChart::create(ReportItemChartType::Bar), { VPType::Timeline, VPType::EndPoint },
            { 150, 150 } },
        { "selector", ReportItemVariableSelector::create(), {}, { 150, 150 } },
    };
    // Labels and images start with a Timeline block, a Default end point and a Background one; a
    // chart has no Background end point, and a selector has no graph at all. The blocks come
    // unlinked, and each already knows its item.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.kind);
        const auto& blocks = item.item->vpBlocks();
        ASSERT_EQ(blocks.size(), item.types.size());
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            EXPECT_EQ(blocks[index]->type(), item.types[index]);
            EXPECT_TRUE(blocks[index]->inputs().empty());
            EXPECT_TRUE(blocks[index]->outputs().empty());
            EXPECT_EQ(blocks[index]->item(), item.item);
        }
        if (blocks.size() >= 2) {
            EXPECT_EQ(blocks[0]->position(), QPointF(10, 10));
            EXPECT_EQ(blocks[1]->endPointType(), VPEndPointType::Default);
            EXPECT_EQ(blocks[1]->position(), QPointF(750, 10));
        }
        if (blocks.size() == 3) {
            EXPECT_EQ(blocks[2]->endPointType(), VPEndPointType::Background);
            EXPECT_EQ(blocks[2]->position(), QPointF(750, 140));
        }
        EXPECT_EQ(item.item->size(), item.size);
        EXPECT_FALSE(item.item->selected());
    }
}

TEST(ReportItem, StoredBaseKeysAreCheckedOrFallBack)
{
    const struct {
        const char* text;
        bool read;
        int formatter;
    } cases[] = {
        { R"({"type": 0, "x": 1, "y": 2, "width": 3, "height": 4, "valueFormatter": 7})", true, 7 },
        { R"({"type": 0, "x": 1, "y": 2, "width": 3, "height": 4, "valueFormatter": 12})", true, 0 },
        { R"({"type": 0, "x": 1, "y": 2, "width": 3, "height": 4, "valueFormatter": "3"})", true, 0 },
        { R"({"type": 0, "x": 1, "y": 2, "width": 3, "height": 4})", true, 0 },
        { R"({"type": 0, "x": 1, "y": 2, "width": 3})", false, 0 },
        { R"({"type": 4, "x": 1, "y": 2, "width": 3, "height": 4})", false, 0 },
        { R"({"type": 0.5, "x": 1, "y": 2, "width": 3, "height": 4})", false, 0 },
        { R"({"type": 0, "x": "1", "y": 2, "width": 3, "height": 4})", false, 0 },
        { R"({"type": 1, "x": 1, "y": 2, "width": 3, "height": 4})", false, 0 }, // a chart needs its type
    };
    // A bad value formatter falls back to 0, but a frame key or type that is missing or of the
    // wrong kind makes the whole item unreadable: the text "1" is not taken as x, nor is 0.5 cut
    // to type 0.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        const auto read = ReportItemReader::read(jsonObject(item.text));
        ASSERT_EQ(read != nullptr, item.read);
        if (!read)
            continue;
        EXPECT_EQ(static_cast<int>(read->valueFormatter()), item.formatter);
        EXPECT_EQ(read->frame(), QRectF(1, 2, 3, 4));
        // A stored item without "vpBlocks" has no graph, not the default one.
        EXPECT_TRUE(read->vpBlocks().empty());
    }
}

TEST(ReportItem, WritesNonFiniteFramesAsZero)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    // JSON has no NaN or infinity, so these are written as 0. The negative width is finite and
    // keeps its amount, -40 becoming 40.
    label->setPosition(QPointF(std::nan(""), 5));
    label->setSize(QSizeF(-40, std::numeric_limits<double>::infinity()));
    const QJsonObject stored = label->dictionary();
    EXPECT_EQ(stored.value("x"), QJsonValue(0));
    EXPECT_EQ(stored.value("y"), QJsonValue(5));
    EXPECT_EQ(stored.value("width"), QJsonValue(40));
    EXPECT_EQ(stored.value("height"), QJsonValue(0));
    EXPECT_EQ(stored.value("vpBlocks").toArray().size(), 3);

    auto selector = ReportItemVariableSelector::create();
    // A selector takes part in no graph: blocks given to it are discarded, and the key is written
    // as an empty list.
    selector->setVpBlocks(label->vpBlocks());
    EXPECT_TRUE(selector->vpBlocks().empty());
    EXPECT_EQ(selector->dictionary().value("vpBlocks"), QJsonValue(QJsonArray()));
    EXPECT_FALSE(selector->dictionary().contains("variableName"));
}

TEST(ReportItem, BlockLinksComeBackOnlyWhenBothEndsRecordThem)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    const auto blocks = label->vpBlocks();
    auto filter = std::make_shared<ReportItemVPBlock>(label, VPType::Highlights, std::nullopt);
    // The colour is a QColor in the parameters and has to survive the way through JSON, as checked
    // below.
    filter->setParams(
        { { QStringLiteral("name"), QStringLiteral("Shot [Team]") }, { QStringLiteral("color"), QColor(255, 0, 16) } });
    blocks[0]->setOutputs({ filter });
    filter->setInputs({ blocks[0] });
    filter->setOutputs({ blocks[1] });
    blocks[1]->setInputs({ filter });
    // The list's order is kept on storing and fixes the indices used below: 0 is the timeline, 1
    // the filter, 2 and 3 the end points.
    label->setVpBlocks({ blocks[0], filter, blocks[1], blocks[2] });

    QJsonObject stored = label->dictionary();
    const auto read = ReportItemLabel::fromDictionary(stored);
    ASSERT_NE(read, nullptr);
    const auto& again = read->vpBlocks();
    ASSERT_EQ(again.size(), 4u);
    for (std::size_t index = 0; index < again.size(); ++index)
        EXPECT_EQ(again[index]->uuid(), label->vpBlocks()[index]->uuid());
    ASSERT_EQ(again[1]->inputs().size(), 1u);
    EXPECT_EQ(again[1]->inputs()[0], again[0]);
    ASSERT_EQ(again[1]->outputs().size(), 1u);
    EXPECT_EQ(again[1]->outputs()[0], again[2]);
    EXPECT_EQ(again[1]->params().value("color").value<QColor>(), QColor(255, 0, 16));
    // Follows the links onward: from the timeline block it reaches the filter and, through it, the
    // end point.
    EXPECT_EQ(ReportItemVPBlock::allOutputs({ again[0] }).size(), 2u);

    // The end point forgets its input: the link is dropped at both ends.
    QJsonArray list = stored.value("vpBlocks").toArray();
    QJsonObject endPoint = list[2].toObject();
    endPoint.insert("inputs", QJsonArray());
    // toObject and toArray give copies, so the changed block has to go back into the list and the
    // list into the dictionary.
    list[2] = endPoint;
    stored.insert("vpBlocks", list);
    const auto oneSided = ReportItemLabel::fromDictionary(stored);
    ASSERT_NE(oneSided, nullptr);
    // The output recorded by the filter has no counterpart any more and is dropped; the link from
    // the timeline is still recorded at both ends and stays.
    EXPECT_TRUE(oneSided->vpBlocks()[1]->outputs().empty());
    EXPECT_EQ(oneSided->vpBlocks()[1]->inputs().size(), 1u);
}

TEST(ReportItem, PasteboardRoundTripKeepsTheKindAndComesBackUnselected)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::TriangleLeft);
    label->setRotation(0.5);
    label->setStringValue(QStringLiteral("Goals"));
    label->setBackgroundColor(QColor(0, 255, 0, 64));
    label->setValueFormatter(ReportValueFormatterType::Percentage);
    auto chart = ReportItemChart::create(ReportItemChartType::HorizontalBar);
    auto options = chart->options();
    options.pieHoleRadius = 20;
    options.barStacked = true;
    // The options were changed in a copy, so they take effect only with this call.
    chart->setOptions(options);
    auto image = ReportItemImage::create();
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    image->setImage(picture);
    auto selector = ReportItemVariableSelector::create();
    selector->setVariableName(QStringLiteral("Team"));
    selector->setCustomValues({ "Home", "Away" });
    const auto report = reportWith({ label, chart, image, selector });
    // Selects the originals, so that an unselected copy shows the selection is not carried over.
    report->selectAll();

    for (const auto& item : report->reportItems()) {
        SCOPED_TRACE(static_cast<int>(item->type()));
        QMimeData mime;
        ReportItemArchive::write(mime, { item });
        ASSERT_TRUE(mime.hasFormat("com.quorlane.reportItem"));
        const auto items = ReportItemArchive::items(mime);
        ASSERT_EQ(items.size(), 1u);
        const auto& pasted = items.front();
        EXPECT_EQ(pasted->type(), item->type());
        EXPECT_FALSE(pasted->selected());
        // A pasted item belongs to no report until it is added to one.
        EXPECT_EQ(pasted->report(), nullptr);
        // Comparing the stored forms covers in one step what each kind keeps, including the graph
        // with its uuids.
        EXPECT_EQ(pasted->dictionary(), item->dictionary());
    }
    // Equal texts alone do not show that a picture can be read, so the image is unpacked once more
    // and its size checked.
    const auto pastedImage
        = std::dynamic_pointer_cast<ReportItemImage>(ReportItemArchive::item(ReportItemArchive::archivedData(image)));
    ASSERT_NE(pastedImage, nullptr);
    ASSERT_TRUE(pastedImage->image().has_value());
    EXPECT_EQ(pastedImage->image()->size(), QSize(4, 3));
    // Damaged or foreign data is no item.
    EXPECT_EQ(ReportItemArchive::item(QByteArray("bplist00 nothing")), nullptr);
}
