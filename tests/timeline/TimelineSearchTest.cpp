/*
 * Runs text searches over a three-row timeline and checks which rows, highlights and events stay
 * visible. The set-up turns on all four places to search and turns off the narrowing options, so a
 * test changes just what it is about. The visibility flags follow the search once the rows are
 * asked for, which is why the tests call rows() or visibleRows() before reading isVisible. The
 * last two tests follow the document's edited state through a search and through setChanged().
 */
#include "TimelineModelFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "timeline/GlobalMarker.h"
#include "timeline/TimelineSearchReplace.h"

#include "tests/common/TestSupport.h"

namespace {

// Rows: "Shot" [1,2] with untimed "Goal" and timed "Save"; "Pass" [3,4] with comment "long ball";
// "Shot on target" [5,6] with untimed "Miss".
class Search : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        shot = row("Shot");
        pass = row("Pass");
        onTarget = row("Shot on target");
        shotHighlight = highlight(shot, 1, 2, { "Goal" }, { "Save" });
        passHighlight = highlight(pass, 3, 4);
        passHighlight->storeComment(QString("long ball"));
        onTargetHighlight = highlight(onTarget, 5, 6, { "Miss" });
        search = timeline->searchReplace();
        search->setIgnoreCase(true);
        search->setFullWordMatch(false);
        search->setOnlyInSelection(false);
        search->setSearchRows(true);
        search->setSearchComments(true);
        search->setSearchEvents(true);
        search->setSearchTimedEvents(true);
    }

    QStringList visibleRows() { return visibleRowNames(*timeline); }

    TimelineSearchReplace* search = nullptr;
    std::shared_ptr<Row> shot, pass, onTarget;
    std::shared_ptr<Highlight> shotHighlight, passHighlight, onTargetHighlight;
};

TEST_F(Search, WithoutASearchRowsChangesNoFlag)
{
    // Set by hand, these flags must survive rows(): with no search running it returns all three
    // rows and writes no flag.
    pass->isVisible = false;
    shotHighlight->isVisible = false;
    EXPECT_EQ(timeline->rows().size(), 3u);
    EXPECT_FALSE(pass->isVisible);
    EXPECT_FALSE(shotHighlight->isVisible);
}

TEST_F(Search, RowNamesEventsAndCommentsUnderTheOptions)
{
    struct Case {
        const char* query;
        bool ignoreCase;
        bool fullWordMatch;
        QStringList visible;
    };
    // Full-word matching compares the whole text: "Shot" then finds the row of that name but not
    // "Shot on target", which merely contains it. "miss" shows that the option covers event names
    // too and still goes by ignoreCase.
    const Case cases[] = {
        { "shot", true, false, { "Shot", "Shot on target" } },
        { "shot", false, false, {} },
        { "Shot", true, true, { "Shot" } },
        { "goal", true, false, { "Shot" } },
        { "save", true, false, { "Shot" } },
        { "long", true, false, { "Pass" } },
        { "miss", true, true, { "Shot on target" } },
        { "nothing", true, false, {} },
    };
    for (const auto& each : cases) {
        search->setIgnoreCase(each.ignoreCase);
        search->setFullWordMatch(each.fullWordMatch);
        search->search(each.query);
        EXPECT_EQ(visibleRows(), each.visible) << each.query;
    }
}

TEST_F(Search, AHighlightFoundByOneEventShowsAllItsEvents)
{
    // Only "Goal" matches, yet "Save" in the same highlight must be shown as well.
    search->search("goal");
    timeline->rows();
    EXPECT_TRUE(shotHighlight->isVisible);
    for (const auto& event : shotHighlight->events())
        EXPECT_TRUE(event->isVisible) << event->name().toStdString();
}

TEST_F(Search, AMatchingRowNameShowsEverythingInIt)
{
    search->search("pass");
    timeline->rows();
    // The highlight's comment is "long ball" and it has no events, so nothing but the row's name
    // can have matched.
    EXPECT_TRUE(passHighlight->isVisible);
    EXPECT_FALSE(shotHighlight->isVisible);
    EXPECT_FALSE(shotHighlight->events().front()->isVisible);
}

TEST_F(Search, OnlyInSelectionShowsOnlySelectedHighlights)
{
    search->setOnlyInSelection(true);
    // Row "Shot" now holds an unselected highlight [1,2] and a selected one [7,8]. "Shot on
    // target" matches by name as well but has nothing selected, so it stays out at first.
    const auto second = highlight(shot, 7, 8);
    second->selected = true;
    search->search("shot");
    EXPECT_EQ(visibleRows(), QStringList({ "Shot" }));
    EXPECT_FALSE(shotHighlight->isVisible);
    EXPECT_TRUE(second->isVisible);

    // Selecting the row itself is enough, though its highlight is not selected. No new search is
    // started; the next request for the rows takes the selection into account.
    onTarget->selected = true;
    EXPECT_EQ(visibleRows(), QStringList({ "Shot", "Shot on target" }));
}

TEST_F(Search, HighlightsOfAllRowsIncludesHiddenOnes)
{
    search->search("goal");
    EXPECT_EQ(timeline->highlightsOfAllRows().size(), 3u);
}

TEST_F(Search, StartingAndStoppingResetsFlagsRefreshesAndLeavesTheProjectUnedited)
{
    // The marker's undo step and change count are cleared away, so an edited document at the end
    // could only come from the search.
    timeline->addGlobalMarker("Kick-off", 0);
    undo().removeAllActions();
    document->updateChangeCount(Document::ChangeType::changeCleared);
    spinEventLoop(20);
    ASSERT_FALSE(document->isDocumentEdited());

    int refreshes = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::timelineChanged, timeline.get(), [&](const Notification&) { ++refreshes; });
    // Takes down the changed flag beforehand, so that finding it set after stop() means the search
    // raised it.
    timeline->buildEventRows();
    timeline->setChanged(false);
    spinEventLoop(20);

    search->search("nothing");
    visibleRows();
    EXPECT_TRUE(waitUntil([&] { return refreshes == 1; }));
    search->stop();
    // Read with no rows() call in between: stop() itself puts the flags back, the marker's
    // included.
    EXPECT_TRUE(shotHighlight->isVisible);
    EXPECT_TRUE(pass->isVisible);
    EXPECT_TRUE(timeline->storedGlobalMarkers().front()->isVisible);
    EXPECT_TRUE(timeline->changed()); // the event rows are due again
    EXPECT_TRUE(waitUntil([&] { return refreshes == 2; }));
    // Gives a late edit time to arrive before the document is checked.
    spinEventLoop(20);
    EXPECT_FALSE(document->isDocumentEdited());
    // The observer writes to a local variable by reference, so it has to go before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(Search, SettingChangedCountsOneEditPerTrue)
{
    document->updateChangeCount(Document::ChangeType::changeCleared);
    timeline->setChanged(true);
    timeline->setChanged(true);
    // False adds nothing: the count goes 1, 2, 2, and the two undone changes below take it to 1
    // and then 0.
    timeline->setChanged(false);
    EXPECT_TRUE(document->isDocumentEdited());
    // Two changes done: one undo-side step back still leaves it edited.
    document->updateChangeCount(Document::ChangeType::changeUndone);
    EXPECT_TRUE(document->isDocumentEdited());
    document->updateChangeCount(Document::ChangeType::changeUndone);
    EXPECT_FALSE(document->isDocumentEdited());
}

} // namespace
