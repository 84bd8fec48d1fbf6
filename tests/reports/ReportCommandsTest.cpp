// The designer's edits of a report with the document's real undo manager: the arrow-key nudge, copying one item's
// blocks into others, removing a chart, and the document's clipboard and add-item commands.
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemArchive.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "services/ImageExtensions.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;

// Fixture around a fresh document, so its undo stack starts empty and a later `canUndo()` counts
// just the steps of the command under test. `report()` and `undo()` dereference what the document
// hands out without a check, which is why nothing calls them once a test has closed the document.
struct Commanded {
    ReportDocument document;
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Closes the step the event loop would close.
    static void endStep() { QCoreApplication::processEvents(); }
    // Appends straight to the report rather than through a document command. No undo step results,
    // so the tests can set up items freely and still expect an empty stack.
    std::shared_ptr<ReportItemLabel> add(QRectF frame, bool selected = false)
    {
        return appendLabel(report(), frame, selected);
    }
};

// Encodes a one-colour picture of the given size. The fill matters because a new QImage has
// uninitialised pixels. If encoding fails the result is empty, and the test that pastes it then
// stops at its check for an image item.
QByteArray pngOf(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    return pngData(picture).value_or(QByteArray());
}

// Uuids in block order, so comparing two results also catches blocks that were merely reordered.
std::vector<QUuid> uuidsOf(const ReportItem& item)
{
    std::vector<QUuid> uuids;
    for (const auto& block : item.vpBlocks())
        uuids.push_back(block->uuid());
    return uuids;
}

// Each block's uuid with the uuids of its outputs.
std::vector<std::pair<QUuid, std::vector<QUuid>>> linksOf(const ReportItem& item)
{
    // A vector of pairs instead of a map keeps the order of blocks and of their outputs, so an
    // equality check covers identity, links and order at once.
    std::vector<std::pair<QUuid, std::vector<QUuid>>> links;
    for (const auto& block : item.vpBlocks()) {
        std::vector<QUuid> outputs;
        for (const auto& output : block->outputs())
            outputs.push_back(output->uuid());
        links.emplace_back(block->uuid(), outputs);
    }
    return links;
}

TEST(ReportCommands, ArrowsNudgeTheSelectionByOnePointAsOneStep)
{
    // Expected positions of an item that starts at (20, 20). The y axis points down, so up turns
    // 20 into 19 and down turns it into 21.
    const std::pair<Direction, QPointF> cases[] = {
        { Direction::up, { 20, 19 } },
        { Direction::down, { 20, 21 } },
        { Direction::left, { 19, 20 } },
        { Direction::right, { 21, 20 } },
    };
    for (const auto& [direction, expected] : cases) {
        // A new document for each direction keeps the stack to a single command. Otherwise the
        // last check of the loop could not tell one step from several.
        Commanded commanded;
        auto a = commanded.add(QRectF(20, 20, 50, 10), true);
        auto b = commanded.add(QRectF(120, 120, 50, 10), true);
        auto still = commanded.add(QRectF(300, 300, 50, 10));
        commanded.report().moveSelectedItems(direction);
        // The step stays open until the events are processed, so it has to be closed before its
        // name is read and it is undone.
        Commanded::endStep();
        EXPECT_EQ(a->position(), expected);
        // The second item starts 100 further along both axes, so the same table serves it: for up,
        // (20, 19) becomes (120, 119).
        EXPECT_EQ(b->position(), expected + QPointF(100, 100));
        EXPECT_EQ(still->position(), QPointF(300, 300));
        EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "move items");
        ASSERT_TRUE(commanded.undo().undo());
        EXPECT_EQ(a->position(), QPointF(20, 20));
        EXPECT_EQ(b->position(), QPointF(120, 120));
        EXPECT_FALSE(commanded.undo().canUndo()) << "one step for the whole selection";
    }
    Commanded unselected;
    auto item = unselected.add(QRectF(20, 20, 50, 10));
    // Read after the item is added, so the comparison below sees only what the move does. With
    // nothing selected, the move must not even mark the report as changed.
    const qint64 counted = unselected.report().changeCounter();
    unselected.report().moveSelectedItems(Direction::right);
    Commanded::endStep();
    EXPECT_EQ(item->position(), QPointF(20, 20));
    EXPECT_FALSE(unselected.undo().canUndo());
    EXPECT_EQ(unselected.report().changeCounter(), counted);
}

