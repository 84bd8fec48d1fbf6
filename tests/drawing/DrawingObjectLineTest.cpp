/*
 * Checks the geometry, layers and animations of line drawings and of the shape base class they
 * share. Objects hold positions and widths as canvas fractions and build their layers in points
 * once they are shown on a tool, so nearly all tests make a tool of 1920 x 1080, show a drawing on
 * it and compare layer paths with hand-worked numbers. Widths scale with the canvas width: 0.005
 * gives 9.6 points. Changes made after showing reach the layers through an update, a setter or a
 * drag.
 */
#include "tests/common/DrawingTestSupport.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/LayerRenderer.h"
#include "platform/ShapeLayer.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/drawing/DrawingTestKinds.h"

#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<DrawingTool> fullHdTool()
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1920, 1080));
    return tool;
}

// On the full HD tool the chord runs level from (384, 324) to (1152, 324), with its middle at
// (768, 324). The tests below work out their expected numbers from these points.
std::shared_ptr<DrawingObjectLine> line(bool threeD, DrawingObjectLineType type = DrawingObjectLineType::solid,
    DrawingObjectLineArrowType arrows = DrawingObjectLineArrowType::both, double lineWidth = 0.005)
{
    return DrawingObjectLine::make(QColor(Qt::red), 1, lineWidth, false, threeD, arrows, QPointF(0.2, 0.3),
        QPointF(0.6, 0.3), std::nullopt, type, std::nullopt);
}

// A curve takes three path elements, of which the first is marked CurveToElement, so finding that
// mark is enough.
bool hasCurve(const QPainterPath& path)
{
    for (int index = 0; index < path.elementCount(); ++index) {
        if (path.elementAt(index).type == QPainterPath::CurveToElement)
            return true;
    }
    return false;
}

} // namespace

TEST(DrawingShape, widthStepsAndBoundsAreCanvasFractions)
{
    auto patch = TestPatch::make(QRectF(0.1, 0.1, 0.2, 0.2));
    // Steps are 1/2000 of the canvas width: 10 / 2000 = 0.005.
    patch->setLineWidthStep(10);
    EXPECT_DOUBLE_EQ(patch->lineWidth(), 0.005);
    EXPECT_EQ(patch->dictionary().value("lineWidth").toDouble(), 0.005);
    // Half the stroke lies outside the rectangle, so the bounds grow by 0.0025 on each side: 0.1
    // becomes 0.0975 and 0.2 becomes 0.205.
    const QRectF bounds = patch->drawingBounds();
    EXPECT_DOUBLE_EQ(bounds.x(), 0.0975);
    EXPECT_DOUBLE_EQ(bounds.y(), 0.0975);
    EXPECT_DOUBLE_EQ(bounds.width(), 0.205);
    EXPECT_DOUBLE_EQ(bounds.height(), 0.205);
}

TEST(DrawingShape, theDrawTypeChoosesFillOrStroke)
{
    auto tool = fullHdTool();
    auto patch = TestPatch::make(QRectF(0.1, 0.1, 0.2, 0.2));
    patch->path.addRect(QRectF(10, 10, 100, 100));
    // Without a tool the layer's width stays as it was.
    patch->internalLayer()->lineWidth = 7;
    patch->updateLayers(true);
    EXPECT_EQ(patch->internalLayer()->lineWidth, 7);
    showOnTool(*tool, patch);
    struct Case {
        DrawingObjectDrawType type;
        bool fills;
        bool strokes;
    };
    // An invalid QColor means that the part is not painted. The inverted type leaves both unset on
    // this layer, so neither fill nor stroke comes from it.
    for (const Case& c :
        { Case { DrawingObjectDrawType::filled, true, false }, Case { DrawingObjectDrawType::stroke, false, true },
            Case { DrawingObjectDrawType::inverted, false, false },
            Case { DrawingObjectDrawType::crossHatched, false, true } }) {
        patch->drawType = c.type;
        patch->updateLayers(false);
        EXPECT_EQ(patch->internalLayer()->fillColor.isValid(), c.fills) << rawValue(c.type);
        EXPECT_EQ(patch->internalLayer()->strokeColor.isValid(), c.strokes) << rawValue(c.type);
    }
    EXPECT_DOUBLE_EQ(patch->internalLayer()->lineWidth, 0.005 * 1920);
    // The glare colours lighten a dark colour, darken a light one.
    patch->color = Qt::black;
    EXPECT_GT(patch->glareColors()[1].lightnessF(), 0.4);
    patch->color = Qt::white;
    EXPECT_LT(patch->glareColors()[1].lightnessF(), 0.6);
    const QPainterPath hatch = patch->hatchPath();
    EXPECT_NEAR(hatch.elementAt(1).x - hatch.elementAt(0).x, 6.79971 * 100, 0.01);
}

