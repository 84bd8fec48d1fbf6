/*
 * Checks the edits of a highlight together with their undo steps. An edit called on a highlight
 * whose row belongs to a timeline changes it at once and records a named step; without a row or
 * timeline it changes silently. Times are also limited by the neighbours in the row, which is why
 * tests clear the row between cases. State is compared as short text, so times, comment and events
 * are checked together.
 */
#include "tests/timeline/HighlightTestSupport.h"

#include <functional>

namespace {

QString spanText(const Highlight& highlight)
{
    return QStringLiteral("%1-%2").arg(highlight.start()).arg(highlight.end());
}

} // namespace

class HighlightEditsTest : public HighlightFixture {
protected:
    // 10–20 with comment "Old", the event Goal and the timed event Corner at 12, alone in its row.
    std::shared_ptr<Highlight> subject()
    {
        auto made = highlight(corner, 10, 20, { QStringLiteral("Goal") }, {});
        // The event and the comment are stored directly, so building the subject leaves no undo
        // step. Tests that expect an empty stack after undoing their own edit depend on this.
        made->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Corner"), 12.0, made));
        made->storeComment(QStringLiteral("Old"));
        return made;
    }

    // Gives for example "10-20|Old|Goal,Corner@12", with "-" in the middle when there is no
    // comment.
    static QString state(const Highlight& highlight)
    {
        return spanText(highlight) + QLatin1Char('|') + highlight.comment().value_or(QStringLiteral("-"))
            + QLatin1Char('|') + eventTexts(highlight).join(QLatin1Char(','));
    }
};

TEST_F(HighlightEditsTest, EachEditUndoesAndRedoesUnderItsName)
{
    struct Case {
        const char* actionName;
        std::function<void(Highlight&)> edit;
        const char* after;
    };
    // Moving shifts the timed event along with the highlight, 12 to 15, while edits of start or
    // end leave it at 12. Positive arguments of growShrink() extend outwards: 10 - 1 = 9 and 20 +
    // 2 = 22.
    const std::vector<Case> cases = {
        { "Move highlight", [](Highlight& h) { h.move(3); }, "13-23|Old|Goal,Corner@15" },
        { "Change start", [](Highlight& h) { h.setStart(12); }, "12-20|Old|Goal,Corner@12" },
        { "Change end", [](Highlight& h) { h.setEnd(18); }, "10-18|Old|Goal,Corner@12" },
        { "grow/shrink highlights", [](Highlight& h) { h.growShrink(1, 2); }, "9-22|Old|Goal,Corner@12" },
        { "change start and end time", [](Highlight& h) { h.setStartAndEnd(11, 19); }, "11-19|Old|Goal,Corner@12" },
        { "change highlight",
            [](Highlight& h) {
                // storeStart() changes the time without recording it, as during a drag;
                // setStartEnd() then turns the difference into one step.
                h.storeStart(12);
                h.setStartEnd();
            },
            "12-20|Old|Goal,Corner@12" },
        { "edit comment", [](Highlight& h) { h.editComment(QStringLiteral("New")); }, "10-20|New|Goal,Corner@12" },
        { "add event", [](Highlight& h) { h.addEvent(QStringLiteral("Shot")); }, "10-20|Old|Goal,Corner@12,Shot" },
        { "add timed event", [](Highlight& h) { h.addTimedEvent(QStringLiteral("Pass"), std::nullopt, 15); },
            "10-20|Old|Goal,Corner@12,Pass@15" },
        { "remove event", [](Highlight& h) { h.removeEvent(QStringLiteral("Goal")); }, "10-20|Old|Corner@12" },
        { "remove timed event", [](Highlight& h) { h.removeTimedEvent(QStringLiteral("Corner"), 12); },
            "10-20|Old|Goal" },
        { "remove all events", [](Highlight& h) { h.removeAllEvents(true); }, "10-20|Old|" },
        { "remove all events", [](Highlight& h) { h.removeAllEvents(false); }, "10-20|Old|Corner@12" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.actionName);
        // The row is emptied first so that the previous case's highlight can't act as a neighbour
        // and clamp this one. The stack is emptied so that the step found below belongs to this
        // edit.
        corner->mutableHighlights().clear();
        undo().removeAllActions();
        auto clip = subject();
        const QString before = state(*clip);
        timeline->setChanged(false);

        each.edit(*clip);
        EXPECT_EQ(state(*clip), QString::fromLatin1(each.after));
        EXPECT_EQ(undo().undoActionName(), QString::fromLatin1(each.actionName));
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(state(*clip), before);
        EXPECT_EQ(undo().redoActionName(), QString::fromLatin1(each.actionName));
        ASSERT_TRUE(undo().redo());
        EXPECT_EQ(state(*clip), QString::fromLatin1(each.after));
        // One redo uses up everything that was undone, so the edit was recorded as a single step.
        EXPECT_FALSE(undo().canRedo());
    }
}

