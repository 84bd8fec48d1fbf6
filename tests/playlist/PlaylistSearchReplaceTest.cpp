/*
 * Runs the playlist's find-and-replace on names, comments, events and group names, and checks what
 * matches, what is asked and what undo gives back. A replace first counts its matches and shows
 * them in a question; only after a Yes does it change the items, as one undo step, and end the
 * search. The alerts are answered by the fixture, which also records their texts and styles. The
 * last test repeats this for a stand-alone playlist, whose undo history and saves belong to its
 * own document.
 */
#include "playlist/PlaylistSearchReplace.h"
#include "playlist/PlaylistItemTree.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/playlist/PlaylistTestSupport.h"

namespace {

using ItemList = PlaylistHighlight::ItemList;

QStringList eventNames(const PlaylistHighlight& item)
{
    QStringList names;
    for (const auto& event : item.events())
        names << event->name + (event->time ? "@" + QString::number(*event->time) : QString());
    return names;
}

// A project playlist whose engine is set as the panel sets it; alerts answered Yes (the first button) unless a
// test answers otherwise.
class PlaylistSearch : public PlaylistFixture {
protected:
    // Before the fixture's playlist, whose engine reads them.
    OwnSettings settings;

    void SetUp() override
    {
        PlaylistFixture::SetUp();
        // Matching options belong to the engine and not to a single search, so a test that changes
        // them affects its own later replaces.
        engine().setIgnoreCase(true);
        engine().setFullWordMatch(false);
    }

    // The engine exists as long as the playlist has not been cleaned up; the reference must not be
    // kept beyond that.
    PlaylistSearchReplace& engine() { return *playlist->searchReplace(); }

    // The panel's replace: the search starts with the query, then the replace runs.
    void replace(const QString& query, const QString& replacement)
    {
        engine().search(query);
        engine().replace(query, replacement, playlist);
    }

    // Index of the button to press: 0 is Yes, 1 is No. It is read when an alert appears, so a test
    // can change it between two replaces.
    int answer = 0;
    AlertAnswerer alerts { [this](const QString&, const QStringList&) { return answer; } };
};

TEST_F(PlaylistSearch, NamesFollowThePlainTextRuleUnderTheOptions)
{
    struct Case {
        const char* name;
        const char* query;
        bool ignoreCase;
        bool fullWordMatch;
        const char* expected; // the name after replacing with "Shot"; the same name: no match
    };
    // `fullWordMatch` compares the whole text and not single words: "goal" does not match "Goal
    // kick", but it does match "GOAL" when case is ignored. In "aaa" the first two letters are
    // replaced and the remaining "a" is too short to match again.
    const Case cases[] = {
        { "Goal kick Goal", "goal", true, false, "Shot kick Shot" },
        { "Goal kick Goal", "goal", false, false, "Goal kick Goal" },
        { "goal Goal", "goal", false, false, "Shot Goal" },
        { "Goal kick", "goal", true, true, "Goal kick" },
        { "GOAL", "goal", true, true, "Shot" },
        { "GOAL", "goal", false, true, "GOAL" },
        // Occurrences are found from the start and do not overlap.
        { "aaa", "aa", true, false, "Shota" },
    };
    for (const auto& each : cases) {
        const auto item = clip(each.name, 0, 1);
        top({ item });
        engine().setIgnoreCase(each.ignoreCase);
        engine().setFullWordMatch(each.fullWordMatch);
        // The counter runs on over the cases, so only the difference tells how many alerts this
        // replace showed.
        const int shownBefore = alerts.shown;
        replace(each.query, "Shot");
        EXPECT_EQ(item->name(), each.expected) << each.name << " / " << each.query;
        const bool changed = QString(each.expected) != each.name;
        EXPECT_EQ(alerts.texts.last().startsWith("Nothing to replace"), !changed) << each.name;
        EXPECT_EQ(alerts.shown - shownBefore, 1) << "one question or one notice";
        EXPECT_EQ(engine().searching(), !changed) << "a completed replace ends the search, a failed one does not";
        // A case without a match leaves its search running, which must not reach into the next
        // case.
        engine().stop();
    }
}

TEST_F(PlaylistSearch, EachKindOfItemIsSearchedOnlyWhereItsOptionsSay)
{
    const auto group = header("Goal group");
    const auto goalClip = clip("Goal clip", 0, 1);
    goalClip->addEventNamed("Goal");
    goalClip->addEventAtTime("goal line", 0.5);
    const auto image = PlaylistHighlight::initImage(picture(Qt::red), std::nullopt, "Goal image", Qt::red, playlist, 3);
    const auto slide = PlaylistHighlight::initTitleSlide("Goal slide", nullptr, std::nullopt, Qt::red, playlist, 3);
    // These events would match by name, and so would the group's. They show that the event options
    // reach clips only.
    for (const auto& notClip : { image, slide })
        notClip->addEventNamed("Goal");
    group->addEventNamed("Goal");
    top({ group, image, slide });
    adopt(group, { goalClip });

    engine().searchGoupNames = false;
    replace("goal", "Shot");
    ASSERT_EQ(alerts.shown, 1);
    // The three names are those of the clip, the image and the slide. Four untimed events are
    // called "Goal", but only the clip's counts, and the group's name is left out because its
    // option is off.
    EXPECT_EQ(alerts.texts[0],
        "Are you sure you want to replace goal with Shot in the selected highlights:\n\n3 highlight names\n0 "
        "highlight comments\n1 highlight events\n1 highlight timed events\n0 group names");
    EXPECT_EQ(names({ group, goalClip, image, slide }),
        QStringList({ "Goal group", "Shot clip", "Shot image", "Shot slide" }));
    EXPECT_EQ(eventNames(*goalClip), QStringList({ "Shot", "Shot line@0.5" }));
    for (const auto& notClip : { image, slide, group })
        EXPECT_EQ(eventNames(*notClip), QStringList({ "Goal" })) << notClip->name().toStdString();

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names({ group, goalClip, image, slide }),
        QStringList({ "Goal group", "Goal clip", "Goal image", "Goal slide" }));
    // Undo restores the original spelling too: "goal line" was in lower case and comes back so.
    EXPECT_EQ(eventNames(*goalClip), QStringList({ "Goal", "goal line@0.5" }));
    EXPECT_FALSE(undo().canUndo()) << "the whole replace was one step";

