/*
 * Checks the Highlight model: ordered times, numbering, copies, the choice of angle layout, and
 * reports to the remote side. Most tests put highlights in the fixture's row and switch the
 * document's mode or layouts around them, because number, name and effective layout are worked out
 * from that surrounding state. The store calls and mutable accessors set up state directly, while
 * the editing calls also bring side effects such as reports or a changed pin.
 */
#include "tests/timeline/HighlightTestSupport.h"
#include "tests/timeline/RowTestSupport.h"

#include "tests/common/DrawingTestSupport.h"
#include "tests/common/TestSupport.h"
#include "timeline/TimelineMode.h"
#include "video/AngleLayout.h"

namespace {

std::shared_ptr<StillFrameTimeRange> stillFrame(double start, double duration)
{
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime::fromSeconds(start, StillFrameTimeRange::timescale);
    frame->duration = MediaTime::fromSeconds(duration, StillFrameTimeRange::timescale);
    return frame;
}

std::shared_ptr<AnimatedDrawing> drawingWithObject()
{
    return drawingOfLines(1, 0.5, 1);
}

} // namespace

using HighlightModelTest = HighlightFixture;

TEST_F(HighlightModelTest, TimesGivenInEitherOrderAreOrdered)
{
    // Built directly instead of through the fixture's helper, so the row does not hold it.
    const Highlight made(corner, 12.0, 5.0);
    EXPECT_EQ(made.start(), 5.0);
    EXPECT_EQ(made.end(), 12.0);
    // The old times start from the ordered values, not from the arguments as given.
    EXPECT_EQ(made.oldStart, 5.0);
    EXPECT_EQ(made.oldEnd, 12.0);
    EXPECT_TRUE(made.isVisible);
    EXPECT_FALSE(made.selected);
    EXPECT_TRUE(made.remoteDispatchEnabled);
    EXPECT_FALSE(corner->contains(&made)); // the row link is only a reference
}

TEST_F(HighlightModelTest, NumberAndNamesFollowTheRowAndTheMode)
{
    // Stored in the order 30, 10, 20. Highlight mode numbers by that order, so the one at 30 s is
    // 1 and the one at 20 s is 3.
    auto at30 = highlight(corner, 30, 31);
    auto at10 = highlight(corner, 10, 11);
    auto at20 = highlight(corner, 20, 21);
    EXPECT_EQ(at30->number(), 1);
    EXPECT_EQ(at30->name(), QStringLiteral("#1. Corner"));
    EXPECT_EQ(at20->numberedName(), QStringLiteral("3. Corner"));

    // Event mode numbers by start time: 10, 20, 30 become 1, 2, 3 without any change to the row.
    document->setMode(TimelineMode::event);
    EXPECT_EQ(at30->number(), 3);
    EXPECT_EQ(at10->number(), 1);
    EXPECT_EQ(at20->name(), QStringLiteral("#2. Corner"));

    // A highlight that refers to the row but is not in it gets number 0 and still shows the row's
    // name.
    const Highlight outside(corner, 1, 2);
    EXPECT_EQ(outside.number(), 0);
    EXPECT_EQ(outside.name(), QStringLiteral("#0. Corner"));
    // Without a row the name part is empty, which leaves the trailing space after the dot, and the
    // colour falls back to black.
    const Highlight rowless(nullptr, 1, 2);
    EXPECT_EQ(rowless.numberedName(), QStringLiteral("0. "));
    EXPECT_EQ(rowless.color(), QColor(Qt::black));
}

TEST_F(HighlightModelTest, EqualStartsKeepTheirStoredOrderInEventMode)
{
    document->setMode(TimelineMode::event);
    auto first = highlight(corner, 10, 12);
    // It ends before the first one, yet ties on the start are settled by stored order and not by
    // the end.
    auto second = highlight(corner, 10, 11);
    auto earlier = highlight(corner, 5, 6);
    EXPECT_EQ(earlier->number(), 1);
    EXPECT_EQ(first->number(), 2);
    EXPECT_EQ(second->number(), 3);

    document->setMode(TimelineMode::highlight);
    EXPECT_EQ(first->number(), 1);
    EXPECT_EQ(second->number(), 2);
    EXPECT_EQ(earlier->number(), 3);
    // Added after numbers were already read, so the numbering has to take in later additions: 4
    // and 5.
    auto later = highlight(corner, 40, 41);
    auto alsoLater = highlight(corner, 40, 42);
    EXPECT_EQ(alsoLater->number(), 5);
    EXPECT_EQ(later->number(), 4);
}

