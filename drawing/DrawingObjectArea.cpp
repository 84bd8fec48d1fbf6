/*
 * Builds, edits, draws and stores a polygon whose corners are kept as fractions of the canvas:
 * mouse input is divided by the canvas size on the way in and multiplied back when the path is
 * built. Adding or moving a corner leads to updateLayers, which rebuilds the path from scratch and
 * refreshes hatching and glare before the base class takes over. The closed flag decides how the
 * corner list is read: open, the outline can run on to the pointer; closed, it returns to the
 * first corner.
 */
#include "drawing/DrawingObjectArea.h"

#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "drawing/PathGeometry.h"
#include "platform/GradientLayer.h"
#include "platform/ShapeLayer.h"
#include "services/PreferenceIdentifier.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<DrawingObjectArea> DrawingObjectArea::make(
    const std::shared_ptr<DrawingTool>& tool, const QPointF& point)
{
    // The constructor is private, so the object is created with new here; std::make_shared could
    // not reach it.
    std::shared_ptr<DrawingObjectArea> area(new DrawingObjectArea);
    // The tool goes in before the corner is computed, because the canvas size used as divisor
    // comes with it. On an 800 by 600 canvas a click at (400, 150) is stored as (0.5, 0.25).
    area->setDrawingTool(tool);
    area->points.emplace_back(point.x() / area->canvasWidth(), point.y() / area->canvasHeight());
    area->applyToolDefaults();
    area->finishInitialization();
    return area;
}

std::shared_ptr<DrawingObjectArea> DrawingObjectArea::make(std::vector<QPointF> points, const QColor& color,
    DrawingObjectDrawType drawType, bool animate, double alpha, double lineWidth)
{
    std::shared_ptr<DrawingObjectArea> area(new DrawingObjectArea);
    area->assignShapeValues(color, QRectF(), alpha, lineWidth, animate, false, 1.3);
    area->drawType = drawType;
    area->points = std::move(points);
    // The flag is set directly because setClosed would call updateLayers ahead of
    // finishInitialization.
    area->m_isClosed = true;
    area->finishInitialization();
    return area;
}

