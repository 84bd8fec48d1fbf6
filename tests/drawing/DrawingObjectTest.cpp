/*
 * Checks what drawing objects do once they stand on a tool: the layer they land in, the mapping
 * between fractions and canvas points, cloning, copying, blending, font fitting and deletion. A
 * test makes objects whose geometry is in fractions of the canvas, gives them a tool with a known
 * canvas and compares the points that come out. An object without a tool has no canvas of its own
 * to map through, and some tests rely on that state. The tests share no objects, but the default
 * notification centre outlives them, so an observer has to be taken off again.
 */
#include "tests/common/DrawingTestSupport.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectStored.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolDelegate.h"
#include "platform/Layer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/ShapeLayer.h"
#include "tests/drawing/DrawingTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Solid and with heads at both ends, so a test can tell a copied line type or a kept arrow type
// from this start.
std::shared_ptr<DrawingObjectLine> flatLine(const QPointF& start, const QPointF& end)
{
    return DrawingObjectLine::make(QColor(Qt::red), 1, 0.005, false, false, DrawingObjectLineArrowType::both, start,
        end, std::nullopt, DrawingObjectLineType::solid, std::nullopt);
}

// The rectangle starts at the origin, so a fraction times the size is the canvas point: 0.2 of a
// width of 1000 is 200.
std::shared_ptr<DrawingTool> toolOfSize(double width, double height)
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, width, height));
    return tool;
}

// False covers a detached layer as well as one below, since only the direct parent is compared.
bool isAbove(const DrawingTool& tool, const std::shared_ptr<Layer>& layer)
{
    return layer->superlayer() == tool.layerAbove().get();
}

} // namespace

TEST(DrawingObjectBase, layersLieAboveOrBelowByOrderAndKind)
{
    auto tool = toolOfSize(1920, 1080);
    auto line = flatLine(QPointF(0.1, 0.1), QPointF(0.5, 0.5));
    showOnTool(*tool, line);
    EXPECT_EQ(line->layers().front()->zPosition, 60);
    EXPECT_FALSE(isAbove(*tool, line->internalLayer()));

    // Writing the field moves nothing, so placeLayers has to follow; setSortingOrderPrefered
    // further down places the layers itself.
    line->preferredSortingOrderAutoSet = true;
    tool->placeLayers(*line);
    EXPECT_EQ(line->layers().front()->zPosition, 101);
    EXPECT_TRUE(isAbove(*tool, line->internalLayer()));

    // The explicit wish wins over the flag set before: 99 lies just under the limit of 100, as 101
    // lay just over it.
    line->setSortingOrderPrefered(DrawingObjectSortingOrder::preferUnder);
    EXPECT_EQ(line->layers().front()->zPosition, 99);
    EXPECT_FALSE(isAbove(*tool, line->internalLayer()));

    // Exactly 100 counts as below; the kind default above 100 goes up.
    auto hundred = TestPatch::make(QRectF(0.1, 0.1, 0.2, 0.2), 100);
    auto high = TestPatch::make(QRectF(0.1, 0.1, 0.2, 0.2), 110);
    showOnTool(*tool, hundred);
    showOnTool(*tool, high);
    EXPECT_FALSE(isAbove(*tool, hundred->internalLayer()));
    EXPECT_TRUE(isAbove(*tool, high->internalLayer()));
    // Kept sorted by kind: the line (60) before the patches.
    EXPECT_EQ(tool->objects().front(), line);
}

TEST(DrawingObjectBase, aCanvasThatIsNotPositiveAndFiniteCountsAsFullHd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Width and height are judged apart: a frame of -5 by 20 gives 1920 for the width but keeps 20
    // for the height.
    for (const QRectF& frame : { QRectF(0, 0, 0, 0), QRectF(0, 0, nan, nan), QRectF(0, 0, -5, 20) }) {
        auto tool = DrawingTool::make();
        tool->layer()->setFrame(frame);
        EXPECT_EQ(tool->canvasWidth(), 1920);
        EXPECT_EQ(tool->canvasHeight(), frame.height() == 20 ? 20 : 1080);
    }
    auto patch = TestPatch::make(QRectF(0.5, 0.5, 0.25, 0.25));
    auto tool = DrawingTool::make();
    showOnTool(*tool, patch);
    // The fallback size maps fractions too: 0.5 × 1920 = 960 and 0.25 × 1080 = 270.
    EXPECT_EQ(patch->rectBounds(), QRectF(960, 540, 480, 270));
}

