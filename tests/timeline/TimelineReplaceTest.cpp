/*
 * Covers replacing text in a timeline, from the bare string routines up to a full replace-all with
 * its questions and undo, and also moving rows by hand. The string tests use a SearchReplace with
 * no delegate, while the Replace fixture builds four rows and a marker and takes the search object
 * from the timeline. There, replaceAll() runs the search, answers the questions in turn and
 * returns their texts. Tests compare dump() before and after, so an undo has to bring back every
 * text, time and position. The undo history is emptied in SetUp, which lets canUndo() tell whether
 * the tested call recorded a step.
 */
#include "TimelineModelFixture.h"

#include "timeline/GlobalMarker.h"
#include "timeline/SearchReplaceDelegate.h"
#include "timeline/TimelineSearchReplace.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"

namespace {

// --- the text routines of the base

struct Options {
    // The defaults match parts of a text in either case; a table entry below names just the
    // options in which it differs.
    bool ignoreCase = true;
    bool fullWordMatch = false;
};

// Makes a new search for each call, so the options and query of one case cannot affect the next.
QString replacedKeepingBrackets(const QString& text, const char* query, const char* replacement, Options options = {})
{
    // No delegate at all: the routines need none.
    SearchReplace search { std::weak_ptr<SearchReplaceDelegate>() };
    search.setIgnoreCase(options.ignoreCase);
    search.setFullWordMatch(options.fullWordMatch);
    search.setSearchString(QString::fromUtf8(query));
    return search.replaceKeepingBrackets(text, QString::fromUtf8(replacement), true);
}

TEST(SearchReplaceText, ReplacesOutsideBracketsUnderTheOptions)
{
    // Query and replacement are UTF-8 bytes and are converted by the helper; the texts are QString
    // so that they can hold characters outside Latin-1.
    struct Case {
        QString text;
        const char* query;
        const char* replacement;
        Options options;
        QString expected;
    };
    // Text between a pair of brackets is a reference and is copied as it stands: in "[Goal] goal"
    // just the second word becomes "shot", though both match.
    const Case cases[] = {
        { "[Goal] goal", "goal", "shot", {}, "[Goal] shot" },
        { "a [b] c", "b", "x", {}, "a [b] c" },
        { "a [b] c", "a", "x", {}, "x [b] c" },
        { "Goal goal", "goal", "shot", { .ignoreCase = false }, "Goal shot" },
        // Whole-text match compares the whole text, with or without case.
        { "Goal", "goal", "shot", { .ignoreCase = false, .fullWordMatch = true }, "Goal" },
        { "Goal", "goal", "shot", { .ignoreCase = true, .fullWordMatch = true }, "shot" },
        { "Goal kick", "goal", "shot", { .fullWordMatch = true }, "Goal kick" },
        // A text with references is never replaced whole.
        { "Goal [x]", "Goal [x]", "shot", { .fullWordMatch = true }, "Goal [x]" },
        // One kind of bracket is plain text.
        { "a [ b", "b", "x", {}, "a [ x" },
        { "a ] b", "a", "x", {}, "x ] b" },
        // Characters of two UTF-16 units, up to the end of the text.
        { QString::fromUtf8("[\xF0\x9F\x98\x80] kick \xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80", "\xE2\x9A\xBD", {},
            QString::fromUtf8("[\xF0\x9F\x98\x80] kick \xE2\x9A\xBD") },
        { QString::fromUtf8("[v] \xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "x", {},
            "[v] x" },
    };
    for (const auto& each : cases)
        EXPECT_EQ(replacedKeepingBrackets(each.text, each.query, each.replacement, each.options), each.expected)
            << each.text.toStdString() << " / " << each.query;
}

TEST(SearchReplaceText, WithoutAQueryNothingChanges)
{
    SearchReplace search { std::weak_ptr<SearchReplaceDelegate>() };
    // No query has been set at this point; the null query set further down must have the same
    // effect, which is none.
    EXPECT_EQ(search.replaceOccurrences("goal", "shot"), "goal");
    EXPECT_EQ(search.replaceKeepingBrackets("[a] goal", "shot", true), "[a] goal");
    search.setSearchString(QString());
    EXPECT_EQ(search.replaceOccurrences("goal", "shot"), "goal");
}

// --- replace in a timeline

// Rows "Goal" (a highlight with comment "goal kick", untimed "Goal" and timed "goal line"), "GOAL" (one highlight),
// "Goals" and "Pass" (one highlight each); the marker "goal" at 10.
class Replace : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        goal = row("Goal");
        upper = row("GOAL", Qt::blue);
        goals = row("Goals");
        pass = row("Pass");
        // The last two lists are the untimed and the timed events. With the comment stored next,
        // this highlight gives every kind of searchable text a match for "goal".
        goalHighlight = highlight(goal, 1, 2, { "Goal" }, { "goal line" });
        goalHighlight->storeComment(QString("goal kick"));
        highlight(upper, 3, 4);
        highlight(goals, 5, 6);
        passHighlight = highlight(pass, 7, 8, { "Pass" });
        timeline->addGlobalMarker("goal", 10);
        // Building the rows and the marker may have recorded steps; without this, canUndo() would
        // be true before a test has done anything.
        undo().removeAllActions();
        search = timeline->searchReplace();
        // All options are set here, so no result depends on values the search started with.
        search->setIgnoreCase(true);
        search->setFullWordMatch(false);
        search->setOnlyInSelection(false);
        search->setSearchRows(true);
        search->setSearchComments(true);
        search->setSearchEvents(true);
        search->setSearchTimedEvents(true);
        search->setSearchGlobalMarkers(true);
    }

    // Everything a replacement can change, in order.
    QString dump() const
    {
        // A timed event is marked with "@" and a missing comment shows as "-", so losing a time,
        // or turning a missing comment into an empty one, changes the dump.
        QStringList parts;
        for (const auto& each : timeline->storedRows()) {
            QStringList highlights;
            for (const auto& h : each->highlights()) {
                QStringList events;
                for (const auto& event : h->events())
                    events << event->name() + (event->time() ? "@" : "");
                // Comment and events go into one arg() call, which fills both places in a single
                // pass; a "%4" inside a comment would otherwise be taken for a place to fill.
                highlights << QString("%1-%2 '%3' {%4}")
                                  .arg(h->start())
                                  .arg(h->end())
                                  .arg(h->comment().value_or("-"), events.join(','));
            }
            parts << each->name() + ": " + highlights.join("; ");
        }
        for (const auto& marker : timeline->storedGlobalMarkers())
            parts << QString("marker %1 at %2").arg(marker->name).arg(marker->time);
        return parts.join('\n');
    }

    // Runs the replace-all, answering its questions with `answers` in turn (0 for the first button).
    QStringList replaceAll(const QString& query, const QString& replacement, QList<int> answers = { 0 })
    {
        // Once the given answers are used up, further questions get the first button. The texts
        // are collected in order, so the returned list also shows how many alerts appeared.
        AlertAnswerer alerts(
            [&](const QString&, const QStringList&) { return answers.isEmpty() ? 0 : answers.takeFirst(); });
        // The search runs first, as a replacement starts from an active search; whether it is
        // still active afterwards is part of what the tests check.
        search->search(query);
        search->replaceAll(query, replacement, timeline);
        return alerts.texts;
    }

    TimelineSearchReplace* search = nullptr;
    std::shared_ptr<Row> goal, upper, goals, pass;
    std::shared_ptr<Highlight> goalHighlight, passHighlight;
};

TEST_F(Replace, RefusalsAndNoAnswersChangeNothing)
{
    const QString before = dump();
    struct Case {
        const char* query;
        const char* replacement;
        QList<int> answers;
        QStringList alerts;
        bool stillSearching;
    };
    // In the second case the answer 1 declines the question about the empty replacement, so no
    // confirmation with counts follows. An empty query is the one case that leaves no search
    // active.
    const Case cases[] = {
        { "", "x", {}, { "Please fill in the query to find." }, false },
        { "goal", "", { 1 },
            { "Do you want to replace 'goal' with nothing, this may cause the system to remove elements if the name "
              "becomes empty?" },
            true },
        { "corner", "x", {}, { "Nothing to replace..." }, true },
        // A replacement equal to what is there changes nothing, so there is nothing to replace.
        { "Pass", "Pass", {}, { "Nothing to replace..." }, true },
    };
    for (const auto& each : cases) {
        EXPECT_EQ(replaceAll(each.query, each.replacement, each.answers), each.alerts) << each.query;
        EXPECT_EQ(search->searching(), each.stillSearching) << each.query;
        EXPECT_EQ(dump(), before) << each.query;
        EXPECT_FALSE(undo().canUndo()) << each.query;
    }

    // Here the answer 1 declines the final confirmation, after the matches were counted but before
    // anything is changed. The search stays active.
    const QStringList asked = replaceAll("pass", "Cross", { 1 });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
        "Are you sure you want to replace pass with Cross in:\n\n1 row names\n0  comments\n1 events\n"
        "0 timed events\n0 global markers");
    EXPECT_TRUE(search->searching());
    EXPECT_EQ(dump(), before);
}

