// The event queries and name lists of a report's data source over a timeline, a stand-alone playlist and several
// projects.

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "reports/ReportProject.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "tests/reports/ReportGraphSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a red item lasting one second. The item has to exist before its events, because each
// PlaylistEvent is made with the item it belongs to. The callers list the item in the playlist
// themselves through setHighlights.
std::shared_ptr<PlaylistHighlight> playlistItem(
    const std::shared_ptr<Playlist>& playlist, const char* name, double start, const std::vector<EventSpec>& events)
{
    auto item = PlaylistHighlight::initHighlight(
        name, Qt::red, std::nullopt, nullptr, start, start + 1, nullptr, nullptr, playlist);
    PlaylistHighlight::EventList list;
    for (const EventSpec& event : events)
        list.push_back(std::make_shared<PlaylistEvent>(event.name, event.time, item));
    item->setEvents(std::move(list));
    return item;
}

// Reduces highlights to their start times, in list order and with repeats kept, so a highlight
// listed twice shows up as { 10, 10 }.
std::vector<double> startsOf(const ReportHighlightList& highlights)
{
    std::vector<double> starts;
    for (const ReportHighlightRecord* highlight : highlights)
        starts.push_back(highlight->start);
    return starts;
}

// A project whose highlights count as they are, with its variables.
class VariableProject : public ReportProject {
public:
    explicit VariableProject(QHash<QString, QString> variables)
        : values(std::move(variables))
    {
    }
    bool isEnabled() const override { return true; }
    std::shared_ptr<Timeline> loadedTimeline() const override { return timeline; }
    QHash<QString, QString> variables() const override { return values; }
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override
    {
        return highlight;
    }

    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    // Keyed by the variable's name without brackets: with Team set to Ajax, the event "Ajax goal"
    // also answers to "[Team] goal".
    QHash<QString, QString> values;
};

} // namespace

