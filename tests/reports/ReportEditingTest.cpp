// The undoable edits of a report's item list and frames, with the document's real undo manager, and resizing an
// item by its handles.
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the edits of a Report and checks the item list, the frames, the change counter and the undo
// action names, after the edit and again after undo or redo. Designed supplies the document whose
// undo manager records the steps; tests that need no history create a Report with a null document
// or use an item alone. Where a test calls endStep, it does so between the edit and the undo, so
// that the recorded work is one finished step. The resize tests call dragResize on the item itself
// and compare frames.
std::shared_ptr<ReportItemLabel> label(QRectF frame = QRectF(0, 0, 150, 25))
{
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    item->setPosition(frame.topLeft());
    item->setSize(frame.size());
    return item;
}

// The references lead into the document, so they may be used only as long as the Designed object
// lives. A new object also means a new history.
struct Designed {
    ReportDocument document;
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Closes the step the event loop would close.
    static void endStep() { QCoreApplication::processEvents(); }
};

TEST(ReportEditing, AddWithFreeSpotPlacesSelectsAloneAndRedoPlacesAgain)
{
    Designed designed;
    auto& report = designed.report();
    // Far enough away to leave (10, 10) free, and selected so that the test can see the add clear
    // it.
    auto other = label(QRectF(600, 600, 10, 10));
    report.appendItem(other);
    other->setSelected(true);
    auto first = label();
    report.addItemWithUndo(QStringLiteral("add item"), first, {}, true);
    Designed::endStep();
    EXPECT_EQ(first->position(), QPointF(10, 10));
    EXPECT_TRUE(first->selected());
    EXPECT_FALSE(other->selected());
    EXPECT_EQ(designed.undo().undoActionName().toStdString(), "add item");

    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(report.reportItems().size(), 1u);
    // What lies at (10, 10) when the redo runs sends the item to the next free place.
    other->setPosition(QPointF(10, 10));
    // Cleared so that the check after the redo shows the redo itself selecting the item.
    first->setSelected(false);
    // Redo searches again instead of restoring (10, 10). The first place is now taken, and the
    // next is 25 + 10 lower, at y 45.
    ASSERT_TRUE(designed.undo().redo());
    EXPECT_EQ(first->position(), QPointF(10, 45));
    EXPECT_TRUE(first->selected());
    EXPECT_EQ(report.reportItems().back(), first);
}

// The expected places form a grid for a label of 150 by 25 with gaps of 10: rows 35 apart and
// columns 160 apart, starting at (10, 10).
TEST(ReportEditing, FreeSpotScansColumnsTopDown)
{
    struct Case {
        const char* name;
        std::vector<QRectF> taken;
        QPointF expected;
    };
    std::vector<QRectF> firstColumn;
    // Seventeen frames fill the rows from 10 to 570. The scan must then not try a row at 605 but
    // go on to the next column, at x 10 + 150 + 10 = 170.
    for (int y = 10; y <= 570; y += 35)
        firstColumn.emplace_back(10, y, 150, 25);
    // With no free place the search falls back to (10, 10) and accepts the overlap.
    std::vector<QRectF> everything { QRectF(0, 0, 2000, 2000) };
    const Case cases[] = {
        { "empty", {}, { 10, 10 } },
        { "first taken", { QRectF(10, 10, 150, 25) }, { 10, 45 } },
        { "touching edge counts as free", { QRectF(0, 0, 10, 10) }, { 10, 10 } },
        { "column full", firstColumn, { 170, 10 } },
        { "nothing free", everything, { 10, 10 } },
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<ReportItem>> items;
        for (const QRectF& frame : c.taken)
            items.push_back(label(frame));
        EXPECT_EQ(Report::freeSpot(items), c.expected) << c.name;
    }
}

TEST(ReportEditing, RemoveUndoKeepsStackIndexAndCopyAppendsOnTop)
{
    Designed designed;
    auto& report = designed.report();
    auto a = label();
    auto b = label();
    auto c = label();
    for (const auto& item : { a, b, c })
        report.appendItem(item);
    // Read after the three appends, so that the later check measures the removal alone.
    const qint64 before = report.changeCounter();
    report.removeItemWithUndo(QStringLiteral("remove item"), b);
    Designed::endStep();
    EXPECT_EQ(report.reportItems(), (std::vector<std::shared_ptr<ReportItem>> { a, c }));
    EXPECT_EQ(report.changeCounter(), before + 1);
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(report.reportItems(), (std::vector<std::shared_ptr<ReportItem>> { a, b, c }));

    auto copy = label();
    copy->setSelected(true);
    report.appendItemWithUndo(QStringLiteral("copy item"), copy);
    Designed::endStep();
    EXPECT_EQ(report.reportItems().back(), copy);
    EXPECT_TRUE(copy->selected()) << "the selection is left as it was";
    EXPECT_EQ(designed.undo().undoActionName().toStdString(), "copy item");
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(report.reportItems().size(), 3u);
}

