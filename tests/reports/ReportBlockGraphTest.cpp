// Block graphs of report items: the blocks' stored form, the resolved parameters, the re-linking of a stored graph,
// the connection rule, and the undoable edits with their observation.

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportTimeline.h"
#include "scheme/HighlightVariable.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Upper case and without braces, the form in which blocks store their uuid. The tests compare
// these as plain text, so the letter case matters.
const char* const uuidA = "6F1C3B52-1D5E-4C7A-9F00-000000000001";
const char* const uuidB = "6F1C3B52-1D5E-4C7A-9F00-000000000002";
const char* const uuidC = "6F1C3B52-1D5E-4C7A-9F00-000000000003";

// A complete stored block that reads without complaint; the tests then spoil or replace single
// entries. Inputs and outputs are lists of uuid texts, and a link needs an entry at both of its
// ends.
QJsonObject storedBlock(const char* uuid, const char* type, QJsonArray inputs = {}, QJsonArray outputs = {})
{
    return QJsonObject { { "x", 10 }, { "y", 20 }, { "width", 150 }, { "height", 100 }, { "uuid", uuid },
        { "type", type }, { "inputs", inputs }, { "outputs", outputs } };
}

std::shared_ptr<ReportItem> itemWithStoredBlocks(const QJsonArray& blocks)
{
    // The dictionary of a real label supplies everything but the blocks, so what the read item
    // holds depends only on the blocks passed in.
    QJsonObject stored = emptyLabel()->dictionary();
    stored.insert("vpBlocks", blocks);
    return ReportItemLabel::fromDictionary(stored);
}

} // namespace

TEST(ReportItemVPBlock, StoredDictionariesReadAsTheyAreStored)
{
    const auto item = emptyLabel();
    // One change to a good dictionary and what reading makes of it. The end point type is compared
    // only when the block reads at all.
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
        bool reads;
        std::optional<VPEndPointType> endPointType;
    };
    // Two kinds of damage are told apart. A missing or mistyped frame value, uuid or kind makes
    // the whole block unreadable, while a bad end point type or bad params only fall back to a
    // default.
    const std::vector<Case> cases {
        { "complete", [](QJsonObject&) {}, true, std::nullopt },
        { "no width", [](QJsonObject& d) { d.remove("width"); }, false, std::nullopt },
        { "a text for x", [](QJsonObject& d) { d["x"] = "10"; }, false, std::nullopt },
        { "no uuid", [](QJsonObject& d) { d.remove("uuid"); }, false, std::nullopt },
        { "a uuid that is none", [](QJsonObject& d) { d["uuid"] = "nope"; }, false, std::nullopt },
        { "a kind in other letter case", [](QJsonObject& d) { d["type"] = "highlights"; }, false, std::nullopt },
        { "an empty kind", [](QJsonObject& d) { d["type"] = ""; }, false, std::nullopt },
        { "Background off an end point", [](QJsonObject& d) { d["endPointType"] = "Background"; }, true, std::nullopt },
        { "end point, Background",
            [](QJsonObject& d) {
                d["type"] = "EndPoint";
                d["endPointType"] = "Background";
            },
            true, VPEndPointType::Background },
        { "end point, background",
            [](QJsonObject& d) {
                d["type"] = "EndPoint";
                // Letter case counts here as it does for the kind, but with a milder outcome: the
                // unknown text gives Default and the block still reads.
                d["endPointType"] = "background";
            },
            true, VPEndPointType::Default },
        { "end point, a number",
            [](QJsonObject& d) {
                d["type"] = "EndPoint";
                d["endPointType"] = 1;
            },
            true, VPEndPointType::Default },
        { "params not a dictionary", [](QJsonObject& d) { d["params"] = QJsonArray { 1 }; }, true, std::nullopt },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        QJsonObject stored = storedBlock(uuidA, "Highlights");
        // The width has to be present, as the "no width" case shows, but its value isn't taken
        // over: 300 is stored and the block still measures 150 by 100.
        stored["width"] = 300;
        one.change(stored);
        const auto block = ReportItemVPBlock::fromDictionary(stored, item);
        // Compares success with the expectation first, so that the checks below run only on a
        // block that was read.
        ASSERT_EQ(block != nullptr, one.reads);
        if (!block)
            continue;
        EXPECT_EQ(block->endPointType(), one.endPointType);
        EXPECT_EQ(block->size(), QSizeF(150, 100));
        EXPECT_EQ(block->uuidString(), QString::fromLatin1(uuidA));
        EXPECT_TRUE(block->inputs().empty());
        EXPECT_TRUE(block->params().isEmpty());
    }
}

