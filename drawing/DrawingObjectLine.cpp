/*
 * Keeps a line as two end points and an optional control point in canvas fractions, and draws it
 * through a tree of layers in canvas points. setupLayers() decides which layers hang in the tree
 * from `threeD`, `animate`, the line type and the arrow type; updateLayers() then fills them with
 * paths, widths and colours. A change to one of those four choices therefore needs the tree taken
 * down by resetLayers() and built again, which setLineType() does. The curve's `path` and the head
 * layers' paths, left by the last update, are also what contains() tests.
 */
#include "drawing/DrawingObjectLine.h"

#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "drawing/PathGeometry.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"

#include <QTransform>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

const QString lineInAnimationKey = QStringLiteral("inAnimation");

// One endless run from 0 to 1. setupLayers() makes one for strokeStart and one for strokeEnd with
// different easing: the end eases out and so runs ahead of the start, and the stretch between them
// is the visible glare. Both begin at the time of their making, which keeps the pair in step.
std::shared_ptr<BasicAnimation> lineGlareAnimation(const char* keyPath, LayerTimingFunction::Name timing)
{
    auto animation = BasicAnimation::make(QLatin1String(keyPath), 0.0, 1.0, 2 * DrawingObject::drawingTimeScale);
    animation->repeatCount = std::numeric_limits<float>::max();
    animation->timingFunction = LayerTimingFunction(timing);
    animation->removedOnCompletion = false;
    animation->beginTime = currentMediaTime();
    return animation;
}

bool hasStartHead(DrawingObjectLineArrowType type)
{
    return type == DrawingObjectLineArrowType::start || type == DrawingObjectLineArrowType::both;
}

bool hasEndHead(DrawingObjectLineArrowType type)
{
    return type == DrawingObjectLineArrowType::end || type == DrawingObjectLineArrowType::both;
}

QPainterPath turnedArrowHead(const QPainterPath& head, double angle, const QPointF& at)
{
    // QTransform applies the latest call first: the head, built around the origin, is turned there
    // and then carried to `at`. The other order of calls would swing it around the canvas origin.
    QTransform transform;
    transform.translate(at.x(), at.y());
    transform.rotateRadians(angle);
    return transform.map(head);
}

} // namespace

DrawingObjectLine::DrawingObjectLine() = default;

std::shared_ptr<DrawingObjectLine> DrawingObjectLine::make(
    const std::shared_ptr<DrawingTool>& tool, const QPointF& start, const QPointF& end)
{
    std::shared_ptr<DrawingObjectLine> line(new DrawingObjectLine);
    // Has to come before the divisions, since the line is asked for the canvas size.
    line->setDrawingTool(tool);
    const double width = line->canvasWidth();
    const double height = line->canvasHeight();
    line->startPoint = QPointF(start.x() / width, start.y() / height);
    line->endPoint = QPointF(end.x() / width, end.y() / height);
    line->applyToolDefaults();
    line->finishInitialization();
    return line;
}

std::shared_ptr<DrawingObjectLine> DrawingObjectLine::make(const QColor& color, double alpha, double lineWidth,
    bool animate, bool threeD, DrawingObjectLineArrowType arrowType, const QPointF& startPoint, const QPointF& endPoint,
    std::optional<QPointF> controlPoint, DrawingObjectLineType lineType, std::optional<double> controlHeight)
{
    std::shared_ptr<DrawingObjectLine> line(new DrawingObjectLine);
    // The rectangle is left empty because the end points alone place the line.
    line->assignShapeValues(color, QRectF(), alpha, lineWidth, animate, threeD, 1.3);
    line->arrowType = arrowType;
    line->startPoint = startPoint;
    line->endPoint = endPoint;
    line->m_controlPoint = controlPoint;
    // Written straight to the member: setLineType() would also reset and update the layers, too
    // early for a line still being made.
    line->m_lineType = lineType;
    if (controlHeight)
        line->controlHeight = *controlHeight;
    line->finishInitialization();
    return line;
}