// Every kind is counted on a line of its own; outside the selection the comments' count has two blanks after it.
TEST_F(Replace, TheConfirmationCountsEachKindOnALineOfItsOwn)
{
    struct Case {
        bool inSelection;
        std::size_t comments;
        QString counts;
    };
    const Case cases[] = {
        { false, 0, "in:\n\n1 row names\n0  comments\n2 events\n" },
        { false, 1, "in:\n\n1 row names\n1  comments\n2 events\n" },
        { false, 12, "in:\n\n1 row names\n12  comments\n2 events\n" },
        { true, 0, "in the selected highlights:\n\n1 highlight names\n0 comments\n2 events\n" },
        { true, 1, "in the selected highlights:\n\n1 highlight names\n1 comments\n2 events\n" },
        { true, 12, "in the selected highlights:\n\n1 highlight names\n12 comments\n2 events\n" },
    };
    search->setSearchString(QString("goal"));
    for (const auto& each : cases) {
        search->setOnlyInSelection(each.inSelection);
        // The matches are put together by hand, so the counts come from these lists and not from
        // the timeline. Repeating one highlight 12 times gives "12 comments", and the same event
        // listed twice counts as 2.
        TimelineReplacement found;
        found.rows = { goal };
        found.highlightNames = { goalHighlight };
        found.comments.assign(each.comments, goalHighlight);
        found.events = { goalHighlight->events().front(), goalHighlight->events().front() };
        EXPECT_EQ(search->confirmationText("Pass", found),
            "Are you sure you want to replace goal with Pass " + each.counts + "0 timed events\n0 global markers")
            << each.inSelection << " " << each.comments;
    }
}