TEST(DrawingObjectBase, rectBoundsMapThroughTheCanvasAndPostTheChange)
{
    auto patch = TestPatch::make(QRectF(0.1, 0.2, 0.3, 0.4));
    int posts = 0;
    // The block counts into a local variable, so the observer must be gone before the test
    // returns.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::drawingObjectRectBoundsChanged), patch.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posts; });
    // Without a tool: only the notification.
    patch->setRectBounds(QRectF(0, 0, 100, 100));
    // There is no canvas to divide the 100 points by, so the fractions stay.
    EXPECT_EQ(patch->rect(), QRectF(0.1, 0.2, 0.3, 0.4));
    auto tool = toolOfSize(1000, 500);
    showOnTool(*tool, patch);
    // On 1000 by 500, 100 points are 0.1 of the width and 50 points 0.1 of the height, so (0.1,
    // 0.2) becomes (0.2, 0.3).
    patch->move(100, 50, 0, 0, QPointF(1, 1));
    EXPECT_NEAR(patch->rect().x(), 0.2, 1e-12);
    EXPECT_NEAR(patch->rect().y(), 0.3, 1e-12);
    EXPECT_NEAR(patch->rect().width(), 0.3, 1e-12);
    EXPECT_TRUE(patch->isSelected);
    // The count spans the early setRectBounds, showing the patch and the move, so a change in how
    // often one of them posts shows here.
    EXPECT_EQ(posts, 5);
    // Selected: the outline and eight handles, each handle with its record.
    EXPECT_EQ(tool->boundingBoxLayer()->sublayers().size(), 9u);
    ASSERT_GE(tool->boundingBoxes.size(), 8u);
    // The handle records are the last eight, and the first of them sits at the least x and y: 0.2
    // × 1000 and 0.3 × 500.
    const BoundingBox& corner = tool->boundingBoxes[tool->boundingBoxes.size() - 8];
    EXPECT_EQ(corner.anchor, BoundingBoxAnchor::SW);
    EXPECT_TRUE(corner.contains(QPointF(200, 150)));
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(DrawingObjectBase, containsFollowsTheRectangleWithoutItsMaximumEdges)
{
    auto tool = toolOfSize(1000, 1000);
    auto patch = TestPatch::make(QRectF(0.25, 0.25, 0.25, 0.25));
    EXPECT_FALSE(patch->contains(QPointF(300, 300)));
    showOnTool(*tool, patch);
    // The qualified calls bypass the patch's own contains and reach the base rule, which takes 250
    // but not 500.
    const DrawingObject& frame = *patch;
    EXPECT_TRUE(frame.DrawingObject::contains(QPointF(250, 250)));
    EXPECT_TRUE(frame.DrawingObject::contains(QPointF(499, 300)));
    EXPECT_FALSE(frame.DrawingObject::contains(QPointF(500, 300)));
    EXPECT_FALSE(frame.DrawingObject::contains(QPointF(300, 500)));
    // A shape also takes clicks on its outline: half its stroke and three points around the frame.
    patch->setLineWidthFraction(0.004);
    // 0.004 of 1000 is a stroke of 4; half of it plus 3 reaches 5 points out, so the limits are
    // 505 and 245.
    EXPECT_TRUE(patch->contains(QPointF(504, 300)));
    EXPECT_TRUE(patch->contains(QPointF(300, 245)));
    EXPECT_FALSE(patch->contains(QPointF(506, 300)));
    EXPECT_FALSE(patch->contains(QPointF(300, 243)));
}

TEST(DrawingObjectBase, aCloneKeepsTheIdentityAndACloneOfACloneIsItself)
{
    auto tool = toolOfSize(1920, 1080);
    auto line = flatLine(QPointF(0.1, 0.2), QPointF(0.3, 0.4));
    line->animatedIndex = 3;
    tool->add(line, true);
    const auto copy = line->clone();
    ASSERT_NE(copy, line);
    EXPECT_EQ(copy->uniqueID, line->uniqueID);
    EXPECT_TRUE(copy->isClone);
    EXPECT_EQ(copy->animatedIndex, 3);
    EXPECT_EQ(copy->drawingTool(), tool);
    EXPECT_EQ(copy->dictionary(), line->dictionary());
    EXPECT_EQ(copy->clone(), copy);
}

TEST(DrawingObjectBase, valuesAreCopiedOnlyBetweenObjectsOfOneKind)
{
    auto line = flatLine(QPointF(0.1, 0.2), QPointF(0.3, 0.4));
    auto patch = TestPatch::make(QRectF(0.5, 0.5, 0.1, 0.1));
    // The whole dictionary is compared, so a refused copy that had already changed one value would
    // be noticed.
    const QVariantMap before = line->dictionary();
    EXPECT_FALSE(line->copyValues(*patch));
    EXPECT_EQ(line->dictionary(), before);

    auto other = flatLine(QPointF(0.6, 0.7), QPointF(0.8, 0.9));
    other->color = Qt::blue;
    other->arrowType = DrawingObjectLineArrowType::none;
    other->setLineType(DrawingObjectLineType::dashed);
    EXPECT_TRUE(line->copyValues(*other));
    EXPECT_EQ(line->startPoint, QPointF(0.6, 0.7));
    EXPECT_EQ(line->color, QColor(Qt::blue));
    EXPECT_EQ(line->lineType(), DrawingObjectLineType::dashed);
    // Arrow heads stay the receiver's.
    EXPECT_EQ(line->arrowType, DrawingObjectLineArrowType::both);
}

TEST(DrawingObjectBase, interpolationBlendsValuesAndAnglesTheShortWay)
{
    struct Case {
        double from;
        double to;
        double fraction;
        double expected;
    };
    // The result is not wrapped: from 350 to 10 the short way is 20 degrees forward, so halfway is
    // 360 and not 0 or 180.
    for (const Case& c : { Case { 350, 10, 0.5, 360 }, Case { 10, 350, 0.5, 360 }, Case { 0, 90, 0.5, 45 } })
        EXPECT_DOUBLE_EQ(DrawingObject::interpolateAngle(c.from, c.to, c.fraction), c.expected) << c.from;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN end counts as 0, giving 0 + 10 × 0.5 = 5, while a NaN fraction makes the whole result
    // 0 and not the start value 2.
    EXPECT_EQ(DrawingObject::interpolateValue(nan, 10, 0.5), 5);
    EXPECT_EQ(DrawingObject::interpolateValue(2, 4, nan), 0);
    EXPECT_EQ(DrawingObject::interpolateValue(0, inf, 0.5), inf);

    auto a = TestPatch::make(QRectF(0, 0, 0.2, 0.2));
    auto b = TestPatch::make(QRectF(0.4, 0.2, -0.4, 0.4));
    a->color = Qt::black;
    b->color = Qt::white;
    auto shown = TestPatch::make(QRectF());
    shown->interpolate(*a, *b, 0.5);
    // x runs from 0 to 0.4 as given, but the negative width counts by its size: (0.2 + 0.4) / 2 =
    // 0.3.
    EXPECT_EQ(shown->rect(), QRectF(0.2, 0.1, 0.3, 0.3));
    EXPECT_NEAR(shown->color.redF(), 0.5, 0.01);
    // A partner that is not a shape leaves the receiver alone.
    auto stored = DrawingObject::make({ { "uniqueID", QUuid::createUuid().toString(QUuid::WithoutBraces) },
        { "type", 12 }, { "rect", QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 1 }, { "height", 1 } } } });
    ASSERT_TRUE(stored);
    shown->interpolate(*stored, *b, 0.5);
    EXPECT_EQ(shown->rect(), QRectF(0.2, 0.1, 0.3, 0.3));
}

