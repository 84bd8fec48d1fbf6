/*
 * Exercises what a highlight offers through HighlightProtocol: annotations kept per angle layout,
 * events, identity, totals over several clips, and retiming. The still frame and drawing tables
 * are keyed by layout uuid. Tests fill them through the mutable accessors and read them back
 * directly or through the current-angle calls, which pick the entry by the clip's effective
 * layout.
 */
#include "tests/common/DrawingTestSupport.h"
#include "tests/timeline/HighlightTestSupport.h"

#include "video/AngleLayout.h"

#include <algorithm>

namespace {

std::shared_ptr<StillFrameTimeRange> stillFrame(double start)
{
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime::fromSeconds(start, StillFrameTimeRange::timescale);
    frame->duration = MediaTime(1, 1);
    return frame;
}

std::shared_ptr<AnimatedDrawing> drawing(int objects)
{
    // The line runs from 3 s to 4 s; the retiming test relies on these times when it expects 0 and
    // 1 afterwards.
    return drawingOfLines(objects, 3, 4);
}

} // namespace

using HighlightProtocolTest = HighlightFixture;

TEST_F(HighlightProtocolTest, StillFramesOfTheCurrentLayout)
{
    auto clip = highlight(corner, 0, 10);
    auto a = std::make_shared<AngleLayout>();
    auto b = std::make_shared<AngleLayout>();
    const StillFrameList framesA { stillFrame(1) };
    const StillFrameList framesB { stillFrame(2), stillFrame(3) };
    clip->mutableStillFramesInAngle() = { { a->uuid, framesA }, { b->uuid, framesB } };

    // With no effective layout the table's first entry stands in. The uuids are random, so either
    // list may come first and the test has to ask the table.
    const StillFrameList& first = clip->stillFramesInAngle().begin()->second;
    EXPECT_EQ(clip->stillFramesInCurrentAngle(), first);
    clip->setPinnedAngleLayout(b);
    EXPECT_EQ(clip->stillFramesInCurrentAngle(), framesB);
    // A pinned layout without an entry gives an empty list; the fallback to the first entry
    // applies only when there is no layout.
    clip->setPinnedAngleLayout(std::make_shared<AngleLayout>());
    EXPECT_TRUE(clip->stillFramesInCurrentAngle().empty());
}

TEST_F(HighlightProtocolTest, SettersNeedAnEffectiveLayout)
{
    auto clip = highlight(corner, 0, 10);
    // Without an effective layout there is no uuid to store under, so both setters leave the
    // tables untouched.
    clip->setStillFramesInCurrentAngle({ stillFrame(1) });
    clip->setAnimatedDrawingInCurrentAngle(drawing(1));
    EXPECT_TRUE(clip->stillFramesInAngle().empty());
    EXPECT_FALSE(clip->animatedDrawingInAngle());

    auto current = std::make_shared<AngleLayout>();
    const QUuid other = QUuid::createUuid();
    clip->setPinnedAngleLayout(current);
    clip->setAnimatedDrawingInCurrentAngle(drawing(1));
    (*clip->mutableAnimatedDrawingInAngle())[other] = drawing(1);
    // Null removes only the current layout's entry. The one under the other uuid keeps the table
    // alive with size 1.
    clip->setAnimatedDrawingInCurrentAngle(nullptr);
    ASSERT_TRUE(clip->animatedDrawingInAngle());
    EXPECT_EQ(clip->animatedDrawingInAngle()->size(), 1u);
    EXPECT_TRUE(clip->animatedDrawingInAngle()->count(other));
}

TEST_F(HighlightProtocolTest, ClipEventsUseTheKindsTimeBase)
{
    auto clip = highlight(corner, 61.5, 70);
    HighlightProtocol& asClip = *clip;
    // Clip times count from the clip's start: 61.5 + 2.0 is stored as 63.5. The event added
    // without a time stays untimed.
    asClip.addClipTimedEvent(QStringLiteral("Shot"), 2.0);
    asClip.addClipEvent(QStringLiteral("Goal"));
    EXPECT_EQ(eventTexts(*clip), QStringList({ "Shot@63.5", "Goal" }));
    const auto events = asClip.allEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->eventTime(), 63.5);
}

TEST_F(HighlightProtocolTest, SameHighlightMeansSameObject)
{
    auto clip = highlight(corner, 0, 10);
    auto twin = highlight(corner, 0, 10);
    EXPECT_TRUE(clip->isSameHighlight(clip.get()));
    EXPECT_FALSE(clip->isSameHighlight(twin.get()));
    EXPECT_FALSE(clip->isSameHighlight(nullptr));
}

TEST_F(HighlightProtocolTest, TotalDurationIgnoresStillFramesTrackIdsAreDistinct)
{
    auto first = highlight(corner, 0, 10);
    auto second = highlight(corner, 20, 25);
    auto layout = std::make_shared<AngleLayout>();
    // Track 3 repeats within this layout and 5 occurs in both, so the ids collapse to 3, 5 and 9.
    layout->positions = { { 3 }, { 5 }, { 3 } };
    first->setPinnedAngleLayout(layout);
    first->mutableStillFramesInAngle()[layout->uuid] = { stillFrame(2) };
    auto other = std::make_shared<AngleLayout>();
    other->positions = { { 5 }, { 9 } };
    second->setPinnedAngleLayout(other);
    const std::vector<std::shared_ptr<HighlightProtocol>> clips { first, second };
    // 10 s and 5 s; the pinned layout's 1 s still frame adds nothing.
    EXPECT_EQ(HighlightProtocol::totalDuration(clips), 15.0);
    EXPECT_EQ(HighlightProtocol::totalDuration({}), 0.0);
    auto ids = HighlightProtocol::usedVideoTrackIDs(clips);
    // The order of the returned ids is not part of the expectation.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t> { 3, 5, 9 }));
}

TEST_F(HighlightProtocolTest, RetimingMovesAnnotationsAndDropsEmptiedLists)
{
    auto clip = highlight(corner, 10, 20);
    const QUuid kept = QUuid::createUuid();
    const QUuid emptied = QUuid::createUuid();
    const QUuid untouched = QUuid::createUuid();
    // Held here because retiming changes the drawing in place and the test reads it afterwards.
    auto keptDrawing = drawing(1);
    clip->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { kept, keptDrawing }, { emptied, drawing(0) } };
    // The start moves 2 s later: frames at 1 s fall before the clip, the one at 5 s is now at 3 s.
    clip->mutableStillFramesInAngle() = { { kept, { stillFrame(1), stillFrame(5) } }, { emptied, { stillFrame(1) } },
        { untouched, { stillFrame(1) } } };
    clip->retimeAnnotations(-2, 0, 10);

    ASSERT_EQ(clip->stillFramesInAngle().count(kept), 1u);
    ASSERT_EQ(clip->stillFramesInAngle().at(kept).size(), 1u);
    EXPECT_EQ(clip->stillFramesInAngle().at(kept)[0]->start, MediaTime(3, 1));
    EXPECT_EQ(clip->stillFramesInAngle().count(emptied), 0u);
    // This layout has no entry in the drawing table, and its still frame list stays although its
    // frame lies at 1 s too.
    EXPECT_EQ(clip->stillFramesInAngle().count(untouched), 1u);
    // 2 s cut and the 1 s still frame before the new start: the keyframe moves 3 s earlier.
    EXPECT_EQ(keptDrawing->objects[0]->objects[0]->start, 0.0);
    EXPECT_EQ(keptDrawing->objects[0]->objects[0]->end, 1.0);
}
