/*
 * Exercises events on a highlight and global markers on a timeline. The highlight tests add
 * events, move their highlight and read the list back, because an event refers to its highlight by
 * a weak pointer while the highlight holds the event. The marker tests move a marker and follow
 * its time through the fixture's undo stack. Both suite names are aliases of one fixture, so they
 * share the same kinds of row, timeline and document.
 */
#include "tests/timeline/HighlightTestSupport.h"

#include "timeline/GlobalMarker.h"

using EventTest = HighlightFixture;

TEST_F(EventTest, TimedEventsKeepVideoTimeAndMoveWithTheirHighlight)
{
    auto clip = highlight(corner, 10, 20);
    clip->addTimedEvent(QStringLiteral("Shot"), std::nullopt, 12.5);
    EXPECT_EQ(clip->events()[0]->time(), 12.5);
    EXPECT_TRUE(clip->events()[0]->isTimed());
    // The event's time is a position in the video, not an offset from the start, so the move has
    // to shift it too: 12.5 + 3 = 15.5.
    clip->move(3);
    EXPECT_EQ(clip->events()[0]->time(), 15.5);
}

TEST_F(EventTest, NamesCompareExactly)
{
    // An empty weak pointer is enough here: comparing names needs no highlight.
    const Event goal(QStringLiteral("Goal"), std::weak_ptr<Highlight>());
    EXPECT_TRUE(goal.hasName(QStringLiteral("Goal")));
    EXPECT_FALSE(goal.hasName(QStringLiteral("goal")));
    EXPECT_FALSE(goal.isTimed());
    const TmpEvent held(QStringLiteral("Goal"), 3.0, QUuid::createUuid());
    EXPECT_TRUE(held.isTimed());
    EXPECT_FALSE(held.hasName(QStringLiteral("GOAL")));
}

TEST_F(EventTest, HeldEventsJoinTheStoredHighlightInPressOrder)
{
    const QUuid press = QUuid::createUuid();
    auto stored = corner->addHighlight(std::make_shared<Highlight>(corner, 10, 20, press));
    ASSERT_TRUE(stored);
    std::vector<TmpEvent> held {
        { QStringLiteral("Shot"), std::nullopt, press },
        { QStringLiteral("Pass"), 14.0, press },
        { QStringLiteral("Shot"), std::nullopt, press },
    };
    // The second untimed "Shot" is dropped as a duplicate, and the call empties the vector it is
    // given, so the same presses can't be added twice.
    stored->addHeldEvents(held);
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(eventTexts(*stored), QStringList({ "Shot", "Pass@14" }));
    for (const auto& event : stored->events()) {
        EXPECT_EQ(event->highlightingUUID, press);
        EXPECT_EQ(event->highlight.lock(), stored);
    }
}

TEST_F(EventTest, DictionaryFormReadsNameAndNumericTimeOnly)
{
    auto clip = highlight(corner, 0, 10);
    struct Case {
        QVariantMap dictionary;
        const char* expected; // nullptr: no event
    };
    // A time given as text is ignored, not converted, so "4.5" in quotes yields an untimed event.
    // A missing or non-text name yields no event.
    const std::vector<Case> cases = {
        { { { "name", "Shot" } }, "Shot" },
        { { { "name", "Pass" }, { "time", 4.5 } }, "Pass@4.5" },
        { { { "name", "Pass" }, { "time", "4.5" } }, "Pass" },
        { { { "time", 4.5 } }, nullptr },
        { { { "name", 7 } }, nullptr },
    };
    QStringList expected;
    for (const auto& each : cases) {
        auto event = Event::fromDictionary(each.dictionary, clip);
        EXPECT_EQ(event != nullptr, each.expected != nullptr);
        if (each.expected)
            expected << QString::fromLatin1(each.expected);
        if (event) {
            EXPECT_FALSE(event->highlightingUUID);
        }
    }
    // Nothing here adds the events to the clip: fromDictionary() does so itself, in call order.
    EXPECT_EQ(eventTexts(*clip), expected);
}

using GlobalMarkerTest = HighlightFixture;

TEST_F(GlobalMarkerTest, MoveUndoesAndRedoesUnderOneName)
{
    auto marker = std::make_shared<GlobalMarker>(QStringLiteral("Kick-off"), 1.0, timeline);
    EXPECT_TRUE(marker->isVisible);
    EXPECT_FALSE(marker->selected);
    marker->move(2.5);
    EXPECT_EQ(marker->time, 3.5);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move global marker"));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(marker->time, 1.0);
    EXPECT_EQ(undo().redoActionName(), QStringLiteral("Move global marker"));
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(marker->time, 3.5);
    // There is no clamp at zero: 3.5 - 6.0 leaves the marker at -2.5.
    marker->move(-6.0);
    EXPECT_EQ(marker->time, -2.5);
}

TEST_F(GlobalMarkerTest, MarkerOfAReleasedTimelineStillMoves)
{
    std::shared_ptr<GlobalMarker> marker;
    {
        // The block ends the local ownership of the timeline before the move. The time still
        // changes, 45 to 46, but no undo step is recorded.
        auto gone = Timeline::create(document.get());
        marker = std::make_shared<GlobalMarker>(QStringLiteral("Half time"), 45, gone);
    }
    marker->move(1);
    EXPECT_EQ(marker->time, 46);
    EXPECT_FALSE(undo().canUndo());
}
