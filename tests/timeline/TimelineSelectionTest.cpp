/*
 * Checks range selection of highlights, rows and global markers, and the sorted lists of event
 * names. A selection reaches from the item selected last to the new one, so the order of the calls
 * in a test decides the range.
 */
#include "tests/timeline/TimelineModelFixture.h"

#include "timeline/GlobalMarker.h"

using TimelineSelection = TimelineModelFixture;

TEST_F(TimelineSelection, ShiftClickRangesCoverRowsBetweenAndSpansInside)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    const auto c = row(QStringLiteral("C"));
    const auto first = highlight(a, 10, 20);
    const auto outside = highlight(b, 5, 15); // starts before the span
    const auto inside = highlight(b, 12, 30);
    const auto last = highlight(c, 25, 40);
    const auto later = highlight(c, 41, 45);

    timeline->selectHighlight(first);
    EXPECT_TRUE(first->selected);
    // The span runs from 10, where first starts, to 40, where last ends, across rows A to C. The
    // highlight [12,30] lies inside; [5,15] starts too early and [41,45] too late.
    timeline->selectHighlight(last);
    EXPECT_TRUE(inside->selected);
    EXPECT_TRUE(last->selected);
    EXPECT_FALSE(outside->selected);
    EXPECT_FALSE(later->selected);

    // Rows: from the last selected one to the given one, whichever comes first.
    timeline->selectRow(c);
    timeline->selectRow(a);
    EXPECT_TRUE(a->selected && b->selected && c->selected);

    // Clearing leaves the remembered items alone.
    timeline->deselectAll();
    EXPECT_FALSE(a->selected || b->selected || c->selected || first->selected || inside->selected);
    EXPECT_EQ(timeline->lastSelectedHighlight(), last);
}

TEST_F(TimelineSelection, MarkerRangesTakeEveryMarkerBetweenTheTwoTimes)
{
    timeline->addGlobalMarker(QStringLiteral("one"), 10);
    timeline->addGlobalMarker(QStringLiteral("two"), 20);
    timeline->addGlobalMarker(QStringLiteral("three"), 30);
    const auto& markers = timeline->storedGlobalMarkers();
    ASSERT_EQ(markers.size(), 3u);
    // The later marker comes first: going from 30 back to 10 must still take in the one at 20.
    timeline->selectGlobalMarker(markers[2]);
    timeline->selectGlobalMarker(markers[0]);
    EXPECT_TRUE(markers[0]->selected && markers[1]->selected && markers[2]->selected);
}

TEST_F(TimelineSelection, EventNamesAndTheirRowsInNameOrder)
{
    const auto a = row(QStringLiteral("Row 10"));
    const auto b = row(QStringLiteral("Row 2"));
    // Numbers in names sort by value, so "Shot 2" precedes "Shot 10". "Shot 2" occurs in both rows
    // but is listed once, and the timed "Foul" has a list of its own.
    highlight(a, 0, 1, { QStringLiteral("Shot 10"), QStringLiteral("Shot 2") }, { QStringLiteral("Foul") });
    highlight(b, 2, 3, { QStringLiteral("Shot 2") });
    EXPECT_EQ(timeline->eventNames(), (QStringList { QStringLiteral("Shot 2"), QStringLiteral("Shot 10") }));
    EXPECT_EQ(timeline->timedEventNames(), QStringList { QStringLiteral("Foul") });
    EXPECT_EQ(timeline->eventOccurrences(QStringLiteral("Shot 2")),
        (QStringList { QStringLiteral("Row 2"), QStringLiteral("Row 10") }));
    // A hidden row drops out of the occurrences.
    b->isVisible = false;
    EXPECT_EQ(timeline->eventOccurrences(QStringLiteral("Shot 2")), QStringList { QStringLiteral("Row 10") });
}
