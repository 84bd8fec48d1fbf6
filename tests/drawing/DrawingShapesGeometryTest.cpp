/*
 * Places shapes on a 1920 × 1080 canvas and checks the paths, layers, bounds, hit areas and
 * keyframe blends they produce. The helpers attach a shape to a DrawingTool, show it and update
 * its layers; the tests then read the layers back. Two units meet here: boxes, clicks and paths
 * are in canvas points, while stored rects, corners and line widths are fractions of the canvas,
 * so 0.1 is 192 points across but 108 down. Fields such as color and drawType are set directly and
 * need a layer update afterwards, while several setters refresh the layers themselves.
 */
#include "drawing/CenteredTextLayer.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingTool.h"
#include "platform/ShapeLayer.h"
#include "tests/common/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The expected numbers in the tests rest on this size: a line width fraction of 0.005, for
// example, becomes 0.005 × 1920 = 9.6 points.
std::shared_ptr<DrawingTool> fullHdCanvas()
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1920, 1080));
    return tool;
}

// A framed kind as the overlay makes it: its tool, a box in canvas points, then shown.
template <class Kind>
std::shared_ptr<Kind> framed(const std::shared_ptr<DrawingTool>& tool, const QRectF& box, bool threeD = false)
{
    // The tool comes first because the box is given in its canvas points. threeD is set before the
    // layers are updated, since it decides between the flat and the tilted path.
    auto object = Kind::make();
    object->setDrawingTool(tool);
    object->setRectBounds(box);
    object->threeD = threeD;
    object->finishInitialization();
    showOnTool(*tool, object);
    object->updateLayers(false);
    return object;
}

// Builds the area as clicks would: the first corner creates it and the rest go through addPoint. A
// last corner close to the first therefore closes the area instead of being added. The list must
// hold at least one corner.
std::shared_ptr<DrawingObjectArea> areaOf(const std::shared_ptr<DrawingTool>& tool, std::vector<QPointF> corners)
{
    auto area = DrawingObjectArea::make(tool, corners.front());
    showOnTool(*tool, area);
    for (std::size_t index = 1; index < corners.size(); ++index)
        area->addPoint(corners[index].x(), corners[index].y());
    return area;
}

// Returns the path's raw elements, so control points of curves and a closing line back to the
// start are included; callers look at the leading entries.
std::vector<QPointF> corners(const QPainterPath& path)
{
    std::vector<QPointF> result;
    for (int index = 0; index < path.elementCount(); ++index)
        result.emplace_back(path.elementAt(index).x, path.elementAt(index).y);
    return result;
}

// Compares with a tolerance, because turning points into fractions and back leaves rounding
// errors.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(DrawingShapesGeometry, ovalsAndRectanglesLaidOnTheGround)
{
    auto tool = fullHdCanvas();
    const auto ring = framed<DrawingObjectOval>(tool, QRectF(300, 300, 200, 100), true);
    const QRectF circle = ring->path.boundingRect();
    // The tilted oval is a circle as wide as the box and centred on it: the centre is at y 50 and
    // the radius is 100, so it starts at 50 − 100 = −50.
    expectRect(circle, QRectF(0, -50, 200, 200));
    // The tilt squeezes the height by cos 1.3, about 0.27, so the 200-point circle appears some 53
    // points high.
    EXPECT_NEAR(ring->transformLayer()->transform.m22(), std::cos(1.3), 1e-12);
    const auto flat = framed<DrawingObjectOval>(tool, QRectF(300, 300, 200, 100));
    expectRect(flat->path.boundingRect(), QRectF(0, 0, 200, 100));
    EXPECT_TRUE(flat->transformLayer()->transform.isIdentity());

    const auto square = framed<DrawingObjectRect>(tool, QRectF(100, 100, 100, 100), true);
    const auto points = corners(square->path);
    ASSERT_GE(points.size(), 4u);
    // The edge at y 100 is drawn in by 20 on each side, a fifth of the width.
    const std::vector<QPointF> trapezoid { { 0, 0 }, { 100, 0 }, { 80, 100 }, { 20, 100 } };
    EXPECT_EQ(std::vector<QPointF>(points.begin(), points.begin() + 4), trapezoid);

    // The bounds grow by half the line width, whatever the tilt.
    square->setRect(QRectF(0.1, 0.1, 0.2, 0.2));
    square->setLineWidthFraction(0.005);
    // Half of 0.005 goes on each side: 0.1 − 0.0025 = 0.0975, and 0.2 + 0.005 = 0.205.
    expectRect(square->drawingBounds(), QRectF(0.0975, 0.0975, 0.205, 0.205));
    // Without a tool the outline is one point wide.
    const auto loose = DrawingObject::make(square->dictionary());
    // An object read from a dictionary has no tool yet, so there is no canvas width to multiply
    // the fraction by; updating its layers must still work.
    loose->updateLayers(false);
    EXPECT_EQ(std::dynamic_pointer_cast<DrawingObjectRect>(loose)->mainLayer()->lineWidth, 1);
}

