/*
 * Checks the rows that a timeline derives from event names, along with selection counts, collected
 * highlights and event look-ups over the same data. Building goes through the ordinary rows and
 * gives each visible untimed event name a row of its own, filled with copies of the highlights
 * that carry it. It does so when the timeline is marked as changed and the document is in event
 * mode, so tests set both before they build. Searching is used throughout as the way to hide rows,
 * highlights, events and markers.
 */
#include "TimelineModelFixture.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/GlobalMarker.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineSearchReplace.h"

namespace {

class EventRows : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        document->setMode(TimelineMode::event);
        shot = row("Shot");
        pass = row("Pass");
        // Ends up with three events: two untimed "Goal" at indexes 0 and 1 and the timed "Save" at
        // index 2. The tests below rely on these positions.
        first = highlight(shot, 1, 2, { "Goal", "Goal" }, { "Save" });
        second = highlight(shot, 5, 6, { "Miss" });
        third = highlight(pass, 3, 4, { "Goal" });
    }

    std::shared_ptr<Row> shot, pass;
    std::shared_ptr<Highlight> first, second, third;
};

TEST_F(EventRows, OneRowPerUntimedNameInFirstMetOrderWithACopyPerOccurrence)
{
    timeline->buildEventRows();
    const auto& rows = timeline->eventRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->name(), "Goal");
    EXPECT_EQ(rows[1]->name(), "Miss");
    EXPECT_EQ(rows[0]->color(), QColor(Qt::black));
    // The first highlight has "Goal" twice and gives two copies starting at 1; the third gives one
    // starting at 3.
    ASSERT_EQ(rows[0]->highlights().size(), 3u);
    EXPECT_EQ(rows[0]->highlights()[0]->start(), 1);
    EXPECT_EQ(rows[0]->highlights()[1]->start(), 1);
    EXPECT_EQ(rows[0]->highlights()[2]->start(), 3);
    // The copies carry no events and belong to the event row, so they are not the highlights of
    // the ordinary rows.
    EXPECT_TRUE(rows[0]->highlights()[0]->events().empty());
    EXPECT_EQ(rows[0]->highlights()[0]->row(), rows[0]);
    EXPECT_EQ(timeline->eventRow("Miss"), rows[1]);
    // "Save" exists only as a timed event, and those get no row.
    EXPECT_EQ(timeline->eventRow("Save"), nullptr);
    // Building clears the flag, which makes the next build do nothing until something changes.
    EXPECT_FALSE(timeline->changed());
}

TEST_F(EventRows, RebuildsOnlyWhenChangedAndInTheEventMode)
{
    document->setMode(TimelineMode::highlight);
    timeline->buildEventRows();
    EXPECT_TRUE(timeline->eventRows().empty());
    // A build refused because of the mode leaves the flag up, so switching to event mode later
    // still gets its rows.
    EXPECT_TRUE(timeline->changed());

    document->setMode(TimelineMode::event);
    timeline->buildEventRows();
    // The helper adds this highlight without raising the flag, so the next build does not notice
    // it.
    highlight(pass, 8, 9, { "Corner" });
    timeline->buildEventRows(); // not changed since: nothing new
    EXPECT_EQ(timeline->eventRows().size(), 2u);
    timeline->setChanged(true);
    timeline->buildEventRows();
    EXPECT_EQ(timeline->eventRows().size(), 3u);

    // A timeline without a document has no mode to ask and builds its rows all the same.
    const auto lonely = Timeline::create(nullptr);
    const auto lonelyRow = lonely->addRow("A", Qt::red, false);
    highlight(lonelyRow, 1, 2, { "Goal" });
    lonely->buildEventRows();
    EXPECT_EQ(lonely->eventRows().size(), 1u);
}

TEST_F(EventRows, HiddenRowsHighlightsAndEventsContributeNothing)
{
    timeline->searchReplace()->search("Miss");
    timeline->buildEventRows();
    ASSERT_EQ(timeline->eventRows().size(), 1u);
    EXPECT_EQ(timeline->eventRows()[0]->name(), "Miss");
}