// A paste shifts the item by (10, 10) until its position is not taken. The first goes from (20,
// 20) to (30, 30); the second finds both taken and ends at (40, 40). Only equal positions matter,
// as the frames still overlap.
TEST(ReportEditing, PasteStepsAwayFromTakenPositions)
{
    Designed designed;
    auto& report = designed.report();
    report.appendItem(label(QRectF(20, 20, 150, 25)));
    auto first = label(QRectF(20, 20, 150, 25));
    report.pasteItemWithUndo(QStringLiteral("paste item"), first);
    auto second = label(QRectF(20, 20, 150, 25));
    report.pasteItemWithUndo(QStringLiteral("paste item"), second);
    EXPECT_EQ(first->position(), QPointF(30, 30));
    EXPECT_EQ(second->position(), QPointF(40, 40));
}

// Index 0 is the bottom of the stack and index 3 the top; the tables name items by their starting
// index. With 1 and 2 selected, moving up lets item 3 slide below the run, so 0 1 2 3 becomes 0 3
// 1 2.
TEST(ReportEditing, StackOrderMovesSelectedRuns)
{
    using Order = std::vector<std::shared_ptr<ReportItem>>;
    struct Case {
        const char* name;
        void (Report::*move)();
        std::vector<int> selected;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "to top", &Report::moveSelectedItemsToTop, { 0, 2 }, { 1, 3, 0, 2 } },
        { "to bottom", &Report::moveSelectedItemsToBottom, { 1, 3 }, { 1, 3, 0, 2 } },
        { "up, a run moves together", &Report::moveSelectedItemsUp, { 1, 2 }, { 0, 3, 1, 2 } },
        { "up, the top stays", &Report::moveSelectedItemsUp, { 3 }, { 0, 1, 2, 3 } },
        { "down, the bottom stays and the next swaps", &Report::moveSelectedItemsDown, { 0, 1 }, { 0, 1, 2, 3 } },
        { "down", &Report::moveSelectedItemsDown, { 2 }, { 0, 2, 1, 3 } },
    };
    for (const Case& c : cases) {
        Designed designed;
        auto& report = designed.report();
        Order items;
        for (int index = 0; index < 4; ++index) {
            items.push_back(label());
            report.appendItem(items.back());
        }
        for (const int index : c.selected)
            items[index]->setSelected(true);
        (report.*c.move)();
        Order expected;
        for (const int index : c.expected)
            expected.push_back(items[index]);
        EXPECT_EQ(report.reportItems(), expected) << c.name;
        Designed::endStep();
        // A step is recorded even where the order does not change, as when the top item is moved
        // up. The frame setters differ: they skip unchanged items.
        EXPECT_EQ(designed.undo().undoActionName().toStdString(), "change stack order") << c.name;
        ASSERT_TRUE(designed.undo().undo());
        EXPECT_EQ(report.reportItems(), items) << c.name;
    }
}

TEST(ReportEditing, FrameSettersUndoInOneGroupAndSkipUnchangedItems)
{
    Designed designed;
    auto& report = designed.report();
    auto a = label(QRectF(0, 0, 100, 20));
    auto b = label(QRectF(50, 50, 100, 20));
    report.appendItem(a);
    report.appendItem(b);
    // Sets x alone, so a keeps its y of 0. b already has x 50.
    report.setItemValueCGFloat({ a, b }, ReportItemSetValueForType::positionX, 50);
    EXPECT_EQ(designed.undo().undoActionName().toStdString(), "change position");
    EXPECT_EQ(a->position(), QPointF(50, 0));
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(a->position(), QPointF(0, 0));
    EXPECT_EQ(b->position(), QPointF(50, 50));
    EXPECT_FALSE(designed.undo().canUndo()) << "b was unchanged: no step of its own";

    report.setItemValueSize({ a }, QSizeF(100, 20));
    EXPECT_FALSE(designed.undo().canUndo());
    report.setItemValueSize({ a }, QSizeF(30, 40));
    EXPECT_EQ(designed.undo().undoActionName().toStdString(), "change size");
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(a->size(), QSizeF(100, 20));

    // The rect setter undoes to oldRect, the frame the drag started from.
    a->setOldRect(a->frame());
    // Moves the item without recording a step. The setter then receives the frame the item already
    // has and must still record one, because it takes the old value from oldRect, (0, 0, 100, 20).
    a->setPosition(QPointF(5, 5));
    report.setItemValueRect({ a }, a->frame());
    EXPECT_EQ(designed.undo().undoActionName().toStdString(), "change rect");
    EXPECT_EQ(a->oldRect(), a->frame());
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(a->frame(), QRectF(0, 0, 100, 20));
    ASSERT_TRUE(designed.undo().redo());
    EXPECT_EQ(a->frame(), QRectF(5, 5, 100, 20));
}