TEST(DrawingShapesGeometry, captionsFitTheBoxInAColourThatShows)
{
    auto tool = fullHdCanvas();
    auto shape = framed<DrawingObjectRect>(tool, QRectF(0, 0, 200, 100));
    // Asks for the list anew on each call, since resetting or updating the layers may change it.
    const auto sublayers = [&] { return shape->transformLayer()->sublayers(); };
    const auto hasCaption = [&] {
        const auto list = sublayers();
        return std::find(list.begin(), list.end(), shape->textLayer()) != list.end();
    };
    // Without a caption the text layer is left out of the tree.
    EXPECT_FALSE(hasCaption());

    struct Case {
        DrawingObjectDrawType drawType;
        QColor color;
        QColor caption;
    };
    // An outlined shape shows its caption in its own colour. A filled or hatched one takes white
    // on a dark colour and black on a light one.
    const Case cases[] = {
        { DrawingObjectDrawType::stroke, QColor(255, 128, 0), QColor(255, 128, 0) },
        { DrawingObjectDrawType::filled, QColor(20, 40, 120), QColor(Qt::white) },
        { DrawingObjectDrawType::filled, QColor(250, 240, 120), QColor(Qt::black) },
        { DrawingObjectDrawType::crossHatched, QColor(250, 240, 120), QColor(Qt::black) },
    };
    for (const Case& c : cases) {
        shape->setText(QStringLiteral("10"));
        shape->drawType = c.drawType;
        shape->color = c.color;
        shape->alpha = 0.6;
        shape->resetLayers();
        shape->updateLayers(false);
        ASSERT_TRUE(hasCaption());
        // rgb() reports full opacity whatever the colour's alpha, so the alpha is checked on its
        // own below.
        EXPECT_EQ(shape->textLayer()->foregroundColor.rgb(), c.caption.rgb()) << static_cast<int>(c.drawType);
        EXPECT_NEAR(shape->textLayer()->foregroundColor.alphaF(), 0.6, 0.01);
        // √(160 × 80 ÷ 2 characters)
        EXPECT_DOUBLE_EQ(shape->textLayer()->fontSize, 80);
    }
}