TEST_F(Replace, WholeNamesMergeRowsAndOneUndoRestoresEveryText)
{
    // With whole-text matching "Goals" must survive, although it contains the query.
    search->setFullWordMatch(true);
    const QString before = dump();
    const QStringList asked = replaceAll("goal", "Pass");
    ASSERT_EQ(asked.size(), 1);
    // Rows "Goal" and "GOAL", not "Goals"; the untimed "Goal" and the marker; "goal kick" and "goal line" are no
    // whole-text matches.
    EXPECT_EQ(asked[0],
        "Are you sure you want to replace goal with Pass in:\n\n2 row names\n0  comments\n1 events\n"
        "0 timed events\n1 global markers");
    // Both merge into the existing "Pass" row and leave.
    EXPECT_EQ(rowNames(), QStringList({ "Goals", "Pass" }));
    // Three highlights: the one "Pass" had, plus one each from "Goal" and "GOAL".
    EXPECT_EQ(timeline->rowNamed("Pass")->highlights().size(), 3u);
    EXPECT_EQ(timeline->storedGlobalMarkers().front()->name, "Pass");
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(undo().undoActionName(), "replace");

    const QString after = dump();
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(dump(), before);
    // A single undo has used up the history, so two merged rows, an event and a marker were all
    // recorded as one step.
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(dump(), after);
}

TEST_F(Replace, PartsOfTextsAndRenamedRowsUndoTogether)
{
    const QString before = dump();
    replaceAll("goal", "Shot");
    // "Goal" → "Shot", "GOAL" → "Shot" merges into it, "Goals" → "Shots"; texts inside too.
    EXPECT_EQ(rowNames(), QStringList({ "Shot", "Shots", "Pass" }));
    EXPECT_EQ(goalHighlight->comment(), "Shot kick");
    EXPECT_EQ(goalHighlight->events()[0]->name(), "Shot");
    EXPECT_EQ(goalHighlight->events()[1]->name(), "Shot line");
    // One highlight from the renamed "Goal" and one from "GOAL", which merged into it.
    EXPECT_EQ(timeline->rowNamed("Shot")->highlights().size(), 2u);
    undo().undo();
    EXPECT_EQ(dump(), before);
}

TEST_F(Replace, EmptiedNamesRemoveTheirItemsAndUndoBringsThemBack)
{
    search->setFullWordMatch(true);
    // Makes the comment equal to the query, so that it is emptied by the replacement as well.
    goalHighlight->storeComment(QString("goal"));
    const QString before = dump();
    // Two answers for two questions: accept the empty replacement, then confirm the counts.
    replaceAll("goal", "", { 0, 0 });
    // The rows, the untimed event and the marker of that whole name are gone; "goal line" is no whole match.
    EXPECT_EQ(rowNames(), QStringList({ "Goals", "Pass" }));
    EXPECT_TRUE(timeline->storedGlobalMarkers().empty());
    // The row is gone from the timeline, but the fixture still holds the highlight, so its
    // remaining event can be read.
    EXPECT_EQ(goalHighlight->events().size(), 1u);
    EXPECT_EQ(goalHighlight->events()[0]->name(), "goal line");
    // An emptied comment becomes absent and is not kept as an empty string.
    EXPECT_FALSE(goalHighlight->comment().has_value());
    undo().undo();
    EXPECT_EQ(dump(), before);
}