TEST(ReportCommands, CopiedBlocksKeepUuidsAndLinksAndUndoTakesThemBack)
{
    Commanded commanded;
    auto& report = commanded.report();
    auto source = commanded.add(QRectF(0, 0, 150, 25), true);
    auto target = commanded.add(QRectF(0, 100, 150, 25), true);
    auto other = commanded.add(QRectF(0, 200, 150, 25));
    // The source's graph gains a block between the timeline and the text end point.
    const auto timeline = source->vpBlocks().front();
    // Makes the source's graph differ from the one the target starts with. With two graphs of the
    // same shape, a copy that dropped a block or a link would be harder to notice.
    auto extra = addBlock(source, VPType::Highlights, named(QStringLiteral("Goal")));
    link(timeline, extra);
    // Snapshots taken before any copy. They hold plain uuids and not block pointers, so later
    // changes to the items cannot alter them.
    const auto sourceLinks = linksOf(*source);
    const auto targetBefore = uuidsOf(*target);
    const auto otherBefore = uuidsOf(*other);

    // Without a source nothing happens.
    report.copyVPBlocksToSelectedItems();
    Commanded::endStep();
    EXPECT_FALSE(commanded.undo().canUndo());

    report.setReportItemToCopy(source);
    report.copyVPBlocksToSelectedItems();
    Commanded::endStep();
    // Uuids are kept, not made anew, so after the copy the same uuid occurs in both items. A uuid
    // alone therefore does not single out a block within the report; the item is needed too.
    EXPECT_EQ(linksOf(*target), sourceLinks);
    EXPECT_EQ(linksOf(*source), sourceLinks) << "the source is left as it was";
    EXPECT_EQ(uuidsOf(*other), otherBefore) << "an unselected item is left alone";
    // Compares pointers. The uuids are equal by now, so only the addresses can show that the
    // target has blocks of its own.
    EXPECT_NE(target->vpBlocks().front(), source->vpBlocks().front()) << "copies, not the source's blocks";
    for (const auto& block : target->vpBlocks()) {
        // A copied block must point back to its new item. If it kept the source as its item, edits
        // made in the target would be credited to the wrong one.
        EXPECT_EQ(block->item().get(), target.get());
        EXPECT_TRUE(block->hasObservers()) << "the copies of a selected item follow their edits";
    }
    EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "Copy VP Blocks");
    ASSERT_TRUE(commanded.undo().undo());
    // Undo brings back the target's former blocks with their former uuids, and redo then installs
    // the copied graph again with its links intact.
    EXPECT_EQ(uuidsOf(*target), targetBefore);
    ASSERT_TRUE(commanded.undo().redo());
    EXPECT_EQ(linksOf(*target), sourceLinks);

    // With only the source selected nothing is copied, but its result is asked for again.
    target->setSelected(false);
    const quint64 version = source->resultVersion();
    const bool couldUndo = commanded.undo().canUndo();
    const QString lastStep = commanded.undo().undoActionName();
    report.copyVPBlocksToSelectedItems();
    Commanded::endStep();
    EXPECT_GT(source->resultVersion(), version);
    EXPECT_EQ(commanded.undo().canUndo(), couldUndo);
    EXPECT_EQ(commanded.undo().undoActionName(), lastStep);

    // The source is held weakly: once it is gone there is nothing to copy.
    report.removeItemWithUndo(QStringLiteral("remove item"), source);
    commanded.undo().removeAllActions();
    source.reset();
    EXPECT_EQ(report.reportItemToCopy(), nullptr);
}

TEST(ReportCommands, RemovedChartHidesItsViewsAndUndoPutsItBackInPlace)
{
    Commanded commanded;
    auto& report = commanded.report();
    // The items around the chart make its index matter: undo has to insert it at 1, between them,
    // and appending it at the end would fail the check.
    auto below = commanded.add(QRectF(0, 0, 50, 50));
    auto chart = ReportItemChart::create(ReportItemChartType::Bar);
    report.appendItem(chart);
    auto above = commanded.add(QRectF(0, 0, 50, 50));
    QWidget host;
    // The host owns the view as its Qt parent; the chart is merely told about it.
    auto* view = new QWidget(&host);
    chart->setView(ReportItemChartType::Bar, view);
    // A child widget reports itself visible only while its parent is shown. Without this the later
    // check for a hidden view would pass even if removal hid nothing.
    host.show();
    ASSERT_TRUE(view->isVisible());
    report.removeItemWithUndo(QStringLiteral("remove item"), chart);
    Commanded::endStep();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(report.reportItems(), (Items { below, above }));
    ASSERT_TRUE(commanded.undo().undo());
    EXPECT_EQ(report.reportItems(), (Items { below, chart, above }));
    // Removal hides the view but does not unregister it, so the restored chart finds the same
    // widget again.
    EXPECT_EQ(chart->view(ReportItemChartType::Bar), view) << "the view stays with the item";
}

// --- the document's commands

struct ClipboardKeeper {
    // The clipboard belongs to the whole process, so its content would leak into the next test. A
    // destructor also runs when a failed ASSERT returns early.
    ~ClipboardKeeper() { QGuiApplication::clipboard()->clear(); }
};

