/*
 * Checks how names, rows, highlights and still frames are put in order, and how a search for
 * global markers sets each marker's isVisible flag. The ordering tests fill a small list out of
 * order, sort it in place and compare the outcome. The marker tests share one search object and
 * two markers built afresh in SetUp: a test sets the options and the query on the search, and the
 * flags follow only once applyGlobalMarkerSearch has run over the marker list.
 */
#include "tests/timeline/HighlightTestSupport.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalMarkerSearch.h"
#include "timeline/TimelineOrderings.h"
#include "timeline/TimelineSearchReplace.h"

using TimelineOrderingsTest = HighlightFixture;

TEST_F(TimelineOrderingsTest, NamesAndRowsSortByTheStandardComparison)
{
    // Digits compare as numbers and case is ignored. A plain character comparison would leave this
    // list as it is, since 'R' sorts before 'r' and '1' before '2'.
    QStringList names { "Row 10", "Row 2", "row 1" };
    sortNames(names);
    EXPECT_EQ(names, QStringList({ "row 1", "Row 2", "Row 10" }));

    std::vector<std::shared_ptr<Row>> rows { Row::create("Shot 2", Qt::red), Row::create("shot 10", Qt::red),
        Row::create("Corner", Qt::red) };
    const auto namesOf = [](const auto& list) {
        QStringList result;
        for (const auto& each : list)
            result << each->name();
        return result;
    };
    sortRowsByName(rows, true);
    EXPECT_EQ(namesOf(rows), QStringList({ "Corner", "Shot 2", "shot 10" }));
    // No direction is passed here: event rows come out in descending name order, with 10 still
    // counted as more than 2.
    sortEventRows(rows);
    EXPECT_EQ(namesOf(rows), QStringList({ "shot 10", "Shot 2", "Corner" }));
}

TEST_F(TimelineOrderingsTest, HighlightsByRowThenStartRowlessFirst)
{
    auto shotA = Row::create("Shot", Qt::red);
    auto shotB = Row::create("Shot", Qt::blue); // another row of the same name
    auto alpha = Row::create("Alpha", Qt::red);
    std::vector<std::shared_ptr<Highlight>> list { std::make_shared<Highlight>(shotA, 9, 10),
        std::make_shared<Highlight>(alpha, 30, 31), std::make_shared<Highlight>(shotB, 3, 4),
        std::make_shared<Highlight>(nullptr, 50, 51) };
    sortHighlightsByRowAndStart(list);
    QStringList order;
    for (const auto& each : list)
        order << QStringLiteral("%1@%2").arg(each->rowName()).arg(each->start());
    EXPECT_EQ(order, QStringList({ "@50", "Alpha@30", "Shot@3", "Shot@9" }));

    sortHighlightsByStart(list);
    EXPECT_EQ(list.front()->start(), 3);
    // The front highlight is the one at 3 in shotB. Rows are matched by name and not by object, so
    // the highlight at 9 in shotA belongs to the result too.
    const auto sameRow = highlightsInSameRow(list, *list.front());
    EXPECT_EQ(sameRow.size(), 2u); // both rows named Shot
    const auto rowless = highlightsInSameRow(list, Highlight(nullptr, 0, 1));
    ASSERT_EQ(rowless.size(), 1u);
    EXPECT_FALSE(rowless.front()->row());
}

TEST_F(TimelineOrderingsTest, StillFramesCompareAsExactTimes)
{
    auto third = std::make_shared<StillFrameTimeRange>();
    third->start = MediaTime(1, 3);
    auto almost = std::make_shared<StillFrameTimeRange>();
    // 0.333333 is smaller than 1/3 by one three-millionth. The larger time goes in first, so a
    // comparison that rounded the two to equal could leave it in front.
    almost->start = MediaTime(333333, 1000000);
    StillFrameList frames { third, almost };
    sortStillFrames(frames);
    EXPECT_EQ(frames.front(), almost);
}

class GlobalMarkerSearchTest : public HighlightFixture {
protected:
    void SetUp() override
    {
        HighlightFixture::SetUp();
        // The search gets an empty delegate, so the tests apply it to the markers themselves.
        search = std::make_unique<TimelineSearchReplace>(std::weak_ptr<SearchReplaceDelegate>());
        kickOff = std::make_shared<GlobalMarker>("Kick-off", 0, timeline);
        halfTime = std::make_shared<GlobalMarker>("Half time", 2700, timeline);
        markers = { kickOff, halfTime };
    }

    std::unique_ptr<TimelineSearchReplace> search;
    std::shared_ptr<GlobalMarker> kickOff;
    std::shared_ptr<GlobalMarker> halfTime;
    std::vector<std::shared_ptr<GlobalMarker>> markers;
};

TEST_F(GlobalMarkerSearchTest, MatchingFollowsCaseAndWholeWordOptions)
{
    struct Case {
        const char* query;
        bool ignoreCase;
        bool fullWord;
        bool visible;
    };
    // A full-word match wants the entire name: "kick" fails against "Kick-off" although the hyphen
    // ends a word there.
    const std::vector<Case> cases = {
        { "kick", true, false, true },
        { "kick", false, false, false },
        { "kick", true, true, false },
        { "Kick-off", false, true, true },
        { "kick-off", true, true, true },
        { "kick-off", false, true, false },
    };
    // The markers are not reset between cases, so the flag must be rewritten in both directions:
    // the first case shows kickOff, the second hides it again, the fourth brings it back.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.query);
        search->setIgnoreCase(each.ignoreCase);
        search->setFullWordMatch(each.fullWord);
        search->search(QString::fromLatin1(each.query));
        applyGlobalMarkerSearch(markers, *search);
        EXPECT_EQ(kickOff->isVisible, each.visible);
        EXPECT_FALSE(halfTime->isVisible);
    }
}

TEST_F(GlobalMarkerSearchTest, NoSearchLeavesFlagsMarkerOptionOffHidesAll)
{
    // One flag is false and the other true beforehand, so that overwriting either of them without
    // a query would show.
    kickOff->isVisible = false;
    applyGlobalMarkerSearch(markers, *search);
    EXPECT_FALSE(kickOff->isVisible);
    EXPECT_TRUE(halfTime->isVisible);

    search->setSearchGlobalMarkers(false);
    search->search("Half");
    applyGlobalMarkerSearch(markers, *search);
    EXPECT_FALSE(halfTime->isVisible);
    // The setter stored the option: later timelines of this program must start from the default.
    Preferences::remove(PreferenceIdentifier::SearchReplace::Timeline::TimelineSearchReplaceSearchGlobalMarkers);
}

TEST_F(GlobalMarkerSearchTest, OnlyInSelectionLeavesUnselectedMarkersAlone)
{
    // This marker and kickOff both lack "half", but only this one is selected, so only this one
    // gets hidden.
    auto selectedMiss = std::make_shared<GlobalMarker>("Substitution", 3000, timeline);
    selectedMiss->selected = true;
    halfTime->selected = true;
    markers.push_back(selectedMiss);
    search->setOnlyInSelection(true);
    search->search("half");
    applyGlobalMarkerSearch(markers, *search);
    EXPECT_TRUE(kickOff->isVisible); // not a candidate: as it was
    EXPECT_TRUE(halfTime->isVisible);
    EXPECT_FALSE(selectedMiss->isVisible);
}
