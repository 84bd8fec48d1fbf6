/*
 * Exercises the edits made to whole rows (adding, removing, renaming and sorting) together with
 * their undo and redo. Each test makes rows through the fixture, performs an edit and compares the
 * row names in order. Where the identity of a row matters, the pointers are compared too.
 * Subscribed variables show what the timeline reports: an edit, its undo and its redo each have to
 * pass on the current highlight count under the row name concerned. The last test runs the same
 * kind of edits on a timeline that has no document.
 */
#include "TimelineModelFixture.h"

#include "scheme/HighlightVariableCalculation.h"
#include "timeline/TimelineSubscription.h"

#include "tests/common/TestSupport.h"

namespace {

class RowEdits : public TimelineModelFixture {
protected:
    // Ties a variable to a row name and not to a row object, so a test can subscribe to a name
    // that has no row yet, such as the target of a rename.
    std::shared_ptr<HighlightVariableCalculation> subscribe(const QString& rowName)
    {
        auto variable = std::make_shared<HighlightVariableCalculation>(rowName);
        timeline->subscriptions().push_back(
            std::make_shared<TimelineSubscription>(variable, rowName, std::vector<std::shared_ptr<HighlightButton>>()));
        return variable;
    }
};

TEST_F(RowEdits, AddRowCleansTheNameAndUndoRemovesItRedoMakesANewEmptyRow)
{
    // An empty name is refused outright, with no row and no undo step.
    EXPECT_EQ(timeline->addRow("", Qt::red, false), nullptr);
    EXPECT_FALSE(undo().canUndo());

    // Tabs and line breaks are dropped without a blank in their place: the space after the tab
    // survives, while "on" and "goal" run together.
    const auto added = timeline->addRow("Shot\t on\r\ngoal", Qt::blue, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name(), "Shot ongoal");
    EXPECT_EQ(added->timeline().lock(), timeline);
    EXPECT_EQ(undo().undoActionName(), "add row");

    // Gives the row some content, so that an empty row after the redo differs from the one that
    // was undone.
    highlight(added, 1, 2);
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(timeline->storedRows().empty());
    ASSERT_TRUE(undo().redo());
    ASSERT_EQ(timeline->storedRows().size(), 1u);
    EXPECT_NE(timeline->storedRows().front(), added);
    EXPECT_TRUE(timeline->storedRows().front()->highlights().empty());

    // Made only of line breaks: goes on with the empty cleaned name.
    const auto blank = timeline->addRow("\n\t", Qt::red, false);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->name(), "");
}

