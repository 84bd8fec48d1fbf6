/*
 * Checks the table that counts events per named line, built by EventViewer::build() from a source
 * that describes either a timeline or a standalone playlist. The helpers flatten a finished viewer
 * into strings, so a test can compare lines, columns and totals at once. Further tests write the
 * table as CSV and read it back, and follow the cache that counts in the background, drops stale
 * results and tells its observers about new ones.
 */
#include "timeline/EventViewer.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistEventViewerSource.h"
#include "playlist/PlaylistHighlight.h"
#include "services/CSV.h"
#include "tests/common/TestSupport.h"
#include "tests/timeline/TimelineModelFixture.h"
#include "timeline/EventViewerCache.h"
#include "timeline/TimelineSearchReplace.h"

#include <QTemporaryDir>

namespace {

// Every line as "name: highlights | counts... | total", and the totals line.
QStringList table(const EventViewer& viewer)
{
    QStringList lines;
    for (const auto& row : viewer.rows()) {
        QStringList counts;
        for (const int count : row.counts)
            counts << QString::number(count);
        lines << QStringLiteral("%1: %2 | %3 | %4")
                     .arg(row.name)
                     .arg(row.highlightCount())
                     .arg(counts.join(' '))
                     .arg(row.eventTotal());
    }
    QStringList totals;
    for (const auto& header : viewer.headers())
        totals << QString::number(header.count);
    lines << QStringLiteral("totals | %1").arg(totals.join(' '));
    return lines;
}

QStringList headerNames(const EventViewer& viewer)
{
    QStringList names;
    for (const auto& header : viewer.headers())
        names << header.name;
    return names;
}

} // namespace

class EventViewerModel : public TimelineModelFixture { };

// A highlight adds at most one to a column, however often it carries the event. For Attack, "Pass"
// counts once for the first highlight despite appearing twice, and once for the second through its
// timed event, giving 2. With one each for "Shot 2" and "Shot 10" the line's total is 4.
TEST_F(EventViewerModel, countsEachHighlightOncePerEventWithTimedEventsCountingInExistingColumns)
{
    const auto attack = row("Attack", Qt::red);
    const auto defence = row("Defence", Qt::blue);
    highlight(attack, 0, 5, { "Pass", "Pass", "Shot 10" });
    highlight(attack, 6, 9, { "Shot 2" }, { "Pass" });
    highlight(attack, 10, 12, {}, { "Corner" });
    highlight(defence, 1, 4, { "Pass" });

    const auto viewer = EventViewer::build(EventViewerSource::ofTimeline(*timeline));
    // Sorted with numbers by value; a name only timed ("Corner") makes no column.
    EXPECT_EQ(headerNames(*viewer), QStringList({ "Pass", "Shot 2", "Shot 10" }));
    EXPECT_EQ(table(*viewer), QStringList({ "Attack: 3 | 2 1 1 | 4", "Defence: 1 | 1 0 0 | 1", "totals | 3 1 1" }));

    // The cells' highlights are the counted ones, in line order.
    const auto& first = viewer->rows()[0];
    EXPECT_EQ(viewer->highlights(first, viewer->column("Pass")).size(), 2u);
    // The third highlight has just the timed "Corner", which has no column, yet it belongs to this
    // set. The set can therefore be larger than the counts suggest.
    EXPECT_EQ(viewer->highlightsWithAnyEvent(first).size(), 3u);
    EXPECT_EQ(viewer->highlights(first).size(), 3u);
    EXPECT_EQ(viewer->highlights(viewer->column("Pass")).size(), 3u);
    // A name without a column gives -1, so the result needs a check before it is used as an index.
    EXPECT_EQ(viewer->column("Corner"), -1);

    // Shades: the line's most frequent event full, 0.1 less per unit, none for zero.
    EXPECT_EQ(first.opacity(0), std::make_pair(2, 1.0));
    EXPECT_DOUBLE_EQ(first.opacity(1).second, 0.9);
    EXPECT_EQ(viewer->rows()[1].opacity(2), std::make_pair(1, 0.0));
}