TEST(DrawingShapesGeometry, areasCloseNearTheFirstCornerAndHitInsideTheirOutline)
{
    auto tool = fullHdCanvas();
    const std::vector<QPointF> triangle { { 100, 100 }, { 300, 100 }, { 300, 300 } };
    struct Click {
        QPointF at;
        bool closes;
    };
    // Closeness is judged per axis, not by distance: (104, 96) is 4 off on both axes, about 5.7
    // away, and closes, while (105, 100) is just 5 away but 5 off on one axis and does not.
    for (const Click& click : { Click { { 104, 96 }, true }, Click { { 105, 100 }, false } }) {
        auto area = areaOf(tool, triangle);
        area->addPoint(click.at.x(), click.at.y());
        EXPECT_EQ(area->isClosed(), click.closes);
        // The closing click is not stored as a corner; any other click adds a fourth.
        EXPECT_EQ(area->points.size(), click.closes ? 3u : 4u);
    }
    // Two corners: a click on the first one adds a third.
    auto pair = areaOf(tool, { { 100, 100 }, { 300, 100 } });
    pair->addPoint(101, 101);
    EXPECT_FALSE(pair->isClosed());
    EXPECT_EQ(pair->points.size(), 3u);

    // Closing two corners drops the area from the tool and from what is stored.
    tool->presentationAnimatedDrawing.reset();
    auto drawing = std::make_shared<AnimatedDrawing>();
    tool->presentationAnimatedDrawing = drawing;
    auto stub = DrawingObjectArea::make(tool, { 100, 100 });
    tool->add(stub, false);
    stub->addPoint(200, 100);
    // Shows that adding to the tool also stored the area, without which the check for its removal
    // would prove nothing.
    ASSERT_EQ(drawing->objects.size(), 1u);
    stub->setClosed(true);
    EXPECT_TRUE(std::none_of(tool->objects().begin(), tool->objects().end(), [&](const auto& o) { return o == stub; }));
    EXPECT_TRUE(drawing->objects.empty());

    // One corner: a line to the pointer, even when filled.
    auto start = DrawingObjectArea::make(tool, { 500, 500 });
    start->drawType = DrawingObjectDrawType::filled;
    showOnTool(*tool, start);
    // tmpPoint stands for the pointer's position, in canvas points, and is not one of the corners.
    start->tmpPoint = QPointF(600, 520);
    start->updateLayers(false);
    // A single line encloses nothing to fill, so the filled area is drawn with a stroke in its own
    // colour until it has more corners.
    EXPECT_FALSE(start->internalLayer()->fillColor.isValid());
    EXPECT_EQ(start->internalLayer()->strokeColor, start->color);
    EXPECT_EQ(start->internalLayer()->path.currentPosition(), QPointF(600, 520));

    // A concave outline: its notch is outside, its arms inside.
    auto chevron = areaOf(tool, { { 100, 100 }, { 300, 200 }, { 100, 300 }, { 200, 200 }, { 104, 104 } });
    EXPECT_TRUE(chevron->isClosed());
    EXPECT_FALSE(chevron->contains({ 150, 200 }));
    EXPECT_TRUE(chevron->contains({ 250, 200 }));
    // At x 150 the upper arm runs from y 125 on the outer edge to y 150 on the inner one, so 130
    // is inside.
    EXPECT_TRUE(chevron->contains({ 150, 130 }));

    chevron->points = { { 0.1, 0.2 }, { 0.4, 0.1 }, { 0.3, 0.5 } };
    // The box spans the corners alone: x from 0.1 to 0.4 and y from 0.1 to 0.5, without the half
    // line width that a rectangle adds.
    expectRect(chevron->drawingBounds(), QRectF(0.1, 0.1, 0.3, 0.4));
    chevron->isSelected = false;
    // A move by nothing must not select the area.
    chevron->move(0, 0, 0, 0, QPointF());
    EXPECT_FALSE(chevron->isSelected);
}

TEST(DrawingShapesGeometry, areasBlendCornerByCornerOnlyBetweenEqualCounts)
{
    const auto closed = [](std::vector<QPointF> points) {
        return DrawingObjectArea::make(std::move(points), Qt::red, DrawingObjectDrawType::stroke, false, 1, 0.005);
    };
    const auto four = closed({ { 0, 0 }, { 0.4, 0 }, { 0.4, 0.4 }, { 0, 0.4 } });
    const auto moved = closed({ { 0.2, 0 }, { 0.6, 0 }, { 0.6, 0.4 }, { 0.2, 0.4 } });
    const auto five = closed({ { 0, 0 }, { 0.4, 0 }, { 0.4, 0.4 }, { 0.2, 0.5 }, { 0, 0.4 } });
    auto state = closed({ { 0, 0 }, { 0.4, 0 }, { 0.4, 0.4 }, { 0, 0.4 } });
    // interpolate writes into state and leaves the two keyframes alone. Halfway between x 0 and
    // 0.2 is 0.1, and between 0.4 and 0.6 it is 0.5.
    state->interpolate(*four, *moved, 0.5);
    EXPECT_EQ(state->points, (std::vector<QPointF> { { 0.1, 0 }, { 0.5, 0 }, { 0.5, 0.4 }, { 0.1, 0.4 } }));
    // Four corners cannot be paired with five, so the area is emptied; the corners from the blend
    // before must not linger.
    state->interpolate(*four, *five, 0.5);
    EXPECT_TRUE(state->points.empty());
}

