#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "platform/DragType.h"

// Modifiers: Command ↔ Ctrl, Control ↔ Meta, Option ↔ Alt.
using TimelineViewEditing = TimelinePaneFixture;

TEST_F(TimelineViewEditing, ClicksSelectToggleAndClear)
{
    const auto a = row(QStringLiteral("A"));
    const auto first = highlight(a, 10, 20);
    const auto second = highlight(a, 100, 120);
    paintAll();
    const QPointF onFirst(xOf(15), 15);
    const QPointF onSecond(xOf(110), 15);

    press(onFirst);
    release(onFirst);
    EXPECT_TRUE(first->selected);
    // A plain click elsewhere replaces the selection; Command adds and toggles.
    press(onSecond);
    release(onSecond);
    EXPECT_FALSE(first->selected);
    EXPECT_TRUE(second->selected);
    press(onFirst, Qt::ControlModifier);
    release(onFirst, Qt::ControlModifier);
    EXPECT_TRUE(first->selected);
    EXPECT_TRUE(second->selected);
    press(onFirst, Qt::ControlModifier);
    release(onFirst, Qt::ControlModifier);
    EXPECT_FALSE(first->selected);
    // Empty space clears.
    press(QPointF(xOf(300), 15));
    release(QPointF(xOf(300), 15));
    EXPECT_FALSE(second->selected);
    EXPECT_FALSE(timeline->hasSelectedHighlights());
}

TEST_F(TimelineViewEditing, ResizeStopsAtTheNeighboursAndUndoesAsOneStep)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20);
    const auto middle = highlight(a, 50, 60);
    highlight(a, 100, 120);
    paintAll();

    // Control-press near the end, drag past the next highlight's start.
    press(QPointF(xOf(59), 15), Qt::MetaModifier);
    drag(QPointF(xOf(150), 15), Qt::MetaModifier);
    EXPECT_DOUBLE_EQ(middle->end(), 100);
    release(QPointF(xOf(150), 15));
    EXPECT_DOUBLE_EQ(middle->end(), 100);
    document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(middle->end(), 60);

    // The start stops at the previous highlight's end.
    paintAll();
    press(QPointF(xOf(51), 15), Qt::MetaModifier);
    drag(QPointF(xOf(0), 15), Qt::MetaModifier);
    release(QPointF(xOf(0), 15));
    EXPECT_DOUBLE_EQ(middle->start(), 20);
}

TEST_F(TimelineViewEditing, ResizingToNothingRemovesTheHighlightAndUndoBringsItBackAsItWas)
{
    const auto a = row(QStringLiteral("A"));
    const auto only = highlight(a, 50, 60);
    paintAll();
    press(QPointF(xOf(59), 15), Qt::MetaModifier);
    drag(QPointF(xOf(30), 15), Qt::MetaModifier);
    EXPECT_DOUBLE_EQ(only->end(), only->start());
    release(QPointF(xOf(30), 15));
    EXPECT_TRUE(a->highlights().empty());
    document->undoManager()->undo();
    ASSERT_EQ(a->highlights().size(), 1u);
    EXPECT_DOUBLE_EQ(a->highlights().front()->start(), 50);
    EXPECT_DOUBLE_EQ(a->highlights().front()->end(), 60) << "not the zero-length sliver of the drag";
}

TEST_F(TimelineViewEditing, CommandDragDrawsAHighlightUndoneInOneStep)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 300, 310);
    paintAll();
    // Leaving the pressed row first makes nothing; back in it the highlight follows the pointer.
    press(QPointF(xOf(100), 15), Qt::ControlModifier);
    drag(QPointF(xOf(120), 200), Qt::ControlModifier);
    EXPECT_EQ(view()->tempHighlightOnDrag(), nullptr);
    drag(QPointF(xOf(140), 15), Qt::ControlModifier);
    drag(QPointF(xOf(80), 15), Qt::ControlModifier);
    release(QPointF(xOf(80), 15));

    ASSERT_EQ(a->highlights().size(), 2u);
    EXPECT_NEAR(a->highlights()[0]->start(), 80, 1e-9);
    EXPECT_NEAR(a->highlights()[0]->end(), 100, 1e-9);
    document->undoManager()->undo();
    EXPECT_EQ(a->highlights().size(), 1u);
}