TEST_F(Replace, OnlyInSelectionMovesTheSelectedHighlightsToTheRowOfTheNewName)
{
    search->setOnlyInSelection(true);
    // Nothing is selected yet, so there are no candidates, however many names contain "goal".
    EXPECT_EQ(replaceAll("goal", "Pass"), QStringList({ "Nothing to replace..." }));

    // Left unselected, this highlight shows that the row "Goal" is not renamed: it stays behind
    // there while its neighbour moves.
    const auto second = highlight(goal, 11, 12);
    goalHighlight->selected = true;
    passHighlight->selected = true; // its row name does not change: it stays
    const QString before = dump();
    const QStringList asked = replaceAll("goal", "Pass");
    ASSERT_EQ(asked.size(), 1);
    // Two highlights are selected but just one name is counted, since "Pass" does not contain the
    // query.
    EXPECT_EQ(asked[0],
        "Are you sure you want to replace goal with Pass in the selected highlights:\n\n1 highlight names\n"
        "1 comments\n1 events\n1 timed events\n0 global markers");
    ASSERT_EQ(timeline->rowNamed("Goal")->highlights().size(), 1u);
    EXPECT_EQ(timeline->rowNamed("Goal")->highlights().front(), second);
    std::vector<double> starts;
    for (const auto& each : pass->highlights())
        starts.push_back(each->start());
    // The moved highlight is placed by its start, 1 before 7, and not appended.
    EXPECT_EQ(starts, (std::vector<double> { 1, 7 }));
    EXPECT_EQ(pass->highlights().front()->comment(), "Pass kick");
    // The marker was not selected.
    EXPECT_EQ(timeline->storedGlobalMarkers().front()->name, "goal");
    undo().undo();
    EXPECT_EQ(dump(), before);

    // A new name no row has makes the row, in the old row's colour.
    passHighlight->selected = false;
    replaceAll("goal", "Corner");
    ASSERT_NE(timeline->rowNamed("Corner"), nullptr);
    EXPECT_EQ(timeline->rowNamed("Corner")->color(), goal->color());
    EXPECT_EQ(timeline->rowNamed("Corner")->highlights().size(), 1u);
}

// --- moving rows by hand

TEST_F(Replace, MovingARowIsOneUndoStepAndMakesTheOrderManual)
{
    // Starting from a sorted order makes the switch to manual visible.
    document->setSorting(TimelineSorting::nameAsc);
    ASSERT_TRUE(timeline->moveRow(pass, 0));
    EXPECT_EQ(rowNames(), QStringList({ "Pass", "Goal", "GOAL", "Goals" }));
    EXPECT_EQ(document->sorting(), TimelineSorting::manual);
    EXPECT_EQ(undo().undoActionName(), "Move row");
    // An index past the end is accepted and puts the row last.
    ASSERT_TRUE(timeline->moveRow(goal, 99));
    EXPECT_EQ(rowNames(), QStringList({ "Pass", "GOAL", "Goals", "Goal" }));
    // Two undos for two moves; the redo after them repeats just the first.
    undo().undo();
    undo().undo();
    EXPECT_EQ(rowNames(), QStringList({ "Goal", "GOAL", "Goals", "Pass" }));
    undo().redo();
    EXPECT_EQ(rowNames(), QStringList({ "Pass", "Goal", "GOAL", "Goals" }));

    // Another timeline's row is not moved.
    EXPECT_FALSE(timeline->moveRow(Row::create("Elsewhere", Qt::red), 0));
}

TEST_F(Replace, MovingARowDuringASearchIsRefused)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    search->search("goal");
    // The refusal is reported by an alert and by the return value; the order and the undo history
    // are untouched.
    EXPECT_FALSE(timeline->moveRow(pass, 0));
    EXPECT_EQ(alerts.texts, QStringList({ "You can not manually reorder the timeline during search!" }));
    EXPECT_EQ(rowNames(), QStringList({ "Goal", "GOAL", "Goals", "Pass" }));
    EXPECT_FALSE(undo().canUndo());
}

} // namespace