TEST_F(RowEdits, AddRowForANameInUseReturnsThatRowAndRecordsNothing)
{
    const auto existing = row("Pass");
    highlight(existing, 1, 2);
    // A different colour is asked for here; the existing row comes back all the same.
    EXPECT_EQ(timeline->addRow("Pass", Qt::green, false), existing);
    EXPECT_EQ(timeline->storedRows().size(), 1u);
    // Undoing now undoes the original addition, once; a second undo would have been the bogus one.
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(timeline->storedRows().empty());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(RowEdits, AddRowWithSortingPlacesTheRowByTheProjectOrder)
{
    document->setSorting(TimelineSorting::nameAsc);
    // The rows go in from highest to lowest, so each new one has to be placed before those already
    // there.
    timeline->addRow("Row 10", Qt::red, true);
    timeline->addRow("Row 2", Qt::red, true);
    timeline->addRow("row 1", Qt::red, true);
    EXPECT_EQ(rowNames(), QStringList({ "row 1", "Row 2", "Row 10" }));
}

TEST_F(RowEdits, RemoveRowAndUndoBringBackTheSameRowAtItsPlaceAndTellSubscribers)
{
    row("A");
    const auto b = row("B");
    row("C");
    highlight(b, 1, 2);
    highlight(b, 3, 4);
    const auto variable = subscribe("B");

    timeline->removeRow("B");
    EXPECT_EQ(rowNames(), QStringList({ "A", "C" }));
    EXPECT_EQ(variable->currentCount(), 0);
    EXPECT_EQ(undo().undoActionName(), "remove row");

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(rowNames(), QStringList({ "A", "B", "C" }));
    // Unlike the redo of an addition, the undo of a removal puts the same object back, at index 1
    // and with both highlights.
    EXPECT_EQ(timeline->storedRows()[1], b);
    EXPECT_EQ(b->highlights().size(), 2u);
    EXPECT_EQ(variable->currentCount(), 2);

    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(rowNames(), QStringList({ "A", "C" }));
    EXPECT_EQ(variable->currentCount(), 0);
}

TEST_F(RowEdits, RemovingAMissingRowTellsZeroAndItsUndoChangesNothing)
{
    row("A");
    const auto variable = subscribe("Ghost");
    // Starts from a count other than zero, so that the zero told by the removal can be seen.
    variable->invalidate(7, {});
    timeline->removeRow("Ghost");
    EXPECT_EQ(variable->currentCount(), 0);
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(rowNames(), QStringList({ "A" }));
}

TEST_F(RowEdits, SameNamedRowsActOnTheFirstButRemoveEmptyRowsKeepsTheNonEmptyOne)
{
    const auto full = row("Dup");
    highlight(full, 1, 2);
    // The duplicate goes in through setRows(), because addRow() returns the existing row for a
    // name in use.
    auto empty = Row::create("Dup", Qt::red);
    empty->setTimeline(timeline);
    auto rows = timeline->storedRows();
    rows.push_back(empty);
    rows.push_back(Row::create("Other", Qt::red));
    timeline->setRows(rows);

    EXPECT_EQ(timeline->rowNamed("Dup"), full);
    EXPECT_EQ(timeline->events("x", "Dup").size(), 0u);

    // Emptiness is judged per row object and not per name: the second "Dup" and "Other" go, the
    // first "Dup" stays.
    timeline->removeEmptyRows();
    ASSERT_EQ(timeline->storedRows().size(), 1u);
    EXPECT_EQ(timeline->storedRows().front(), full);
    EXPECT_EQ(undo().undoActionName(), "remove empty rows");

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(rowNames(), QStringList({ "Dup", "Dup", "Other" }));
    EXPECT_EQ(timeline->storedRows()[1], empty);
    EXPECT_EQ(undo().redoActionName(), "remove empty rows");
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(timeline->storedRows().size(), 1u);
}

TEST_F(RowEdits, RenameTellsBothNamesAndUndoRenamesBack)
{
    const auto a = row("A");
    highlight(a, 1, 2);
    const auto oldWatcher = subscribe("A");
    const auto newWatcher = subscribe("B");
    // Sets the count by hand to match the one highlight in "A", so that the drop to 0 after the
    // rename is a real change.
    oldWatcher->invalidate(1, {});

    timeline->renameRow("A", "B");
    EXPECT_EQ(a->name(), "B");
    EXPECT_EQ(oldWatcher->currentCount(), 0);
    EXPECT_EQ(newWatcher->currentCount(), 1);
    EXPECT_EQ(undo().undoActionName(), "rename row");

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(oldWatcher->currentCount(), 1);
    EXPECT_EQ(newWatcher->currentCount(), 0);
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(a->name(), "B");

    // No row of that name: nothing happens and nothing is recorded.
    timeline->renameRow("Missing", "A");
    // The latest step is still the earlier rename, so the next undo turns "B" back into "A".
    EXPECT_EQ(undo().undoActionName(), "rename row");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(a->name(), "A");
}

TEST_F(RowEdits, RowEditsLeaveTheChangedFlagAlone)
{
    timeline->buildEventRows(); // highlight mode: stays changed
    // The flag is cleared after buildEventRows(), so only the three row edits below could set it
    // again.
    timeline->setChanged(false);
    row("A");
    timeline->renameRow("A", "B");
    timeline->removeRow("B");
    EXPECT_FALSE(timeline->changed());
}

TEST_F(RowEdits, SortRowsByNameAndColourWithUndo)
{
    row("b", QColor(0, 0, 255));
    row("a", QColor(255, 0, 0));
    row("c", QColor(255, 0, 0));
    row("d", QColor(0, 255, 0));

    // The flag false means descending.
    timeline->sortRows("name", false);
    EXPECT_EQ(rowNames(), QStringList({ "d", "c", "b", "a" }));
    EXPECT_EQ(undo().undoActionName(), "sorting rows");

    timeline->sortRows("colour", true);
    // Red (hue 0), green, blue; equal colours by name ascending.
    EXPECT_EQ(rowNames(), QStringList({ "a", "c", "d", "b" }));
    timeline->sortRows("colour", false);
    // Only the colours are reversed, to blue, green, red: "a" still comes before "c" within the
    // reds.
    EXPECT_EQ(rowNames(), QStringList({ "b", "d", "a", "c" }));

    // Three sorts were recorded. Two undos return to the descending names, and the redo brings
    // back the ascending colours.
    ASSERT_TRUE(undo().undo());
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(rowNames(), QStringList({ "d", "c", "b", "a" }));
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(rowNames(), QStringList({ "a", "c", "d", "b" }));

    // An unknown sort key leaves the order as it is.
    timeline->sortRows("size", true);
    EXPECT_EQ(rowNames(), QStringList({ "a", "c", "d", "b" }));
}

TEST_F(RowEdits, WithoutADocumentEditsStillHappen)
{
    // With a null document there is no project order to sort by, yet each edit still has to take
    // effect; the marker outlives the removal of the row.
    const auto lonely = Timeline::create(nullptr);
    ASSERT_NE(lonely->addRow("A", Qt::red, true), nullptr);
    lonely->renameRow("A", "B");
    lonely->addGlobalMarker("Kick-off", 0);
    lonely->removeRow("B");
    EXPECT_TRUE(lonely->storedRows().empty());
    EXPECT_EQ(lonely->storedGlobalMarkers().size(), 1u);
}

} // namespace
