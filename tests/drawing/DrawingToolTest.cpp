/*
 * Exercises the drawing tool through two views of the same state: the list the tool shows, read
 * with objects(), and the keyframes kept in the animated drawing of the current highlight. A line
 * drawn through the tool is stored in that drawing. After a move to another currentTime,
 * refreshBackground() brings the list in step with what is visible then, so tests that read the
 * list at a new time call it first. Editing goes the other way, from a shown object back to a
 * stored keyframe. The delegate counter records how often the tool reports a change.
 */
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolDelegate.h"
#include "platform/ShapeLayer.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/drawing/DrawingTestKinds.h"
#include "tests/timeline/TimelineModelFixture.h"
#include "video/AngleLayout.h"

#include <gtest/gtest.h>

namespace {

// Counts the notifications, so a test can tell one report from two. The count is not reset, so a
// test that starts late saves the value and checks the difference.
class ChangeCounter : public DrawingToolDelegate {
public:
    void drawingsDidChange() override { ++changes; }
    int changes = 0;
};

// What owns a tool and is its delegate, as the sub-video view will be.
class OwningView : public DrawingToolDelegate, public std::enable_shared_from_this<OwningView> {
public:
    // shared_from_this() works only once a shared_ptr owns the view, so this cannot move into a
    // constructor; call it after make_shared.
    void install()
    {
        tool = DrawingTool::make();
        tool->delegate = shared_from_this();
    }
    void drawingsDidChange() override { }
    std::shared_ptr<DrawingTool> tool;
};

class DrawingToolTest : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        corner = row(QStringLiteral("Corner"));
        tool = DrawingTool::make();
        // The expected pixel values rest on this size: 0.1 of the canvas is 192 across and 108
        // down.
        tool->setVideoRect(QRectF(0, 0, 1920, 1080));
        // Held, so that objects coming into view get no entry animation; the one test about that
        // animation switches this off.
        tool->holdInAnimation = true;
        delegate = std::make_shared<ChangeCounter>();
        // The tool holds its delegate weakly, so the fixture's own shared_ptr is what keeps the
        // counter alive.
        tool->delegate = delegate;
    }

    // A highlight shown in an angle layout of its own.
    std::shared_ptr<Highlight> clip(double start, double end)
    {
        auto made = highlight(corner, start, end);
        made->setPinnedAngleLayout(std::make_shared<AngleLayout>());
        return made;
    }

    // Draws a line at the tool's current time, as the overlay does.
    std::shared_ptr<DrawingObjectLine> draw(
        const QPointF& from = QPointF(0.1, 0.1), const QPointF& to = QPointF(0.3, 0.3))
    {
        // The object returned is the one the drawing keeps as its keyframe, not a copy, so a test
        // can change it here and see the change in the highlight.
        auto line = testLine(from, to);
        tool->add(line, false);
        return line;
    }

    // Gives null while the highlight has no drawing for its angle, so check the result before
    // using it.
    std::shared_ptr<AnimatedDrawing> drawingOf(const Highlight& highlight)
    {
        return highlight.animatedDrawingInCurrentAngle();
    }

    std::shared_ptr<Row> corner;
    std::shared_ptr<DrawingTool> tool;
    std::shared_ptr<ChangeCounter> delegate;
};

} // namespace

TEST_F(DrawingToolTest, layersGoBelowUpToZ100AndEqualZKeepsTheOrderWithTheLaterOnTop)
{
    struct Case {
        double z;
        bool above;
    };
    // The limit belongs to the lower layer: 100 still goes below, and 101 is the first to go
    // above.
    for (const Case c : { Case { 100, false }, Case { 101, true }, Case { 60, false } }) {
        auto patch = TestPatch::make(QRectF(0.1, 0.1, 0.2, 0.2), c.z);
        tool->add(patch, true);
        EXPECT_EQ(patch->internalLayer()->superlayer() == tool->layerAbove().get(), c.above) << c.z;
    }
    // Sorted by default z; two of the same z keep the order they came in, and a point inside both finds the later.
    auto first = TestPatch::make(QRectF(0.4, 0.4, 0.2, 0.2), 50);
    auto second = TestPatch::make(QRectF(0.45, 0.45, 0.2, 0.2), 50);
    tool->add(first, true);
    tool->add(second, true);
    // Added last but listed first: with the three patches from the loop the order by z is 20, 50,
    // 50, 60, 100, 101.
    tool->add(TestPatch::make(QRectF(0.8, 0.8, 0.1, 0.1), 20), true);
    const auto& listed = tool->objects();
    EXPECT_EQ(listed.front()->defaultZPosition(), 20);
    const auto at
        = [&](const auto& object) { return std::find(listed.begin(), listed.end(), object) - listed.begin(); };
    EXPECT_LT(at(first), at(second));
    // select() takes pixels, hence the scaling. The centre lies in both patches, 0.4 to 0.6 and
    // 0.45 to 0.65, and being the centre it does not depend on the direction of y.
    EXPECT_EQ(tool->select(QPointF(0.5 * 1920, 0.5 * 1080)), second);
    EXPECT_TRUE(second->isSelected);
    tool->setEnabled(false);
    EXPECT_FALSE(tool->select(QPointF(0.5 * 1920, 0.5 * 1080)));
}