    // Group names alone: the clips' names stay.
    engine().searchGoupNames = true;
    engine().searchHighlightNames = false;
    engine().searchEvents = false;
    engine().searchTimedEvents = false;
    replace("goal", "Shot");
    EXPECT_EQ(names({ group, goalClip, image }), QStringList({ "Shot group", "Goal clip", "Goal image" }));
}

TEST_F(PlaylistSearch, TimedAndUntimedEventsAreSeparateOptions)
{
    struct Case {
        bool untimed;
        bool timed;
        QStringList expected;
    };
    // The item has one event of each kind, and both match. Only the kind whose option is on may
    // change, and the other keeps its text.
    const Case cases[] = {
        { false, true, { "Goal", "Shot line@2" } },
        { true, false, { "Shot", "goal line@2" } },
    };
    for (const auto& each : cases) {
        // A new item for each case, since the replaced texts stay. Its name does not contain the
        // query, so it can match through its events only.
        const auto item = clip("Attack", 0, 5);
        item->addEventNamed("Goal");
        item->addEventAtTime("goal line", 2);
        top({ item });
        engine().searchEvents = each.untimed;
        engine().searchTimedEvents = each.timed;
        engine().search("goal");
        // Looked at before the replace, because a completed replace ends the search.
        EXPECT_EQ(engine().matchingItems(playlist->storedHighlights()).size(), 1u);
        engine().replace("goal", "Shot", playlist);
        EXPECT_EQ(eventNames(*item), each.expected);
    }
}

TEST_F(PlaylistSearch, EveryMatchOfOneItemChangesInOneStepThatOneUndoTakesBack)
{
    engine().searchHighlightComments = true;
    const auto item = clip("Goal", 0, 5);
    item->setCommentValue(QString("great goal"));
    item->addEventNamed("Goal");
    item->addEventNamed("Pass");
    item->addEventNamed("own goal");
    const auto other = clip("Pass", 5, 6);
    top({ item, other });

    replace("goal", "Shot");
    ASSERT_EQ(alerts.shown, 1);
    // Two of the three events match, "Goal" and "own goal"; with the name and the comment that
    // makes four changes in one item.
    EXPECT_TRUE(alerts.texts[0].contains("1 highlight names\n1 highlight comments\n2 highlight events\n0 highlight "
                                         "timed events"))
        << alerts.texts[0].toStdString();
    EXPECT_EQ(item->name(), "Shot");
    EXPECT_EQ(item->comment(), "great Shot");
    EXPECT_EQ(eventNames(*item), QStringList({ "Shot", "Pass", "own Shot" }));
    // The changed list consists of new event objects, and each needs its link back to the item.
    EXPECT_EQ(item->events()[1]->highlight.lock(), item) << "the copies belong to the item";
    EXPECT_EQ(undo().undoActionName(), "replace");
    EXPECT_FALSE(engine().searching());

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(item->name(), "Goal");
    EXPECT_EQ(item->comment(), "great goal");
    EXPECT_EQ(eventNames(*item), QStringList({ "Goal", "Pass", "own goal" }));
    // All four changes came back with the one undo, and nothing else is left to take back.
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(eventNames(*item), QStringList({ "Shot", "Pass", "own Shot" }));
}

