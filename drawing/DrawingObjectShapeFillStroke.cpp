/*
 * Turns the draw type into fill and stroke colours and supplies the glare, the hatching and the
 * entry animation to subclasses, which pass in their own layers. The setup methods attach a layer
 * to a container once; the update methods then refresh its path, mask, colours and opacity at a
 * redraw. Both effects are cut to the shape by a mask that carries the same path. A new draw type
 * needs a rebuild, since it can change which layers belong in the tree.
 */
#include "drawing/DrawingObjectShapeFillStroke.h"

#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"

#include <cmath>
#include <limits>

QColor DrawingObjectShapeFillStroke::fillColor() const
{
    // An invalid QColor stands for no fill.
    return drawType == DrawingObjectDrawType::filled ? color : QColor();
}

QColor DrawingObjectShapeFillStroke::strokeColor() const
{
    switch (drawType) {
    case DrawingObjectDrawType::stroke:
    case DrawingObjectDrawType::crossHatched:
        return color;
    case DrawingObjectDrawType::filled:
    case DrawingObjectDrawType::inverted:
        break;
    }
    return {};
}

QVariantMap DrawingObjectShapeFillStroke::dictionary() const
{
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("drawType"), rawValue(drawType));
    return result;
}

bool DrawingObjectShapeFillStroke::copyValues(const DrawingObject& other)
{
    const auto* shape = dynamic_cast<const DrawingObjectShapeFillStroke*>(&other);
    if (!shape || !DrawingObjectShape::copyValues(other))
        return false;
    // The draw type is compared after the base has copied its fields, so a rebuild here already
    // uses the new width and flags.
    if (drawType != shape->drawType) {
        drawType = shape->drawType;
        rebuildLayers();
    }
    return true;
}

void DrawingObjectShapeFillStroke::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShape::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectShapeFillStroke*>(&from);
    // A draw type cannot be blended, so the start state's type holds for the whole interpolation.
    if (a && drawType != a->drawType) {
        drawType = a->drawType;
        rebuildLayers();
    }
}

std::shared_ptr<BasicAnimation> DrawingObjectShapeFillStroke::makeGlareAnimation(
    const QString& keyPath, LayerTimingFunction::Name timing)
{
    auto animation = BasicAnimation::make(keyPath, QPointF(0, 0), QPointF(0, 1), 4 * drawingTimeScale);
    // The largest float serves as an endless repeat count.
    animation->repeatCount = std::numeric_limits<float>::max();
    animation->timingFunction = LayerTimingFunction(timing);
    animation->removedOnCompletion = false;
    animation->beginTime = currentMediaTime();
    return animation;
}

void DrawingObjectShapeFillStroke::makeGlareAnimations()
{
    // The names cross over: the "start" animation moves the gradient's endPoint and the "end"
    // animation its startPoint, and setupGlare adds them under those key paths. With ease-out on
    // endPoint and ease-in on startPoint, the end runs ahead, so the band opens during a pass and
    // closes again when both arrive.
    m_glareStartAnimation = makeGlareAnimation(QStringLiteral("endPoint"), LayerTimingFunction::Name::easeOut);
    m_glareEndAnimation = makeGlareAnimation(QStringLiteral("startPoint"), LayerTimingFunction::Name::easeIn);
}

std::vector<QColor> DrawingObjectShapeFillStroke::glareColors() const
{
    const bool dark = brightness(color) < 0.5;
    const auto variant = [&](double amount) { return dark ? lighter(color, amount) : darker(color, amount); };
    return { withAlpha(variant(0.3), 0.2), variant(0.6), withAlpha(variant(0.3), 0.2) };
}

QPainterPath DrawingObjectShapeFillStroke::hatchPath() const
{
    const QRectF bounds = path.boundingRect();
    const double width = bounds.width();
    constexpr double slope = -0.14550003380861354;
    // The horizontal run that goes with the slope, about 6.8 times the width: a shape 100 points
    // wide gives a line from (left, 1000) to about (left + 680, -1000). A width of 0 gives a
    // vertical line, and a result that is not finite counts as 0.
    const double run = std::sqrt(std::pow(width / slope, 2) - width * width);
    QPainterPath result;
    result.moveTo(bounds.left(), 1000);
    result.lineTo(bounds.left() + (std::isfinite(run) ? run : 0), -1000);
    return result;
}