TEST_F(DrawingToolTest, aNewDrawingRunsFromTheCurrentTimeToTheHighlightsEndWithItsStillFrames)
{
    auto highlight = clip(100, 110);
    highlight->setStillFramesInCurrentAngle({ testStillFrame(4, 3) });
    tool->setCurrentHighlight(highlight);
    // Drawing times count from the highlight's start, not along the row. The clip lasts 10 and the
    // still frame adds 3, so 12 is still inside it and the new drawing ends at 13, not at 110.
    tool->currentTime = 12;
    auto line = draw();
    ASSERT_TRUE(drawingOf(*highlight));
    ASSERT_EQ(drawingOf(*highlight)->objects.size(), 1u);
    EXPECT_EQ(drawingOf(*highlight)->objects[0]->start, 12);
    EXPECT_EQ(drawingOf(*highlight)->objects[0]->end, 13);
    EXPECT_EQ(delegate->changes, 1);

    // Without a highlight or a presentation drawing it is only listed, and the delegate still hears of it.
    auto bare = DrawingTool::make();
    auto counted = std::make_shared<ChangeCounter>();
    bare->delegate = counted;
    bare->add(testLine(), false);
    EXPECT_EQ(bare->objects().size(), 1u);
    EXPECT_EQ(counted->changes, 1);
}

TEST_F(DrawingToolTest, theRefreshShowsWhatIsVisibleAtTheCurrentTime)
{
    auto highlight = clip(0, 10);
    tool->setCurrentHighlight(highlight);
    tool->currentTime = 2;
    auto line = draw();
    // Written straight to the stored keyframe, which otherwise runs to 10; renumber() then follows
    // on the drawing that owns it.
    line->end = 5;
    drawingOf(*highlight)->objects[0]->renumber();
    // The line is visible from 2 to 5, so these are a time before it, one inside it and one after
    // it.
    for (const double time : { 1.0, 3.0, 6.0 }) {
        tool->currentTime = time;
        tool->refreshBackground();
        const bool shown = time == 3.0;
        ASSERT_EQ(tool->objects().size(), shown ? 1u : 0u) << time;
        if (shown) {
            // Matched by uniqueID and not by pointer, since a refresh can list a display copy in
            // place of the keyframe.
            EXPECT_EQ(tool->objects()[0]->uniqueID, line->uniqueID);
            EXPECT_EQ(tool->objects()[0]->fullStart, 2);
            EXPECT_EQ(tool->objects()[0]->fullEnd, 5);
            EXPECT_EQ(tool->objects()[0]->layers().front()->superlayer(), tool->layerUnder().get());
        }
    }
    // A newly shown object plays its entry animation unless held.
    tool->holdInAnimation = false;
    // The loop ended at 6 with nothing listed, so going back to 3 brings the line in anew.
    tool->currentTime = 3;
    tool->refreshBackground();
    const auto shown = std::static_pointer_cast<DrawingObjectLine>(tool->objects().at(0));
    EXPECT_TRUE(shown->lineLayerDirect()->animation(QStringLiteral("inAnimation")));
}

TEST_F(DrawingToolTest, endingAnimatesUpToAGapBeforeTheCurrentTime)
{
    auto highlight = clip(0, 10);
    tool->setCurrentHighlight(highlight);
    auto line = draw();
    tool->currentTime = 5;
    tool->refreshBackground();
    ASSERT_EQ(tool->objects().size(), 1u);
    tool->endAnimation(tool->objects()[0]);
    const auto owner = drawingOf(*highlight)->objects.at(0);
    // The gap of 1/600000 leaves the end just short of 5, so the drawing no longer covers the time
    // at which it was ended.
    EXPECT_EQ(owner->end, 5.0 - 1.0 / 600000);
    EXPECT_NEAR(owner->end, 4.9999983, 1e-7);
    // One change for the drawing and one for the ending.
    EXPECT_EQ(delegate->changes, 2);

    // Ended before it begins, the drawing is gone from the highlight.
    tool->currentTime = 7;
    // This one would run from 7 to 10; ended at 6 it has no time left, so only the first drawing
    // remains.
    auto late = draw();
    tool->currentTime = 6;
    tool->endAnimation(late);
    EXPECT_EQ(drawingOf(*highlight)->objects.size(), 1u);
}

