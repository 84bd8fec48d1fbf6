/*
 * Records a hand-drawn stroke as a start point plus a list of later points, both in fractions of
 * the canvas, and turns them back into canvas points for painting and hit tests. Both factories
 * and the stored form treat the start as the first point of one list. Whatever changes the points
 * refreshes a cached bounding box afterwards, because drawingBounds() and move() read that cache
 * first. updateLayers() rebuilds `path` from the fractions, and contains() tests against that
 * `path`, so hits follow the last layer update.
 */
#include "drawing/DrawingObjectFreehand.h"

#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "drawing/PathGeometry.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"

#include <algorithm>

std::shared_ptr<DrawingObjectFreehand> DrawingObjectFreehand::make(
    const std::shared_ptr<DrawingTool>& tool, const QPointF& point)
{
    // The tool is set before the division because the canvas size is asked of the line itself. On
    // a 1920 x 1080 canvas a click at (480, 270) is kept as (0.25, 0.25).
    std::shared_ptr<DrawingObjectFreehand> line(new DrawingObjectFreehand);
    line->setDrawingTool(tool);
    line->startPoint = QPointF(point.x() / line->canvasWidth(), point.y() / line->canvasHeight());
    line->updateBoundingBox();
    line->applyToolDefaults();
    line->finishInitialization();
    return line;
}

std::shared_ptr<DrawingObjectFreehand> DrawingObjectFreehand::make(
    std::vector<QPointF> points, const QColor& color, double alpha, double lineWidth)
{
    std::shared_ptr<DrawingObjectFreehand> line(new DrawingObjectFreehand);
    line->assignShapeValues(color, QRectF(), alpha, lineWidth, false, false, 1.3);
    // Three points a, b, c become startPoint a and points { b, c }. An empty list leaves the start
    // at (0, 0).
    if (!points.empty()) {
        line->startPoint = points.front();
        points.erase(points.begin());
    }
    line->points = std::move(points);
    line->updateBoundingBox();
    line->finishInitialization();
    return line;
}

std::shared_ptr<DrawingObjectFreehand> DrawingObjectFreehand::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    // The start point comes first in the stored list.
    auto stored = Stored::readPoints(dictionary.value(QStringLiteral("points")), maximumPoints + 1);
    // An empty list is refused here, as there would be no start point to take from it.
    if (!lineWidth || !stored || stored->empty())
        return nullptr;
    return make(std::move(*stored), common.color, common.alpha, *lineWidth);
}

void DrawingObjectFreehand::addPoint(const QPointF& point)
{
    const auto tool = drawingTool();
    // A full line drops the new point without a word to the caller. The box is refreshed before
    // the tool is told, so it never reads a stale one.
    if (!tool || static_cast<qsizetype>(points.size()) >= maximumPoints)
        return;
    points.emplace_back(point.x() / tool->canvasWidth(), point.y() / tool->canvasHeight());
    updateBoundingBox();
    tool->updateSelection(true);
}

QRectF DrawingObjectFreehand::pointsBox() const
{
    // Seeding the list with the start keeps it from ever being empty, even right after the
    // mouse-down.
    std::vector<QPointF> all { startPoint };
    all.insert(all.end(), points.begin(), points.end());
    return PathGeometry::pointsBounds(all);
}

void DrawingObjectFreehand::updateBoundingBox()
{
    // `startPoint` and `points` are public, so code that changes them directly has to call this
    // itself.
    boundingBoxOverride = pointsBox();
}

QRectF DrawingObjectFreehand::drawingBounds() const
{
    return boundingBoxOverride ? *boundingBoxOverride : pointsBox();
}

void DrawingObjectFreehand::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    // Rebuilt from nothing on each update; without a tool there is no canvas to scale to and the
    // path stays empty. It has to be ready before the base class updates the layers.
    path = QPainterPath();
    if (drawingTool()) {
        const double width = canvasWidth();
        const double height = canvasHeight();
        path.moveTo(startPoint.x() * width, startPoint.y() * height);
        for (const QPointF& p : points)
            path.lineTo(p.x() * width, p.y() * height);
    }
    DrawingObjectShape::updateLayers(propagate);
}

