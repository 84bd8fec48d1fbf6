/*
 * Holds a shape's line width, 3D flag and glare flag, and puts its path, colours and width into
 * one shape layer. A redraw goes through updateLayers, which builds the layer tree first when
 * didSetupLayers is false. rebuildLayers clears that flag and redraws, so a new tree follows a
 * changed setting. Copying, interpolation and the tool defaults compare the flags first and
 * rebuild when one differs. The width stays a fraction of the canvas width and becomes points at
 * drawing time.
 */
#include "drawing/DrawingObjectShape.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "platform/ShapeLayer.h"
#include "services/Preferences.h"

#include <algorithm>
#include <cmath>

DrawingObjectShape::DrawingObjectShape() = default;

const std::shared_ptr<ShapeLayer>& DrawingObjectShape::internalLayer() const
{
    return lazyLayer(m_internalLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectShape::ownLayers() const
{
    return { internalLayer() };
}

QTransform DrawingObjectShape::groundTilt(double radians)
{
    // An angle of 1.3 radians gives a factor of about 0.27, so a box 100 points high is drawn
    // about 27 high. An angle that is not finite leaves the height as it is.
    return QTransform::fromScale(1, std::isfinite(radians) ? std::cos(radians) : 1.0);
}

void DrawingObjectShape::setLineWidthStep(long long step)
{
    // Step 10 gives 0.005, which is 5 points on a canvas 1000 points wide.
    m_lineWidth = static_cast<double>(step) * 0.0005;
    updateFrame();
}

void DrawingObjectShape::assignShapeValues(const QColor& color, const QRectF& rect, double alpha, double lineWidth,
    bool animate, bool threeD, double threeDPerspective)
{
    this->color = color;
    setRect(rect);
    this->alpha = alpha;
    m_lineWidth = lineWidth;
    this->animate = animate;
    this->threeD = threeD;
    setThreeDPerspective(threeDPerspective);
}

void DrawingObjectShape::setupLayers()
{
    // While the object is initializing the flag stays unset, so the first redraw afterwards still
    // runs a full setup.
    if (!isInitializing)
        didSetupLayers = true;
}

void DrawingObjectShape::resetLayers()
{
    if (!isInitializing)
        didSetupLayers = false;
}

// Both calls are virtual, so a subclass takes down and builds its own tree. If the layers are
// dormant, updateLayers returns early and the cleared flag makes the next active redraw do the
// setup.
void DrawingObjectShape::rebuildLayers()
{
    resetLayers();
    updateLayers(true);
}

QRectF DrawingObjectShape::drawingBounds() const
{
    const double grow = m_lineWidth / 2;
    return rect().adjusted(-grow, -grow, grow, grow);
}

void DrawingObjectShape::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    // The base runs without propagation; the zooms are refreshed at the end, once the layer has
    // its new path, colours and width.
    DrawingObject::updateLayers(false);
    const auto& layer = internalLayer();
    layer->path = path;
    layer->fillColor = fillColor();
    layer->strokeColor = strokeColor();
    layer->lineWidth = lineWidthInPoints();
    refreshZoomsIfNeeded(propagate);
}

QVariantMap DrawingObjectShape::dictionary() const
{
    QVariantMap result = DrawingObject::dictionary();
    // A width that is not finite is stored as 0.
    result.insert(QStringLiteral("lineWidth"), std::isfinite(m_lineWidth) ? QVariant(m_lineWidth) : QVariant(0));
    result.insert(QStringLiteral("3D"), threeD);
    result.insert(QStringLiteral("animate"), animate);
    return result;
}

bool DrawingObjectShape::copyValues(const DrawingObject& other)
{
    const auto* shape = dynamic_cast<const DrawingObjectShape*>(&other);
    if (!shape || !DrawingObject::copyValues(other))
        return false;
    // The width is taken over before the flags, because a rebuild below redraws at once and needs
    // it.
    m_lineWidth = shape->m_lineWidth;
    if (animate != shape->animate) {
        animate = shape->animate;
        rebuildLayers();
    }
    if (threeD != shape->threeD) {
        threeD = shape->threeD;
        rebuildLayers();
    }
    return true;
}

void DrawingObjectShape::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const auto* a = dynamic_cast<const DrawingObjectShape*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectShape*>(&to);
    if (!a || !b)
        return;
    // The width is blended, but the two flags cannot be and come from the start state. Comparing
    // them first avoids a rebuild at each step of a running interpolation.
    m_lineWidth = interpolateValue(a->m_lineWidth, b->m_lineWidth, fraction);
    if (threeD != a->threeD) {
        threeD = a->threeD;
        rebuildLayers();
    }
    if (animate != a->animate) {
        animate = a->animate;
        rebuildLayers();
    }
    DrawingObject::interpolate(from, to, fraction);
}