TEST_F(PlaylistSearch, RefusalsAndAnswersLeaveThePlaylistAsItWas)
{
    const auto item = clip("Goal", 0, 1);
    const auto partly = clip("Goal kick", 1, 2);
    top({ item, partly });

    // An empty query: the warning, nothing else.
    engine().replace("", "Shot", playlist);
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_EQ(alerts.texts[0], "Please fill in the query to find.");
    EXPECT_EQ(alerts.styles[0], AlertStyle::warning);

    // An empty replacement answered No, then the counts answered No.
    answer = 1;
    replace("goal", "");
    // An empty replacement gets a question of its own, ahead of the one with the counts.
    EXPECT_EQ(alerts.texts[1],
        "Do you want to replace 'goal' with nothing, this may cause the system to remove elements if the name becomes "
        "empty?");
    // Two alerts in all: the No to the first question stops the replace before it asks the second.
    EXPECT_EQ(alerts.shown, 2);
    replace("goal", "Shot");
    // This replacement is not empty, so only the question with the counts is added.
    EXPECT_EQ(alerts.shown, 3);
    EXPECT_TRUE(engine().searching()) << "a No leaves the search running";
    EXPECT_EQ(names({ item, partly }), QStringList({ "Goal", "Goal kick" }));

    // Nothing to replace: no undo step, the search still on and the other items still hidden.
    answer = 0;
    replace("corner", "Shot");
    EXPECT_EQ(alerts.texts.last(), "Nothing to replace...");
    EXPECT_EQ(alerts.styles.last(), AlertStyle::informational);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(engine().searching());
    // Asking for the highlights applies the running search to the items and thereby updates
    // `isVisible`; the list it returns is not needed.
    playlist->highlights();
    EXPECT_FALSE(item->isVisible);

    // An empty replacement with whole-text match: the name becomes empty and the item stays.
    engine().setFullWordMatch(true);
    replace("goal", "");
    EXPECT_EQ(names(playlist->storedHighlights()), QStringList({ "", "Goal kick" }));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(item->name(), "Goal");
}

TEST_F(PlaylistSearch, AStandalonePlaylistUndoesWithItsDocumentRebuildsItsEventViewersAndSavesOnce)
{
    // Stands in for the document and counts its saves and dropped caches. It is declared before
    // the playlist that is given its address, and so outlives it.
    StandalonePackage package(folder.path());
    const auto standalone = Playlist::initWithPlaylistDocument(folder.path(), "Clips", &package);
    standalone->shouldSave = true;
    PlaylistHighlight::ItemList items;
    for (const char* name : { "Attack", "Goal kick", "Own goal" }) {
        items.push_back(clip(name, 0, 1, standalone));
        items.back()->addEventNamed("Goal");
    }
    standalone->setHighlights(items);
    // Lets the saves queued by the preparation happen now, so that they fall into the starting
    // count.
    spinEventLoop(10);
    const int dropsBefore = package.cacheDrops;
    const int savesBefore = package.saves;
    standalone->searchReplace()->search("goal");
    standalone->searchReplace()->replace("goal", "Shot", standalone);
    // Five changes: two names and one event in each of the three items.
    EXPECT_EQ(names(items), QStringList({ "Attack", "Shot kick", "Own Shot" }));
    EXPECT_EQ(eventNames(*items[0]), QStringList({ "Shot" }));
    EXPECT_GT(package.cacheDrops, dropsBefore);
    // Saving is queued, so the changes made in one go are merged into one save when the event loop
    // runs. Reading the counter before this would be too early.
    spinEventLoop(10);
    EXPECT_EQ(package.saves, savesBefore + 1) << "one save for five changes";
    EXPECT_EQ(package.undo.undoActionName(), "replace");

    // The step lies in the package's own undo history and not in the project's.
    ASSERT_TRUE(package.undo.undo());
    EXPECT_EQ(names(items), QStringList({ "Attack", "Goal kick", "Own goal" }));
    EXPECT_EQ(eventNames(*items[2]), QStringList({ "Goal" }));
    spinEventLoop(10);
    EXPECT_EQ(package.saves, savesBefore + 2) << "and one for their undo";
    ASSERT_TRUE(package.undo.redo());
    spinEventLoop(10);
    EXPECT_EQ(package.saves, savesBefore + 3);
    EXPECT_EQ(names(items), QStringList({ "Attack", "Shot kick", "Own Shot" }));
    // Still marked for saving after replace, undo and redo, as it was set at the start.
    EXPECT_TRUE(standalone->shouldSave);
}

} // namespace