TEST(DrawingLine, aClickWithoutDragGivesHeadsAlongXAndADot)
{
    auto tool = fullHdTool();
    auto clicked = DrawingObjectLine::make(tool, QPointF(500, 400), QPointF(500, 400));
    // The line made from a tool takes its style from the stored settings, so the test sets the
    // parts it depends on. They are set after construction, hence the reset of the layers before
    // showing.
    clicked->arrowType = DrawingObjectLineArrowType::both;
    clicked->setLineType(DrawingObjectLineType::solid);
    clicked->threeD = false;
    clicked->resetLayers();
    showOnTool(*tool, clicked);
    // Read from the object, since the width comes from the settings too. At 0.008 it is 15.36
    // points, and the heads then span x 407.84 to 500.
    const double lw = clicked->lineWidth() * 1920;
    for (const auto& head : { clicked->arrowStart(), clicked->arrowEnd() }) {
        EXPECT_FALSE(head->hidden);
        const QRectF box = head->path.boundingRect();
        // A line without length has no direction, so the heads fall back to pointing along x, with
        // their tips on the clicked point.
        EXPECT_NEAR(box.right(), 500, 1e-9);
        EXPECT_NEAR(box.left(), 500 - 6 * lw, 1e-9);
        EXPECT_NEAR(box.center().y(), 400, 1e-9);
    }
    // The line shrinks to one point 3 × lw before the click: a round dot.
    const QRectF body = clicked->lineLayerDirect()->path.boundingRect();
    EXPECT_NEAR(body.left(), 500 - 3 * lw, 1e-9);
    EXPECT_NEAR(body.width(), 0, 1e-9);
    // A path of no length paints nothing with a flat cap; the round cap turns it into the dot.
    EXPECT_EQ(clicked->lineLayerDirect()->lineCap, Qt::RoundCap);
}

TEST(DrawingLine, theFirstControlDragBendsTheLineAndAMoveShiftsTheControlPoint)
{
    auto tool = fullHdTool();
    auto bent = line(false);
    showOnTool(*tool, bent);
    // Handles exist for selected drawings, and the tool has to be told of the selection before its
    // boxes are there to check.
    bent->isSelected = true;
    tool->updateSelection(true);
    EXPECT_FALSE(hasCurve(bent->lineLayerDirect()->path));
    // The control handle sits on the chord's middle; no guide yet.
    ASSERT_EQ(tool->boundingBoxes.size(), 3u);
    EXPECT_EQ(tool->boundingBoxes[2].anchor, BoundingBoxAnchor::controlPoint);
    EXPECT_TRUE(tool->boundingBoxes[2].contains(QPointF(0.4 * 1920, 0.3 * 1080)));
    EXPECT_TRUE(tool->boundingBoxLayer()->sublayers().back()->sublayers().empty());

    // The drag takes canvas points and stores fractions: 768 / 1920 = 0.4. The line bends at once,
    // without a call to update the layers.
    bent->moveControlPoint(QPointF(768, 600));
    EXPECT_TRUE(hasCurve(bent->lineLayerDirect()->path));
    EXPECT_EQ(*bent->storedControlPoint(), QPointF(0.4, 600.0 / 1080));
    const auto guide = std::dynamic_pointer_cast<ShapeLayer>(tool->boundingBoxLayer()->sublayers().back());
    ASSERT_TRUE(guide);
    // Three elements are too few for a curve, which needs a move and three more, so the guide is
    // made of straight pieces.
    EXPECT_EQ(guide->path.elementCount(), 3);

    // 192 and 108 points are a tenth of the canvas each way, so the stored control point must
    // shift by 0.1 in both directions along with the ends.
    bent->move(192, 108, 0, 0, QPointF(0, 0));
    EXPECT_NEAR(bent->startPoint.x(), 0.3, 1e-12);
    EXPECT_NEAR(bent->storedControlPoint()->x(), 0.5, 1e-12);
    EXPECT_NEAR(bent->storedControlPoint()->y(), 600.0 / 1080 + 0.1, 1e-12);

    // Without a stored control point the handle stays on the chord.
    auto straight = line(false);
    showOnTool(*tool, straight);
    // Moving must not create a control point. The reported one is worked out from the ends, so it
    // follows to 0.4 + 0.1 = 0.5.
    straight->move(192, 0, 0, 0, std::nullopt);
    EXPECT_FALSE(straight->storedControlPoint());
    EXPECT_NEAR(straight->controlPoint().x(), 0.5, 1e-12);
}