std::shared_ptr<DrawingObjectLine> DrawingObjectLine::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto arrow = Stored::readInteger(dictionary.value(QStringLiteral("arrowType")));
    const auto arrowType = arrow ? drawingObjectLineArrowTypeFromRaw(*arrow) : std::nullopt;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    const auto startPoint = Stored::readPoint(dictionary.value(QStringLiteral("startPoint")));
    const auto endPoint = Stored::readPoint(dictionary.value(QStringLiteral("endPoint")));
    // These four are required, and an arrow type outside the known values counts as missing. The
    // control point and height may be absent: the line is then straight, or in 3D keeps the
    // default height of 0.05.
    if (!arrowType || !lineWidth || !startPoint || !endPoint)
        return nullptr;
    const auto controlPoint = Stored::readPoint(dictionary.value(QStringLiteral("controlPoint")));
    const DrawingObjectLineType lineType = Stored::readLineType(dictionary);
    const auto controlHeight = Stored::readNumber(dictionary.value(QStringLiteral("controlHeight")));
    return make(common.color, common.alpha, *lineWidth, common.animate, common.threeD, *arrowType, *startPoint,
        *endPoint, controlPoint, lineType, controlHeight);
}

QPointF DrawingObjectLine::controlPoint() const
{
    const QPointF middle = (startPoint + endPoint) / 2;
    // In 3D the stored point is ignored and the control follows the ends. Ends at (0.2, 0.4) and
    // (0.6, 0.4) with height 0.05 give (0.4, 0.45).
    if (threeD)
        return QPointF(middle.x(), middle.y() + controlHeight);
    return m_controlPoint.value_or(middle);
}