void DrawingObjectShape::applyShapeToolDefaults(const char* animateKey, const char* threeDKey, bool animateWhenMissing)
{
    const DrawingKind* kind = DrawingKind::find(type());
    const char* lineWidthKey = kind ? kind->lineWidthKey : nullptr;
    const char* colorKey = kind ? kind->colorKey : nullptr;
    const char* alphaKey = kind ? kind->alphaKey : nullptr;
    if (lineWidthKey) {
        const QVariant step = Preferences::get(QLatin1String(lineWidthKey), QVariant());
        bool isInteger = false;
        const qlonglong value = step.toLongLong(&isInteger);
        // QVariant also converts strings and booleans to integers, so their types are ruled out
        // here. A missing or refused value gives a width of 0, not the earlier width.
        const bool integral
            = isInteger && step.metaType().id() != QMetaType::QString && step.metaType().id() != QMetaType::Bool;
        m_lineWidth = integral ? static_cast<double>(value) * 0.0005 : 0;
        updateFrame();
    }
    if (colorKey) {
        const QVariant stored = Preferences::get(QLatin1String(colorKey), QVariant());
        // Anything but a stored QColor leaves the present colour alone, unlike the width and
        // alpha, which fall back to 0.
        if (stored.metaType().id() == QMetaType::QColor) {
            const QColor value = stored.value<QColor>();
            if (value != color) {
                color = value;
                updateLayers(true);
            }
        }
    }
    if (alphaKey) {
        const QVariant stored = Preferences::get(QLatin1String(alphaKey), QVariant());
        bool isNumber = false;
        const float value = stored.toFloat(&isNumber);
        const double next = isNumber && stored.metaType().id() != QMetaType::QString ? value : 0;
        if (next != alpha) {
            alpha = next;
            updateLayers(true);
        }
    }
    // Just a real boolean counts; a missing value or one of another type gives the fallback passed
    // in.
    auto flag = [](const char* key, bool missing) {
        const QVariant stored = Preferences::get(QLatin1String(key), QVariant());
        return stored.metaType().id() == QMetaType::Bool ? stored.toBool() : missing;
    };
    if (animateKey) {
        const bool next = flag(animateKey, animateWhenMissing);
        if (next != animate) {
            animate = next;
            rebuildLayers();
        }
    }
    if (threeDKey) {
        const bool next = flag(threeDKey, false);
        if (next != threeD) {
            threeD = next;
            rebuildLayers();
        }
    }
}

bool DrawingObjectShape::contains(const QPointF& point) const
{
    if (DrawingObject::contains(point))
        return true;
    const auto tool = drawingTool();
    if (!tool || tool->canvasWidth() <= 0 || tool->canvasHeight() <= 0)
        return false;
    // The line width is a share of the canvas width.
    constexpr double slack = 3;
    // Half the stroke plus the slack: on a canvas 1000 points wide a width of 0.005 reaches 2.5 +
    // 3 = 5.5 points beyond the frame. A negative or non-finite width counts as 0.
    const double reach = (std::isfinite(m_lineWidth) ? std::max(0.0, m_lineWidth) : 0) * tool->canvasWidth() / 2 + slack;
    const QRectF frame = (boundingBoxOverride ? *boundingBoxOverride : rect()).normalized();
    // A frame without width or height gets no margin, so such a shape is hit through the base test
    // alone.
    if (frame.isEmpty())
        return false;
    const QRectF reached(frame.left() * tool->canvasWidth() - reach, frame.top() * tool->canvasHeight() - reach,
        frame.width() * tool->canvasWidth() + 2 * reach, frame.height() * tool->canvasHeight() + 2 * reach);
    return reached.contains(point);
}