TEST(DrawingLine, theArcHeightIsClampedIn3D)
{
    auto tool = fullHdTool();
    auto arc = line(true);
    showOnTool(*tool, arc);
    // In 3D the control handle sets the height of the arc over the chord at y 324. The top edge is
    // 0.7 of the canvas above it and is cut to 0.3; the bottom edge lies below the chord and gives
    // the least height, 0.02, so the arc never goes flat.
    arc->moveControlPoint(QPointF(0, 1080));
    EXPECT_DOUBLE_EQ(arc->controlHeight, 0.3);
    arc->moveControlPoint(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(arc->controlHeight, 0.02);
    EXPECT_FALSE(arc->storedControlPoint());
    EXPECT_TRUE(hasCurve(arc->lineLayerDirect()->path));
    // The chord is the shadow; the arc is coloured through the gradient it masks.
    EXPECT_EQ(arc->shadowLayer()->superlayer(), arc->internalLayer().get());
    EXPECT_EQ(arc->lineGradientLayer()->mask, arc->lineLayerDirect());
    EXPECT_EQ(arc->lineLayer()->superlayer(), arc->shadowLayer().get());
}

TEST(DrawingLine, aLineOffEveryToolBuildsItsLayersOnlyOnceShown)
{
    // As a project's keyframes are read: from the stored form, on no tool. Thousands of them would otherwise hold
    // their layer trees and glare animations.
    auto stored = line(true);
    stored->animate = true;
    stored->arrowType = DrawingObjectLineArrowType::end;
    stored->setLineType(DrawingObjectLineType::dashed);
    // Going through the dictionary gives an object that has not been on a tool, with the dashes,
    // the head and the glare all still to be built.
    const auto read = std::dynamic_pointer_cast<DrawingObjectLine>(DrawingObject::make(stored->dictionary()));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->didSetupLayers);
    EXPECT_TRUE(read->internalLayer()->sublayers().empty());

    auto tool = fullHdTool();
    showOnTool(*tool, read);
    EXPECT_TRUE(read->didSetupLayers);
    EXPECT_EQ(read->shadowLayer()->superlayer(), read->internalLayer().get());
    EXPECT_EQ(read->arrowEnd()->superlayer(), read->internalLayer().get());
    EXPECT_EQ(read->animationShadowLayer()->superlayer(), read->shadowLayer().get());
    // The glare runs on the line and on its shadow, so both need their animation as soon as the
    // line is shown.
    EXPECT_TRUE(read->animationLayer()->animation(QStringLiteral("strokeStart")));
    EXPECT_TRUE(read->animationShadowLayer()->animation(QStringLiteral("strokeEnd")));
    EXPECT_FALSE(read->lineLayerDirect()->path.isEmpty());
    EXPECT_DOUBLE_EQ(read->layers().front()->speed, DrawingObject::drawingTimeScale);
}

TEST(DrawingLine, dashesAreMeasuredInLineWidths)
{
    auto tool = fullHdTool();
    auto dashed = line(false, DrawingObjectLineType::dashed, DrawingObjectLineArrowType::none, 0.008);
    showOnTool(*tool, dashed);
    const auto& pattern = dashed->lineLayerDirect()->lineDashPattern;
    ASSERT_EQ(pattern.size(), 2u);
    // One line width drawn and two left open: 0.008 * 1920 = 15.36, then 30.72.
    EXPECT_NEAR(pattern[0], 15.36, 1e-5);
    EXPECT_NEAR(pattern[1], 30.72, 1e-5);
    EXPECT_TRUE(dashed->arrowStart()->hidden);
    EXPECT_TRUE(dashed->arrowEnd()->hidden);
    // Hidden: no layers, still hit by its handles' owner.
    dashed->setLineType(DrawingObjectLineType::hidden);
    // The setter takes the layers away at once; the line is not shown again in between.
    EXPECT_TRUE(dashed->internalLayer()->sublayers().empty());
}

