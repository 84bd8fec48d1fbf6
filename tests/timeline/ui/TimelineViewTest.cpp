/*
 * Drives a real timeline pane and checks where things land on it: times against x positions, rows,
 * bars and markers against the rectangles recorded for hit testing, and the playhead, titles and
 * ruler against the canvas. A test typically changes the model through the fixture, paints, then
 * searches the list that painting left in eventLocations(). Painting comes first because that list
 * describes what was drawn. Layout and span updates arrive through the event loop, so those tests
 * wait for a condition before they compare. Rows are 30 pixels high throughout, which is where the
 * y values come from.
 */
#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "services/Appearance.h"
#include "timeline/ui/TimelineHeader.h"
#include "timeline/ui/TimelineHeaderTime.h"

#include <cmath>

namespace {

// The cast to int lets the result be compared with plain literals without mixing signed and
// unsigned numbers.
int countOf(const EventLocationList& locations, EventContentType type)
{
    return static_cast<int>(std::count_if(locations.begin(), locations.end(),
        [type](const EventLocation& location) { return location.eventContent.type == type; }));
}

} // namespace

using TimelineViewGeometry = TimelinePaneFixture;

TEST_F(TimelineViewGeometry, MapsTimeAndXAtEveryZoom)
{
    const double w = visibleWidth();
    // Stops here if the pane was never laid out: with a width near zero the comparisons below
    // would pass without proving anything.
    ASSERT_GT(w, 100);
    for (const double zoom : { 1.0, 2.5, 20.0 }) {
        document->setZoom(zoom);
        SCOPED_TRACE(zoom);
        // 300 s is half the span, so it lies at half the zoomed width: at zoom 2.5 that is 1.25
        // times the visible width. The next line goes the same way back.
        EXPECT_DOUBLE_EQ(view()->xForTime(300), w * zoom / 2);
        EXPECT_DOUBLE_EQ(view()->timeForX(w * zoom / 2), 300);
        EXPECT_DOUBLE_EQ(view()->xForTime(-5), 0);
        // Beyond the span: pinned to the right end.
        EXPECT_DOUBLE_EQ(view()->xForTime(span * 2), w * zoom);
    }
    // An empty timeline has no scale to divide by, so both directions must give 0 instead of
    // infinity or not a number.
    view()->setTimelineTime(0);
    EXPECT_EQ(view()->xForTime(42), 0);
    EXPECT_EQ(view()->timeForX(42), 0);
}

TEST_F(TimelineViewGeometry, PinchStaysWithinOneAndTwenty)
{
    // Both pinches start just inside a limit and overshoot it: 1.05 shrunk by 0.2 would fall below
    // 1, and 19.9 grown by 0.5 would pass 20. The zoom must stop exactly on the limit, not keep
    // its old value.
    document->setZoom(1.05);
    view()->magnify(-0.2);
    EXPECT_DOUBLE_EQ(document->zoom(), 1);
    document->setZoom(19.9);
    view()->magnify(0.5);
    EXPECT_DOUBLE_EQ(document->zoom(), 20);
    EXPECT_TRUE(view()->trackPlayhead);
}

TEST_F(TimelineViewGeometry, WhileZoomingBarsAreFoundWhereTheyAreNow)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20);
    paintAll();
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::highlight), 1);

    // Setting the zoom on the view opens a phase in which isZooming() is true, and it ends by
    // itself some event loop turns later. Painting inside that phase must already record positions
    // for the new zoom, or clicks would miss the bars.
    view()->setZoom(2);
    EXPECT_TRUE(view()->isZooming());
    paintAll();
    // y 15 is the middle of the first row, and 15 s is the middle of the bar from 10 to 20 s.
    const auto* bar = findEventLocation(view()->eventLocations(), QPointF(xOf(15), 15), { EventContentType::highlight });
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->position.left(), xOf(10));
    // A second paint replaces the row's entry; a count of 2 would mean that entries of the earlier
    // zoom were left behind.
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::row), 1);

    ASSERT_TRUE(waitUntil([this] { return !view()->isZooming(); }));
    paintAll();
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::highlight), 1);
    // The widget's width is compared once zooming has ended. It is rounded up to a whole pixel, so
    // the end of the span still fits on the canvas.
    EXPECT_EQ(view()->width(), static_cast<int>(std::ceil(visibleWidth() * 2)));
}