TEST_F(HighlightEditsTest, NeighboursClampOnlyTheCollidingSide)
{
    struct Case {
        double previousEnd; // 0: no previous highlight
        double nextStart; // 0: no next highlight
        std::function<void(Highlight&)> edit;
        const char* expected;
    };
    // A collision stops 0.001 short of the neighbour and drops the change to the other side. With
    // a previous end of 9.5, the wanted start 10 - 2 = 8 becomes 9.501 and the end stays 20, not
    // 23. With no collision, shrinking by 5 on both sides leaves the empty span 15-15, which is
    // kept, and a start beyond the end is pulled back to it: 30 and 25 give 25-25.
    const std::vector<Case> cases = {
        { 7, 30, [](Highlight& h) { h.growShrink(2, 3); }, "8-23" },
        { 9.5, 30, [](Highlight& h) { h.growShrink(2, 3); }, "9.501-20" },
        { 7, 22, [](Highlight& h) { h.growShrink(2, 3); }, "10-21.999" }, // the start change is dropped
        { 0, 0, [](Highlight& h) { h.growShrink(-5, -5); }, "15-15" },
        { 0, 40, [](Highlight& h) { h.setStartAndEnd(5, 50); }, "10-39.999" },
        { 0, 0, [](Highlight& h) { h.setStartAndEnd(30, 25); }, "25-25" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.expected);
        corner->mutableHighlights().clear();
        // Neighbours are added on either side of the clip, and a zero in the case leaves that side
        // open.
        if (each.previousEnd > 0)
            highlight(corner, 1, each.previousEnd);
        auto clip = highlight(corner, 10, 20);
        if (each.nextStart > 0)
            highlight(corner, each.nextStart, each.nextStart + 5);
        each.edit(*clip);
        EXPECT_EQ(spanText(*clip), QString::fromLatin1(each.expected));
    }
}

TEST_F(HighlightEditsTest, ShrinkingInsideOutRemovesTheHighlightUndoably)
{
    auto clip = highlight(corner, 10, 20);
    // The start would become 16 and the end 14. Unlike a span of zero length, a reversed one
    // removes the highlight from its row.
    clip->growShrink(-6, -6);
    EXPECT_FALSE(corner->contains(clip.get()));
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(corner->contains(clip.get()));
    EXPECT_EQ(spanText(*clip), QStringLiteral("10-20"));

    // Of two highlights with the same times, the one shrunk is the one that leaves.
    auto twin = highlight(corner, 10, 20);
    twin->growShrink(-6, -6);
    EXPECT_TRUE(corner->contains(clip.get()));
    EXPECT_FALSE(corner->contains(twin.get()));
}

TEST_F(HighlightEditsTest, UndoPutsBackTheVeryEventsAndRedoTheAddedOne)
{
    auto clip = subject();
    // The pointer is kept to show that undo brings back the same event object and not an equal
    // copy. Flags such as selected live on that object and would be lost with a copy.
    const auto goal = clip->events()[0];
    goal->selected = true;
    const QUuid press = QUuid::createUuid();

    clip->addEvent(QStringLiteral("Shot"), press);
    const auto shot = clip->events().back();
    ASSERT_TRUE(undo().undo());
    ASSERT_EQ(clip->events().size(), 2u);
    EXPECT_EQ(clip->events()[0], goal);
    EXPECT_TRUE(goal->selected);
    ASSERT_TRUE(undo().redo());
    // Redo also reuses the event that was first added, so its press id is still there.
    ASSERT_EQ(clip->events().back(), shot);
    EXPECT_EQ(shot->highlightingUUID, press);

    clip->removeEvent(QStringLiteral("Goal"));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(clip->events()[0], goal);
    EXPECT_TRUE(goal->selected);
}

