/*
 * Draws a pointer as an arrow, a hot zone or a cross, each with or without 3D and looping
 * animation. A tilted transform layer holds the main layer, for what lies on the ground, and an
 * untilted base layer beside it holds the upright arrow. setupLayers() chooses and nests the
 * layers for the kind, and updateLayers() then gives them their paths, colours and frames from the
 * current box. Because the nesting depends on the kind, copying or interpolating to another kind
 * rebuilds the layers instead of just redrawing them.
 */
#include "drawing/DrawingObjectPointer.h"

#include "drawing/DrawingLoopAnimation.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "drawing/PathGeometry.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"

#include <cmath>
#include <numbers>

namespace {

// The gradient starts in the middle of the layer, so an end of (0.9, 0.9) reaches 0.4 of the
// layer's size from there and (0.6, 0.6) only 0.1.
void showRadialGradient(GradientLayer& gradient, const QPointF& end)
{
    gradient.hidden = false;
    gradient.type = GradientLayer::Type::radial;
    gradient.startPoint = QPointF(0.5, 0.5);
    gradient.endPoint = end;
}

// A copy of a stroke or fill outline in black, as the mask of a pulse.
std::shared_ptr<ShapeLayer> pulseMask(const QPainterPath& path, bool filled, double lineWidth, double opacity)
{
    auto mask = ShapeLayer::make();
    mask->path = path;
    mask->fillColor = filled ? QColor(Qt::black) : QColor(Qt::transparent);
    mask->strokeColor = filled ? QColor(Qt::transparent) : QColor(Qt::black);
    mask->lineWidth = lineWidth;
    mask->lineCap = Qt::RoundCap;
    mask->opacity = opacity;
    return mask;
}

} // namespace

DrawingObjectPointer::DrawingObjectPointer() = default;

std::shared_ptr<DrawingObjectPointer> DrawingObjectPointer::make()
{
    return std::shared_ptr<DrawingObjectPointer>(new DrawingObjectPointer);
}

std::shared_ptr<DrawingObjectPointer> DrawingObjectPointer::make(DrawingObjectPointerType pointerType,
    const QColor& color, bool threeD, bool animate, const QRectF& rect, double lineWidth, double alpha,
    double threeDPerspective)
{
    std::shared_ptr<DrawingObjectPointer> pointer(new DrawingObjectPointer);
    pointer->assignShapeValues(color, rect, alpha, lineWidth, animate, threeD, threeDPerspective);
    // The kind has to be set before tiltAngle() is asked: with 3D on, an arrow tilts by 1.3
    // whatever perspective was passed in, the other kinds by their own perspective.
    pointer->m_pointerType = pointerType;
    pointer->transformLayer()->transform = groundTilt(pointer->tiltAngle());
    pointer->finishInitialization();
    return pointer;
}

std::shared_ptr<DrawingObjectPointer> DrawingObjectPointer::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto raw = Stored::readInteger(dictionary.value(QStringLiteral("pointerType")));
    const auto pointerType = raw ? drawingObjectPointerTypeFromRaw(*raw) : std::nullopt;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    if (!pointerType || !lineWidth)
        return nullptr;
    return make(*pointerType, common.color, common.threeD, common.animate, common.rect, *lineWidth, common.alpha,
        common.threeDPerspective);
}

const std::shared_ptr<BasicAnimation>& DrawingObjectPointer::crossAnimation()
{
    // Made for the first animated setup: most pointers read with a project are never shown.
    if (!m_crossAnimate)
        m_crossAnimate = makeCrossAnimation();
    return m_crossAnimate;
}

// Moves the gradient's end point between the corner (1, 1) and the centre (0.5, 0.5), so the
// coloured band of the pulse changes its radius while the layer's frame stays put.
std::shared_ptr<BasicAnimation> DrawingObjectPointer::makeCrossAnimation()
{
    return makeDrawingLoopAnimation(
        "endPoint", QPointF(1, 1), QPointF(0.5, 0.5), 2, LayerTimingFunction::Name::easeOut);
}