TEST_F(HighlightModelTest, AngleAnnotationsNeedAFrameOrADrawnObject)
{
    auto clip = highlight(corner, 0, 10);
    const QUuid layout = QUuid::createUuid();
    // Keys alone do not count: an empty frame list and a drawing without objects both leave the
    // highlight unannotated.
    clip->mutableStillFramesInAngle()[layout] = {};
    clip->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { layout, std::make_shared<AnimatedDrawing>() } };
    EXPECT_FALSE(clip->hasAngleAnnotations());
    (*clip->mutableAnimatedDrawingInAngle())[layout] = drawingWithObject();
    EXPECT_TRUE(clip->hasAngleAnnotations());
}

TEST_F(HighlightModelTest, DurationIncludesTheStillFramesOfTheCurrentLayout)
{
    auto clip = highlight(corner, 10, 20);
    auto layout = std::make_shared<AngleLayout>();
    clip->setPinnedAngleLayout(layout);
    clip->mutableStillFramesInAngle()[layout->uuid] = { stillFrame(12, 2.5), stillFrame(15, 1.5) };
    // Stored under a layout that is not the current one, so its 100 s must not show up in the sum.
    clip->mutableStillFramesInAngle()[QUuid::createUuid()] = { stillFrame(11, 100) };
    // 10 s of video plus 2.5 s and 1.5 s of still frames.
    EXPECT_DOUBLE_EQ(clip->durationIncludingStillFrames(), 14.0);
    // The range without still frames: 6000000 / 600000 is 10 s, here both the start and the
    // duration.
    EXPECT_EQ(clip->timeRange(false).start(), MediaTime(6000000, 600000));
    EXPECT_EQ(clip->timeRange(false).duration(), MediaTime(6000000, 600000));
}

TEST_F(HighlightModelTest, CopyForTheRowSharesEventsDuplicateRebuildsThem)
{
    const QUuid press = QUuid::createUuid();
    auto source = highlight(corner, 20, 30, { QStringLiteral("Shot") }, { QStringLiteral("Pass") });
    source->highlightingUUID = press;
    source->storeComment(QStringLiteral("Left side"));
    auto layout = std::make_shared<AngleLayout>();
    source->setPinnedAngleLayout(layout);
    auto frame = stillFrame(22, 1);
    source->mutableStillFramesInAngle()[layout->uuid] = { frame };
    source->storeStart(31); // out of order on purpose: copies take times as they are

    // The copy takes the same event objects, whose back links go on naming the source. Still
    // frames and the pinned layout are left behind.
    auto copy = Highlight::copying(*source, corner);
    EXPECT_EQ(copy->start(), 31);
    EXPECT_EQ(copy->end(), 30);
    EXPECT_EQ(copy->highlightingUUID, press);
    EXPECT_EQ(copy->comment(), source->comment());
    ASSERT_EQ(copy->events().size(), 2u);
    EXPECT_EQ(copy->events()[0], source->events()[0]);
    EXPECT_EQ(copy->events()[0]->highlight.lock(), source);
    EXPECT_TRUE(copy->stillFramesInAngle().empty());
    EXPECT_EQ(copy->pinnedAngleLayout(), nullptr);

    // Puts the times back in order before the duplicate is made.
    source->storeStart(20);
    // A duplicate gets new event objects that link back to it, and it takes the still frame
    // tables. It drops the highlighting uuid and the pinned layout, and it is not put in the row.
    auto duplicate = source->duplicate();
    EXPECT_FALSE(duplicate->highlightingUUID);
    EXPECT_EQ(eventTexts(*duplicate), eventTexts(*source));
    EXPECT_NE(duplicate->events()[0], source->events()[0]);
    EXPECT_EQ(duplicate->events()[1]->highlight.lock(), duplicate);
    EXPECT_EQ(duplicate->pinnedAngleLayout(), nullptr);
    EXPECT_FALSE(corner->contains(duplicate.get()));

    // The tables are copies; the frames in them are shared.
    duplicate->mutableStillFramesInAngle()[layout->uuid].front()->duration = MediaTime(3, 1);
    EXPECT_EQ(frame->duration, MediaTime(3, 1));
    duplicate->mutableStillFramesInAngle()[QUuid::createUuid()] = {};
    EXPECT_EQ(source->stillFramesInAngle().size(), 1u);
}

TEST_F(HighlightModelTest, PinnedLayoutFollowsTheAnnotations)
{
    auto clip = highlight(corner, 0, 10);
    // Nothing anywhere: no effective layout, nothing to pin.
    EXPECT_EQ(clip->angleLayout(), nullptr);
    // The list object exists even when the project has no layouts, so it can be read without a
    // null check here.
    EXPECT_TRUE(clip->angleLayouts()->items.empty());
    clip->updateAngleLayout();
    EXPECT_EQ(clip->pinnedAngleLayout(), nullptr);

    auto layout = std::make_shared<AngleLayout>();
    clip->setPinnedAngleLayout(layout);
    // Storing annotations looks at the pin again; a layout that has frames stays pinned.
    clip->setStillFramesInAngle({ { layout->uuid, { stillFrame(2, 1) } } });
    EXPECT_EQ(clip->pinnedAngleLayout(), layout);
    clip->setAnimatedDrawingInAngle(AnimatedDrawingInAngle { { layout->uuid, drawingWithObject() } });
    clip->setStillFramesInAngle({});
    EXPECT_EQ(clip->pinnedAngleLayout(), layout); // the drawing keeps it
    // With the frames already gone this removes the last annotation, and the pin goes with it.
    clip->setAnimatedDrawingInAngle(std::nullopt);
    EXPECT_EQ(clip->pinnedAngleLayout(), nullptr);
}