void DrawingObjectLine::setLineType(DrawingObjectLineType lineType)
{
    m_lineType = lineType;
    // Solid and dashed lines use different trees, so the old one is dropped and updateLayers()
    // below builds the new one. copyValues() and interpolate() rely on this rebuild after they
    // have set the points.
    resetLayers();
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        setLayersFrame(
            QRectF(rect().x() * width, rect().y() * height, rect().width() * width, rect().height() * height));
    }
    updateLayers(false);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::arrowStart() const
{
    // The layer is made on first use, hence the mutable members behind these const getters. Code
    // that must not create layers, such as resetLayers() and contains(), reads the members
    // instead.
    return lazyLayer(m_arrowStart);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::arrowEnd() const
{
    return lazyLayer(m_arrowEnd);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::shadowLayer() const
{
    return lazyLayer(m_shadowLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::lineLayer() const
{
    return lazyLayer(m_lineLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::animationShadowLayer() const
{
    return lazyLayer(m_animationShadowLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectLine::lineGradientLayer() const
{
    return lazyLayer(m_lineGradientLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::lineLayerDirect() const
{
    return lazyLayer(m_lineLayerDirect);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectLine::animationLayer() const
{
    return lazyLayer(m_animationLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectLine::animationGradientLayer() const
{
    return lazyLayer(m_animationGradientLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectLine::allLayers()
{
    // Going through the getters makes every layer in the list, including those that the current
    // settings leave out of the tree.
    return { internalLayer(), arrowStart(), arrowEnd(), shadowLayer(), lineLayer(), animationShadowLayer(),
        lineGradientLayer(), lineLayerDirect(), animationLayer(), animationGradientLayer() };
}

void DrawingObjectLine::setupLayers()
{
    if (layersAreDormant())
        return;
    const auto& container = internalLayer();
    // The pair is made once and kept through resetLayers(), so a rebuilt tree goes on with the
    // same begin time and the glare does not start over.
    if (animate && !m_glareStartAnimation) {
        m_glareStartAnimation = lineGlareAnimation("strokeStart", LayerTimingFunction::Name::easeInEaseOut);
        m_glareEndAnimation = lineGlareAnimation("strokeEnd", LayerTimingFunction::Name::easeOut);
    }
    lineLayerDirect()->fillColor = QColor();
    lineLayerDirect()->lineCap = Qt::RoundCap;
    const bool dashed = m_lineType == DrawingObjectLineType::dashed;
    // The shadow layer fills the shadows of the heads and carries the chord's stroke as a
    // sublayer, so its one opacity fades both together.
    if (threeD) {
        container->addSublayer(shadowLayer());
        shadowLayer()->fillColor = Qt::black;
        lineLayer()->strokeColor = Qt::black;
        lineLayer()->fillColor = QColor();
        lineLayer()->lineCap = Qt::RoundCap;
        shadowLayer()->addSublayer(lineLayer());
        // The shadow gets a running glare for dashed lines alone; updateLayers() uses the same
        // condition when it sets the path.
        if (animate && dashed) {
            const auto& glare = animationShadowLayer();
            glare->lineCap = Qt::RoundCap;
            glare->strokeColor = Qt::black;
            glare->fillColor = QColor();
            glare->addAnimation(m_glareStartAnimation, QStringLiteral("strokeStart"));
            glare->addAnimation(m_glareEndAnimation, QStringLiteral("strokeEnd"));
            shadowLayer()->addSublayer(glare);
        }
        const auto& gradient = lineGradientLayer();
        gradient->type = GradientLayer::Type::radial;
        gradient->startPoint = QPointF(0.5, 0.5);
        gradient->endPoint = QPointF(1, 1);
        container->addSublayer(gradient);
        // As a mask the line is not a sublayer of its own: the gradient shows where the line is
        // stroked and nowhere else. Animating the mask's strokeEnd thus also reveals the 3D line.
        gradient->mask = lineLayerDirect();
    } else {
        container->addSublayer(lineLayerDirect());
    }
    if (hasStartHead(arrowType))
        container->addSublayer(arrowStart());
    if (hasEndHead(arrowType))
        container->addSublayer(arrowEnd());
    if (animate) {
        const auto& glare = animationLayer();
        glare->lineCap = Qt::RoundCap;
        glare->fillColor = QColor();
        glare->addAnimation(m_glareStartAnimation, QStringLiteral("strokeStart"));
        glare->addAnimation(m_glareEndAnimation, QStringLiteral("strokeEnd"));
        // On a dashed line the glare is a plain stroke in the line's colour, without a dash
        // pattern, so it fills the gaps as it passes. On a solid line that would not show; there
        // the stroke masks a gradient of contrasting colour, and its opacity of 0.4 keeps the
        // effect weak.
        if (dashed) {
            glare->opacity = 1;
            container->addSublayer(glare);
        } else {
            glare->opacity = 0.4;
            const auto& gradient = animationGradientLayer();
            gradient->type = GradientLayer::Type::radial;
            gradient->mask = glare;
            gradient->startPoint = QPointF(0.5, 0.5);
            gradient->endPoint = QPointF(1, 1);
            container->addSublayer(gradient);
        }
    }
    didSetupLayers = true;
}

void DrawingObjectLine::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    // The container and the shadow layer are the two that were given sublayers. The layers
    // themselves live on in the members and are hung up again by the next setupLayers(). Members
    // are passed rather than getters, so a layer not yet made stays unmade.
    removeSublayersOfMade({ madeInternalLayer(), m_shadowLayer.get() });
    // setupLayers() adds the glare animations again on each build.
    removeAnimationsOfMade({ m_animationShadowLayer.get(), m_animationLayer.get() });
}

QRectF DrawingObjectLine::pointsRect() const
{
    // The curve uses the control point for both of its controls and so stays inside the triangle
    // of the three points; their rectangle holds it whole. Line width and heads come on top, and
    // callers add their own margin.
    const QPointF control = controlPoint();
    const double left = std::min({ startPoint.x(), endPoint.x(), control.x() });
    const double right = std::max({ startPoint.x(), endPoint.x(), control.x() });
    const double bottom = std::min({ startPoint.y(), endPoint.y(), control.y() });
    const double top = std::max({ startPoint.y(), endPoint.y(), control.y() });
    return QRectF(left, bottom, right - left, top - bottom);
}

void DrawingObjectLine::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    // A hidden line keeps no layers in the tree, but its handles are still drawn when selected so
    // that it can be found and edited. The reset also makes the next visible type build a new
    // tree.
    if (m_lineType == DrawingObjectLineType::hidden) {
        resetLayers();
        if (isSelected)
            drawBoundingBox();
        return;
    }
    if (!didSetupLayers)
        setupLayers();
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        const auto scaled = [&](const QPointF& p) { return QPointF(p.x() * width, p.y() * height); };
        QPointF start = scaled(startPoint);
        QPointF end = scaled(endPoint);
        const QPointF control = scaled(controlPoint());
        // Line width is a fraction of the canvas width, for both axes. A width of 0.005 on a 1920
        // canvas is 9.6 points, which makes the pull-back -28.8 and the head size 19.2.
        const double lw = lineWidth() * width;
        const double pullBack = -3 * lw;
        const QPainterPath head = PathGeometry::makeArrowHeadPath(0, 0, 2 * lw);
        const bool dashed = m_lineType == DrawingObjectLineType::dashed;
        std::vector<double> dashes;
        // A dash of one width and a gap of two. The round caps add half a width at either end of a
        // dash, so at 9.6 points the eye sees dashes of 19.2 and gaps of 9.6.
        if (dashed)
            dashes = { static_cast<float>(lw), static_cast<float>(2 * lw) };

        // The shadow needs ends of its own: it lies along the straight chord, while the line's
        // ends are pulled back along the curve.
        QPointF shadowStart = start;
        QPointF shadowEnd = end;
        if (threeD) {
            QPainterPath shadow;
            if (hasStartHead(arrowType)) {
                const double angle = std::atan2(start.y() - end.y(), start.x() - end.x());
                shadow.addPath(turnedArrowHead(head, angle, start));
                shadowStart = start + pullBack * QPointF(std::cos(angle), std::sin(angle));
            }
            if (hasEndHead(arrowType)) {
                const double angle = std::atan2(end.y() - shadowStart.y(), end.x() - shadowStart.x());
                shadow.addPath(turnedArrowHead(head, angle, end));
                shadowEnd = end + pullBack * QPointF(std::cos(angle), std::sin(angle));
            }
            shadowLayer()->opacity = static_cast<float>(0.2 * alpha);
            shadowLayer()->path = shadow;
        }

        // The 3D heads lean with the arc: their y axis is sheared along the chord.
        const auto placedHead = [&](double angle, double chordAngle, const QPointF& at) {
            if (!threeD)
                return turnedArrowHead(head, angle, at);
            // The first pair is the turned x axis, the second the y axis, which in a plain
            // rotation would be (-sin, cos). The extra -0.5 * sin(chordAngle) is the lean: none
            // for a level chord, -0.25 for one rising at 30 degrees, up to half a unit for an
            // upright one.
            const QTransform lean(std::cos(angle), std::sin(angle), -0.5 * std::sin(chordAngle) - std::sin(angle),
                std::cos(angle), at.x(), at.y());
            return lean.map(head);
        };
        arrowStart()->fillColor = color;
        if (hasStartHead(arrowType)) {
            arrowStart()->hidden = false;
            // The curve leaves its end towards the control point, so this direction lines the head
            // up with the curve. Without a stored control point, outside 3D, it is the direction
            // of the line itself. If the points coincide, atan2(0, 0) gives 0 and the head points
            // along the x axis.
            const double angle = std::atan2(start.y() - control.y(), start.x() - control.x());
            const double chord = std::atan2(start.y() - end.y(), start.x() - end.x());
            arrowStart()->path = placedHead(angle, chord, start);
            // After the head is placed at the true end, the stroke is made to start three widths
            // behind it; otherwise its round cap would stick out at the tip.
            start += pullBack * QPointF(std::cos(angle), std::sin(angle));
        } else {
            arrowStart()->hidden = true;
        }
        arrowEnd()->fillColor = color;
        if (hasEndHead(arrowType)) {
            arrowEnd()->hidden = false;
            const double angle = std::atan2(end.y() - control.y(), end.x() - control.x());
            const double chord = std::atan2(end.y() - start.y(), end.x() - start.x());
            arrowEnd()->path = placedHead(angle, chord, end);
            end += pullBack * QPointF(std::cos(angle), std::sin(angle));
        } else {
            arrowEnd()->hidden = true;
        }

        path = QPainterPath();
        path.moveTo(start);
        // With both controls in one point the curve is drawn towards it without reaching it:
        // halfway along it is three quarters of the way from the chord's middle to the control
        // point. For untrimmed ends and a 3D height of 0.05 that is 0.0375 above the chord.
        if (!m_controlPoint && !threeD)
            path.lineTo(end);
        else
            path.cubicTo(control, control, end);
        path.moveTo(start);

        if (threeD) {
            QPainterPath chord;
            chord.moveTo(shadowStart);
            chord.lineTo(shadowEnd);
            lineLayer()->path = chord;
            lineLayer()->lineWidth = lw;
            lineLayer()->lineDashPattern = dashes;
            if (animate && dashed) {
                animationShadowLayer()->path = chord;
                animationShadowLayer()->lineWidth = lw;
            }
        }
        lineLayerDirect()->path = path;
        lineLayerDirect()->strokeColor = color;
        lineLayerDirect()->lineWidth = lw;
        lineLayerDirect()->lineDashPattern = dashes;

        // The rectangle of the points has no height for a level line and leaves out the stroke's
        // width, so 20 points are added on each side to keep the masked stroke from being cut off.
        const QRectF unit = pointsRect();
        const QRectF gradientFrame
            = QRectF(unit.x() * width, unit.y() * height, unit.width() * width, unit.height() * height)
                  .adjusted(-20, -20, 20, 20);
        if (threeD) {
            lineGradientLayer()->setFrame(gradientFrame);
            // Bounds equal to the frame give the layer the same coordinates as its container. The
            // mask's path is in canvas points and would be displaced without this.
            lineGradientLayer()->setBounds(gradientFrame);
            lineGradientLayer()->colors = { lighter(color, 0.4), color, color };
        }
        if (animate) {
            animationLayer()->path = path;
            animationLayer()->lineWidth = lw;
            animationLayer()->strokeColor = color;
            if (!dashed) {
                animationGradientLayer()->setFrame(gradientFrame);
                animationGradientLayer()->setBounds(gradientFrame);
                // The glare is white on a dark line and black on a light one, fading to
                // transparent from the centre outwards.
                animationGradientLayer()->colors
                    = { brightness(color) < 0.5 ? QColor(Qt::white) : QColor(Qt::black), QColor(Qt::transparent) };
            }
        }
    }
    // Goes straight to DrawingObject, where the freehand line calls DrawingObjectShape: the shape
    // layers have been filled above.
    DrawingObject::updateLayers(propagate);
}

void DrawingObjectLine::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    // The same value updateLayers() gives the shadow layer, so the shadow's fade ends where the
    // layer stands and does not jump. With alpha 0.5 it is 0.1.
    const float faint = static_cast<float>(0.2 * alpha);
    // Shared begin and duration keep the parts in step; key times are fractions of that duration.
    // The start head appears in the first fifth, the shadow stays unseen until 0.7 and the end
    // head until 0.8, when the stroke has come most of its way.
    auto entry = [&](const char* keyPath, std::vector<QVariant> values, std::vector<double> keyTimes = {}) {
        auto animation = KeyframeAnimation::make(QLatin1String(keyPath), std::move(values), duration);
        animation->keyTimes = std::move(keyTimes);
        animation->beginTime = begin;
        animation->removedOnCompletion = !forExport;
        return animation;
    };
    lineLayerDirect()->addAnimation(entry("strokeEnd", { 0.0, 1.0 }), lineInAnimationKey);
    if (threeD) {
        lineLayer()->addAnimation(entry("strokeEnd", { 0.0, 1.0 }), lineInAnimationKey);
        shadowLayer()->addAnimation(
            entry("opacity", { 0.0, 0.0, static_cast<double>(faint) }, { 0, 0.7, 1 }), lineInAnimationKey);
    }
    if (hasStartHead(arrowType))
        arrowStart()->addAnimation(entry("opacity", { 0.0, 1.0, 1.0 }, { 0, 0.2, 1 }), lineInAnimationKey);
    if (hasEndHead(arrowType)) {
        arrowEnd()->addAnimation(
            entry("opacity", { 0.0, 0.0, static_cast<double>(faint) }, { 0, 0.8, 1 }), lineInAnimationKey);
    }
}

bool DrawingObjectLine::contains(const QPointF& point) const
{
    const auto tool = drawingTool();
    const double width = tool ? lineWidthInPoints() : 1;
    // Far from the line and its heads nothing can hit: skip building the outline.
    QRectF reach = path.controlPointRect().adjusted(-width, -width, width, width);
    // The heads reach beyond the trimmed stroke, so their rectangles are joined in before the
    // quick test may say no. The member is null until the layer is first used.
    if (hasStartHead(arrowType) && m_arrowStart)
        reach = reach.united(m_arrowStart->path.controlPointRect());
    if (hasEndHead(arrowType) && m_arrowEnd)
        reach = reach.united(m_arrowEnd->path.controlPointRect());
    if (!reach.contains(point))
        return false;
    if (PathGeometry::strokeOutline(path, width).contains(point))
        return true;
    auto headContains = [&](const std::shared_ptr<ShapeLayer>& head) {
        if (!head)
            return false;
        // A copy, so the fill rule of the layer's own path is left as it is. Winding fill counts
        // places where the outline overlaps itself as inside, which Qt's default odd-even rule
        // would leave as holes.
        QPainterPath shape = head->path;
        shape.setFillRule(Qt::WindingFill);
        return shape.contains(point);
    };
    if (hasStartHead(arrowType) && headContains(m_arrowStart))
        return true;
    return hasEndHead(arrowType) && headContains(m_arrowEnd);
}

void DrawingObjectLine::move(double dx, double dy, double, double, std::optional<QPointF>)
{
    // The size changes are ignored: the ends and the control point have handles of their own.
    offsetPoints(dx, dy);
}

void DrawingObjectLine::offsetPoints(double dx, double dy)
{
    const auto tool = drawingTool();
    if (tool) {
        // The old handles are removed first, since drawBoundingBox() appends its own to the list.
        tool->boundingBoxLayer()->removeAllSublayers();
        tool->boundingBoxes.clear();
    }
    const double width = canvasWidth();
    const double height = canvasHeight();
    // Works in canvas points and goes back to fractions: 0.25 moved by 96 on a 1920 canvas is (480
    // + 96) / 1920 = 0.3.
    const auto shifted
        = [&](const QPointF& p) { return QPointF((p.x() * width + dx) / width, (p.y() * height + dy) / height); };
    startPoint = shifted(startPoint);
    endPoint = shifted(endPoint);
    // Without a stored control point there is nothing to shift, as the middle follows the ends.
    if (m_controlPoint)
        m_controlPoint = shifted(controlPoint());
    isSelected = true;
    if (tool)
        tool->updateSelection(false);
    updateLayers(true);
}

void DrawingObjectLine::moveControlPoint(const QPointF& point)
{
    const auto tool = drawingTool();
    if (!tool)
        return;
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    // In 3D the drag sets just the height over the chord's middle, held between 0.02 and 0.3, and
    // its sideways part is ignored. With ends at heights 0.4 and 0.6, a drag to 0.9 asks for 0.4
    // and gets 0.3; a drag below the chord gets 0.02. Otherwise the point is stored, and a
    // straight line becomes a curve from then on.
    if (threeD)
        controlHeight = std::min(std::max(point.y() / height - (startPoint.y() + endPoint.y()) / 2, 0.02), 0.3);
    else
        m_controlPoint = QPointF(point.x() / width, point.y() / height);
    tool->updateSelection(true);
}

void DrawingObjectLine::drawBoundingBox()
{
    const auto tool = drawingTool();
    if (!isSelected || !tool)
        return;
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    const QPointF origin = rectBounds().topLeft();
    const auto handlePosition = [&](const QPointF& p) { return QPointF(p.x() * width, p.y() * height) + origin; };
    const std::tuple<QPointF, BoundingBoxAnchor, bool> points[] = {
        { handlePosition(startPoint), BoundingBoxAnchor::startPoint, false },
        { handlePosition(endPoint), BoundingBoxAnchor::endPoint, false },
        { handlePosition(controlPoint()), BoundingBoxAnchor::controlPoint, true },
    };
    // Each handle is a square of 6 points centred on its position. The same square goes into the
    // tool's list with its anchor, so what is drawn and what is listed agree. The control handle
    // is filled to tell it from the ends.
    for (const auto& [position, anchor, filled] : points) {
        const QRectF square(position - QPointF(3, 3), QSizeF(6, 6));
        QPainterPath handle;
        handle.addRect(square);
        addSelectionLayer(handle, filled ? QColor(Qt::darkGray) : QColor());
        tool->boundingBoxes.emplace_back(square, anchor, 0);
    }
    QPainterPath guide;
    const QPointF start = handlePosition(startPoint);
    const QPointF end = handlePosition(endPoint);
    const QPointF control = handlePosition(controlPoint());
    // In 3D the guide shows the chord and a stem from its middle to the control point; for a
    // curve, the two legs that meet there. A straight line adds an empty guide.
    if (threeD) {
        guide.moveTo((start + end) / 2);
        guide.lineTo(control);
        guide.moveTo(start);
        guide.lineTo(end);
    } else if (m_controlPoint) {
        guide.moveTo(start);
        guide.lineTo(control);
        guide.lineTo(end);
    }
    addSelectionLayer(guide);
}

QRectF DrawingObjectLine::pathBounds() const
{
    return pointsRect().adjusted(-0.1, -0.1, 0.1, 0.1);
}

QRectF DrawingObjectLine::drawingBounds() const
{
    // In canvas fractions, like the points. The margin grows with the line to leave room for heads
    // and stroke: a width of 0.005 gives 0.1 + 0.03 = 0.13 on each side.
    const double grow = 0.1 + 6 * lineWidth();
    return pointsRect().adjusted(-grow, -grow, grow, grow);
}

QVariantMap DrawingObjectLine::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("arrowType"), rawValue(arrowType));
    result.insert(QStringLiteral("startPoint"), Stored::point(startPoint));
    result.insert(QStringLiteral("endPoint"), Stored::point(endPoint));
    result.insert(QStringLiteral("lineType"), rawValue(m_lineType));
    result.insert(QStringLiteral("controlHeight"), Stored::number(controlHeight));
    // Left out when unset, so that reading the dictionary back gives a straight line again and not
    // a curve through a made-up point.
    if (m_controlPoint)
        result.insert(QStringLiteral("controlPoint"), Stored::point(*m_controlPoint));
    return result;
}

bool DrawingObjectLine::copyValues(const DrawingObject& other)
{
    const auto* line = dynamic_cast<const DrawingObjectLine*>(&other);
    if (!line || !DrawingObjectShape::copyValues(other))
        return false;
    startPoint = line->startPoint;
    endPoint = line->endPoint;
    m_controlPoint = line->m_controlPoint;
    // Comes after the points because it redraws the layers from them.
    setLineType(line->m_lineType);
    return true;
}

void DrawingObjectLine::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShape::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectLine*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectLine*>(&to);
    if (!a || !b)
        return;
    startPoint = interpolatePoint(a->startPoint, b->startPoint, fraction);
    endPoint = interpolatePoint(a->endPoint, b->endPoint, fraction);
    // Blended when both sides have one; otherwise this line keeps the control point it had.
    if (a->m_controlPoint && b->m_controlPoint)
        m_controlPoint = interpolatePoint(*a->m_controlPoint, *b->m_controlPoint, fraction);
    controlHeight = interpolateValue(a->controlHeight, b->controlHeight, fraction);
    // Line type and arrow type have no values in between, so the first side's hold for the whole
    // blend. This call also redraws with the points set above.
    setLineType(a->m_lineType);
    if (arrowType != a->arrowType) {
        arrowType = a->arrowType;
        // Which heads hang in the tree is decided when it is built, so a new arrow type needs
        // another build; the condition spares it on the other steps of a blend.
        rebuildLayers();
    }
}

void DrawingObjectLine::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Line;
    // The two keys name the preferences for this kind's glare and 3D defaults.
    applyShapeToolDefaults(Keys::DrawingToolLineLineAnimateV2, Keys::DrawingToolLineLine3DV2);
}