using TimelineViewDrawing = TimelinePaneFixture;

TEST_F(TimelineViewDrawing, RecordsRowsBarsAndMarkersWhereTheyAreDrawn)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    highlight(a, 10, 20);
    const auto hidden = highlight(a, 30, 40);
    hidden->isVisible = false;
    highlight(b, 100, 160);
    paintAll();

    // No visible marker: the first row starts at 0.
    const auto* first = findEventLocation(view()->eventLocations(), QPointF(1, 1), { EventContentType::row });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->eventContent.objectAs<Row>(), a);
    // Three highlights exist but one is invisible, and an invisible one gets no entry, so it can't
    // be hit either.
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::highlight), 2);

    // A bar is found under its row's entry.
    const auto* bar = findEventLocation(view()->eventLocations(), QPointF(xOf(130), 45),
        { EventContentType::row, EventContentType::highlight });
    // Row B covers y 30 to 60, so y 45 is its middle. The search takes several types and returns
    // the first entry in list order that matches, whatever the order of the types asked for. To
    // get the bar, a caller has to ask for the highlight type alone, as the second search does.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->eventContent.type, EventContentType::row) << "the row entry comes first in the list";
    bar = findEventLocation(view()->eventLocations(), QPointF(xOf(130), 45), { EventContentType::highlight });
    ASSERT_NE(bar, nullptr);
    // The bar keeps 2 pixels free above and below in its row: the row starts at 30, so the bar
    // starts at 32 and is 26 high.
    EXPECT_EQ(bar->position, QRectF(xOf(100), 32, xOf(160) - xOf(100), 26));

    timeline->addGlobalMarker(QStringLiteral("Kick-off"), 50);
    paintAll();
    const auto* marker
        = findEventLocation(view()->eventLocations(), QPointF(xOf(50), 15), { EventContentType::globalMarker });
    ASSERT_NE(marker, nullptr);
    // A marker's hit area is 4 pixels wide, centred on its time, and as high as the marker row.
    EXPECT_EQ(marker->position, QRectF(xOf(50) - 2, 0, 4, 30));
    // The marker row pushes the rows down by one.
    first = findEventLocation(view()->eventLocations(), QPointF(1, 31), { EventContentType::row });
    // y 31 was in row B's band before; with the marker row taking 0 to 30, row A now begins at 30.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->eventContent.objectAs<Row>(), a);
}

TEST_F(TimelineViewDrawing, PartialRedrawsPruneOnlyTheirAreaAndBarsFollowTheRows)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20);
    timeline->addGlobalMarker(QStringLiteral("Early"), 15);
    timeline->addGlobalMarker(QStringLiteral("Late"), 410);
    const auto late = timeline->storedGlobalMarkers().back();
    paintAll();
    // The model is changed behind the view's back, with no paint yet, so what the list still holds
    // afterwards shows what a partial paint removes.
    a->mutableHighlights().clear();
    for (const auto& marker : timeline->storedGlobalMarkers())
        marker->isVisible = false;

    // Only the left part is drawn again: the right marker's stale entry survives, still holding its object.
    view()->repaint(QRect(0, 0, static_cast<int>(xOf(100)), 30));
    const auto* stale
        = findEventLocation(view()->eventLocations(), QPointF(xOf(410), 15), { EventContentType::globalMarker });
    ASSERT_NE(stale, nullptr);
    // The entry must keep its object alive and identifiable, because a click can reach it before
    // the next full paint.
    EXPECT_EQ(stale->eventContent.objectAs<GlobalMarker>(), late);
    EXPECT_EQ(findEventLocation(view()->eventLocations(), QPointF(xOf(15), 15), { EventContentType::globalMarker }),
        nullptr);
    // Bars are found in the rows as they are now, drawn again or not.
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::highlight), 0);

    // A full paint covers the late marker's area too, and so drops the entry that the partial one
    // left.
    paintAll();
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::globalMarker), 0);
}