std::shared_ptr<DrawingObjectArea> DrawingObjectArea::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    auto corners = Stored::readPoints(dictionary.value(QStringLiteral("points")), maximumCorners);
    const auto drawType = Stored::readDrawType(dictionary);
    // The corner count is checked after reading, since readPoints skips entries it cannot read: a
    // list of four with two unreadable ones leaves two corners and gives no area.
    if (!lineWidth || !corners || !drawType || corners->size() < 3)
        return nullptr;
    return make(std::move(*corners), common.color, *drawType, common.animate, common.alpha, *lineWidth);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectArea::extraLayer() const
{
    return lazyLayer(m_extraLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectArea::animationLayer() const
{
    return lazyLayer(m_animationLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectArea::maskLayer() const
{
    return lazyLayer(m_maskLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectArea::animationMaskLayer() const
{
    return lazyLayer(m_animationMaskLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectArea::allLayers()
{
    // Going through the accessors creates the layers that do not exist yet, whereas resetLayers
    // looks at the members and creates none.
    return { internalLayer(), extraLayer(), animationLayer(), maskLayer(), animationMaskLayer() };
}

QColor DrawingObjectArea::fillColor() const
{
    // The first corner and the rubber band show as a line whatever the draw type.
    if (!m_isClosed && points.size() < 2)
        return {};
    return DrawingObjectShapeFillStroke::fillColor();
}

QColor DrawingObjectArea::strokeColor() const
{
    if (!m_isClosed && points.size() < 2)
        return color;
    return DrawingObjectShapeFillStroke::strokeColor();
}

void DrawingObjectArea::setClosed(bool closed)
{
    const bool changed = m_isClosed != closed;
    m_isClosed = closed;
    const auto tool = drawingTool();
    // This runs even when the flag does not change, so copyValues can bring in a short corner list
    // and still have the area dropped.
    if (closed && points.size() <= 2 && tool) {
        if (tool->isEnabled())
            deleteObject();
        else
            tool->remove(*this, false);
    }
    if (changed)
        updateLayers(true);
}

void DrawingObjectArea::addPoint(double x, double y)
{
    // A closed polygon takes no more corners; its shape changes through movePoint and move.
    if (m_isClosed)
        return;
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        const QPointF first(points.empty() ? QPointF() : points.front());
        // The distance is measured in canvas points, so the stored corner is scaled up first. With
        // the first corner at (400, 300), a click at (404, 297) is off by 4 and 3 and closes; one
        // at (405, 300) is off by exactly 5 and becomes a corner. The size test also keeps the
        // placeholder used for an empty list from being compared.
        if (points.size() > 2 && std::abs(x - first.x() * width) < closingDistance
            && std::abs(y - first.y() * height) < closingDistance) {
            setClosed(true);
            return;
        }
        // The limit comes after the closing test, so an outline that already has 256 corners can
        // still be closed.
        if (static_cast<qsizetype>(points.size()) < maximumCorners)
            points.emplace_back(x / width, y / height);
    }
    updateLayers(true);
}

void DrawingObjectArea::movePoint(int index, double x, double y)
{
    const auto tool = drawingTool();
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (!tool || index < 0 || static_cast<std::size_t>(index) >= points.size())
        return;
    points[static_cast<std::size_t>(index)] = QPointF(x / tool->canvasWidth(), y / tool->canvasHeight());
    updateLayers(true);
}

void DrawingObjectArea::move(double dx, double dy, double, double, std::optional<QPointF>)
{
    const auto tool = drawingTool();
    if ((dx == 0 && dy == 0) || !tool)
        return;
    // The shift is converted once and added to each corner, so the shape is kept: 40 points on a
    // canvas 800 wide is 0.05. The two size changes and the mouse position are ignored.
    const QPointF offset(dx / tool->canvasWidth(), dy / tool->canvasHeight());
    for (QPointF& corner : points)
        corner += offset;
    isSelected = true;
    tool->updateSelection(false);
    updateLayers(true);
}

void DrawingObjectArea::setupLayers()
{
    if (layersAreDormant())
        return;
    if (drawType == DrawingObjectDrawType::crossHatched)
        setupHatching(*internalLayer(), extraLayer());
    if (animate)
        setupGlare(*internalLayer(), animationLayer());
    didSetupLayers = true;
}

void DrawingObjectArea::resetLayers()
{
    if (isInitializing)
        return;
    // Clearing the flag makes the next updateLayers run setupLayers again, which is how a changed
    // draw type gets its hatching connected or left out.
    didSetupLayers = false;
    removeSublayersOfMade({ madeInternalLayer(), m_animationLayer.get() });
    removeAnimationsOfMade({ m_animationLayer.get() });
}

void DrawingObjectArea::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    path = QPainterPath();
    if (drawingTool() && !points.empty()) {
        const double width = canvasWidth();
        const double height = canvasHeight();
        const auto scaled = [&](const QPointF& p) { return QPointF(p.x() * width, p.y() * height); };
        path.moveTo(scaled(points.front()));
        for (std::size_t index = 1; index < points.size(); ++index)
            path.lineTo(scaled(points[index]));
        // The pointer position is already in canvas points and is added unscaled, unlike the
        // corners. It is ignored once the area is closed, even if still set.
        if (m_isClosed)
            path.lineTo(scaled(points.front()));
        else if (tmpPoint)
            path.lineTo(*tmpPoint);
    }
    // Fewer than three corners enclose nothing to hatch or to run the glare over.
    if (points.size() > 2) {
        if (drawType == DrawingObjectDrawType::crossHatched)
            updateHatching(*extraLayer(), maskLayer());
        if (animate)
            updateGlare(*animationLayer(), animationMaskLayer());
    }
    // This comes last so that the base class works with the path just rebuilt.
    DrawingObjectShape::updateLayers(propagate);
}

void DrawingObjectArea::drawBoundingBox()
{
    const auto tool = drawingTool();
    if (!isSelected || !tool)
        return;
    tool->boundingBoxLayer()->removeAllSublayers();
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    QPainterPath handles;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const QPointF corner(points[index].x() * width, points[index].y() * height);
        // The handle is centred on its corner: (400, 300) gives a square from (397, 297) to (403,
        // 303). The index stored with it is the corner's position in the list, the numbering
        // movePoint expects.
        const QRectF square(corner - QPointF(3, 3), QSizeF(6, 6));
        handles.addRect(square);
        tool->boundingBoxes.emplace_back(square, BoundingBoxAnchor::controlPoint, static_cast<int>(index));
    }
    addSelectionLayer(handles);
}

QRectF DrawingObjectArea::drawingBounds() const
{
    return PathGeometry::pointsBounds(points);
}

bool DrawingObjectArea::contains(const QPointF& point) const
{
    // An open outline counts as closed; the platform's default rule is the non-zero one.
    QPainterPath shape = path;
    // The test uses the path of the last updateLayers, so the point must be in canvas points.
    // Under this rule, a region that a self-crossing outline winds round twice in the same
    // direction still counts as inside.
    shape.setFillRule(Qt::WindingFill);
    return shape.contains(point);
}

void DrawingObjectArea::addInAnimation(bool forExport)
{
    addFillStrokeInAnimation(*internalLayer(), extraLayer().get(), forExport);
}

QVariantMap DrawingObjectArea::dictionary() const
{
    QVariantMap result = DrawingObjectShapeFillStroke::dictionary();
    result.insert(QStringLiteral("points"), DrawingObjectDictionary::points(points));
    return result;
}

bool DrawingObjectArea::copyValues(const DrawingObject& other)
{
    const auto* area = dynamic_cast<const DrawingObjectArea*>(&other);
    if (!area || !DrawingObjectShape::copyValues(other))
        return false;
    if (drawType != area->drawType) {
        // setupLayers connects the hatching according to the draw type, so a new type needs the
        // layers rebuilt.
        drawType = area->drawType;
        rebuildLayers();
    }
    // The corners must be replaced before setClosed, which judges by their count whether the area
    // is kept.
    points = area->points;
    setClosed(area->m_isClosed);
    return true;
}

void DrawingObjectArea::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShapeFillStroke::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectArea*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectArea*>(&to);
    if (!a || !b)
        return;
    // Nothing is drawn between areas of different shape.
    points
        = a->m_isClosed && b->m_isClosed ? interpolatePoints(a->points, b->points, fraction) : std::vector<QPointF>();
}

void DrawingObjectArea::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Area;
    applyShapeToolDefaults(Keys::DrawingToolAreaAnimateV2, nullptr, true);
}