TEST(ReportCommands, CopyAndCutLeaveTheClipboardAloneWithoutASelection)
{
    ClipboardKeeper keeper;
    Commanded commanded;
    commanded.add(QRectF(0, 0, 150, 25));
    // A marker text: if either command wrote an empty selection to the clipboard, this text would
    // be lost.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    commanded.document.copy();
    commanded.document.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(commanded.report().reportItems().size(), 1u);
    EXPECT_FALSE(commanded.undo().canUndo());
}

TEST(ReportCommands, CutThenUndoBringsEveryItemBackInItsPlace)
{
    ClipboardKeeper keeper;
    Commanded commanded;
    auto& report = commanded.report();
    // The two selected items stand on either side of an unselected one, so undo has to restore
    // them at indices 0 and 2 and not side by side.
    auto a = commanded.add(QRectF(0, 0, 150, 25), true);
    auto b = commanded.add(QRectF(0, 40, 150, 25));
    auto c = commanded.add(QRectF(0, 80, 150, 25), true);
    commanded.document.cut();
    Commanded::endStep();
    EXPECT_EQ(report.reportItems(), (Items { b }));
    EXPECT_EQ(ReportItemArchive::items(*QGuiApplication::clipboard()->mimeData()).size(), 2u);
    EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "remove item");
    // A single undo restores both items, so a cut of several items is one step.
    ASSERT_TRUE(commanded.undo().undo());
    EXPECT_EQ(report.reportItems(), (Items { a, b, c }));
}

TEST(ReportCommands, PastedCopiesStepAwayAndAloneAreSelected)
{
    ClipboardKeeper keeper;
    Commanded commanded;
    auto& report = commanded.report();
    auto original = commanded.add(QRectF(20, 20, 150, 25), true);
    original->setStringValue(QStringLiteral("Shots"));
    auto bystander = commanded.add(QRectF(400, 20, 150, 25), true);
    // Deselected before the copy, so that only the original reaches the clipboard. It is selected
    // again before each paste to show that pasting clears the old selection.
    bystander->setSelected(false);
    commanded.document.copy();
    Commanded::endStep();
    // The clipboard is not rewritten between the rounds, yet the offset grows: the original at
    // (20, 20) gives (30, 30) on the first paste and (40, 40) on the second, so copies do not
    // cover each other.
    for (const QPointF expected : { QPointF(30, 30), QPointF(40, 40) }) {
        bystander->setSelected(true);
        commanded.document.paste();
        Commanded::endStep();
        const auto pasted = std::dynamic_pointer_cast<ReportItemLabel>(report.reportItems().back());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->position(), expected);
        EXPECT_EQ(pasted->stringValue(), QStringLiteral("Shots"));
        EXPECT_EQ(report.selectedItems(), (Items { pasted })) << "only the pasted item is selected";
        EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "paste item");
    }
    EXPECT_EQ(report.reportItems().size(), 4u);
    // Two items and two pastes make four. One undo leaves three, so the pastes did not merge into
    // one step.
    ASSERT_TRUE(commanded.undo().undo());
    EXPECT_EQ(report.reportItems().size(), 3u);
}

TEST(ReportCommands, SeveralItemsCopyInStackOrderAndDamagedEntriesAreSkipped)
{
    auto bottom = ReportItemLabel::create(ReportItemShapeType::Oval);
    auto top = ReportItemChart::create(ReportItemChartType::Pie);
    QMimeData mime;
    ReportItemArchive::write(mime, { bottom, top });
    const auto read = ReportItemArchive::items(mime);
    ASSERT_EQ(read.size(), 2u);
    // Reading an archive builds new items, so they are compared through their dictionaries and not
    // by pointer. The first entry is the lowest in the stack.
    EXPECT_EQ(read[0]->dictionary(), bottom->dictionary());
    EXPECT_EQ(read[1]->dictionary(), top->dictionary());

    // A list with a damaged archive and a foreign entry keeps what is readable.
    const QVariantList entries { ReportItemArchive::archivedData(bottom), QByteArray("bplist00 broken"),
        QStringLiteral("text"), ReportItemArchive::archivedData(top) };
    const auto list = KeyedArchiver::archivedData(QVariant(entries));
    ASSERT_TRUE(list);
    EXPECT_EQ(ReportItemArchive::items(*list).size(), 2u);
    // A lone archive, as an older copy wrote it, reads as one item.
    EXPECT_EQ(ReportItemArchive::items(ReportItemArchive::archivedData(top)).size(), 1u);
    // Bytes that are no archive at all give an empty list, which a caller can treat like a
    // clipboard without items.
    EXPECT_TRUE(ReportItemArchive::items(QByteArray("no archive")).empty());
}