void DrawingObjectShapeFillStroke::setupGlare(Layer& container, const std::shared_ptr<GradientLayer>& glare)
{
    // The animations are made at the first setup and used again after a reset, so they keep their
    // first begin time.
    if (!m_glareStartAnimation)
        makeGlareAnimations();
    glare->startPoint = QPointF(0, 0);
    glare->endPoint = QPointF(0, 1);
    glare->addAnimation(m_glareEndAnimation, QStringLiteral("startPoint"));
    glare->addAnimation(m_glareStartAnimation, QStringLiteral("endPoint"));
    container.addSublayer(glare);
}

void DrawingObjectShapeFillStroke::updateGlare(GradientLayer& glare, const std::shared_ptr<ShapeLayer>& glareMask) const
{
    // The mask limits the gradient to the inside of the path, whatever the draw type paints there.
    glareMask->path = path;
    glareMask->fillColor = Qt::black;
    glare.mask = glareMask;
    glare.colors = glareColors();
    const QRectF bounds = path.boundingRect();
    // The bounds begin at the path's own origin, because the mask's path is given in those
    // coordinates.
    glare.setBounds(bounds);
    glare.setFrame(bounds);
    glare.opacity = alpha * 0.3;
}

void DrawingObjectShapeFillStroke::setupHatching(Layer& container, const std::shared_ptr<ShapeLayer>& hatch)
{
    // The dashes are measured from the canvas width, so without a tool the hatch is not attached.
    if (!drawingTool())
        return;
    const double width = canvasWidth();
    // On a canvas 1000 points wide a stripe is 5 points and the gap 10. The pattern is set here
    // and not in updateHatching, so it keeps the canvas width of the last setup.
    hatch->lineDashPattern = { width * 0.005, width * 0.01 };
    container.addSublayer(hatch);
}

void DrawingObjectShapeFillStroke::updateHatching(ShapeLayer& hatch, const std::shared_ptr<ShapeLayer>& hatchMask) const
{
    hatchMask->fillColor = Qt::black;
    hatchMask->path = path;
    hatch.mask = hatchMask;
    hatch.path = hatchPath();
    const QRectF bounds = path.boundingRect();
    // The stroke is far wider than the shape, so each dash becomes a stripe right across it: a 100
    // by 60 shape gets a stroke 1000 points wide. The mask trims what lies outside.
    hatch.lineWidth = 10 * std::max(bounds.width(), bounds.height());
    hatch.strokeColor = color;
    hatch.fillColor = QColor();
    hatch.opacity = alpha * 0.4;
}

void DrawingObjectShapeFillStroke::addFillStrokeInAnimation(
    ShapeLayer& drawingLayer, Layer* hatchLayer, bool forExport) const
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    auto entry = [&](const char* keyPath, std::vector<QVariant> values) {
        auto animation = KeyframeAnimation::make(QLatin1String(keyPath), std::move(values), duration);
        animation->beginTime = begin;
        // For an export the animation stays on the layer after its end.
        animation->removedOnCompletion = !forExport;
        return animation;
    };
    const QString key = QStringLiteral("inAnimation");
    switch (drawType) {
    case DrawingObjectDrawType::filled:
        // The fade ends at alpha, the opacity the drawn layer keeps afterwards, so nothing jumps
        // when the animation ends.
        drawingLayer.addAnimation(entry("opacity", { 0.0, alpha }), key);
        break;
    case DrawingObjectDrawType::crossHatched:
        if (hatchLayer) {
            // The end value must match the opacity set in updateHatching: with an alpha of 0.5
            // both are 0.2.
            auto hatching = entry("opacity", { 0.0, alpha * 0.4 });
            hatching->timingFunctions = { LayerTimingFunction(LayerTimingFunction::Name::easeIn) };
            hatchLayer->addAnimation(hatching, key);
        }
        // A cross-hatched shape has an outline as well, so it goes on to the stroke's entry.
        [[fallthrough]];
    case DrawingObjectDrawType::stroke:
        drawingLayer.addAnimation(entry("strokeEnd", { 0.0, 1.0 }), key);
        break;
    case DrawingObjectDrawType::inverted:
        break;
    }
}