TEST(ReportEditing, WithoutDocumentEditsHappenWithoutUndo)
{
    auto report = Report::create(nullptr);
    auto item = label();
    report->addItemWithUndo(QStringLiteral("add item"), item, QPointF(3, 4), false);
    EXPECT_EQ(item->position(), QPointF(3, 4));
    EXPECT_EQ(report->changeCounter(), 1);
    // This label is a new object that the list does not hold, so the list keeps its one item.
    report->removeItemWithUndo(QStringLiteral("remove item"), label());
    EXPECT_EQ(report->changeCounter(), 2) << "removing an item that is not there still counts";
    EXPECT_EQ(report->reportItems().size(), 1u);
}

// With the ratio kept, E widens 200 to 250 and the height follows to 100 * 250 / 200 = 125. SE
// moved only downwards lets the height lead: 75, and so a width of 150. W ignores the vertical 7.
// N moved by 98 leaves a height of 2, which becomes 20 while the top stays at 98, so the bottom
// ends at 118.
TEST(ReportItemResize, HandlesMoveTheirEdges)
{
    using A = BoundingBoxAnchor;
    struct Case {
        const char* name;
        A anchor;
        bool keepRatio;
        QRectF before;
        QPointF movement;
        QRectF expected;
    };
    const Case cases[] = {
        { "E with ratio", A::E, true, { 0, 0, 200, 100 }, { 50, 0 }, { 0, 0, 250, 125 } },
        { "N below 5 becomes 20", A::N, false, { 0, 0, 100, 100 }, { 0, 98 }, { 0, 98, 100, 20 } },
        { "W", A::W, false, { 10, 10, 100, 50 }, { 20, 7 }, { 30, 10, 80, 50 } },
        { "NW", A::NW, false, { 10, 10, 100, 50 }, { 10, 10 }, { 20, 20, 90, 40 } },
        { "SE with ratio", A::SE, true, { 0, 0, 100, 50 }, { 0, 25 }, { 0, 0, 150, 75 } },
        { "3D changes no edge", A::threeD, false, { 0, 0, 100, 50 }, { 30, 30 }, { 0, 0, 100, 50 } },
    };
    for (const Case& c : cases) {
        auto report = Report::create(nullptr);
        auto item = label(c.before);
        report->appendItem(item);
        const qint64 before = report->changeCounter();
        item->dragResize(c.anchor, c.keepRatio, QPointF(100, 100), QPointF(100, 100) + c.movement);
        EXPECT_EQ(item->frame(), c.expected) << c.name;
        // Holds for the 3D handle too, although it leaves the frame as it was.
        EXPECT_EQ(report->changeCounter(), before + 1) << c.name;
    }
}

// The frame is turned about its centre, and a resize shifts that centre. If the position stayed at
// (100, 100), the top left corner would jump on screen from about (119.2, 78.3) to (129.4, 70.4),
// so dragResize has to correct the position as well.
TEST(ReportItemResize, TurnedLabelKeepsTheOppositeCornerOnScreen)
{
    auto item = label(QRectF(100, 100, 100, 50));
    item->setRotation(M_PI / 6);
    // Reads the item's frame and rotation at each call, so the same lambda serves before and after
    // the resize.
    const auto onScreen = [&item](QPointF local) {
        const QPointF c = item->frame().center();
        const QPointF d = local - c;
        const double r = item->rotation();
        return c + QPointF(d.x() * std::cos(r) - d.y() * std::sin(r), d.x() * std::sin(r) + d.y() * std::cos(r));
    };
    const QPointF before = onScreen(item->frame().topLeft());
    // The movement counts along the item's own axes: 100 + 40 and 50 + 30, without turning it by
    // the rotation first.
    item->dragResize(BoundingBoxAnchor::SE, false, QPointF(0, 0), QPointF(40, 30));
    EXPECT_EQ(item->size(), QSizeF(140, 80));
    const QPointF after = onScreen(item->frame().topLeft());
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
}

} // namespace
