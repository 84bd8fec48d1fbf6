/*
 * Checks how a timeline adds and removes global markers and what each step leaves on the undo
 * stack. The fixture flattens the stored markers to "name@time" texts, so one comparison covers
 * names, times and order. Each test changes the timeline, then walks undo and redo; a refused call
 * shows by the undo step it did not leave.
 */
#include "TimelineModelFixture.h"

#include "timeline/GlobalMarker.h"

namespace {

class GlobalMarkers : public TimelineModelFixture {
protected:
    QStringList markers() const
    {
        QStringList names;
        for (const auto& marker : timeline->storedGlobalMarkers())
            names << QString("%1@%2").arg(marker->name).arg(marker->time);
        return names;
    }
};

TEST_F(GlobalMarkers, AddWithUndoAndRedoAndTheSameTimeRefusedWithoutARecord)
{
    timeline->addGlobalMarker("Kick-off", 0);
    EXPECT_EQ(undo().undoActionName(), "add global marker");
    const auto marker = timeline->storedGlobalMarkers().front();
    EXPECT_TRUE(marker->isVisible);
    EXPECT_FALSE(marker->selected);
    EXPECT_EQ(marker->timeline.lock(), timeline);

    timeline->addGlobalMarker("Again", 0);
    EXPECT_EQ(markers(), QStringList({ "Kick-off@0" }));

    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_FALSE(undo().canUndo()); // the refused addition left no step
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(markers(), QStringList({ "Kick-off@0" }));
}

TEST_F(GlobalMarkers, RemoveTakesTheMarkerMeantAndUndoRestoresIt)
{
    timeline->addGlobalMarker("Half time", 45);
    auto list = timeline->storedGlobalMarkers();
    // Put into the list directly: addGlobalMarker takes one marker per time, and removal by name
    // needs two at 45 to choose between.
    list.push_back(std::make_shared<GlobalMarker>("Substitution", 45, timeline));
    list.push_back(std::make_shared<GlobalMarker>("End", 90, timeline));
    timeline->setGlobalMarkers(list);
    const auto substitution = list[1];

    timeline->removeGlobalMarker("Substitution", 45);
    EXPECT_EQ(markers(), QStringList({ "Half time@45", "End@90" }));
    EXPECT_EQ(undo().undoActionName(), "remove global marker");

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(markers(), QStringList({ "Half time@45", "Substitution@45", "End@90" }));
    // Compares pointers: undo brings back the same marker object at its old index 1, not an equal
    // copy.
    EXPECT_EQ(timeline->storedGlobalMarkers()[1], substitution);
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(markers(), QStringList({ "Half time@45", "End@90" }));

    // A name no marker at that time has: the first one at that time.
    timeline->removeGlobalMarker("", 45);
    EXPECT_EQ(markers(), QStringList({ "End@90" }));

    // Nothing at that time: nothing changes and nothing is recorded.
    timeline->removeGlobalMarker("End", 91);
    EXPECT_EQ(markers(), QStringList({ "End@90" }));
    // The call at 91 left no step, so this undo takes back the removal at 45.
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(markers(), QStringList({ "Half time@45", "End@90" }));
}

} // namespace