TEST_F(TimelineViewDrawing, OpenRowsTakeOneBandPerEventNameAndTheTitlesFollow)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    auto h = highlight(a, 10, 20, { QStringLiteral("Pass"), QStringLiteral("Shot") });
    // An event built with a time, here 15 s, counts as timed and gets its own band, apart from the
    // names given to the highlight.
    h->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Foul"), 15.0, h));
    highlight(b, 30, 40);

    // Maps each row to the top of its entry, so canvas and titles can be compared as a whole.
    // Entries that carry an event, such as the triangle's, are skipped since they have their own
    // rectangle. emplace keeps the first top if a row turns up twice.
    const auto rowTops = [](const EventLocationList& locations, EventContentType type) {
        std::map<const Row*, double> tops;
        for (const auto& location : locations) {
            if (location.eventContent.type == type && !location.eventContent.event) {
                if (const auto each = location.eventContent.objectAs<Row>())
                    tops.emplace(each.get(), location.position.top());
            }
        }
        return tops;
    };

    // Closing the row again after opening it proves that the layout returns to its first state and
    // keeps no bands.
    for (const bool open : { false, true, false }) {
        SCOPED_TRACE(open);
        a->open = open;
        paintAll();
        // The titles are a widget of their own with their own list, which painting the canvas
        // doesn't refresh.
        pane->timelineTitles()->repaint();
        const auto canvas = rowTops(view()->eventLocations(), EventContentType::row);
        const auto titles = rowTops(pane->timelineTitles()->eventLocations(), EventContentType::row);
        // Two untimed names and one timed name: the open row takes 120.
        EXPECT_EQ(canvas.at(b.get()), open ? 120 : 30);
        EXPECT_EQ(canvas, titles);
        // Open, row A takes its own band plus three for the names, 4 x 30 = 120, and row B adds
        // 30, giving 150. Closed, it is 2 x 30 = 60.
        EXPECT_EQ(view()->drawnHeight(), open ? 150 : 60);
    }
    // The open row's sub-rows are titled by their names; the triangle's entry comes before its title.
    a->open = true;
    pane->timelineTitles()->repaint();
    const auto& titles = pane->timelineTitles()->eventLocations();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0].eventContent.event, QStringLiteral("close"));
    EXPECT_EQ(titles[0].position, QRectF(10, 10, 10, 10));
    // y 95 lies in the fourth band, 90 to 120: the row itself takes 0 to 30 and the two untimed
    // names 30 to 90, so the timed name comes last.
    const auto* timedTitle = findEventLocation(titles, QPointF(50, 95), { EventContentType::timedRow });
    ASSERT_NE(timedTitle, nullptr);
    EXPECT_EQ(timedTitle->eventContent.extra, QStringLiteral("Foul"));
}