TEST_F(DrawingToolTest, trackingBoxesAreColouredByConfidence)
{
    struct Case {
        double confidence;
        QColor colour;
    };
    // A value on a limit takes the lower colour: 0.8 is yellow, not green, and 0.3 is red, not
    // orange.
    const Case cases[] = { { 0.9, Qt::green }, { 0.8, Qt::yellow }, { 0.6, Qt::yellow }, { 0.31, QColor(255, 165, 0) },
        { 0.3, Qt::red } };
    for (const auto& c : cases)
        tool->trackingObjects.push_back({ QRectF(0.1, 0.1, 0.1, 0.1), c.confidence });
    tool->drawTrackingBoxes();
    const auto& boxes = tool->layer()->sublayers();
    // While the boxes are drawn they stand alone in the tool's layer, one for each tracked object
    // and in the same order; the usual four layers are out of the tree.
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto box = std::dynamic_pointer_cast<ShapeLayer>(boxes[index]);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->strokeColor, cases[index].colour) << cases[index].confidence;
        EXPECT_EQ(box->lineWidth, 5);
        // The rectangle is scaled without turning y over; a flip would put the top at 864 instead
        // of 108.
        EXPECT_EQ(box->path.boundingRect(), QRectF(192, 108, 192, 108));
    }
    // Ending the tracking puts the tree back in its order.
    tool->applyTrackingState();
    ASSERT_EQ(tool->layer()->sublayers().size(), 4u);
    EXPECT_EQ(tool->layer()->sublayers().front(), tool->layerUnder());
    EXPECT_EQ(tool->layer()->sublayers().back(), tool->zoomedObjectLayerAbove());
}

TEST_F(DrawingToolTest, enablingMakesTheMissingDrawingAndTheSameHighlightKeepsTheState)
{
    auto highlight = clip(0, 10);
    tool->setCurrentHighlight(highlight);
    EXPECT_TRUE(drawingOf(*highlight)) << "the tool is enabled: asked for, the drawing is made";
    auto other = clip(20, 30);
    // Disabled before the highlight is set, so no drawing is made for it; disabling once more
    // makes none either.
    tool->setEnabled(false);
    tool->setCurrentHighlight(other);
    tool->setEnabled(false);
    EXPECT_FALSE(drawingOf(*other));
    tool->setEnabled(true);
    EXPECT_TRUE(drawingOf(*other));

    tool->setCurrentHighlight(highlight);
    tool->currentTime = 3;
    draw();
    tool->refreshBackground();
    ASSERT_EQ(tool->objects().size(), 1u);
    // Setting the same highlight again must not reset the tool, while a different one puts the
    // time back to 0 and empties the list.
    tool->setCurrentHighlight(highlight);
    EXPECT_EQ(tool->currentTime, 3);
    EXPECT_EQ(tool->objects().size(), 1u);
    tool->setCurrentHighlight(other);
    EXPECT_EQ(tool->currentTime, 0);
    EXPECT_TRUE(tool->objects().empty());
}

TEST_F(DrawingToolTest, cleanOnPlayDropsOnlyTheDrawingsThatAreNotAnimated)
{
    auto highlight = clip(0, 10);
    tool->setCurrentHighlight(highlight);
    auto still = draw();
    auto moving = draw(QPointF(0.5, 0.5), QPointF(0.7, 0.7));
    tool->currentTime = 4;
    // Asking to edit at 4 splits this line into two keyframes, which makes it animated; the other
    // keeps its single one.
    tool->editableObject(moving);
    tool->refreshBackground();
    ASSERT_EQ(tool->objects().size(), 2u);
    // Saved because the steps so far have already been reported; only what cleanOnPlay() adds
    // matters below.
    const int told = delegate->changes;

    tool->setEnabled(false);
    tool->cleanOnPlay();
    EXPECT_EQ(tool->objects().size(), 2u);
    EXPECT_EQ(drawingOf(*highlight)->objects.size(), 2u);

    tool->setEnabled(true);
    tool->cleanOnPlay();
    ASSERT_EQ(tool->objects().size(), 1u);
    EXPECT_EQ(tool->objects()[0]->uniqueID, moving->uniqueID);
    ASSERT_EQ(drawingOf(*highlight)->objects.size(), 1u);
    EXPECT_EQ(delegate->changes, told + 1);
}