TEST(DrawingShapesGeometry, quadrantQuartersTurnWithTheAngleAndBlendTheShortWay)
{
    auto tool = fullHdCanvas();
    auto quadrant = framed<DrawingObjectQuadrant>(tool, QRectF(0, 0, 200, 100));
    quadrant->setLineWidthFraction(0.005);
    const double lw = quadrant->lineWidthInPoints();
    ASSERT_DOUBLE_EQ(lw, 9.6);
    // Quarter 1: a sector of radius 90.4 from its apex at (104.8, 54.8), from 0° to 90°.
    const QPainterPath first = quadrant->quarterPath(1, QSizeF(200, 100), lw);
    // The box centre is (100, 50). The apex is moved off it by half the line width, 4.8, on both
    // axes, and the radius is 100 − 9.6 = 90.4, so the sector ends 4.8 short of the outline's
    // edge.
    expectRect(first.boundingRect(), QRectF(104.8, 54.8, 90.4, 90.4));
    EXPECT_TRUE(first.contains(QPointF(150, 100)));
    expectRect(quadrant->outlinePath(QSizeF(200, 100)).boundingRect(), QRectF(0, -50, 200, 200));

    // A quarter turn: quarter 1 covers what quarter 4 covered.
    quadrant->setAngle(90);
    const QPainterPath turned = quadrant->quarterPath(1, QSizeF(200, 100), lw);
    // Seen from the centre (100, 50), the quarter has gone from the +x, +y side to the −x, +y
    // side.
    EXPECT_TRUE(turned.contains(QPointF(50, 100)));
    EXPECT_FALSE(turned.contains(QPointF(150, 100)));

    quadrant->setQuarterColor(2, QColor());
    // The layer follows the setter at once, with no updateLayers call in between. An invalid
    // colour means the quarter is absent.
    EXPECT_TRUE(quadrant->colorLayer(2)->path.isEmpty());
    EXPECT_EQ(quadrant->colorLayer(2)->opacity, 0);
    quadrant->setQuarterColor(1, QColor(255, 0, 0));
    EXPECT_FALSE(quadrant->colorLayer(1)->path.isEmpty());
    EXPECT_DOUBLE_EQ(quadrant->colorLayer(1)->opacity, quadrant->alpha * 0.7);

    // Makes keyframes that differ just in their angle and in whether quarter 2 has a colour; an
    // invalid colour goes with an alpha of 0.
    const auto at = [](double angle, QColor second) {
        return DrawingObjectQuadrant::make(Qt::black, false, { QColor(), second, QColor(), QColor() },
            { 0, second.isValid() ? 1.0 : 0.0, 0, 0 }, QRectF(0.1, 0.1, 0.1, 0.1), 0.8, 0.005, 1.3, angle);
    };
    auto state = at(0, QColor());
    state->interpolate(*at(350, Qt::red), *at(10, QColor()), 0.5);
    // From 350 to 10 the short way is 20 degrees forward, so halfway is 360; it is not wrapped to
    // 0. A plain average would give 180.
    EXPECT_DOUBLE_EQ(state->angle(), 360);
    // A quarter present in one keyframe alone fades: from alpha 1 to 0, halfway is 0.5. At the
    // end, below, it is absent rather than a transparent colour.
    EXPECT_NEAR(state->quarterColor(2).alphaF(), 0.5, 0.01);
    state->interpolate(*at(350, Qt::red), *at(10, QColor()), 1);
    EXPECT_FALSE(state->quarterColor(2).isValid());
}