TEST(ReportItemVPBlock, ColoursAreStoredAsHexAndOnlyColorComesBack)
{
    const auto item = emptyLabel();
    // Two colours under different keys and a text with a variable. Stored, both colours become
    // hex, such as 255, 128, 0 to FF8000; on reading, the key alone decides which text turns into
    // a colour again.
    const auto block = addBlock(item, VPType::Color,
        { { "color", QColor(255, 128, 0) }, { "other", QColor(0, 0, 255) }, { "name", "[Team]" } });
    const QJsonObject stored = block->dictionary();
    const QJsonObject params = stored.value("params").toObject();
    EXPECT_EQ(params.value("color").toString(), "FF8000");
    EXPECT_EQ(params.value("other").toString(), "0000FF");
    EXPECT_EQ(stored.value("uuid").toString(), block->uuid().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(stored.contains("endPointType"));

    const auto read = ReportItemVPBlock::fromDictionary(stored, item);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->params().value("color").value<QColor>(), QColor(255, 128, 0));
    // Nothing in the stored text says that it was a colour, so under any key but "color" it stays
    // a string.
    EXPECT_EQ(read->params().value("other").typeId(), QMetaType::QString);
    EXPECT_EQ(read->params().value("name").toString(), "[Team]");

    QJsonObject notHex = stored;
    // A text under "color" that can't be read as a colour is kept as it stands, neither dropped
    // nor turned into an invalid QColor.
    notHex["params"] = QJsonObject { { "color", "not a colour" } };
    EXPECT_EQ(ReportItemVPBlock::fromDictionary(notHex, item)->params().value("color").toString(), "not a colour");
}