TEST_F(EventRows, SelectionCountsRowsHighlightsUntimedEventsAndVisibleMarkers)
{
    EXPECT_EQ(timeline->selectedItemCount(), 0u);
    // Only a timed event selected: not selected.
    first->events()[2]->selected = true;
    EXPECT_EQ(timeline->selectedItemCount(), 0u);
    first->events()[0]->selected = true;
    EXPECT_EQ(timeline->selectedItemCount(), 1u);
    // A selected row counts as one item, whatever number of highlights it holds.
    pass->selected = true;
    EXPECT_EQ(timeline->selectedItemCount(), 2u);

    timeline->addGlobalMarker("Kick-off", 0);
    timeline->storedGlobalMarkers().front()->selected = true;
    EXPECT_EQ(timeline->selectedItemCount(), 3u);
    timeline->searchReplace()->search("Goal"); // hides the marker (its name does not match)
    // The selected event and the selected row remain in the count.
    EXPECT_EQ(timeline->selectedItemCount(), 2u);
}

TEST_F(EventRows, CollectedSelectionWithEventRowsSortsByRowNameThenStart)
{
    const auto order = PreferenceIdentifier::Playback::Sub::subVideoOrderPlay;
    // Preferences outlive the test, so the value found here is put back at the end.
    const QVariant saved = Preferences::get(order, QVariant());
    Preferences::set(order, QString("Row position in timeline, highlight start time"));
    timeline->buildEventRows();
    // The selected row stands for both its highlights, the third is selected by itself, and the
    // event row "Miss" adds a copy of the second: three without event rows, four with them.
    shot->selected = true;
    third->selected = true;
    timeline->eventRow("Miss")->selected = true;

    EXPECT_EQ(timeline->collectSelectedHighlights(false, true), (Timeline::HighlightList { first, second, third }));
    const auto all = timeline->collectSelectedHighlights(true, true);
    ASSERT_EQ(all.size(), 4u);
    // With event rows included, "row position" means the order of row names: Miss, Pass, Shot.
    // Without them, as above, the rows keep their place in the timeline.
    EXPECT_EQ(all[0]->row()->name(), "Miss");
    EXPECT_EQ(all[1], third); // "Pass"
    EXPECT_EQ(all[2], first);
    EXPECT_EQ(all[3], second);

    Preferences::set(order, QString("Highlight start time"));
    const auto byStart = timeline->collectSelectedHighlights(true, true);
    // By start time the first comes at 1 and the third at 3, whichever rows they are in.
    EXPECT_EQ(byStart[0], first);
    EXPECT_EQ(byStart[1], third);
    Preferences::set(order, saved);
}

TEST_F(EventRows, EventLookUpsByNameAndRow)
{
    timeline->searchReplace()->search("Pass"); // hides the "Shot" row
    // The look-up by name alone also finds events in rows hidden by the search, and so does the
    // selection that follows.
    ASSERT_EQ(timeline->timedEvents("Save").size(), 1u);
    timeline->selectTimedEvents("Save");
    EXPECT_TRUE(first->events()[2]->selected);
    timeline->searchReplace()->stop();

    EXPECT_EQ(timeline->events("Goal", "Shot").size(), 2u);
    // The plain look-up skips timed events even when the row and the name match.
    EXPECT_EQ(timeline->events("Save", "Shot").size(), 0u);
    EXPECT_EQ(timeline->timedEvents("Save", "Shot").size(), 1u);
    EXPECT_TRUE(timeline->events("Goal", "Nobody").empty());
}

TEST_F(EventRows, HighlightsForEventHonourTheStrictDynamicWindow)
{
    // The first highlight is listed twice, once for each of its two "Goal" events.
    EXPECT_EQ(timeline->highlightsForEvent("Goal"), (Timeline::HighlightList { first, first, third }));
    // The bound is strict: the first highlight starts at exactly 1 and drops out, while the third
    // starts at 3 and stays.
    timeline->setDynamicStartTime(1.0);
    EXPECT_EQ(timeline->highlightsForEvent("Goal"), (Timeline::HighlightList { third }));
    timeline->setDynamicStartTime(std::nullopt);
    // The end is strict as well: the third ends at exactly 4 and drops out, while the first ends
    // at 2. The start bound was lifted before, so that it does not hide the first.
    timeline->setDynamicEndTime(4.0);
    EXPECT_EQ(timeline->highlightsForEvent("Goal"), (Timeline::HighlightList { first, first }));
}

} // namespace