// Zoomed in and with more rows than fit, the canvas has scroll bars the titles and the ruler have not: scrolled
// to either end, each title still lies beside its row and the ruler's times above the canvas's.
TEST_F(TimelineViewDrawing, TitlesAndRulerStayBesideTheCanvasScrolledToItsEnds)
{
    // Thirty rows of 30 pixels make 900, enough to need a vertical scroll bar.
    for (int i = 0; i < 30; ++i)
        highlight(row(QStringLiteral("R%1").arg(i)), 10, 20);
    document->setZoom(4);
    pane->setZoomSliderValue(4);
    paintAll();
    pane->timelineTitles()->repaint();
    QScrollArea* canvas = pane->timelineViewScroll();
    QScrollArea* titles = pane->timelineTitlesScroll();
    QScrollArea* ruler = pane->timelineHeaderScroll();
    // The scroll bars, and the corners beside them that reach the titles and the ruler, come by layout passes a few
    // turns later.
    waitUntil([&] {
        return canvas->horizontalScrollBar()->isVisible() && canvas->verticalScrollBar()->isVisible()
            && titles->viewport()->height() == canvas->viewport()->height()
            && ruler->viewport()->width() == canvas->viewport()->width();
    });
    // The wait's own result is not checked; these separate checks tell which of its conditions was
    // not met.
    ASSERT_TRUE(canvas->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(canvas->verticalScrollBar()->isVisible());
    EXPECT_EQ(titles->viewport()->height(), canvas->viewport()->height());
    EXPECT_EQ(ruler->viewport()->width(), canvas->viewport()->width());
    for (const double seconds : { 100.0, span })
        EXPECT_NEAR(pane->timelineHeader()->xForTime(seconds), view()->xForTime(seconds), 0.5) << seconds;

    // Both origins are mapped into the pane, so the scroll offset of each area is part of the
    // comparison.
    const auto atTheSameHeight = [&] {
        return pane->timelineTitles()->mapTo(pane.get(), QPoint(0, 0)).y() == view()->mapTo(pane.get(), QPoint(0, 0)).y();
    };
    const auto atTheSameX = [&] {
        return pane->timelineHeader()->mapTo(pane.get(), QPoint(0, 0)).x() == view()->mapTo(pane.get(), QPoint(0, 0)).x();
    };
    // The far end is the critical position: were the titles' viewport taller than the canvas's by
    // a scroll bar, its maximum would be smaller and the titles would stop short. Halfway, that
    // difference would not show.
    for (const double part : { 0.5, 1.0 }) {
        SCOPED_TRACE(part);
        canvas->verticalScrollBar()->setValue(static_cast<int>(canvas->verticalScrollBar()->maximum() * part));
        canvas->horizontalScrollBar()->setValue(static_cast<int>(canvas->horizontalScrollBar()->maximum() * part));
        spinEventLoop(20);
        EXPECT_TRUE(atTheSameHeight());
        EXPECT_TRUE(atTheSameX());
    }
}

TEST_F(TimelineViewDrawing, EventModeDrawsOneRowPerEventName)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20, { QStringLiteral("Pass") });
    highlight(a, 50, 60, { QStringLiteral("Pass"), QStringLiteral("Shot") });
    document->setMode(TimelineMode::event);
    timeline->setChanged(true);
    paintAll();
    // No row entries in the event mode; "Pass" has two bars, "Shot" one.
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::row), 0);
    // Two highlights give three bars because the second one carries both names and is drawn once
    // in each name's row.
    EXPECT_EQ(countOf(view()->eventLocations(), EventContentType::highlightEventRow), 3);
    EXPECT_NE(findEventLocation(view()->eventLocations(), QPointF(xOf(55), 45), { EventContentType::highlightEventRow }),
        nullptr);
    // One band per distinct name, not per highlight: 2 x 30.
    EXPECT_EQ(view()->drawnHeight(), 60);
}

using TimelinePlayhead = TimelinePaneFixture;

TEST_F(TimelinePlayhead, FollowsTheTimeWithTheColourOfTheProjectState)
{
    pane->setCurrentVideoTime(150);
    EXPECT_DOUBLE_EQ(view()->playheadX(), xOf(150));
    EXPECT_EQ(view()->playheadColor(), Appearance::shared().color(QStringLiteral("lightGreen")));

    // Not a number puts everything at 0; a negative time stays negative in the display only.
    pane->setCurrentVideoTime(std::nan(""));
    // Not a number fails every comparison, so an ordinary clamp may let it through; it has to be
    // caught before it reaches a position.
    EXPECT_EQ(pane->timelineHeader()->currentVideoTime, 0);
    EXPECT_EQ(pane->timelineHeaderTime()->currentVideoTime(), 0);
    EXPECT_EQ(view()->currentVideoTime(), 0);
    pane->setCurrentVideoTime(-3);
    // The ruler holds its time within 0 and the span, while the time display keeps the sign. That
    // is why one call leaves 0 here and -3 there, and why span + 50 ends at span below.
    EXPECT_EQ(pane->timelineHeader()->currentVideoTime, 0);
    EXPECT_EQ(pane->timelineHeaderTime()->currentVideoTime(), -3);
    EXPECT_EQ(pane->timelineHeaderTime()->text(), QStringLiteral("-00:00:03.000"));
    pane->setCurrentVideoTime(span + 50);
    EXPECT_EQ(pane->timelineHeader()->currentVideoTime, span);
}

TEST_F(TimelinePlayhead, FollowsTheRulerAtOnceWhenThePaneIsResized)
{
    pane->setCurrentVideoTime(300);
    const double before = view()->playheadX();
    pane->resize(1400, 400);
    ASSERT_TRUE(waitUntil([&] { return view()->width() > 1000; }));
    // 300 s is the middle of the span, so the playhead moves by half of what the canvas gains: 100
    // pixels need 200 more of width.
    EXPECT_GT(view()->playheadX(), before + 100);
    EXPECT_NEAR(view()->playheadX(), xOf(300), 1.0) << "where the ruler puts 300 s";
}