TEST_F(TimelineViewEditing, DrawnHighlightsNeverStartBeforeZero)
{
    const auto a = row(QStringLiteral("A"));
    paintAll();
    press(QPointF(xOf(20), 15), Qt::ControlModifier);
    drag(QPointF(xOf(30), 15), Qt::ControlModifier);
    drag(QPointF(-40, 15), Qt::ControlModifier);
    release(QPointF(-40, 15));
    ASSERT_EQ(a->highlights().size(), 1u);
    EXPECT_EQ(a->highlights()[0]->start(), 0);
    EXPECT_NEAR(a->highlights()[0]->end(), 20, 1e-9);
}

TEST_F(TimelineViewEditing, OptionDragCopiesToAnotherRowOnly)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    highlight(a, 10, 20);
    paintAll();
    // Released on its own row: nothing.
    press(QPointF(xOf(15), 15), Qt::AltModifier);
    drag(QPointF(xOf(15), 16), Qt::AltModifier);
    release(QPointF(xOf(15), 16));
    EXPECT_TRUE(b->highlights().empty());
    EXPECT_EQ(a->highlights().size(), 1u);

    press(QPointF(xOf(15), 15), Qt::AltModifier);
    drag(QPointF(xOf(15), 45), Qt::AltModifier);
    EXPECT_EQ(view()->dragOffset(), 30);
    release(QPointF(xOf(15), 45));
    ASSERT_EQ(b->highlights().size(), 1u);
    EXPECT_EQ(b->highlights()[0]->start(), 10);
    EXPECT_EQ(b->highlights()[0]->end(), 20);
    EXPECT_EQ(view()->tempHighlightOnDrag(), nullptr);
}

TEST_F(TimelineViewEditing, RubberBandSelectsWhatItTouchesAndShiftAdds)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    const auto inA = highlight(a, 10, 20);
    const auto inB = highlight(b, 12, 22);
    const auto far = highlight(b, 300, 320);
    paintAll();
    far->selected = true;

    // Dragged from bottom right to top left, over both rows' first bars, with Shift from the press on.
    press(QPointF(xOf(40), 55), Qt::ShiftModifier);
    drag(QPointF(xOf(5), 5), Qt::ShiftModifier);
    ASSERT_TRUE(view()->selectionBox().has_value());
    EXPECT_EQ(view()->selectionBox()->rect(), QRectF(QPointF(xOf(5), 5), QPointF(xOf(40), 55)));
    release(QPointF(xOf(5), 5), Qt::ShiftModifier);
    EXPECT_TRUE(inA->selected);
    EXPECT_TRUE(inB->selected);
    EXPECT_TRUE(far->selected) << "Shift keeps the selection";
    EXPECT_FALSE(view()->selectionBox().has_value());

    press(QPointF(xOf(40), 25));
    drag(QPointF(xOf(5), 5));
    release(QPointF(xOf(5), 5));
    EXPECT_TRUE(inA->selected);
    EXPECT_FALSE(inB->selected);
    EXPECT_FALSE(far->selected);
}

TEST_F(TimelineViewEditing, ClickWhereARemovedHighlightWasSelectsNothing)
{
    const auto a = row(QStringLiteral("A"));
    const auto gone = highlight(a, 10, 20);
    paintAll();
    a->mutableHighlights().clear();
    // Bars are looked up in the rows as they are: the removed one is not hit, even before the next paint.
    press(QPointF(xOf(15), 15));
    release(QPointF(xOf(15), 15));
    EXPECT_FALSE(gone->selected);
    EXPECT_EQ(findEventLocation(view()->eventLocations(), QPointF(xOf(15), 15), { EventContentType::highlight }),
        nullptr);
}