void DrawingObjectFreehand::addInAnimation(bool forExport)
{
    // Moving strokeEnd from 0 to 1 reveals the line in the order it was drawn. For an export the
    // animation stays on the layer after it has finished.
    auto entry
        = KeyframeAnimation::make(QStringLiteral("strokeEnd"), { 0.0, 1.0 }, inAnimationTime() * drawingTimeScale);
    entry->beginTime = inAnimationBeginTime(forExport);
    entry->removedOnCompletion = !forExport;
    internalLayer()->addAnimation(entry, QStringLiteral("inAnimationEnd"));
}

bool DrawingObjectFreehand::contains(const QPointF& point) const
{
    // `point` is in canvas points, like `path`. The margin also gives a perfectly straight stroke,
    // whose rectangle has no height or width, an area to hit.
    const double width = drawingTool() ? lineWidthInPoints() : 1;
    // Far from the stroke nothing can hit: skip building its outline.
    if (!path.controlPointRect().adjusted(-width, -width, width, width).contains(point))
        return false;
    return PathGeometry::strokeOutline(path, width).contains(point);
}

void DrawingObjectFreehand::move(double dx, double dy, double dw, double dh, std::optional<QPointF>)
{
    const auto tool = drawingTool();
    if (!tool)
        return;
    tool->boundingBoxLayer()->removeAllSublayers();
    tool->boundingBoxes.clear();
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    // Scaling keeps the box's x() and y() edges in place and comes before the shift, while the box
    // still matches the points. With a box at x 0.2, width 0.4 and dw 192 on a 1920 canvas, sx is
    // 0.5 / 0.4 = 1.25, so a point at 0.6 goes to 0.7.
    if (dw != 0 || dh != 0) {
        const QRectF box = boundingBoxOverride ? *boundingBoxOverride : rect();
        // A straight stroke has no extent on one axis: that axis keeps its scale.
        const double sx = box.width() != 0 ? (box.width() + dw / width) / box.width() : 1;
        const double sy = box.height() != 0 ? (box.height() + dh / height) / box.height() : 1;
        const auto scaled = [&](const QPointF& p) {
            return QPointF((p.x() - box.x()) * sx + box.x(), (p.y() - box.y()) * sy + box.y());
        };
        startPoint = scaled(startPoint);
        for (QPointF& p : points)
            p = scaled(p);
    }
    if (dx != 0 || dy != 0) {
        const QPointF offset(dx / width, dy / height);
        startPoint += offset;
        for (QPointF& p : points)
            p += offset;
    }
    updateBoundingBox();
    isSelected = true;
    tool->updateSelection(false);
    updateLayers(true);
}

QVariantMap DrawingObjectFreehand::dictionary() const
{
    // One list with the start in front, the order fromDictionary() expects.
    std::vector<QPointF> stored;
    stored.reserve(points.size() + 1);
    stored.push_back(startPoint);
    stored.insert(stored.end(), points.begin(), points.end());
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("points"), DrawingObjectDictionary::points(stored));
    return result;
}

bool DrawingObjectFreehand::copyValues(const DrawingObject& other)
{
    const auto* line = dynamic_cast<const DrawingObjectFreehand*>(&other);
    // The kind is checked before the base class copies, so another kind of object changes nothing
    // here.
    if (!line || !DrawingObjectShape::copyValues(other))
        return false;
    points = line->points;
    startPoint = line->startPoint;
    updateBoundingBox();
    return true;
}

void DrawingObjectFreehand::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShape::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectFreehand*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectFreehand*>(&to);
    if (!a || !b)
        return;
    points = interpolatePoints(a->points, b->points, fraction);
    startPoint = interpolatePoint(a->startPoint, b->startPoint, fraction);
    updateBoundingBox();
}

void DrawingObjectFreehand::applyToolDefaults()
{
    // No preference keys for glare and 3D: this kind has neither.
    applyShapeToolDefaults(nullptr, nullptr);
}