TEST(DrawingShapesGeometry, pointerKindsDrawTheirShapesAndHandles)
{
    auto tool = fullHdCanvas();
    auto arrow = framed<DrawingObjectPointer>(tool, QRectF(400, 400, 200, 90));
    arrow->setPointerType(DrawingObjectPointerType::arrow);
    // Sets the flag on purpose, to show further down that an arrow does not count as 3D even so.
    arrow->threeD = true;
    arrow->resetLayers();
    arrow->updateLayers(false);
    const auto head = corners(arrow->arrowLayer()->path);
    ASSERT_GE(head.size(), 4u);
    EXPECT_NEAR(head[0].x(), 100, 1e-9);
    EXPECT_NEAR(head[0].y(), 60, 1e-9); // the notch
    EXPECT_NEAR(head[1].x(), 130, 1e-9);
    EXPECT_NEAR(head[1].y(), 90, 1e-9);
    EXPECT_NEAR(head[2].x(), 100, 1e-9);
    EXPECT_NEAR(head[2].y(), 0, 1e-9); // the tip
    EXPECT_NEAR(head[3].x(), 70, 1e-9);
    // The shadow is drawn in the main layer with its corners in the same order as the head, so
    // element 2 is again the tip.
    const QPointF shadowTip = corners(arrow->mainLayer()->path).at(2);
    EXPECT_NEAR(shadowTip.y(), -117, 1e-9);
    EXPECT_DOUBLE_EQ(arrow->mainLayer()->opacity, arrow->alpha * 0.2);
    EXPECT_FALSE(arrow->isThreeD());
    // The arrow ignores this value and keeps 1.3, and its layer is tilted by that although
    // isThreeD() is false.
    arrow->setThreeDPerspective(1.1);
    EXPECT_EQ(arrow->threeDPerspective(), 1.3);
    EXPECT_NEAR(arrow->transformLayer()->transform.m22(), std::cos(1.3), 1e-12);

    // A 3D hot zone is a circle of the box's width, tilted by its own value.
    auto zone = framed<DrawingObjectPointer>(tool, QRectF(800, 400, 200, 90), true);
    zone->setThreeDPerspective(1.1);
    // Unlike the tilted oval, whose circle is centred on the box and starts at y −50, this circle
    // starts at the box's origin.
    expectRect(zone->hotZoneBorderLayer()->path.boundingRect(), QRectF(0, 0, 200, 200));
    EXPECT_NEAR(zone->transformLayer()->transform.m22(), std::cos(1.1), 1e-12);

    // Bounds: an arrow reaches twice its height, the others a margin around.
    for (const auto& [type, bounds] :
        { std::pair { DrawingObjectPointerType::arrow, QRectF(0.3975, 0.3975, 0.105, 0.21) },
            std::pair { DrawingObjectPointerType::cross, QRectF(0.3875, 0.3875, 0.125, 0.125) } }) {
        // For the arrow, half the line width is added on each side, giving 0.105, and the height
        // is doubled to 0.21. The cross gets 0.0125 on each side, so 0.1 + 0.025 = 0.125.
        auto pointer
            = DrawingObjectPointer::make(type, Qt::red, false, false, QRectF(0.4, 0.4, 0.1, 0.1), 0.005, 1, 1.3);
        expectRect(pointer->drawingBounds(), bounds);
    }

    // Handles: eight around the box, and the tilt handle only for what counts as 3D.
    for (const auto& [pointer, tiltHandle] : { std::pair { arrow, false }, std::pair { zone, true } }) {
        // Deselecting first keeps the handles of the pointer before out of the count;
        // updateSelection then builds the boxes for the one just selected.
        tool->deselectAll();
        pointer->isSelected = true;
        tool->updateSelection(false);
        const auto tilts = std::count_if(tool->boundingBoxes.begin(), tool->boundingBoxes.end(),
            [](const BoundingBox& box) { return box.anchor == BoundingBoxAnchor::threeD; });
        EXPECT_EQ(tool->boundingBoxes.size(), tiltHandle ? 9u : 8u);
        EXPECT_EQ(tilts, tiltHandle ? 1 : 0);
    }

    // Between a hot-zone and an arrow keyframe the hot zone shows for the whole span.
    auto state = DrawingObjectPointer::make(
        DrawingObjectPointerType::cross, Qt::red, false, false, QRectF(0.4, 0.4, 0.1, 0.1), 0.005, 1, 1.3);
    const auto from = DrawingObjectPointer::make(
        DrawingObjectPointerType::hotzone, Qt::red, false, false, QRectF(0.4, 0.4, 0.1, 0.1), 0.005, 1, 1.3);
    const auto to = DrawingObjectPointer::make(
        DrawingObjectPointerType::arrow, Qt::red, false, false, QRectF(0.4, 0.4, 0.1, 0.1), 0.005, 1, 1.3);
    state->interpolate(*from, *to, 0.9);
    EXPECT_EQ(state->pointerType(), DrawingObjectPointerType::hotzone);
}

