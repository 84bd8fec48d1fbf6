/*
 * Checks how a Row finds, merges, splits and absorbs overlapping highlights, and how insertion
 * applies such rules and undo reverses them. addPlain puts spans in as they are, with overlaps
 * left standing and no undo step, while add goes through the row's insertion rules. Tests then
 * compare the resulting spans and often the highlight objects themselves, since undo must bring
 * back the same objects and not equal ones.
 */
#include "tests/timeline/RowTestSupport.h"

namespace {

TEST_F(RowFixture, OverlapQueryComparesStrictly)
{
    // Sharing the time 20 is no overlap; a start at 19 before the end at 20 is.
    addPlain({ { 10, 20 }, { 20, 30 } });
    EXPECT_FALSE(row->hasOverlappingHighlights());
    // addPlain adds to what is there, so the row is emptied first.
    row->setHighlights({});
    addPlain({ { 10, 20 }, { 19, 30 } });
    EXPECT_TRUE(row->hasOverlappingHighlights());
}

struct MergeCase {
    const char* name;
    // Listed in start order; the test relies on the first highlight being the one that survives a
    // merge.
    std::vector<Span> existing;
    std::vector<Span> after;
    // Events of the first highlight after the merge.
    QStringList events;
};

class RowMergeOverlapping : public RowFixture, public ::testing::WithParamInterface<MergeCase> { };

TEST_P(RowMergeOverlapping, MergesChainsOfOverlappingHighlights)
{
    const MergeCase& c = GetParam();
    addPlain(c.existing);
    for (std::size_t index = 0; index < row->highlights().size(); ++index) {
        // Numbered names show which highlight an event or comment came from after the merge.
        giveEvent(row->highlights()[index], QStringLiteral("E%1").arg(index));
        row->highlights()[index]->storeComment(QStringLiteral("C%1").arg(index));
    }
    row->mergeOverlapping();
    expectSpans(spansOf(*row), c.after);
    EXPECT_EQ(eventNamesOf(*row->highlights()[0]), c.events);
    // The surviving highlight has a comment of its own, so those of the merged ones are not taken.
    EXPECT_EQ(row->highlights()[0]->comment(), QStringLiteral("C0"));
    // A merge that changes nothing must not register an undo step, as in the case of touching
    // spans.
    EXPECT_EQ(undoManager()->canUndo(), c.after.size() != c.existing.size());
}

// In the chain, 10–20 takes 15–30 and becomes 10–30. Only this widened end reaches 28–35, which
// gives 10–35. A contained highlight must not shorten the end: 40 stays although the inner one
// ends at 20.
INSTANTIATE_TEST_SUITE_P(Cases, RowMergeOverlapping,
    ::testing::Values(
        MergeCase { "chain", { { 10, 20 }, { 15, 30 }, { 28, 35 } }, { { 10, 35 } }, { "E0", "E1", "E2" } },
        MergeCase { "containedKeepsEnd", { { 10, 40 }, { 15, 20 } }, { { 10, 40 } }, { "E0", "E1" } },
        MergeCase { "touchingUnchanged", { { 10, 20 }, { 20, 30 } }, { { 10, 20 }, { 20, 30 } }, { "E0" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowFixture, UndoOfAMergeGivesBackTheMergedHighlights)
{
    addPlain({ { 10, 20 }, { 15, 30 } });
    const auto kept = row->highlights()[0];
    const auto merged = row->highlights()[1];
    giveEvent(merged, QStringLiteral("Shot"));
    row->mergeOverlapping();
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("merge overlapping highlights"));
    ASSERT_TRUE(undoManager()->undo());
    // The list compares pointers, so undo has to put the removed highlight itself back.
    EXPECT_EQ(row->highlights(), (Row::HighlightList { kept, merged }));
    expectSpans(spansOf(*row), { { 10, 20 }, { 15, 30 } });
    // Undo also takes away the event that the surviving highlight gained from the merge.
    EXPECT_TRUE(kept->events().empty());
    ASSERT_TRUE(undoManager()->redo());
    expectSpans(spansOf(*row), { { 10, 30 } });
    EXPECT_EQ(row->highlights()[0], kept);
}

struct SplitCase {
    const char* name;
    std::vector<Span> existing;
    std::vector<Span> after;
};

class RowSplitOverlapping : public RowFixture, public ::testing::WithParamInterface<SplitCase> { };

TEST_P(RowSplitOverlapping, SplitsAndUndoPutsTheTimesBack)
{
    const SplitCase& c = GetParam();
    addPlain(c.existing);
    // The split may change several highlights; the group lets one undo take them all back.
    undoManager()->beginUndoGrouping();
    row->splitOverlapping();
    undoManager()->endUndoGrouping();
    expectSpans(spansOf(*row), c.after);
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("split overlapping highlights"));
    ASSERT_TRUE(undoManager()->undo());
    expectSpans(spansOf(*row), c.existing);
    ASSERT_TRUE(undoManager()->redo());
    expectSpans(spansOf(*row), c.after);
}

// An earlier highlight ends 0.001 s before the next start: 10–30 before 20 becomes 10–19.999, and
// whatever lay beyond a contained one is lost. Highlights with the same start share the time up to
// the next later start: from 10 to 25 is 15 s, so two get 7.5 s each, less 0.001 at the end. With
// no later start the largest end is the limit: 10 to 30 gives 10 s each.
INSTANTIATE_TEST_SUITE_P(Cases, RowSplitOverlapping,
    ::testing::Values(SplitCase { "overlap", { { 10, 30 }, { 20, 40 } }, { { 10, 19.999 }, { 20, 40 } } },
        SplitCase { "containedCutsTheRest", { { 10, 40 }, { 20, 25 } }, { { 10, 19.999 }, { 20, 25 } } },
        SplitCase { "sameStartSharesUpToNext", { { 10, 20 }, { 10, 30 }, { 25, 40 } },
            { { 10, 17.499 }, { 17.5, 24.999 }, { 25, 40 } } },
        SplitCase { "sameStartSharesUpToLargestEnd", { { 10, 20 }, { 10, 30 } }, { { 10, 19.999 }, { 20, 29.999 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowFixture, MergeIntoOverlappingWidensOnlyWhatDoesNotEncloseIt)
{
    addPlain({ { 10, 20 } });
    // 10–20 does not enclose 15–25, so its end moves to 25 and the existing highlight is returned.
    const auto widened = row->mergeIntoOverlapping(make(15, 25), true);
    ASSERT_EQ(widened, row->highlights()[0]);
    expectSpans(spansOf(*row), { { 10, 25 } });
    // The old end follows the widened one.
    EXPECT_EQ(widened->oldEnd, 25);

    row->setHighlights({});
    addPlain({ { 5, 30 } });
    // 5–30 already encloses the new span, so nothing is widened and null is returned.
    EXPECT_EQ(row->mergeIntoOverlapping(make(15, 25), true), nullptr);
    expectSpans(spansOf(*row), { { 5, 30 } });
}

TEST_F(RowFixture, MergeIntoDuplicateNeedsExactTimesAndKeepsAnEmptyComment)
{
    addPlain({ { 10, 20 } });
    const auto x = row->highlights()[0];
    x->storeComment(QString());
    auto p = make(10, 20);
    p->storeComment(QStringLiteral("from p"));
    giveEvent(p, QStringLiteral("Shot"));
    // A difference of 0.001 s in the end is enough to make it no duplicate.
    EXPECT_FALSE(row->mergeIntoDuplicate(make(10, 20.001)));
    EXPECT_TRUE(row->mergeIntoDuplicate(p));
    EXPECT_EQ(x->events(), p->events());
    // The stored empty comment stays; "from p" is not taken although the events are.
    EXPECT_EQ(x->comment(), QString());
}

TEST_F(RowFixture, AbsorbingTakesEventsAndCommentAndRemovesExactlyTheContainedOne)
{
    // The absorbing highlight lies within the removal tolerance of the contained one and comes first: a removal
    // by times would take the absorbing one.
    addPlain({ { 10, 20 }, { 10.01, 19.99 } });
    const auto outer = row->highlights()[0];
    const auto inner = row->highlights()[1];
    giveEvent(inner, QStringLiteral("Shot"));
    inner->storeComment(QStringLiteral("inner"));
    EXPECT_TRUE(row->absorbContained(outer, true));
    // Compares the object, since the times of the two are too close to tell which one was left.
    EXPECT_EQ(row->highlights(), Row::HighlightList { outer });
    EXPECT_EQ(eventNamesOf(*outer), QStringList { QStringLiteral("Shot") });
    EXPECT_EQ(outer->comment(), QStringLiteral("inner"));
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("remove highlight"));
}

TEST_F(RowFixture, CleanUpOfMutuallyOverlappingHighlightsListsEachEventOnce)
{
    addPlain({ { 10, 28 }, { 25, 35 } });
    const auto first = row->highlights()[0];
    giveEvent(first, QStringLiteral("A"));
    giveEvent(row->highlights()[1], QStringLiteral("B"));
    row->cleanUpHighlights();
    expectSpans(spansOf(*row), { { 10, 35 } });
    EXPECT_EQ(row->highlights()[0], first);
    // The exact list also catches an event taken twice while the two highlights merge into each
    // other.
    EXPECT_EQ(eventNamesOf(*first), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    // The two highlights took each other's events in turn: every event names the one that holds it now.
    for (const auto& event : first->events())
        EXPECT_EQ(event->highlight.lock(), first) << event->name().toStdString();
}

TEST_F(RowFixture, InsertionIntoARowWithOverlapsCleansTheWholeRow)
{
    addPlain({ { 10, 20 }, { 15, 30 }, { 100, 110 }, { 105, 120 } });
    // The new span touches neither overlapping pair, yet both are merged, and the single undo
    // below restores them along with removing it.
    add(50, 60);
    expectSpans(spansOf(*row), { { 10, 30 }, { 50, 60 }, { 100, 120 } });
    ASSERT_TRUE(undoManager()->undo());
    expectSpans(spansOf(*row), { { 10, 20 }, { 15, 30 }, { 100, 110 }, { 105, 120 } });
}

TEST_F(RowFixture, InsertionRegistersOneStepEvenWhenItsRulesRemoveHighlights)
{
    addPlain({ { 10, 20 }, { 22, 24 }, { 26, 28 } });
    // 15–30 first widens 10–20 to 10–30, which then contains 22–24 and 26–28, so these are
    // removed.
    add(15, 30);
    expectSpans(spansOf(*row), { { 10, 30 } });
    // The step carries the name of the insertion, not of the removals it caused.
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("add highlight"));
    ASSERT_TRUE(undoManager()->undo());
    expectSpans(spansOf(*row), { { 10, 20 }, { 22, 24 }, { 26, 28 } });
    // The removals registered no steps of their own that would be left over.
    EXPECT_FALSE(undoManager()->canUndo());
}

} // namespace

namespace {

TEST_F(RowFixture, InsertionAfterTimesChangedFromOutsideSortsTheWholeRow)
{
    addPlain({ { 10, 20 }, { 30, 40 } });
    const auto moved = row->highlights()[1];
    moved->storeStart(0);
    moved->storeEnd(5);
    // The store calls above change the times without telling the row, so its order would be taken
    // as still valid without this call.
    row->highlightTimesChanged();
    add(50, 60);
    expectSpans(spansOf(*row), { { 0, 5 }, { 10, 20 }, { 50, 60 } });
    EXPECT_EQ(row->highlights()[0], moved);
}

} // namespace

namespace {

TEST_F(RowFixture, AHighlightsOwnTimeEditTellsItsRowToSortAgain)
{
    addPlain({ { 10, 20 }, { 30, 40 }, { 50, 60 }, { 70, 80 }, { 90, 100 } });
    const auto moved = row->highlights()[1];
    // Unlike the store calls, move tells the row by itself, so no highlightTimesChanged is needed.
    // The result 0–10 only touches 10–20 and is not merged with it.
    moved->move(-30); // now 0–10: out of order far from where the next one goes
    add(200, 210);
    expectSpans(spansOf(*row), { { 0, 10 }, { 10, 20 }, { 50, 60 }, { 70, 80 }, { 90, 100 }, { 200, 210 } });
    EXPECT_EQ(row->highlights()[0], moved);
}

} // namespace