// This getter and the ones below make their layer on first use. Code that must not create layers,
// such as resetLayers(), reads the members directly and may meet null there.
const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::mainLayer() const
{
    return lazyLayer(m_mainLayer);
}

const std::shared_ptr<Layer>& DrawingObjectPointer::transformLayer() const
{
    return lazyLayer(m_transformLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::baseLayer() const
{
    return lazyLayer(m_baseLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::hotZoneBorderLayer() const
{
    return lazyLayer(m_hotZoneBorderLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::hotZoneLayer() const
{
    return lazyLayer(m_hotZoneLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectPointer::hotZoneGradientLayer() const
{
    return lazyLayer(m_hotZoneGradientLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectPointer::hotZoneGradientLayer2() const
{
    return lazyLayer(m_hotZoneGradientLayer2);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::arrowLayer() const
{
    return lazyLayer(m_arrowLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectPointer::arrowGradientLayer() const
{
    return lazyLayer(m_arrowGradientLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectPointer::crossLayer() const
{
    return lazyLayer(m_crossLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectPointer::crossGradientLayer() const
{
    return lazyLayer(m_crossGradientLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectPointer::crossAnimateGradientLayer() const
{
    return lazyLayer(m_crossAnimateGradientLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectPointer::allLayers()
{
    return { internalLayer(), mainLayer(), transformLayer(), baseLayer(), hotZoneBorderLayer(), hotZoneLayer(),
        hotZoneGradientLayer(), hotZoneGradientLayer2(), arrowLayer(), arrowGradientLayer(), crossLayer(),
        crossGradientLayer(), crossAnimateGradientLayer() };
}

// The second colour is set off from the first: a colour of brightness 0.3 is paired with a lighter
// one, a colour of 0.5 or more with a darker one. A radial gradient begins in the middle, so a hot
// zone has the plain colour at its centre, while shapeGradientColors() puts it on the outside.
std::vector<QColor> DrawingObjectPointer::hotZoneGradientColors() const
{
    const QColor v = brightness(color) < 0.5 ? lighter(color, 0.4) : darker(color, 0.4);
    return { color, v };
}

// Transparent at both ends, so that only a band between the centre and the end point shows, and
// nothing beyond it.
std::vector<QColor> DrawingObjectPointer::pulseGradientColors() const
{
    const QColor v = brightness(color) < 0.5 ? lighter(color, 0.4) : darker(color, 0.4);
    return { QColor(Qt::transparent), v, QColor(Qt::transparent) };
}

std::vector<QColor> DrawingObjectPointer::shapeGradientColors() const
{
    const QColor v = brightness(color) < 0.5 ? lighter(color, 0.4) : darker(color, 0.4);
    return { v, color };
}

// An arrow answers false even with `threeD` set: only its shadow is tilted, through the transform
// layer, and the arrow itself stays upright.
bool DrawingObjectPointer::isThreeD() const
{
    return m_pointerType != DrawingObjectPointerType::arrow && threeD;
}

// The stored perspective counts only for a hot zone or cross in 3D; otherwise the answer is a
// fixed 1.3.
double DrawingObjectPointer::threeDPerspective() const
{
    if (m_pointerType == DrawingObjectPointerType::arrow || !threeD)
        return 1.3;
    return DrawingObjectShape::threeDPerspective();
}

double DrawingObjectPointer::tiltAngle() const
{
    if (!threeD)
        return 0;
    return m_pointerType == DrawingObjectPointerType::arrow ? 1.3 : threeDPerspective();
}

void DrawingObjectPointer::layoutDidChange()
{
    const QRectF frame = internalLayer()->frame();
    const QRectF local(0, 0, frame.width(), frame.height());
    mainLayer()->setFrame(local);
    transformLayer()->setFrame(local);
    baseLayer()->setFrame(local);
}

// The radius swings between 0 and 1% of the canvas width, 19.2 on a canvas 1920 wide. With
// autoreverses it shrinks back gradually instead of jumping to 0 at each repeat.
void DrawingObjectPointer::addGlow(Layer& layer) const
{
    layer.shadowOpacity = 1;
    layer.shadowRadius = 0;
    auto glow
        = makeDrawingLoopAnimation("shadowRadius", 0.0, canvasWidth() * 0.01, 0.5, LayerTimingFunction::Name::linear);
    glow->autoreverses = true;
    layer.addAnimation(glow, QStringLiteral("shadowRadius"));
}

// The resting height is read once, when the animation is made. The layer's frame must therefore be
// set beforehand, and after a change of size the bounce has to be made again.
void DrawingObjectPointer::addBounce(Layer& layer, double height) const
{
    // Layers turn about their centre here, not their lower edge: the bounce lifts the layer from where it stands.
    const double rest = layer.position().y();
    auto bounce = makeDrawingLoopAnimation("position.y", rest, rest + height, 0.5, LayerTimingFunction::Name::easeOut);
    bounce->autoreverses = true;
    layer.addAnimation(bounce, QStringLiteral("position.y"));
}

void DrawingObjectPointer::setupLayers()
{
    if (layersAreDormant())
        return;
    transformLayer()->addSublayer(mainLayer());
    internalLayer()->addSublayer(transformLayer());
    internalLayer()->addSublayer(baseLayer());
    layoutDidChange();
    transformLayer()->transform = groundTilt(tiltAngle());
    if (drawingTool()) {
        // The layers outlive a reset, so those of a kind shown earlier have to be hidden before
        // the current kind's are turned on.
        for (Layer* kind : std::initializer_list<Layer*> { hotZoneBorderLayer().get(), hotZoneGradientLayer2().get(),
                 hotZoneLayer().get(), hotZoneGradientLayer().get(), arrowLayer().get(), arrowGradientLayer().get(),
                 crossLayer().get(), crossGradientLayer().get(), crossAnimateGradientLayer().get() })
            kind->hidden = true;
        const auto& main = mainLayer();
        switch (m_pointerType) {
        case DrawingObjectPointerType::hotzone: {
            const auto& border = hotZoneBorderLayer();
            border->hidden = false;
            border->fillColor = QColor(Qt::transparent);
            if (animate) {
                addGlow(*border);
                const auto& ring = hotZoneGradientLayer2();
                showRadialGradient(*ring, QPointF(0.6, 0.6));
                ring->addAnimation(crossAnimation(), QStringLiteral("endPoint"));
                main->addSublayer(ring);
            } else {
                border->shadowOpacity = 0;
                border->shadowRadius = 0;
            }
            hotZoneLayer()->hidden = false;
            hotZoneLayer()->strokeColor = QColor(Qt::transparent);
            if (threeD) {
                const auto& gradient = hotZoneGradientLayer();
                showRadialGradient(*gradient, QPointF(0.9, 0.9));
                // A mask contributes only its alpha. The opacity of 0.2 × alpha that drawHotZone()
                // gives the fill therefore dims the gradient, and the fill's colour has no effect.
                gradient->mask = hotZoneLayer();
                main->addSublayer(gradient);
            } else {
                main->addSublayer(hotZoneLayer());
            }
            main->addSublayer(border);
            break;
        }
        case DrawingObjectPointerType::arrow:
            if (threeD) {
                // In 3D the main layer serves as the arrow's shadow, lying in the tilted transform
                // layer, while the arrow itself goes into the upright base layer.
                main->fillColor = Qt::black;
                main->strokeColor = QColor(Qt::transparent);
                if (animate)
                    addBounce(*main, canvasHeight() * 0.05);
            }
            arrowLayer()->hidden = false;
            arrowLayer()->strokeColor = QColor(Qt::transparent);
            if (threeD) {
                arrowGradientLayer()->hidden = false;
                arrowGradientLayer()->mask = arrowLayer();
                baseLayer()->addSublayer(arrowGradientLayer());
            } else {
                baseLayer()->addSublayer(arrowLayer());
            }
            // The base layer moves as a whole and takes the arrow and its gradient along. On a
            // canvas 1000 high it bounces by 40, while the 3D shadow bounces by 50 within its
            // tilted plane.
            if (animate)
                addBounce(*baseLayer(), canvasHeight() * 0.04);
            break;
        case DrawingObjectPointerType::cross: {
            const auto& cross = crossLayer();
            cross->hidden = false;
            cross->fillColor = QColor(Qt::transparent);
            cross->lineCap = Qt::RoundCap;
            if (animate)
                addGlow(*cross);
            if (threeD) {
                const auto& gradient = crossGradientLayer();
                showRadialGradient(*gradient, QPointF(0.7, 0.7));
                gradient->mask = cross;
                main->addSublayer(gradient);
            } else {
                main->addSublayer(cross);
            }
            if (animate) {
                const auto& ring = crossAnimateGradientLayer();
                showRadialGradient(*ring, QPointF(0.6, 0.6));
                ring->addAnimation(crossAnimation(), QStringLiteral("endPoint"));
                main->addSublayer(ring);
            }
            break;
        }
        }
    }
    didSetupLayers = true;
}

// Only takes the tree apart; the next updateLayers() that is not dormant sets it up again. The
// members are read directly because the getters would create layers just to empty them.
void DrawingObjectPointer::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    removeSublayersOfMade({ m_mainLayer.get(), m_baseLayer.get() });
    removeAnimationsOfMade({ m_mainLayer.get(), m_baseLayer.get(), m_hotZoneBorderLayer.get(),
        m_hotZoneGradientLayer2.get(), m_crossAnimateGradientLayer.get(), m_crossLayer.get() });
}

void DrawingObjectPointer::drawArrow(double w, double h)
{
    // The head of size h / 3 points down, its tip on the middle of the lower edge.
    const QPainterPath head = PathGeometry::makeArrowHeadPath(0, 0, h / 3);
    // QTransform applies the call made last to the points first, so the head gets its quarter turn
    // about its own origin and is then shifted to (dx, dy).
    const auto placed = [&](double dx, double dy) {
        QTransform transform;
        transform.translate(dx, dy);
        transform.rotateRadians(-std::numbers::pi / 2);
        return transform.map(head);
    };
    // The shadow is the same head placed 1.3 × h lower at a fifth of the arrow's opacity: with h
    // at 90 the head's size is 30 and the shift 117.
    if (threeD) {
        mainLayer()->path = placed(w / 2, -1.3 * h);
        mainLayer()->opacity = alpha * 0.2;
    }
    const auto& arrow = arrowLayer();
    arrow->path = placed(w / 2, 0);
    arrow->opacity = alpha;
    arrow->fillColor = color;
    if (threeD) {
        arrowGradientLayer()->colors = shapeGradientColors();
        arrowGradientLayer()->setFrame(QRectF(QPointF(0, 0), mainLayer()->frame().size()));
    }
}

void DrawingObjectPointer::drawCross(double w, double h, double lineWidth)
{
    // In 3D the cross is drawn as a square of w by w and the tilt does the flattening; otherwise
    // it fills the box, w by h.
    const double s = threeD ? w : h;
    QPainterPath strokes;
    strokes.moveTo(0, 0);
    strokes.lineTo(w, s);
    strokes.moveTo(w, 0);
    strokes.lineTo(0, s);
    const auto& cross = crossLayer();
    cross->path = strokes;
    cross->strokeColor = color;
    cross->lineWidth = lineWidth;
    cross->opacity = alpha;
    if (animate)
        cross->shadowColor = color;
    if (threeD) {
        const auto& gradient = crossGradientLayer();
        gradient->colors = shapeGradientColors();
        const QRectF frame(QPointF(0, 0), mainLayer()->frame().size());
        gradient->setFrame(frame);
        // The bounds reach w beyond the frame on all sides, so that round line ends outside the
        // box are coloured too. With w at 100 they run from -100 to 200 across, which leaves the
        // cross's own coordinates in place, and the gradient's end at 0.7 lies 60 from the centre,
        // just past the edge at 50. setFrame() has to come first, as it would set the size back.
        gradient->setBounds(frame.adjusted(-w, -w, w, w));
    }
    if (animate) {
        const auto& ring = crossAnimateGradientLayer();
        ring->mask = pulseMask(strokes, false, lineWidth, alpha);
        ring->colors = pulseGradientColors();
        const QRectF frame(0, 0, w, s);
        ring->setFrame(frame);
        ring->setBounds(frame.adjusted(-w, -w, w, w));
    }
}

void DrawingObjectPointer::drawHotZone(double w, double h, double lineWidth)
{
    const double s = threeD ? w : h;
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, w, s));
    const auto& border = hotZoneBorderLayer();
    border->path = ellipse;
    border->strokeColor = color;
    border->opacity = alpha;
    border->lineWidth = lineWidth;
    if (animate)
        border->shadowColor = color;
    const auto& fill = hotZoneLayer();
    fill->path = ellipse;
    fill->fillColor = color;
    // With alpha at 0.8 the border is drawn at 0.8 and the fill at only 0.16, so the picture
    // beneath shows through; the pulse's mask below gets 0.4.
    fill->opacity = alpha * 0.2;
    if (threeD) {
        hotZoneGradientLayer()->colors = hotZoneGradientColors();
        hotZoneGradientLayer()->setFrame(QRectF(0, 0, w, s));
    }
    if (animate) {
        const auto& ring = hotZoneGradientLayer2();
        ring->mask = pulseMask(ellipse, true, lineWidth, alpha * 0.5);
        ring->setFrame(QRectF(0, 0, w, s));
        ring->setBounds(QRectF(0, 0, w, s));
        ring->colors = pulseGradientColors();
    }
}

void DrawingObjectPointer::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    path = QPainterPath();
    if (drawingTool()) {
        // Both paths are emptied on each pass with a tool, since an arrow's shadow would otherwise
        // stay in the main layer after a change to another kind.
        mainLayer()->path = QPainterPath();
        mainLayer()->opacity = alpha;
        baseLayer()->path = QPainterPath();
        const double lw = lineWidthInPoints();
        const QRectF bounds = rectBounds();
        const double w = std::abs(bounds.width());
        const double h = std::abs(bounds.height());
        // Only the kind shown is drawn: the arrow's shadow in the main layer would dim a hot zone or cross.
        switch (m_pointerType) {
        case DrawingObjectPointerType::arrow:
            drawArrow(w, h);
            break;
        case DrawingObjectPointerType::cross:
            drawCross(w, h, lw);
            break;
        case DrawingObjectPointerType::hotzone:
            drawHotZone(w, h, lw);
            break;
        }
    }
    if (isSelected)
        drawBoundingBox();
    refreshZoomsIfNeeded(propagate);
}

void DrawingObjectPointer::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    auto entry = [&](const char* keyPath, std::vector<QVariant> values) {
        auto animation = KeyframeAnimation::make(QLatin1String(keyPath), std::move(values), duration);
        animation->beginTime = begin;
        // Only for an export does the animation stay on its layer after it ends; otherwise it is
        // dropped and the layer's own values show again.
        animation->removedOnCompletion = !forExport;
        return animation;
    };
    switch (m_pointerType) {
    case DrawingObjectPointerType::hotzone:
        hotZoneBorderLayer()->addAnimation(entry("strokeEnd", { 0.0, 1.0 }), QStringLiteral("inAnimationEnd"));
        hotZoneLayer()->addAnimation(entry("opacity", { 0.0, 0.4, 1.0 }), QStringLiteral("inAnimation"));
        break;
    case DrawingObjectPointerType::arrow: {
        const auto tool = drawingTool();
        const double top = tool ? tool->layer()->frame().bottom() : 2000;
        const QPointF at = baseLayer()->position();
        // The start height is the tool layer's upper edge less the resting height: with the edge
        // at 1080 and the arrow at rest at 300, it falls from 780, gaining speed through easeIn.
        // Without a tool the edge is taken as 2000.
        auto fall = entry("position", { QPointF(at.x(), top - at.y()), at });
        fall->timingFunctions = { LayerTimingFunction(LayerTimingFunction::Name::easeIn) };
        baseLayer()->addAnimation(fall, QStringLiteral("inAnimation"));
        transformLayer()->addAnimation(entry("opacity", { 0.0, 0.4, 1.0 }), QStringLiteral("inAnimation"));
        break;
    }
    case DrawingObjectPointerType::cross:
        crossLayer()->addAnimation(entry("strokeEnd", { 0.0, 1.0 }), QStringLiteral("inAnimationEnd"));
        break;
    }
}

// Half the line width is added on each side first. A box of 0.1 by 0.1 at (0.4, 0.4) with a line
// width of 0.02 becomes 0.12 by 0.12 at (0.39, 0.39). An arrow then has its height doubled upward
// to 0.24, while the other kinds gain 0.01 more on each side, giving 0.14 by 0.14.
QRectF DrawingObjectPointer::drawingBounds() const
{
    const double grow = lineWidth() / 2;
    QRectF bounds = rect().adjusted(-grow, -grow, grow, grow);
    if (m_pointerType == DrawingObjectPointerType::arrow)
        bounds.setHeight(bounds.height() * 2);
    else
        bounds.adjust(-0.01, -0.01, 0.01, 0.01);
    return bounds;
}

// Only a change of size calls for a new bounce: the base layer's position is relative to
// internalLayer(), so a plain shift by dx and dy leaves its resting height as it was.
void DrawingObjectPointer::move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint)
{
    DrawingObjectShape::move(dx, dy, dw, dh, mousePoint);
    // A bouncing arrow bounces from its new place: the bounce is set up again.
    if (animate && m_pointerType == DrawingObjectPointerType::arrow && (dw != 0 || dh != 0))
        resetLayers();
    updateFrame();
}

QVariantMap DrawingObjectPointer::dictionary() const
{
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("pointerType"), rawValue(m_pointerType));
    return result;
}

// Anything but a pointer is refused before a value is copied. The layers are rebuilt only when the
// kind differs, as each kind nests different ones.
bool DrawingObjectPointer::copyValues(const DrawingObject& other)
{
    const auto* pointer = dynamic_cast<const DrawingObjectPointer*>(&other);
    if (!pointer || !DrawingObjectShape::copyValues(other))
        return false;
    if (m_pointerType != pointer->m_pointerType) {
        m_pointerType = pointer->m_pointerType;
        rebuildLayers();
    }
    return true;
}

// A kind cannot be blended, so the start object's kind is taken at once, whatever the fraction.
void DrawingObjectPointer::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShape::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectPointer*>(&from);
    if (a && m_pointerType != a->m_pointerType) {
        m_pointerType = a->m_pointerType;
        rebuildLayers();
    }
}

void DrawingObjectPointer::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Pointer;
    applyShapeToolDefaults(Keys::DrawingToolPointerAnimateV2, Keys::DrawingToolPointer3DV2);
    // Reads `threeD` as applyShapeToolDefaults() has just set it, so this line has to follow that
    // call.
    transformLayer()->transform = groundTilt(threeD ? 1.3 : 0);
}