TEST(DrawingLine, hitTestsFollowTheStrokeAndTheHeads)
{
    auto tool = fullHdTool();
    auto arrow = line(false, DrawingObjectLineType::solid, DrawingObjectLineArrowType::end);
    showOnTool(*tool, arrow);
    const double y = 0.3 * 1080;
    EXPECT_TRUE(arrow->contains(QPointF(600, y)));
    // The stroke is 9.6 wide, so it reaches 4.8 to either side: 4 is a hit and 8 a miss. At x 600
    // the head is far off and cannot influence the result.
    EXPECT_TRUE(arrow->contains(QPointF(600, y + 4)));
    EXPECT_FALSE(arrow->contains(QPointF(600, y + 8)));
    // The tip of the head, beyond the pulled-back line.
    EXPECT_TRUE(arrow->contains(QPointF(0.6 * 1920 - 2, y)));
    // The field alone changes, with no layer update by the test, and the head stops counting for
    // hits at once.
    arrow->arrowType = DrawingObjectLineArrowType::none;
    EXPECT_FALSE(arrow->contains(QPointF(0.6 * 1920 - 2, y)));
}

TEST(DrawingLine, toolDefaultsAreTheStoredSettings)
{
    using Keys = PreferenceIdentifier::DrawingTool::Line;
    // Preferences are shared by the whole process, so the values set here must be removed again.
    // The checks in between are EXPECTs, which do not leave the test, so a failure still reaches
    // the removal.
    Preferences::set(QLatin1String(Keys::DrawingToolLineLineWidthV2), qlonglong(12));
    Preferences::set(QLatin1String(Keys::DrawingToolLineLine3DV2), false);
    auto tool = fullHdTool();
    auto made = DrawingObjectLine::make(tool, QPointF(960, 540), QPointF(960, 540));
    // The setting holds steps, not a fraction: 12 / 2000 = 0.006.
    EXPECT_DOUBLE_EQ(made->lineWidth(), 0.006);
    EXPECT_FALSE(made->threeD);
    EXPECT_NEAR(made->alpha, 0.8, 1e-6);
    EXPECT_EQ(made->startPoint, QPointF(0.5, 0.5));
    Preferences::remove(QLatin1String(Keys::DrawingToolLineLineWidthV2));
    Preferences::remove(QLatin1String(Keys::DrawingToolLineLine3DV2));
    // With the keys removed, the built-in values apply.
    auto standard = DrawingObjectLine::make(tool, QPointF(0, 0), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(standard->lineWidth(), 0.008);
    EXPECT_TRUE(standard->threeD);
    EXPECT_TRUE(standard->animate);
}

TEST(DrawingLine, theEntryAnimationDrawsTheLineFromStartToEnd)
{
    auto tool = fullHdTool();
    auto drawn = line(true);
    // The start has to be set before the animation is added, since its begin time is derived from
    // it.
    drawn->start = 2;
    showOnTool(*tool, drawn);
    drawn->addInAnimation(true);
    const auto entry = drawn->lineLayerDirect()->animation(QStringLiteral("inAnimation"));
    ASSERT_TRUE(entry);
    // The animation is timed in the layer's own clock, which counts 1e8 for a second: start 2
    // becomes 2e8, and 0.3 seconds become 0.3e8.
    EXPECT_DOUBLE_EQ(entry->beginTime, 2e8);
    EXPECT_DOUBLE_EQ(entry->duration, 0.3e8);
    EXPECT_FALSE(entry->removedOnCompletion);
    // Half its time after the start, half the line shows.
    const double layerTime = drawn->internalLayer()->localTime(2.15);
    EXPECT_NEAR(entry->valueAt(layerTime)->toDouble(), 0.5, 1e-6);
    // In 3D the shadow chord has to grow together with the arc. A flat line has no such shadow to
    // animate, as the second half checks.
    EXPECT_TRUE(drawn->shadowLayer()->animation(QStringLiteral("inAnimation")));

    auto live = line(false);
    showOnTool(*tool, live);
    live->addInAnimation(false);
    EXPECT_TRUE(live->lineLayerDirect()->animation(QStringLiteral("inAnimation"))->removedOnCompletion);
    EXPECT_FALSE(live->shadowLayer()->animation(QStringLiteral("inAnimation")));
}

TEST(DrawingLine, interpolationBlendsPointsAndKeepsAControlPointOnlyBothHave)
{
    auto from = line(false);
    auto to = DrawingObjectLine::make(QColor(Qt::red), 1, 0.005, false, false, DrawingObjectLineArrowType::none,
        QPointF(0.4, 0.5), QPointF(0.8, 0.5), QPointF(0.6, 0.9), DrawingObjectLineType::dashed, 0.15);
    auto shown = line(false);
    // Halfway between the two: start x 0.2 and 0.4 give 0.3, end y 0.3 and 0.5 give 0.4. The
    // height of 0.1 is the mean of 0.15 and the 0.05 that a line gets when none is passed.
    shown->interpolate(*from, *to, 0.5);
    EXPECT_NEAR(shown->startPoint.x(), 0.3, 1e-12);
    EXPECT_NEAR(shown->endPoint.y(), 0.4, 1e-12);
    // There is nothing to blend with when one side lacks a control point, so the result has none,
    // even though the second keyframe is bent.
    EXPECT_FALSE(shown->storedControlPoint());
    EXPECT_NEAR(shown->controlHeight, 0.1, 1e-12);
    // Kinds of line and heads come from the first keyframe.
    EXPECT_EQ(shown->lineType(), DrawingObjectLineType::solid);
    EXPECT_EQ(shown->arrowType, DrawingObjectLineArrowType::both);
    // Using one keyframe for both sides shows that a shared control point is kept, and that the
    // arrow type is taken over anew on every call.
    shown->interpolate(*to, *to, 0.5);
    EXPECT_EQ(shown->storedControlPoint(), QPointF(0.6, 0.9));
    EXPECT_EQ(shown->arrowType, DrawingObjectLineArrowType::none);
}

TEST(DrawingShape, hatchingNeedsAToolAndEntryAnimationsFollowTheDrawType)
{
    // A local subclass that opens the two inherited methods to the test.
    class HatchedPatch : public TestPatchBase {
    public:
        using TestPatchBase::TestPatchBase;
        void hatch(Layer& container, const std::shared_ptr<ShapeLayer>& layer) { setupHatching(container, layer); }
        void enter(ShapeLayer& drawing, Layer* hatching, bool forExport)
        {
            addFillStrokeInAnimation(drawing, hatching, forExport);
        }
    };
    auto patch = HatchedPatch::make<HatchedPatch>(QRectF(0.1, 0.1, 0.2, 0.2));
    auto container = Layer::make();
    auto hatch = ShapeLayer::make();
    // Before the patch is on a tool there is no canvas size to scale the hatching with, so nothing
    // is added to the container.
    patch->hatch(*container, hatch);
    EXPECT_TRUE(container->sublayers().empty());
    auto tool = fullHdTool();
    showOnTool(*tool, patch);
    patch->hatch(*container, hatch);
    ASSERT_EQ(container->sublayers().size(), 1u);
    // The dashes of the hatching are one line width long: 0.005 * 1920 = 9.6.
    EXPECT_NEAR(hatch->lineDashPattern[0], 9.6, 1e-9);

    const QString key = QStringLiteral("inAnimation");
    auto drawing = ShapeLayer::make();
    // The inverted type must come first, while the drawing layer has no animation yet. The later
    // calls use the same key, so each replaces the animation before it.
    patch->drawType = DrawingObjectDrawType::inverted;
    patch->enter(*drawing, hatch.get(), true);
    EXPECT_FALSE(drawing->animation(key));
    patch->drawType = DrawingObjectDrawType::filled;
    patch->enter(*drawing, hatch.get(), true);
    EXPECT_EQ(drawing->animation(key)->keyPath, QStringLiteral("opacity"));
    patch->drawType = DrawingObjectDrawType::crossHatched;
    patch->enter(*drawing, hatch.get(), false);
    // Cross-hatching has an outline to draw, so the stroke grows while the hatching beside it
    // fades in. Without export the animation goes away when it is done.
    EXPECT_EQ(drawing->animation(key)->keyPath, QStringLiteral("strokeEnd"));
    EXPECT_TRUE(drawing->animation(key)->removedOnCompletion);
    EXPECT_EQ(hatch->animation(key)->keyPath, QStringLiteral("opacity"));
}