TEST(ReportItemVPBlock, ResolvedParametersPutInTheReportsVariables)
{
    // The replacement has three states: absent, empty and filled. Absent leaves [Team] standing,
    // filled replaces it, and empty erases it in a report of one project but leaves it standing in
    // one of several.
    struct Case {
        const char* what;
        std::optional<QString> replacement;
        bool multiProject;
        QString label;
        QString name;
    };
    const std::vector<Case> cases {
        { "a replacement", QStringLiteral("Home"), false, "Shots Home", "Home attack" },
        { "empty, one project", QStringLiteral(""), false, "Shots ", " attack" },
        { "empty, several projects", QStringLiteral(""), true, "Shots [Team]", "[Team] attack" },
        { "a replacement, several projects", QStringLiteral("Home"), true, "Shots Home", "Home attack" },
        { "none", std::nullopt, false, "Shots [Team]", "[Team] attack" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // A fresh item and report for each case, so that no variable or project setting carries
        // over from the one before.
        const auto item = emptyLabel();
        const auto report = reportWith({ item });
        report->setMultiProjectReport(one.multiProject);
        // Makes the variable known without a replacement, which is the state the "none" case is
        // left in.
        report->setVariable("Team", std::nullopt);
        if (one.replacement)
            report->setVariable("Team", one.replacement);
        const auto block = addBlock(item, VPType::Label,
            { { "label", "Shots [Team]" }, { "name", "[Team] attack" }, { "other", "[Team]" }, { "number", 3 } });
        // Only "label" and "name" are resolved. The same [Team] under "other" stays, and the
        // number passes through unchanged.
        const QVariantMap resolved = block->resolvedParams();
        EXPECT_EQ(resolved.value("label").toString(), one.label);
        EXPECT_EQ(resolved.value("name").toString(), one.name);
        EXPECT_EQ(resolved.value("other").toString(), "[Team]");
        EXPECT_EQ(resolved.value("number").toInt(), 3);
    }
    // Without a report nothing is put in.
    const auto alone = addBlock(emptyLabel(), VPType::Label, { { "label", "Shots [Team]" } });
    EXPECT_EQ(alone->resolvedParams().value("label").toString(), "Shots [Team]");
}

TEST(ReportItem, StoredLinksComeBackWhenBothEndsAndTheKindsAllowThem)
{
    const QString a = QString::fromLatin1(uuidA), b = QString::fromLatin1(uuidB), c = QString::fromLatin1(uuidC);
    struct Case {
        const char* what;
        QJsonArray blocks;
        // For each read block: how many inputs and outputs it kept.
        std::vector<std::pair<std::size_t, std::size_t>> links;
    };
    // The pairs count only blocks that could be read. In "a broken block between" the middle entry
    // has no frame, so three stored blocks give two pairs, and the links to it vanish while the
    // one from the first to the third stays. In the loop, A to B and B to C are accepted in turn;
    // C to B would lead back to B, so C ends with one input and no output.
    const std::vector<Case> cases {
        { "both ends", { storedBlock(uuidA, "Timeline", {}, { b }), storedBlock(uuidB, "Highlights", { a }) },
            { { 0, 1 }, { 1, 0 } } },
        { "one end only", { storedBlock(uuidA, "Timeline", {}, { b }), storedBlock(uuidB, "Highlights") },
            { { 0, 0 }, { 0, 0 } } },
        { "lower-case link texts",
            { storedBlock(uuidA, "Timeline", {}, { b.toLower() }), storedBlock(uuidB, "Highlights", { a.toLower() }) },
            { { 0, 0 }, { 0, 0 } } },
        { "a Number's inputs and an end point's outputs",
            { storedBlock(uuidA, "EndPoint", {}, { b }), storedBlock(uuidB, "Number", { a }) },
            { { 0, 0 }, { 0, 0 } } },
        { "a broken block between",
            { storedBlock(uuidA, "Timeline", {}, { b, c }), QJsonObject { { "uuid", b }, { "type", "Label" } },
                storedBlock(uuidC, "EndPoint", { a, b }) },
            { { 0, 1 }, { 1, 0 } } },
        { "the same link listed twice",
            { storedBlock(uuidA, "Timeline", {}, { b, b }), storedBlock(uuidB, "EndPoint", { a, a }) },
            { { 0, 1 }, { 1, 0 } } },
        // A loop: the link that closes it goes, the rest stays.
        { "a two-block loop",
            { storedBlock(uuidA, "Timeline", {}, { b }), storedBlock(uuidB, "Label", { a, c }, { c }),
                storedBlock(uuidC, "Opacity", { b }, { b }) },
            { { 0, 1 }, { 1, 1 }, { 1, 0 } } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto item = itemWithStoredBlocks(one.blocks);
        ASSERT_TRUE(item);
        // Settles the count before the loop indexes the blocks, and checks that unreadable ones
        // were left out.
        ASSERT_EQ(item->vpBlocks().size(), one.links.size());
        for (std::size_t index = 0; index < one.links.size(); ++index) {
            SCOPED_TRACE(index);
            const auto& block = item->vpBlocks()[index];
            EXPECT_EQ(block->inputs().size(), one.links[index].first);
            EXPECT_EQ(block->outputs().size(), one.links[index].second);
            for (const auto& output : block->outputs()) {
                const auto inputs = output->inputs();
                // Counts alone could hide a one-sided link. Each output must name this block among
                // its inputs, and exactly once, even where the stored lists held it twice.
                EXPECT_EQ(std::count(inputs.begin(), inputs.end(), block), 1);
            }
        }
    }
}

TEST(ReportItemVPBlock, ConnectionsAreRefusedInOrder)
{
    const auto item = emptyLabel();
    const auto timeline = addBlock(item, VPType::Timeline);
    const auto highlights = addBlock(item, VPType::Highlights);
    const auto label = addBlock(item, VPType::Label);
    const auto percentage = addBlock(item, VPType::Percentage);
    const auto conditional = addBlock(item, VPType::Conditional);
    const auto combine = addBlock(item, VPType::Combine);
    const auto number = addBlock(item, VPType::Number);
    const auto end = addBlock(item, VPType::EndPoint);
    const auto other = addBlock(item, VPType::Highlights);
    // Sets up Timeline to Highlights to Label to Conditional, with Percentage as a second branch
    // off Highlights. The cases below depend on these links for what counts as full, already
    // linked or upstream.
    link(timeline, highlights);
    link(highlights, label);
    link(highlights, percentage);
    link(label, conditional);
    struct Case {
        const char* what;
        std::shared_ptr<ReportItemVPBlock> from, to;
        bool replacing;
        bool allowed;
    };
    // The order of the cases matters, since one of them changes the graph for those after it. With
    // replacing set, the input in place doesn't count against the limit, so a full Conditional
    // accepts another source. "Upstream" cases would close a loop: Highlights feeds Label, and
    // through it Conditional, so neither may feed Highlights.
    const std::vector<Case> cases {
        { "from an end point", end, label, false, false },
        { "into the Timeline block", highlights, timeline, false, false },
        { "into a Number block", highlights, number, false, false },
        { "to itself", label, label, false, false },
        { "a Number into a Combine", number, combine, false, true },
        { "a Number into anything else", number, end, false, false },
        { "Percentage's second input", label, percentage, false, true },
        { "Percentage's third input", label, percentage, false, false },
        { "a Conditional's second input", other, conditional, false, false },
        { "a Conditional's input, replacing", other, conditional, true, true },
        { "twice", highlights, label, false, false },
        { "upstream", label, highlights, false, false },
        { "upstream of upstream", conditional, highlights, false, false },
        { "into a free block", conditional, end, false, true },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        EXPECT_EQ(ReportItemVPBlock::canConnect(*one.from, *one.to, one.replacing), one.allowed);
        // canConnect only answers and links nothing. The link is made here so that the next case
        // meets a Percentage that already holds Highlights and Label, its limit of two.
        if (std::string(one.what) == "Percentage's second input")
            link(one.from, one.to);
    }
}

TEST(ReportItemVPBlock, ConnectorLinesNumberTheInputsOfCombinesAndEndPoints)
{
    const auto item = emptyLabel();
    const auto timeline = addBlock(item, VPType::Timeline);
    const auto first = addBlock(item, VPType::Highlights);
    const auto second = addBlock(item, VPType::Highlights);
    const auto combine = addBlock(item, VPType::Combine);
    const auto number = addBlock(item, VPType::Number);
    const auto end = addBlock(item, VPType::EndPoint);
    // The positions give round numbers for the line. With blocks of 150 by 100, the right edge of
    // the second one is at x = 100 + 150 = 250 and its middle at y = 200 + 50 = 250.
    second->setPosition(QPointF(100, 200));
    combine->setPosition(QPointF(400, 0));
    link(first, combine);
    link(second, combine);

    const auto line = ReportItemVPBlockLine::make(second, combine);
    ASSERT_TRUE(line);
    // Counted from 0 in the order of the Combine's inputs: the first Highlights has 0, the second
    // 1.
    EXPECT_EQ(line->index, 1);
    EXPECT_EQ(line->startPoint, QPointF(250, 250));
    EXPECT_EQ(line->endPoint, QPointF(400, 50));
    // Halfway between the ends: (250 + 400) / 2 = 325 and (250 + 50) / 2 = 150.
    EXPECT_EQ(line->centerPoint, QPointF(325, 150));
    // A line can be made for two blocks that aren't linked. Its index stays empty because a
    // Highlights block doesn't number its inputs.
    EXPECT_EQ(ReportItemVPBlockLine::make(timeline, first)->index, std::nullopt);
    // No line comes out of an end point or goes into a Timeline or Number block, the same pairs
    // that canConnect refuses.
    EXPECT_FALSE(ReportItemVPBlockLine::make(end, first));
    EXPECT_FALSE(ReportItemVPBlockLine::make(first, timeline));
    EXPECT_FALSE(ReportItemVPBlockLine::make(first, number));
    EXPECT_FALSE(number->inputConnectorRect());
    // A square of 12 centred on the point where the line ends: 400 - 6 = 394 and 50 - 6 = 44.
    EXPECT_EQ(combine->inputConnectorRect(), QRectF(394, 44, 12, 12));
}

TEST(ReportItemVPBlock, PresentationFollowsTheKind)
{
    const auto label = emptyLabel();
    EXPECT_EQ(addBlock(label, VPType::Combine)->displayName(), "Calculate");
    // An empty limit is not the same as 0: a Combine sets no bound on its inputs, while a Number
    // takes none.
    EXPECT_EQ(addBlock(label, VPType::Combine)->inputLimit(), std::nullopt);
    EXPECT_EQ(addBlock(label, VPType::Percentage)->inputLimit(), 2);
    EXPECT_EQ(addBlock(label, VPType::Number)->inputLimit(), 0);
    EXPECT_EQ(addBlock(label, VPType::EndPoint, {}, VPEndPointType::Background)->displayName(), "Background end point");
    EXPECT_EQ(addBlock(label, VPType::EndPoint, {}, VPEndPointType::Default)->iconName(), "textformat.abc");
    // Built directly to get an end point without a type, which a label item has no name for.
    EXPECT_EQ(std::make_shared<ReportItemVPBlock>(label, VPType::EndPoint, std::nullopt)->displayName(), "Unknown");
    const auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    // In a chart the end point type is passed over: despite Background, the name is the plain one
    // and the icon follows the kind of chart.
    const auto chartEnd = std::make_shared<ReportItemVPBlock>(chart, VPType::EndPoint, VPEndPointType::Background);
    EXPECT_EQ(chartEnd->displayName(), "End point");
    EXPECT_EQ(chartEnd->iconName(), "chart.pie");
}

namespace {

// A report of a document (so edits record undo) holding one label without blocks.
struct DocumentGraph {
    // Runs after both members are built, so the item exists although it is declared below the
    // document.
    DocumentGraph() { document.report()->appendItem(item); }
    UndoManager& undo() { return *document.undoManager(); }

    ReportDocument document;
    std::shared_ptr<ReportItemLabel> item = emptyLabel();
};

} // namespace

TEST(ReportItemVPBlock, RemovingABlockRewiresItsNeighboursInOneUndoStep)
{
    DocumentGraph graph;
    // Setting up with addBlock and link leaves no undo step behind; the canUndo check below relies
    // on that.
    const auto timeline = addBlock(graph.item, VPType::Timeline);
    const auto removed = addBlock(graph.item, VPType::Highlights);
    const auto first = addBlock(graph.item, VPType::EndPoint);
    const auto second = addBlock(graph.item, VPType::Label);
    link(timeline, removed);
    link(removed, first);
    link(removed, second);

    removed->removeWithUndo();
    // Counts the mentions of the removed block in both directions, as a leftover on either side
    // would keep a half link.
    const auto refersToRemoved = [&removed](const std::shared_ptr<ReportItemVPBlock>& block) {
        const auto inputs = block->inputs(), outputs = block->outputs();
        return std::count(inputs.begin(), inputs.end(), removed) + std::count(outputs.begin(), outputs.end(), removed);
    };
    EXPECT_EQ(graph.item->vpBlocks().size(), 3u);
    for (const auto& block : { timeline, first, second })
        EXPECT_EQ(refersToRemoved(block), 0);
    EXPECT_EQ(graph.undo().undoActionName(), localized("remove VP block", "Remove VP block"));

    ASSERT_TRUE(graph.undo().undo());
    // A single undo used up the stack, so taking out the block and changing its neighbours' links
    // were one step.
    EXPECT_FALSE(graph.undo().canUndo());
    ASSERT_EQ(graph.item->vpBlocks().size(), 4u);
    // The block returns to its old place, index 1, not to the end of the list, and as the same
    // object.
    EXPECT_EQ(graph.item->vpBlocks()[1], removed);
    EXPECT_EQ(timeline->outputs(), ReportItemVPBlock::BlockList { removed });
    EXPECT_EQ(first->inputs(), ReportItemVPBlock::BlockList { removed });
    EXPECT_EQ(second->inputs(), ReportItemVPBlock::BlockList { removed });
    // The order of the outputs has to come back too, not just their presence.
    EXPECT_EQ(removed->outputs(), (ReportItemVPBlock::BlockList { first, second }));

    ASSERT_TRUE(graph.undo().redo());
    EXPECT_EQ(graph.item->vpBlocks().size(), 3u);
    // The counts can't be negative, so a sum of 0 means that none of the three blocks refers to
    // the removed one.
    EXPECT_EQ(refersToRemoved(first) + refersToRemoved(second) + refersToRemoved(timeline), 0);
}

TEST(ReportItemVPBlock, ParameterAndLinkEditsUndoRedoAndUndoAgain)
{
    DocumentGraph graph;
    const auto timeline = addBlock(graph.item, VPType::Timeline);
    const auto block = addBlock(graph.item, VPType::Highlights, named("Goal"));
    const QVariantMap before = block->params();
    const QVariantMap after = named("Shot");
    // The edit gets both the old and the new parameters, and undo and redo switch between these
    // two.
    graph.item->setBlockParams(block, before, after, false);
    EXPECT_EQ(block->params(), after);
    EXPECT_EQ(graph.undo().undoActionName(), "VP block change params");
    // The second round shows that an undo or redo leaves a working step for the opposite
    // direction, which a single round would not prove.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(graph.undo().undo());
        EXPECT_EQ(block->params(), before);
        EXPECT_EQ(graph.undo().redoActionName(), "VP block change params");
        ASSERT_TRUE(graph.undo().redo());
        EXPECT_EQ(block->params(), after);
    }

    // A link is held at both ends, so it takes two edits: the inputs of the target and the outputs
    // of the source.
    graph.item->setBlockInputs(block, {}, { timeline }, false);
    graph.item->setBlockOutputs(timeline, {}, { block }, false);
    // The two edits make one step, as they came in one turn of the event loop.
    EXPECT_EQ(graph.undo().undoActionName(), "VP block change outputs");
    ASSERT_TRUE(graph.undo().undo());
    EXPECT_TRUE(block->inputs().empty());
    EXPECT_TRUE(timeline->outputs().empty());
    ASSERT_TRUE(graph.undo().redo());
    EXPECT_EQ(block->inputs(), ReportItemVPBlock::BlockList { timeline });
    EXPECT_EQ(timeline->outputs(), ReportItemVPBlock::BlockList { block });
    // Takes the link out again, to check that the joint step can also be undone after a redo.
    ASSERT_TRUE(graph.undo().undo());
    EXPECT_TRUE(block->inputs().empty());

    // The old position is handed in along with the new one, and undo goes back to it.
    graph.item->setBlockPosition(block, false, QPointF(0, 0), QPointF(40, 50));
    EXPECT_EQ(block->position(), QPointF(40, 50));
    ASSERT_TRUE(graph.undo().undo());
    EXPECT_EQ(block->position(), QPointF(0, 0));
    ASSERT_TRUE(graph.undo().redo());
    EXPECT_EQ(block->position(), QPointF(40, 50));
}

TEST(ReportItemVPBlock, AddedBlocksComeAndGoWithUndo)
{
    DocumentGraph graph;
    const auto kept = addBlock(graph.item, VPType::Timeline);
    // Built by hand and added through the item, since this way of adding records an undo step with
    // the given name.
    const auto added = std::make_shared<ReportItemVPBlock>(graph.item, VPType::Label, std::nullopt);
    graph.item->addBlock(added, "Add VP Block");
    EXPECT_EQ(graph.item->vpBlocks(), (ReportItemVPBlock::BlockList { kept, added }));
    // The block is observed once it has been added, although the item was never selected.
    EXPECT_TRUE(added->hasObservers());
    ASSERT_TRUE(graph.undo().undo());
    EXPECT_EQ(graph.item->vpBlocks(), ReportItemVPBlock::BlockList { kept });
    ASSERT_TRUE(graph.undo().redo());
    EXPECT_EQ(graph.item->vpBlocks(), (ReportItemVPBlock::BlockList { kept, added }));

    // A copy of another item's graph keeps its uuids and links.
    const auto source = emptyLabel();
    // The source item belongs to no document; its two linked blocks are the graph to be copied.
    const auto from = addBlock(source, VPType::Timeline);
    const auto to = addBlock(source, VPType::EndPoint);
    link(from, to);
    graph.item->replaceBlocks(*source, "Copy VP Blocks");
    ASSERT_EQ(graph.item->vpBlocks().size(), 2u);
    EXPECT_EQ(graph.item->vpBlocks()[0]->uuid(), from->uuid());
    // Same uuid but another object: the blocks are copied, not shared with the source item.
    EXPECT_NE(graph.item->vpBlocks()[0], from);
    // The link must lead to the copied Timeline. One to the source's block would tie the two
    // graphs together.
    EXPECT_EQ(graph.item->vpBlocks()[1]->inputs(), ReportItemVPBlock::BlockList { graph.item->vpBlocks()[0] });
    ASSERT_TRUE(graph.undo().undo());
    // The lists compare pointers, so undo has to bring back the very blocks that were replaced, in
    // their order.
    EXPECT_EQ(graph.item->vpBlocks(), (ReportItemVPBlock::BlockList { kept, added }));
}

TEST(ReportItemVPBlock, ASelectedItemsBlocksObserveThemselves)
{
    DocumentGraph graph;
    const auto report = graph.document.report();
    auto timeline = Timeline::create(nullptr);
    addRow(*timeline, "Goal", spaced(3));
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    const auto start = addBlock(graph.item, VPType::Timeline);
    // Starts on "Shot", a row the timeline doesn't have, and is set to "Goal" while the item is
    // still unselected.
    const auto filter = addBlock(graph.item, VPType::Highlights, named("Shot"));
    const auto end = addBlock(graph.item, VPType::EndPoint);
    link(start, filter);
    link(filter, end);

    // Unselected, edits only edit.
    const qint64 counted = report->changeCounter();
    // The label holds a variable, yet the report doesn't learn of it as long as nothing observes
    // the block.
    filter->setParams({ { "name", "Goal" }, { "label", "[Opponent] goals" } });
    EXPECT_EQ(report->changeCounter(), counted);
    EXPECT_TRUE(report->variables().empty());

    graph.item->setSelected(true);
    // The result doesn't come with the selection itself, so the test waits for it. The 3 below
    // counts the three Goals, which shows that the edit made before selecting is used.
    ASSERT_TRUE(waitUntil([&] { return graph.item->vpEndPointData().has_value(); }));
    EXPECT_EQ(graph.item->vpEndPointData()->front()->data.front()->value, 3);
    // One call changes two parameters but counts as one change. The name now matches no row, so
    // the figure falls from 3 to 0.
    filter->setParams({ { "name", "[Side] goals" }, { "label", "[Opponent] goals" } });
    EXPECT_EQ(report->changeCounter(), counted + 1);
    ASSERT_EQ(report->variables().size(), 2u);
    // The variable of "name" comes before that of "label". QVariantMap sorts its keys the other
    // way round, so this order isn't the map's.
    EXPECT_EQ(report->variables()[0]->name(), "Side");
    EXPECT_EQ(report->variables()[1]->name(), "Opponent");
    // The earlier result is still there until the new one arrives, so the test waits for the value
    // and not just for a result.
    ASSERT_TRUE(waitUntil([&] { return graph.item->vpEndPointData()->front()->data.front()->value == 0; }));

    // Link edits are observed like parameters: cutting the end point off adds one more change.
    end->setInputs({});
    EXPECT_EQ(report->changeCounter(), counted + 2);
    // Deselecting ends the observation, so the link set next leaves the counter where it was.
    graph.item->setSelected(false);
    end->setInputs({ filter });
    EXPECT_EQ(report->changeCounter(), counted + 2);
}