TEST(ReportCommands, PastedPictureBecomesAnImageItem200OnItsLongerSide)
{
    // The longer side becomes 200 and the other follows in proportion: 400 by 100 is scaled by 200
    // / 400 to 200 by 50. Small pictures are enlarged too, 64 by 64 to 200 by 200.
    const std::pair<QSize, QSizeF> cases[] = {
        { { 400, 100 }, { 200, 50 } },
        { { 100, 400 }, { 50, 200 } },
        { { 64, 64 }, { 200, 200 } },
    };
    for (const auto& [picture, expected] : cases) {
        Commanded commanded;
        commanded.add(QRectF(10, 10, 150, 25), true);
        QMimeData mime;
        mime.setData(QStringLiteral("image/png"), pngOf(picture));
        commanded.document.paste(mime);
        Commanded::endStep();
        const auto image = std::dynamic_pointer_cast<ReportItemImage>(commanded.report().reportItems().back());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), expected);
        // The label covers y from 10 to 35; a gap of 10 below it gives 45, and x stays at the
        // label's 10.
        EXPECT_EQ(image->position(), QPointF(10, 45)) << "at the first free place";
        ASSERT_TRUE(image->image());
        // Only the item's frame is scaled. The stored picture keeps its own pixel size.
        EXPECT_EQ(image->image()->size(), picture);
        EXPECT_EQ(commanded.report().selectedItems(), (Items { image }));
        EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "add item");
    }
    // Items win over a picture on the same clipboard; a picture that does not decode adds nothing.
    Commanded commanded;
    QMimeData both;
    ReportItemArchive::write(both, { ReportItemLabel::create(ReportItemShapeType::None) });
    both.setData(QStringLiteral("image/png"), pngOf({ 40, 40 }));
    // One item and not two: the picture is ignored when archived items are present.
    commanded.document.paste(both);
    ASSERT_EQ(commanded.report().reportItems().size(), 1u);
    EXPECT_EQ(commanded.report().reportItems().front()->type(), ReportItemType::label);
    QMimeData broken;
    broken.setData(QStringLiteral("image/png"), QByteArray("not a picture"));
    commanded.document.paste(broken);
    EXPECT_EQ(commanded.report().reportItems().size(), 1u);
}

TEST(ReportCommands, EveryKindIsAddedAtTheFirstFreePlaceSelectedAlone)
{
    // One row per add command. `name` is printed with a failed check, since the loop would
    // otherwise not show which kind failed.
    struct Case {
        const char* name;
        std::function<void(ReportDocument&)> add;
        ReportItemType type;
        QSizeF size;
    };
    const Case cases[] = {
        { "pie", [](ReportDocument& d) { d.addChart(ReportItemChartType::Pie); }, ReportItemType::chart, { 150, 150 } },
        { "horizontal bar", [](ReportDocument& d) { d.addChart(ReportItemChartType::HorizontalBar); },
            ReportItemType::chart, { 150, 150 } },
        { "oval", [](ReportDocument& d) { d.addShape(ReportItemShapeType::Oval); }, ReportItemType::label,
            { 150, 150 } },
        { "label", [](ReportDocument& d) { d.addDefaultLabel(); }, ReportItemType::label, { 150, 25 } },
        { "selector", [](ReportDocument& d) { d.addVariableSelector(); }, ReportItemType::variableSelector,
            { 150, 25 } },
        { "image", [](ReportDocument& d) { d.addImage(); }, ReportItemType::image, { 150, 150 } },
    };
    for (const Case& c : cases) {
        Commanded commanded;
        commanded.add(QRectF(10, 10, 150, 25), true);
        c.add(commanded.document);
        Commanded::endStep();
        const auto added = commanded.report().reportItems().back();
        EXPECT_EQ(added->type(), c.type) << c.name;
        // The same label at (10, 10) with height 25 stands in the way in each round, so the
        // position is (10, 45) whatever the size of the added item.
        EXPECT_EQ(added->frame(), QRectF(QPointF(10, 45), c.size)) << c.name;
        EXPECT_EQ(commanded.report().selectedItems(), (Items { added })) << c.name;
        EXPECT_EQ(commanded.undo().undoActionName().toStdString(), "add item") << c.name;
    }
    Commanded commanded;
    commanded.document.addChart(ReportItemChartType::Bar);
    const auto chart = std::dynamic_pointer_cast<ReportItemChart>(commanded.report().reportItems().back());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->chartType(), ReportItemChartType::Bar);
    // Adding an image item does not need a picture; it starts empty and its `image()` must be
    // tested before use.
    commanded.document.addImage();
    const auto image = std::dynamic_pointer_cast<ReportItemImage>(commanded.report().reportItems().back());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->image());
    // Once the document has closed the commands do nothing.
    commanded.document.close();
    // These calls pass by returning without a crash. Nothing is checked afterwards, as the report
    // may no longer be reachable through the document.
    commanded.document.addDefaultLabel();
    commanded.document.selectAll();
    commanded.document.paste();
}

} // namespace