TEST(DrawingShapesGeometry, freehandLinesResizeAboutTheirBoxAndBlendOnlyEqualCounts)
{
    auto tool = fullHdCanvas();
    auto line = DrawingObjectFreehand::make(tool, QPointF(192, 108));
    showOnTool(*tool, line);
    // The first point is kept in startPoint and not in points, so the path is a lone move-to until
    // another point is added.
    EXPECT_TRUE(line->points.empty());
    line->updateLayers(false);
    EXPECT_EQ(line->internalLayer()->path.elementCount(), 1);

    for (const QPointF& p : { QPointF(384, 216), QPointF(576, 162) })
        line->addPoint(p);
    // As fractions the line runs through (0.1, 0.1), (0.2, 0.2) and (0.3, 0.15); the line width is
    // not part of the box.
    expectRect(line->drawingBounds(), QRectF(0.1, 0.1, 0.2, 0.1));
    // 0.1 of the canvas wider on a box 0.2 wide: every x scales by 1.5 about the left edge, y stays.
    line->move(0, 0, 192, 0, std::nullopt);
    EXPECT_NEAR(line->startPoint.x(), 0.1, 1e-12);
    // The scale is (0.2 + 0.1) ÷ 0.2 = 1.5, so 0.2 goes to 0.1 + 0.1 × 1.5 = 0.25 and 0.3 goes to
    // 0.1 + 0.2 × 1.5 = 0.4.
    EXPECT_NEAR(line->points[0].x(), 0.25, 1e-12);
    EXPECT_NEAR(line->points[1].x(), 0.4, 1e-12);
    EXPECT_NEAR(line->points[1].y(), 0.15, 1e-12);
    // A straight stroke has no height to scale: it keeps its points on that axis.
    auto level = DrawingObjectFreehand::make({ { 0.1, 0.5 }, { 0.3, 0.5 } }, Qt::red, 1, 0.0025);
    showOnTool(*tool, level);
    // The box is 0 high, so a scale for y would mean dividing by zero.
    level->move(0, 0, 0, 54, std::nullopt);
    EXPECT_EQ(level->points[0], QPointF(0.3, 0.5));

    line->setLineWidthStep(5);
    EXPECT_DOUBLE_EQ(line->lineWidth(), 0.0025);
    // 0.0025 of the 1920-point canvas width is 4.8 points.
    EXPECT_DOUBLE_EQ(line->internalLayer()->lineWidth, 4.8);
    // Halfway along the first segment, and off it.
    EXPECT_TRUE(line->contains(QPointF(336, 162)));
    EXPECT_FALSE(line->contains(QPointF(336, 200)));

    // Holds 41 entries: the start point and forty points after it.
    std::vector<QPointF> forty(41, QPointF(0.2, 0.2));
    const auto a = DrawingObjectFreehand::make(forty, Qt::red, 1, 0.0025);
    forty.push_back(QPointF(0.3, 0.3));
    const auto b = DrawingObjectFreehand::make(forty, Qt::red, 1, 0.0025);
    line->interpolate(*a, *b, 0.5);
    // Unequal counts empty the points but keep a start point, so the line is left as its start
    // alone.
    EXPECT_TRUE(line->points.empty());
    EXPECT_EQ(line->startPoint, QPointF(0.2, 0.2));
}