TEST_F(HighlightEditsTest, AddEventCleansTheNameAndRefusesDuplicates)
{
    auto clip = highlight(corner, 0, 10);
    // The tab is removed from the name, which makes this "Freekick" and turns the next add into a
    // duplicate. Timed events are not checked that way: the same "Pass" at 4 is accepted twice.
    clip->addEvent(QStringLiteral("Free\tkick"));
    clip->addEvent(QStringLiteral("Freekick"));
    clip->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 4);
    clip->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 4);
    EXPECT_EQ(eventTexts(*clip), QStringList({ "Freekick", "Pass@4", "Pass@4" }));
    EXPECT_EQ(clip->events()[0]->highlight.lock(), clip);
    // The refused add recorded nothing: three steps in all.
    int steps = 0;
    // undo() returns false once the stack is empty, which ends the loop. The three steps are one
    // "Freekick" and two "Pass".
    while (undo().undo())
        ++steps;
    EXPECT_EQ(steps, 3);
}

TEST_F(HighlightEditsTest, RemovingAMissingEventIsStillAStep)
{
    auto clip = subject();
    timeline->setChanged(false);
    // No event has this name, so the list stays as it is, yet the timeline is marked as changed
    // and a step is recorded.
    clip->removeEvent(QStringLiteral("Offside"));
    EXPECT_EQ(eventTexts(*clip), QStringList({ "Goal", "Corner@12" }));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("remove event"));
    EXPECT_TRUE(timeline->changed());
}

TEST_F(HighlightEditsTest, RemovingAllButTimedKeepsTheTimedEventsAsOneStep)
{
    auto clip = subject();
    clip->addEvent(QStringLiteral("Shot"));
    const auto corner12 = clip->events()[1];
    // Forgets the step from adding "Shot", so that an empty stack after one undo proves the
    // removal was a single step.
    undo().removeAllActions();
    clip->removeAllEvents(false);
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_EQ(clip->events()[0], corner12);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("remove all events"));
    ASSERT_TRUE(undo().undo());
    // The removed events return to their old places around the timed one, not to the end of the
    // list.
    EXPECT_EQ(eventTexts(*clip), QStringList({ "Goal", "Corner@12", "Shot" }));
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(HighlightEditsTest, CommentEditsStoreNoEmptyText)
{
    auto clip = subject();
    // An empty text is stored as no comment at all, so callers can test for presence alone. Undo
    // restores the old text.
    clip->editComment(QString());
    EXPECT_FALSE(clip->comment());
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(clip->comment(), QStringLiteral("Old"));
}

TEST_F(HighlightEditsTest, CommittingADragTwiceRecordsOnce)
{
    auto clip = subject();
    clip->storeStart(11);
    clip->storeEnd(21);
    clip->setStartEnd();
    clip->setStartEnd();
    // oldStart holds the last committed start, against which a commit measures the drag. The first
    // commit moves it to 11, so the second finds no difference and records nothing. Undo has to
    // set it back to 10 as well, or the next commit would compare with the wrong time.
    EXPECT_EQ(clip->oldStart, 11);
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(spanText(*clip), QStringLiteral("10-20"));
    EXPECT_EQ(clip->oldStart, 10);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(HighlightEditsTest, WithoutAProjectEditsHappenUnrecorded)
{
    // With no row there is no way to a timeline or its undo stack. The edits still apply in order:
    // the move gives 12-22, then both times are set to 1-5.
    auto loose = std::make_shared<Highlight>(nullptr, 10, 20);
    loose->move(2);
    loose->setStartAndEnd(1, 5);
    loose->addEvent(QStringLiteral("Shot"));
    loose->removeAllEvents(true);
    loose->editComment(QStringLiteral("Kept"));
    EXPECT_EQ(spanText(*loose), QStringLiteral("1-5"));
    EXPECT_EQ(loose->comment(), QStringLiteral("Kept"));
    EXPECT_TRUE(loose->events().empty());
    EXPECT_FALSE(undo().canUndo());

    // A row alone does not help either: without a timeline behind it, the event is added and
    // nothing is recorded.
    auto away = Row::create(QStringLiteral("Away"), Qt::blue); // a row outside any timeline
    auto inAway = std::make_shared<Highlight>(away, 0, 1);
    inAway->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 0.5);
    EXPECT_EQ(eventTexts(*inAway), QStringList({ "Pass@0.5" }));
    EXPECT_FALSE(undo().canUndo());
}