TEST(ReportSourceEvents, TimelinesListAHighlightPerUntimedEventAndPlaylistsOnce)
{
    // Highlights at 10 (Pass twice), 20 (Pass timed), 30 (Pass timed, outside the window) and 40 (Shot).
    auto timeline = Timeline::create(nullptr);
    const auto row = addRow(*timeline, "Attack", { { 10, 11 }, { 20, 21 }, { 30, 31 }, { 40, 41 } });
    setEvents(row->highlights()[0], { { "Pass", {} }, { "Pass", {} } });
    setEvents(row->highlights()[1], { { "Pass", 20.5 } });
    setEvents(row->highlights()[2], { { "Pass", 30.5 } });
    setEvents(row->highlights()[3], { { "Shot", {} } });
    // The window ends after the highlight at 20 to 21 and before the one at 30, and the snapshot
    // is taken with this end in place.
    timeline->setDynamicEndTime(29.0);
    const auto onTimeline = ReportTimeline::withTimeline(timeline)->snapshot();

    auto playlist = Playlist::initWithDocument("List", "List", nullptr);
    playlist->setHighlights({ playlistItem(playlist, "Attack", 10, { { "Pass", {} }, { "Pass", {} } }),
        playlistItem(playlist, "Attack", 20, { { "Pass", 20.5 } }),
        playlistItem(playlist, "Attack", 30, { { "Pass", 30.5 } }) });
    const auto playlistSource = ReportTimeline::withPlaylist(playlist);
    const auto onPlaylist = playlistSource->snapshot();
    ASSERT_EQ(onPlaylist->kind(), ReportSourceSnapshot::Kind::playlist);
    EXPECT_EQ(onPlaylist->rowHighlights("Attack")->size(), 3u);
    EXPECT_TRUE(onPlaylist->rowHighlights("Defence")->empty());
    EXPECT_EQ(playlistSource->rowNamed("Attack")->highlights().size(), 3u);

    struct Case {
        const char* what;
        // Refers to a snapshot held by the test, so onTimeline and onPlaylist have to outlive the
        // table.
        const ReportSourceSnapshot& source;
        std::vector<double> untimed, timed;
    };
    const std::vector<Case> cases {
        { "timeline: twice, once, and the one outside the window left out", *onTimeline, { 10, 10 }, { 20 } },
        { "playlist: once each, no window", *onPlaylist, { 10 }, { 20, 30 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // The highlight at 10 has two untimed passes: the timeline lists it for each of them, the
        // playlist once.
        EXPECT_EQ(startsOf(one.source.highlightsWithEvent("Pass")), one.untimed);
        EXPECT_EQ(startsOf(one.source.highlightsWithTimedEvent("Pass")), one.timed);
        EXPECT_TRUE(one.source.highlightsWithEvent("pass").empty());
    }

    const ReportHighlightList& all = onTimeline->allHighlights();
    // Unlike highlightsWithEvent on the same timeline, the filter gives the highlight at 10 once
    // despite its two passes. The one at 40 has only a shot and the one at 20 only a timed pass,
    // which does not count here.
    EXPECT_EQ(
        startsOf(onTimeline->filterHighlightsByEvent({ all[3], all[0], all[1] }, "Pass")), std::vector<double> { 10 });
    EXPECT_TRUE(onTimeline->filterHighlightsByEvent({ all[1], all[2] }, "Pass").empty());
    EXPECT_TRUE(onTimeline->filterHighlightsByEvent({}, "Pass").empty());
}

TEST(ReportSourceEvents, ProjectsMatchBracketNamesInPlaceholderFormAndOthersByTheirOwnName)
{
    auto ajax = std::make_shared<VariableProject>(QHash<QString, QString> { { "Team", "Ajax" } });
    auto psv = std::make_shared<VariableProject>(QHash<QString, QString> { { "Team", "PSV" } });
    const auto ajaxRow = addRow(*ajax->timeline, "Ajax attack", { { 10, 11 }, { 20, 21 } });
    setEvents(ajaxRow->highlights()[0], { { "Ajax goal", {} } });
    setEvents(ajaxRow->highlights()[1], { { "Ajax goal", 20.5 } });
    const auto psvRow = addRow(*psv->timeline, "PSV attack", { { 30, 31 } });
    setEvents(psvRow->highlights()[0], { { "PSV goal", {} } });
    const auto source = ReportTimeline::withProjects({ ajax, psv });
    const auto snapshot = source->snapshot();

    // "Ajax goal" and "PSV goal" both become "[Team] goal" once each project's own Team value
    // gives way to the placeholder, so one name finds highlights of both. The goal at 20 is timed
    // and stays out.
    EXPECT_EQ(startsOf(snapshot->highlightsWithEvent("[Team] goal")), (std::vector<double> { 10, 30 }));
    EXPECT_EQ(startsOf(snapshot->highlightsWithEvent("Ajax goal")), std::vector<double> { 10 });
    // A plain name never matches the placeholder form, a bracket name never a project's own name.
    EXPECT_TRUE(snapshot->highlightsWithEvent("[Team] attack").empty());
    // Brackets hold a variable's name, not its value; Ajax is only a value of Team, so nothing
    // matches.
    EXPECT_TRUE(snapshot->highlightsWithEvent("[Ajax] goal").empty());
    EXPECT_EQ(startsOf(snapshot->highlightsWithTimedEvent("[Team] goal")), std::vector<double> { 20 });

    // Highlights of a row in their own form are counted as their project counts them for a bracket name.
    const auto row = *snapshot->rowHighlights("[Team] attack");
    ASSERT_EQ(row.size(), 3u);
    const auto filtered = snapshot->filterHighlightsByEvent(row, "[Team] goal");
    EXPECT_EQ(startsOf(filtered), (std::vector<double> { 10, 30 }));
    // A record carries both forms of an event's name, so a match on the placeholder still tells
    // which project's event it was. The first record is Ajax's highlight at 10.
    EXPECT_EQ(filtered.front()->events.front().name, "[Team] goal");
    EXPECT_EQ(filtered.front()->events.front().ownName, "Ajax goal");

    EXPECT_EQ(source->highlightNames(), QStringList { "[Team] attack" });
    EXPECT_EQ(source->eventNames(), QStringList { "[Team] goal" });
    EXPECT_EQ(source->timedEventNames(), QStringList { "[Team] goal" });
}

TEST(ReportSourceEvents, NameListsArePlainOrLocalizedAsTheSourceKindHas)
{
    auto timeline = Timeline::create(nullptr);
    for (const char* name : { "b", "B", "a" })
        addRow(*timeline, name, { { 1, 2 } });
    // Neither this row without highlights nor the hidden one after it may appear in
    // highlightNames.
    addRow(*timeline, "Empty", {});
    addRow(*timeline, "Hidden", { { 1, 2 } })->isVisible = false;
    const auto row = addRow(*timeline, "Shots", { { 5, 6 }, { 7, 8 } });
    setEvents(row->highlights()[0], { { "Shot 10", {} }, { "Shot 9", {} }, { "Timed 10", 5.5 } });
    setEvents(row->highlights()[1], { { "Shot 9", {} }, { "Timed 9", 7.5 } });
    const auto onTimeline = ReportTimeline::withTimeline(timeline);
    // Row names sort by character code, capitals first, so "Shots" comes before "a".
    EXPECT_EQ(onTimeline->highlightNames(), (QStringList { "B", "Shots", "a", "b" }));
    // A timeline's event names sort with their numbers by value, 9 before 10, and "Shot 9" is
    // listed once though both highlights have it.
    EXPECT_EQ(onTimeline->eventNames(), (QStringList { "Shot 9", "Shot 10" }));
    EXPECT_EQ(onTimeline->timedEventNames(), (QStringList { "Timed 9", "Timed 10" }));

    auto playlist = Playlist::initWithDocument("List", "List", nullptr);
    playlist->setHighlights({ playlistItem(playlist, "b", 1, { { "Shot 9", {} }, { "Timed 9", 2.0 } }),
        playlistItem(playlist, "a", 1, { { "Shot 10", {} }, { "Shot 9", {} } }) });
    const auto onPlaylist = ReportTimeline::withPlaylist(playlist);
    EXPECT_EQ(onPlaylist->highlightNames(), (QStringList { "a", "b" }));
    // A playlist's event names sort character by character: "1" comes before "9", so "Shot 10"
    // leads, the reverse of the timeline above.
    EXPECT_EQ(onPlaylist->eventNames(), (QStringList { "Shot 10", "Shot 9" }));
    EXPECT_EQ(onPlaylist->timedEventNames(), QStringList { "Timed 9" });

    // Drops the last reference. Neither the source nor the items keep the playlist alive, so later
    // reads find no names and the snapshot becomes the empty kind.
    playlist.reset();
    EXPECT_TRUE(onPlaylist->highlightNames().isEmpty());
    EXPECT_EQ(onPlaylist->snapshot()->kind(), ReportSourceSnapshot::Kind::empty);
}

TEST(ReportSourceEvents, OverlapsOfSeveralProjectsCompareEachHighlightWithItsOwnProjectsRow)
{
    auto ajax = std::make_shared<VariableProject>(QHash<QString, QString> { { "Team", "Ajax" } });
    auto psv = std::make_shared<VariableProject>(QHash<QString, QString> { { "Team", "PSV" } });
    // Each possession covers one pass of its own project and one of the other's: 0 to 50 holds
    // Ajax's 10 and PSV's 11, 100 to 150 holds Ajax's 120 and PSV's 121. Comparing with both rows
    // together would let all four passes through.
    addRow(*ajax->timeline, "Ajax possession", { { 0, 50 } });
    addRow(*ajax->timeline, "Pass", { { 10, 11 }, { 120, 121 } });
    addRow(*psv->timeline, "PSV possession", { { 100, 150 } });
    addRow(*psv->timeline, "Pass", { { 11, 12 }, { 121, 122 } });
    const auto snapshot = ReportTimeline::withProjects({ ajax, psv })->snapshot();

    const auto item = emptyLabel();
    const auto timeline = addBlock(item, VPType::Timeline);
    const auto passes = addBlock(item, VPType::Highlights, named("Pass"));
    const auto overlap = addBlock(item, VPType::Overlap, named("[Team] possession"));
    const auto end = addBlock(item, VPType::EndPoint);
    link(timeline, passes);
    link(passes, overlap);
    link(overlap, end);
    // The order matters: the second pass rewires the blocks the first one used, and nothing
    // restores them.
    for (const bool fromTimeline : { false, true }) {
        SCOPED_TRACE(fromTimeline ? "every highlight of the projects" : "a row of each project");
        if (fromTimeline) {
            // A link is kept at both ends, so overlap's inputs and timeline's outputs are both
            // replaced; overlap then takes in the whole timeline instead of the Pass rows.
            overlap->setInputs({ timeline });
            timeline->setOutputs({ overlap });
        }
        const auto results = VPExecute(snapshot, VPGraph::of(*item)).run();
        ASSERT_TRUE(results);
        std::vector<double> starts;
        for (const auto& highlight : *results->front()->data.front()->highlights)
            starts.push_back(highlight->start());
        // Ajax's pass at 120 lies within PSV's possession only, PSV's at 11 within Ajax's only.
        const std::vector<double> expected
            = fromTimeline ? std::vector<double> { 0, 10, 100, 121 } : std::vector<double> { 10, 121 };
        // The possessions at 0 and 100 turn up in the second pass only, where they are inputs too
        // and overlap themselves in their own project's row.
        EXPECT_EQ(starts, expected);
    }
}