TEST_F(EventViewerModel, aSearchLimitsTheLinesAndColumnsToWhatItShows)
{
    const auto attack = row("Attack");
    const auto defence = row("Defence");
    highlight(attack, 0, 5, { "Pass" });
    highlight(defence, 1, 4, { "Tackle" });
    // The options are set before search() runs. With row names searched, "Attack" matches one row;
    // Defence disappears, and its "Tackle" column goes with it.
    auto* search = timeline->searchReplace();
    search->setIgnoreCase(true);
    search->setFullWordMatch(false);
    search->setOnlyInSelection(false);
    search->setSearchRows(true);
    search->search("Attack");

    const auto viewer = EventViewer::build(EventViewerSource::ofTimeline(*timeline));
    EXPECT_EQ(table(*viewer), QStringList({ "Attack: 1 | 1 | 1", "totals | 1" }));
}

TEST_F(EventViewerModel, onlyTimedEventsOrNoRowsLeaveOnlyTheCountColumns)
{
    auto viewer = EventViewer::build(EventViewerSource::ofTimeline(*timeline));
    // An empty timeline still yields a header line and a totals line, with the two count columns
    // and no event column between them.
    EXPECT_EQ(viewer->computeTotals().text(), "\"\",\"Highlight count\",\"Event total count\"\n\"\",\"\",\"\"");

    highlight(row("Attack"), 0, 5, {}, { "Shot" });
    viewer = EventViewer::build(EventViewerSource::ofTimeline(*timeline));
    EXPECT_TRUE(viewer->headers().empty());
    // The gap between the bars is the empty list of counts. The highlight itself is still counted,
    // so the line stays with 1 highlight and an event total of 0.
    EXPECT_EQ(table(*viewer), QStringList({ "Attack: 1 |  | 0", "totals | " }));
}

TEST_F(EventViewerModel, theCsvTableReadsBackThroughTheCsvReader)
{
    // The quotes and the comma in the row name have to be escaped on writing, or the line would
    // split into the wrong cells when read.
    highlight(row("Attack \"A\", left"), 0, 5, { "Pass", "Shot" });
    highlight(row("Defence"), 1, 4, { "Pass" });
    const auto viewer = EventViewer::build(EventViewerSource::ofTimeline(*timeline));

    QTemporaryDir folder;
    const QString path = folder.filePath("events.csv");
    ASSERT_TRUE(viewer->computeTotals().write(path));
    const CSV read = CSV::read(path);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.headers, QStringList({ "", "Highlight count", "Pass", "Shot", "Event total count" }));
    // Two rows plus the totals line, which is written as ordinary data.
    ASSERT_EQ(read.data.size(), 3);
    const auto strings = [](const QVariantList& line) {
        QStringList out;
        for (const auto& value : line)
            out << value.toString();
        return out;
    };
    EXPECT_EQ(strings(read.data[0]), QStringList({ "Attack \"A\", left", "1", "1", "1", "2" }));
    EXPECT_EQ(strings(read.data[1]), QStringList({ "Defence", "1", "1", "0", "1" }));
    // The totals line fills the event columns alone; its name, highlight count and event total
    // stay empty.
    EXPECT_EQ(strings(read.data[2]), QStringList({ "", "", "2", "1", "" }));
}

