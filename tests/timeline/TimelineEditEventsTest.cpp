/*
 * Replaces the events of one or several highlights through the timeline and checks the resulting
 * lists, the announcements and the undo. With several highlights the untimed events are replaced
 * and each highlight keeps its timed ones; a single highlight has both kinds replaced. Lists are
 * compared as texts such as "Shot@1", in which a name without a time is an untimed event.
 */
#include "TimelineModelFixture.h"
#include "tests/timeline/RowTestSupport.h"

namespace {

class TimelineEditEvents : public TimelineModelFixture {
protected:
    // Builds the edit list from names alone; having no time is what makes an entry untimed.
    static EditEventList untimed(const QStringList& names)
    {
        EditEventList list;
        for (const auto& name : names)
            list.push_back({ name, std::nullopt });
        return list;
    }
};

TEST_F(TimelineEditEvents, EveryHighlightGetsTheListAndOneUndoRestoresEveryOne)
{
    const auto goal = row(QStringLiteral("Goal"));
    // The last list holds timed events, which the helper places at the highlight's start, hence
    // "Shot@1" below.
    const auto first = highlight(goal, 1, 2, { "A", "B" }, { "Shot" });
    const auto second = highlight(goal, 3, 4, { "B", "C" });
    const auto shot = first->events().back();
    // Clears the stack, so that the check for a single step counts nothing but the edit.
    undo().removeAllActions();

    int announced = 0;
    timeline->addChangeObserver([&](const TimelineChange&) { ++announced; });
    // With two highlights the timed list has no effect, so "Ignored" appears in neither. The tab
    // in "B\tx" is stripped, which leaves "Bx".
    timeline->editEvents({ first, second }, untimed({ "C", "A", "B\tx" }), { { "Ignored", 1.5 } });
    EXPECT_EQ(eventsWithTimesOf(*first), (QStringList { "Shot@1", "C", "A", "Bx" }))
        << "timed events stay with several";
    // The kept timed event is the same object, though it moves from the end of the list to the
    // front.
    EXPECT_EQ(first->events().front(), shot);
    EXPECT_EQ(eventsWithTimesOf(*second), (QStringList { "C", "A", "Bx" }));
    // The new events refer back to the highlight they were given to.
    EXPECT_EQ(first->events()[1]->highlight.lock(), first);
    EXPECT_EQ(announced, 2) << "one announcement per highlight";

    EXPECT_EQ(undo().undoActionName(), QStringLiteral("edit events"));
    ASSERT_TRUE(undo().undo());
    EXPECT_FALSE(undo().canUndo()) << "one step";
    EXPECT_EQ(eventsWithTimesOf(*first), (QStringList { "A", "B", "Shot@1" }));
    EXPECT_EQ(first->events().back(), shot) << "the very objects come back";
    EXPECT_EQ(eventsWithTimesOf(*second), (QStringList { "B", "C" }));
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(eventsWithTimesOf(*second), (QStringList { "C", "A", "Bx" }));
}

TEST_F(TimelineEditEvents, ASingleHighlightTakesBothListsAndRepeatedNamesOnce)
{
    const auto goal = row(QStringLiteral("Goal"));
    const auto only = highlight(goal, 1, 5, { "A" }, { "Shot", "Pass" });
    // Repeated untimed names are reduced to one, "B" and then "A", while both timed entries stay
    // even though name and time are equal. The old "Shot" and "Pass" are gone, since a single
    // highlight takes the timed list too.
    timeline->editEvents({ only }, untimed({ "B", "B", "A" }), { { "Cross", 2.25 }, { "Cross", 2.25 } });
    EXPECT_EQ(eventsWithTimesOf(*only), (QStringList { "B", "A", "Cross@2.25", "Cross@2.25" }));
    // Empty lists are a valid edit and remove all events, timed ones included.
    timeline->editEvents({ only }, {}, {});
    EXPECT_TRUE(only->events().empty());
    // Two edits were made, so it takes two steps to get back to the first list.
    ASSERT_TRUE(undo().undo());
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(eventsWithTimesOf(*only), (QStringList { "A", "Shot@1", "Pass@1" }));
}

TEST_F(TimelineEditEvents, WithoutADocumentTheEditStillHappens)
{
    // No document means no undo manager, and the edit has to go through without recording
    // anything.
    const auto loose = Timeline::create(nullptr);
    const auto row = loose->addRow(QStringLiteral("Goal"), Qt::red, false);
    const auto only = highlight(row, 1, 2, { "A" });
    loose->editEvents({ only }, untimed({ "B" }), {});
    EXPECT_EQ(eventsWithTimesOf(*only), QStringList { "B" });
}

} // namespace