TEST_F(DrawingToolTest, editingGoesToTheKeyframeAtTheCurrentTime)
{
    auto highlight = clip(0, 10);
    tool->setCurrentHighlight(highlight);
    auto line = draw(QPointF(0.1, 0.1), QPointF(0.3, 0.3));
    const auto owner = drawingOf(*highlight)->objects.at(0);

    // At the drawn keyframe's own start, on the keyframe itself: that keyframe, nothing replaced.
    EXPECT_EQ(tool->editableObject(line), line);
    EXPECT_EQ(owner->objects.size(), 1u);

    // Later inside the keyframe: it begins now, and a copy keeps the part before with the old values.
    tool->currentTime = 4;
    tool->refreshBackground();
    const auto shown = tool->objects().at(0);
    auto edited = tool->editableObject<DrawingObjectLine>(shown);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited, line);
    EXPECT_EQ(edited->start, 4);
    EXPECT_TRUE(edited->isSelected);
    EXPECT_EQ(tool->objects().at(0), edited);
    edited->startPoint = QPointF(0.6, 0.6);
    ASSERT_EQ(owner->objects.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<DrawingObjectLine>(owner->objects[0])->startPoint, QPointF(0.1, 0.1))
        << "the earlier part keeps its value";
    // The two parts do not overlap: the copy stops one gap before 4, where the edited keyframe
    // begins.
    EXPECT_NEAR(owner->objects[0]->end, 4 - testGap, 1e-12);

    // An interpolated state: the display copy gives way to a new keyframe, which is selected.
    tool->currentTime = 2;
    tool->refreshBackground();
    const auto blended = tool->objects().at(0);
    // In between, the drawing shows its own cloneObject, which is not one of the keyframes.
    ASSERT_EQ(blended, owner->cloneObject);
    const auto keyframe = tool->editableObject(blended);
    EXPECT_NE(keyframe, blended);
    EXPECT_TRUE(owner->containsKeyframe(*keyframe));
    EXPECT_EQ(tool->objects().at(0), keyframe);
    EXPECT_TRUE(keyframe->isSelected);
    tool->refreshBackground();
    EXPECT_EQ(tool->objects().at(0), keyframe) << "the keyframe being edited is not written over by the refresh";

    // Reopened, the shown objects are copies of the keyframes: editing one puts the keyframe in its place.
    tool->setCurrentHighlight(clip(60, 70));
    tool->setCurrentHighlight(highlight);
    tool->currentTime = 6;
    tool->refreshBackground();
    const auto copy = tool->objects().at(0);
    ASSERT_TRUE(copy->isClone);
    const auto split = tool->editableObject(copy);
    EXPECT_FALSE(split->isClone);
    EXPECT_EQ(split->start, 6);
    EXPECT_EQ(tool->objects().at(0), split);
    EXPECT_TRUE(split->isSelected);

    // The typed form with another kind, and a tool with nothing to animate: the object itself.
    EXPECT_FALSE(tool->editableObject<TestPatch>(keyframe));
    auto disabled = DrawingTool::make();
    // Disabled first, or setting the highlight would make a drawing and the line could be animated
    // after all.
    disabled->setEnabled(false);
    disabled->setCurrentHighlight(clip(40, 50));
    auto loose = testLine();
    disabled->add(loose, true);
    EXPECT_EQ(disabled->editableObject(loose), loose);
}

TEST_F(DrawingToolTest, theDelegateIsHeldWeaklySoItsOwnerIsFreed)
{
    std::weak_ptr<OwningView> gone;
    std::weak_ptr<DrawingTool> toolGone;
    {
        auto view = std::make_shared<OwningView>();
        view->install();
        // Weak pointers only watch: when the scope ends, the local shared_ptr must be the last
        // owner of the view, and the view the last owner of the tool.
        gone = view;
        toolGone = view->tool;
    }
    EXPECT_TRUE(gone.expired()) << "view → tool → view would never be freed";
    EXPECT_TRUE(toolGone.expired());
}

TEST_F(DrawingToolTest, readdingAddsEachObjectOnce)
{
    auto exporter = DrawingTool::make();
    exporter->add(testLine(), true);
    exporter->add(testLine(), true);
    exporter->readdObjects(true);
    EXPECT_EQ(exporter->objects().size(), 2u);
    // The list and the layer are both checked, since an object could be listed once and still have
    // its layer added twice.
    EXPECT_EQ(exporter->layerUnder()->sublayers().size(), 2u);
}