TEST_F(EventViewerModel, aStandalonePlaylistGroupsItemsByNameInFirstSeenColumnOrder)
{
    QTemporaryDir folder;
    const auto playlist = Playlist::initWithPlaylistDocument(folder.path(), "Clips", nullptr);
    // Builds a playlist item whose events belong to no highlight. Names in timed get the time 1.0,
    // so they are timed events and must not open a column of their own.
    const auto clip = [&](const QString& name, const QColor& color, const QStringList& events,
                          const QStringList& timed = {}) {
        std::vector<std::shared_ptr<Event>> list;
        for (const auto& event : events)
            list.push_back(std::make_shared<Event>(event, std::weak_ptr<Highlight>()));
        for (const auto& event : timed)
            list.push_back(std::make_shared<Event>(event, 1.0, std::weak_ptr<Highlight>()));
        return PlaylistHighlight::initHighlight(name, color, std::nullopt, &list, 0, 4, nullptr, nullptr, playlist);
    };
    const auto firstHalf = PlaylistHighlight::initHeader("First half", 1, Qt::blue, playlist);
    const auto secondHalf = PlaylistHighlight::initHeader("Second half", 1, Qt::blue, playlist);
    firstHalf->appendChild(clip("Corner", Qt::red, { "Shot" }));
    secondHalf->appendChild(clip("Corner", Qt::green, { "Goal", "Shot" }, { "Header" }));
    playlist->setHighlights({ clip("Zone 10", Qt::gray, { "Pass" }), firstHalf, secondHalf,
        PlaylistHighlight::initImage(
            QImage(4, 4, QImage::Format_ARGB32), std::nullopt, "Zone 2", Qt::black, playlist, 5) });

    // Headers give no line themselves, but their children are counted, so the two "Corner" clips
    // under different headers merge into one line. Columns keep the order in which names are met:
    // "Pass", then "Shot" in the first half, then "Goal". Lines are sorted with numbers by value,
    // which puts "Zone 2" before "Zone 10", and an image counts as an item without events.
    const auto viewer = EventViewer::build(playlistEventViewerSource(*playlist));
    EXPECT_EQ(headerNames(*viewer), QStringList({ "Pass", "Shot", "Goal" }));
    EXPECT_EQ(table(*viewer),
        QStringList({ "Corner: 2 | 0 2 1 | 3", "Zone 2: 1 | 0 0 0 | 0", "Zone 10: 1 | 1 0 0 | 1", "totals | 1 2 1" }));
    // The first item of a name gives the line its colour.
    EXPECT_EQ(viewer->rows()[0].color, QColor(Qt::red));
}

TEST_F(EventViewerModel, theCacheCountsOnAWorkerAndCountsAgainAfterAnEdit)
{
    const auto attack = row("Attack");
    highlight(attack, 0, 5, { "Pass" });
    EventViewerCache& cache = timeline->eventViewerCache();
    int replaced = 0;
    // The token is the handle for removing this observer later. The callback captures a local by
    // reference, so it must not run after the test has returned.
    const int token = cache.addObserver([&] { ++replaced; });

    std::shared_ptr<const EventViewer> got;
    cache.request([&](const auto& model) { got = model; });
    // An edit while the first count runs makes it stale: the table shows the timeline as it is.
    highlight(attack, 6, 8, { "Pass", "Shot" });
    // The explicit notification tells the cache that its running count is out of date.
    timeline->didChange({});
    ASSERT_TRUE(waitUntil([&] { return cache.isCurrent(); }));
    ASSERT_TRUE(got);
    EXPECT_EQ(table(*got), QStringList({ "Attack: 2 | 2 1 | 3", "totals | 2 1" }));
    // The first count went stale, so at least one more had to follow it. A lower bound is used
    // because the number of restarts depends on timing.
    EXPECT_GE(cache.buildCount(), 2u);

    // Watched, an edit counts again by itself and replaces the model in one step.
    const auto before = cache.model();
    attack->setName("Attacks");
    timeline->didChange({ TimelineChange::Subject::rows });
    // Being current is not enough: comparing the pointers shows that a different model object has
    // taken the place of the old one.
    ASSERT_TRUE(waitUntil([&] { return cache.isCurrent() && cache.model() != before; }));
    EXPECT_EQ(cache.model()->rows()[0].name, "Attacks");
    EXPECT_GE(replaced, 2);

    // Nobody watching: an edit drops it and the next request counts afresh.
    cache.removeObserver(token);
    // Removing the last observer already leaves no model, before any further edit. currentModel()
    // then returns a table directly, without waiting on the event loop.
    EXPECT_EQ(cache.model(), nullptr);
    EXPECT_EQ(cache.currentModel()->rows()[0].highlightCount(), 2);
    timeline->didChange({});
    EXPECT_EQ(cache.model(), nullptr);
}