TEST_F(HighlightModelTest, EventStoresAreReportedOnceDuplicatesReportNothing)
{
    auto endpoint = std::make_shared<CountingEndpoint>();
    document->remoteDispatch()->setRemoteServer(endpoint);
    auto clip = highlight(corner, 0, 10, { QStringLiteral("Shot") });

    clip->addEvent(QStringLiteral("Pass"));
    // Reports arrive through the event loop, so the test has to wait for the count.
    ASSERT_TRUE(waitUntil([&] { return endpoint->edited.size() == 1; }));
    EXPECT_EQ(endpoint->edited.front(), clip);

    clip->duplicate();
    clip->mutableEvents().clear(); // silent on purpose
    // Gives an unwanted report time to arrive; without the spin the unchanged count would prove
    // nothing.
    spinEventLoop(20);
    EXPECT_EQ(endpoint->edited.size(), 1u);

    // Time and comment edits report too, once each.
    clip->setStartAndEnd(1, 9);
    clip->editComment(QStringLiteral("Late"));
    // One report from before plus two new ones: changing start and end together counts as a single
    // edit.
    ASSERT_TRUE(waitUntil([&] { return endpoint->edited.size() == 3; }));
    spinEventLoop(20);
    EXPECT_EQ(endpoint->edited.size(), 3u);
}

TEST_F(HighlightModelTest, DebugDescriptionNamesRowAndTimes)
{
    const Highlight clip(corner, 1.5, 4);
    // Only the ending is compared, and a whole number of seconds prints without decimals.
    EXPECT_TRUE(clip.debugDescription().endsWith(QStringLiteral(": Corner, 1.5 - 4")));
}

TEST_F(HighlightModelTest, EffectiveLayoutFallsBackThroughTheProject)
{
    auto clip = highlight(corner, 0, 10);
    auto first = std::make_shared<AngleLayout>();
    auto current = std::make_shared<AngleLayout>();
    auto subVideo = std::make_shared<AngleLayout>();
    auto pinned = std::make_shared<AngleLayout>();
    // The four layouts are told apart by object, and the steps below add one stronger source at a
    // time: the list's first, the current one, the sub-video one, then the pinned one.
    document->angleLayouts()->items = { first, current, subVideo, pinned };
    EXPECT_EQ(clip->angleLayout(), first);
    EXPECT_EQ(clip->angleLayouts(), document->angleLayouts());
    document->setCurrentAngleLayout(current);
    EXPECT_EQ(clip->angleLayout(), current);
    document->setCurrentSubVideoAngleLayout(subVideo);
    EXPECT_EQ(clip->angleLayout(), subVideo);
    clip->setPinnedAngleLayout(pinned);
    EXPECT_EQ(clip->angleLayout(), pinned);
    // A pinned layout the project made again (its angles changed) gives way to the project's one of its identity.
    auto orphan = std::make_shared<AngleLayout>(QStringLiteral("Angle 1"), std::vector<AnglePosition> {}, current->uuid);
    // The orphan carries the uuid of the current layout but is another object and not in the
    // project's list, so the lookup by uuid gives back the project's object.
    clip->setPinnedAngleLayout(orphan);
    EXPECT_EQ(clip->angleLayout(), current);
    clip->setPinnedAngleLayout(pinned);
    // The transfer form names the project's layout first.
    EXPECT_EQ(
        clip->toDictionary().value("angleLayout").toString(), subVideo->uuid.toString(QUuid::WithoutBraces).toUpper());

    // Selecting sets the project's sub-video layout and clears the pin, so the highlight follows
    // the project again.
    clip->selectAngleLayout(current);
    EXPECT_EQ(document->currentSubVideoAngleLayout(), current);
    EXPECT_EQ(clip->pinnedAngleLayout(), nullptr);

    // Frames stored under the project's layout pin it, so a later layout switch keeps showing them.
    clip->setStillFramesInCurrentAngle({ stillFrame(3, 1) });
    EXPECT_EQ(clip->pinnedAngleLayout(), current);
    document->setCurrentSubVideoAngleLayout(subVideo);
    EXPECT_EQ(clip->stillFramesInCurrentAngle().size(), 1u);
}