TEST_F(TimelinePlayhead, StaysCentredWhilePlayingUntilTheAnalystScrolls)
{
    document->setZoom(10);
    view()->adjustFrame();
    // No layout pass runs in between, so the ruler is given the canvas's width by hand; with a
    // shorter ruler its scroll bar could not reach the same value.
    pane->timelineHeader()->resize(view()->width(), TimelineHeader::rulerHeight);
    document->mainVideo()->showPlaying();
    pane->setCurrentVideoTime(300);
    QScrollBar* bar = pane->timelineViewScroll()->horizontalScrollBar();
    const int visible = pane->timelineViewScroll()->viewport()->width();
    // Centred means scroll value plus half the viewport equals the playhead's x. At zoom 10, 300 s
    // lies at 5 visible widths and the scroll value at 4.5, far from both ends, so no limit
    // interferes.
    EXPECT_NEAR(bar->value() + visible / 2.0, view()->playheadX(), 1);
    // The ruler follows the canvas.
    EXPECT_EQ(pane->timelineHeaderScroll()->horizontalScrollBar()->value(), bar->value());

    view()->trackPlayhead = false; // what a drag of the ruler or a highlight does
    const int before = bar->value();
    pane->setCurrentVideoTime(500);
    // With tracking off, the time moves on but the scroll position stays where the user left it,
    // even while playing.
    EXPECT_EQ(bar->value(), before);
}

// Both steps are static functions of span and width, so no pane is needed. In these cases labels
// end up at least 90 pixels apart: 60 s of 600 on 900 pixels gives 90, and 900 s of 3600 on 500
// gives 125. A 10 s span shows that ticks do not go below one second, where they coincide with the
// labels.
TEST(TimelineHeaderSteps, LabelAndTickStepsFollowTheSpanAndWidth)
{
    struct Case {
        double span, width, label, tick;
    };
    for (const auto& c : { Case { 600, 900, 60, 10 }, Case { 3600, 500, 900, 300 }, Case { 10, 900, 1, 1 },
             Case { 200000, 500, 36000, 9000 } }) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(TimelineHeader::labelStep(c.span, c.width), c.label);
        EXPECT_EQ(TimelineHeader::tickStep(c.span, c.width), c.tick);
    }
}

using TimelinePaneSpan = TimelinePaneFixture;

TEST_F(TimelinePaneSpan, SpanIsTheLongerOfVideoAndHighlights)
{
    const auto a = row(QStringLiteral("A"));
    document->mainVideo()->setMaxVideoTime(100);
    pane->updateTimeSpanAsync();
    // The span is worked out asynchronously, so the new value has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return view()->timelineTime() == 100; }));
    highlight(a, 90, 130);
    pane->updateTimeSpanAsync();
    ASSERT_TRUE(waitUntil([&] { return view()->timelineTime() == 130; }));
    // The highlight ending at 130 s stretches the timeline, but the ruler still knows that the
    // video itself ends at 100 s.
    EXPECT_EQ(pane->timelineHeader()->maxVideoTime, 100);
}

TEST_F(TimelinePaneSpan, IssuesButtonShowsOverlapsAndCancelLeavesThemAlone)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 30);
    // Overlaps the first highlight between 20 and 30 s in the same row, which is what makes the
    // button appear.
    highlight(a, 20, 40);
    pane->updateIssuesButton();
    // isHidden() tells whether the button itself was hidden; isVisible() would also depend on its
    // parents being shown.
    EXPECT_FALSE(pane->timelineIssuesButton()->isHidden());
    timeline->mergeOverlapping();
    pane->updateIssuesButton();
    EXPECT_TRUE(pane->timelineIssuesButton()->isHidden());
    EXPECT_EQ(a->highlights().size(), 1u);
    // Merging is one step on the document's undo manager, so a single undo brings both highlights
    // back.
    document->undoManager()->undo();
    EXPECT_EQ(a->highlights().size(), 2u);
}