TEST(DrawingObjectBase, fittingFontSizeGrowsToTheRectOrStopsJustAboveFour)
{
    auto patch = TestPatch::make(QRectF());
    // The exact size depends on the installed fonts, so both searches are held to a range and not
    // to one number.
    const double tiny
        = patch->fittingFontSize(QStringLiteral("Verdana"), QStringLiteral("Counter attack"), QRectF(0, 0, 2, 2), 20);
    EXPECT_GT(tiny, 4);
    EXPECT_LE(tiny, 4.1 + 1e-9);
    const double grown
        = patch->fittingFontSize(QStringLiteral("Verdana"), QStringLiteral("Press"), QRectF(0, 0, 400, 100), 10);
    EXPECT_GT(grown, 10);
    EXPECT_LT(grown, 100);
}

namespace {

class CountingDelegate : public DrawingToolDelegate {
public:
    void drawingsDidChange() override { ++changes; }
    int changes = 0;
};

} // namespace

TEST(DrawingObjectBase, deletingLeavesTheToolAndTheAnimatedDrawingAndTellsTheDelegate)
{
    auto tool = toolOfSize(1920, 1080);
    auto delegate = std::make_shared<CountingDelegate>();
    tool->delegate = delegate;
    auto line = flatLine(QPointF(0.1, 0.1), QPointF(0.2, 0.2));
    auto kept = flatLine(QPointF(0.3, 0.3), QPointF(0.4, 0.4));
    showOnTool(*tool, line);
    showOnTool(*tool, kept);
    const auto drawing = tool->presentationAnimatedDrawing;

    // A disabled tool refuses the deletion, so both lines must still be there.
    tool->setEnabled(false);
    line->deleteObject();
    EXPECT_EQ(tool->objects().size(), 2u);

    tool->setEnabled(true);
    line->deleteObject();
    EXPECT_EQ(tool->objects().size(), 1u);
    EXPECT_EQ(line->drawingTool(), nullptr);
    EXPECT_EQ(line->internalLayer()->superlayer(), nullptr);
    ASSERT_EQ(drawing->objects.size(), 1u);
    EXPECT_EQ(drawing->objects.front()->objects.front()->uniqueID, kept->uniqueID);
    // One change in all: neither showing the two lines nor the refused deletion was reported.
    EXPECT_EQ(delegate->changes, 1);
    // The object refers to its tool weakly: a tool dropped by its owner goes.
    std::weak_ptr<DrawingTool> weak = tool;
    // The kept line is still on the tool here, so a strong reference from it would keep the tool
    // alive.
    tool.reset();
    EXPECT_TRUE(weak.expired());
}
