/*
 * Draws a circle crossed by two diameters with four tinted sectors as a small layer tree, and
 * keeps it in step with the stored colours, alphas and angle. The setters compare, store and call
 * updateLayers, which builds the tree when needed, recomputes the paths from the internal layer's
 * frame and writes them into the layers. The quarter layers hang in the main layer, that one in
 * the tilted transform layer, and that one in the internal layer. Tilt and glare are attached only
 * in setupLayers, so within this code a change to them shows after resetLayers and another update.
 */
#include "drawing/DrawingObjectQuadrant.h"

#include "drawing/DrawingObjectDictionary.h"
#include "drawing/LazyLayer.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <cmath>

namespace {

// Each quarter's apex sits half a line width off both diameters, on this side, and its arc starts here (degrees,
// counter-clockwise with y up); every arc spans 90°.
struct QuarterPlacement {
    double sx;
    double sy;
    double startAngle;
};
// Before the turn, quarters 1 to 4 run clockwise with y up: upper right, lower right, lower left,
// upper left. Quarter 2, for example, spans 270° to 360°.
constexpr QuarterPlacement quarterPlacements[4] = {
    { 1, 1, 0 },
    { 1, -1, 270 },
    { -1, -1, 180 },
    { -1, 1, 90 },
};

// Indexed from 0 while the public quarter numbers start at 1: quarter 3 sits at index 2 and is
// stored under "color3" and "color3alpha".
const char* const quarterColorKeys[4] = { "color1", "color2", "color3", "color4" };
const char* const quarterAlphaKeys[4] = { "color1alpha", "color2alpha", "color3alpha", "color4alpha" };

} // namespace

std::shared_ptr<DrawingObjectQuadrant> DrawingObjectQuadrant::make()
{
    std::shared_ptr<DrawingObjectQuadrant> quadrant(new DrawingObjectQuadrant);
    // Always on the ground, as the stored form reads it back.
    quadrant->threeD = true;
    return quadrant;
}

std::shared_ptr<DrawingObjectQuadrant> DrawingObjectQuadrant::make(const QColor& color, bool animate,
    const std::array<QColor, 4>& quarterColors, const std::array<double, 4>& quarterAlphas, const QRectF& rect,
    double alpha, double lineWidth, double threeDPerspective, double angle)
{
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<DrawingObjectQuadrant> quadrant(new DrawingObjectQuadrant);
    quadrant->assignShapeValues(color, rect, alpha, lineWidth, animate, true, threeDPerspective);
    quadrant->drawType = DrawingObjectDrawType::stroke;
    for (std::size_t k = 0; k < 4; ++k) {
        // A quarter needs a valid colour and an alpha that is neither 0 nor NaN; otherwise both
        // slots are cleared together. The members are written directly, not through
        // setQuarterColor, so filling them triggers no redraw.
        const bool shown = quarterColors[k].isValid() && quarterAlphas[k] != 0 && !std::isnan(quarterAlphas[k]);
        quadrant->m_colors[k] = shown ? withAlpha(quarterColors[k], 1) : QColor();
        quadrant->m_alphas[k] = shown ? quarterAlphas[k] : 0;
    }
    quadrant->m_angle = angle;
    quadrant->finishInitialization();
    return quadrant;
}

// The line width is required and its absence gives null. Everything else specific to this kind is
// optional: a missing angle becomes 0, and a quarter lacking its colour or its alpha is left
// empty, since one without the other is not used.
std::shared_ptr<DrawingObjectQuadrant> DrawingObjectQuadrant::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    if (!lineWidth)
        return nullptr;
    std::array<QColor, 4> colors;
    std::array<double, 4> alphas {};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto stored = Stored::readColor(dictionary.value(QLatin1String(quarterColorKeys[k])));
        const auto storedAlpha = Stored::readNumber(dictionary.value(QLatin1String(quarterAlphaKeys[k])));
        if (stored && storedAlpha) {
            colors[k] = *stored;
            alphas[k] = *storedAlpha;
        }
    }
    return make(common.color, common.animate, colors, alphas, common.rect, common.alpha, *lineWidth,
        common.threeDPerspective, Stored::numberOr(dictionary, "angle", 0));
}

// The setter can keep a valid colour with alpha 0, so the colour alone does not tell whether the
// quarter counts as filled.
bool DrawingObjectQuadrant::isQuarterShown(std::size_t index) const
{
    return m_colors[index].isValid() && m_alphas[index] != 0;
}

QColor DrawingObjectQuadrant::quarterColor(int k) const
{
    // k = 0 wraps round to a huge index, so at() throws std::out_of_range for it as for 5. It must
    // come before the unchecked access to m_alphas below.
    const auto index = static_cast<std::size_t>(k - 1);
    const QColor& tint = m_colors.at(index);
    if (!tint.isValid())
        return {};
    const double alpha = m_alphas[index];
    // Only the returned colour is limited: a stored alpha of 1.5 is drawn as 1 but stays 1.5 for
    // quarterAlpha and the dictionary.
    return withAlpha(tint, std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0);
}

void DrawingObjectQuadrant::setQuarterColor(int k, const QColor& color, std::optional<double> alpha)
{
    const auto index = static_cast<std::size_t>(k - 1);
    // Colour and alpha are split so that the alpha keeps full double precision. An invalid colour
    // forces alpha 0, whatever alpha was passed.
    const QColor opaque = color.isValid() ? withAlpha(color, 1) : QColor();
    const double nextAlpha = color.isValid() ? alpha.value_or(color.alphaF()) : 0;
    QColor& slot = m_colors.at(index);
    if ((!slot.isValid() && !opaque.isValid()) || (slot == opaque && m_alphas[index] == nextAlpha))
        return;
    slot = opaque;
    m_alphas[index] = nextAlpha;
    updateLayers(true);
}

void DrawingObjectQuadrant::setAngle(double degrees)
{
    if (m_angle == degrees)
        return;
    m_angle = degrees;
    updateLayers(true);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectQuadrant::mainLayer() const
{
    return lazyLayer(m_mainLayer);
}

const std::shared_ptr<Layer>& DrawingObjectQuadrant::transformLayer() const
{
    return lazyLayer(m_transformLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectQuadrant::colorLayer(int k) const
{
    return lazyLayer(m_colorLayers.at(static_cast<std::size_t>(k - 1)));
}

const std::shared_ptr<GradientLayer>& DrawingObjectQuadrant::animationLayer() const
{
    return lazyLayer(m_animationLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectQuadrant::animationMaskLayer() const
{
    return lazyLayer(m_animationMaskLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectQuadrant::allLayers()
{
    return { internalLayer(), mainLayer(), transformLayer(), animationLayer(), animationMaskLayer(), colorLayer(1),
        colorLayer(2), colorLayer(3), colorLayer(4) };
}

// The translations make the rotation run about the box's centre: a point is first moved by minus
// the centre, then rotated, then moved back. Outline and sectors both use it, so they stay aligned
// at any angle; a non-finite angle counts as 0.
QTransform DrawingObjectQuadrant::turn(const QSizeF& size) const
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(std::isfinite(m_angle) ? m_angle : 0);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

// The radius is half the width; the height only places the centre. The cross is added as two open
// subpaths, so stroking the one path draws circle and diameters together.
QPainterPath DrawingObjectQuadrant::outlinePath(const QSizeF& size) const
{
    const double w = size.width();
    const QPointF c(w / 2, size.height() / 2);
    QPainterPath outline;
    outline.addEllipse(c, w / 2, w / 2);
    outline.moveTo(c.x(), c.y() + w / 2);
    outline.lineTo(c.x(), c.y() - w / 2);
    outline.moveTo(c.x() - w / 2, c.y());
    outline.lineTo(c.x() + w / 2, c.y());
    // Not closed: turning back along the diameter would end it in a mitred spike.
    return turn(size).map(outline);
}

QPainterPath DrawingObjectQuadrant::quarterPath(int k, const QSizeF& size, double lineWidth) const
{
    const QuarterPlacement& placement = quarterPlacements[k - 1];
    const double w = size.width();
    // Keeps the tint off the strokes. With a 100 by 100 box and line width 4, quarter 1 has its
    // apex at (52, 52) and radius 46, so its arc starts at x = 98, the inner edge of a circle
    // stroke centred on radius 50.
    const QPointF apex(w / 2 + placement.sx * lineWidth / 2, size.height() / 2 + placement.sy * lineWidth / 2);
    const double radius = w / 2 - lineWidth;
    QPainterPath sector;
    sector.moveTo(apex);
    // Qt's angles turn the other way in a y-up space: both are negated.
    sector.arcTo(QRectF(apex.x() - radius, apex.y() - radius, 2 * radius, 2 * radius), -placement.startAngle, -90);
    sector.closeSubpath();
    return turn(size).map(sector);
}

void DrawingObjectQuadrant::setupLayers()
{
    if (layersAreDormant())
        return;
    // The quarters are sublayers of the main layer, so they share its place in the tree and the
    // transform layer's tilt.
    for (int k = 1; k <= 4; ++k)
        mainLayer()->addSublayer(colorLayer(k));
    transformLayer()->addSublayer(mainLayer());
    internalLayer()->addSublayer(transformLayer());
    transformLayer()->transform = groundTilt(threeDPerspective());
    if (animate)
        setupGlare(*transformLayer(), animationLayer());
    didSetupLayers = true;
}

void DrawingObjectQuadrant::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    // The members are passed as they are, not through the accessors, so that a reset does not
    // create layers just to empty them. The colour layers need no entry: nothing is put inside
    // them here, and emptying the main layer detaches them.
    removeSublayersOfMade({ m_transformLayer.get(), madeInternalLayer(), m_mainLayer.get(), m_animationLayer.get() });
    removeAnimationsOfMade({ m_animationLayer.get() });
}

void DrawingObjectQuadrant::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    // After a reset this rebuilds the tree, so the assignments below reach layers that are
    // attached.
    if (!didSetupLayers)
        setupLayers();
    const QRectF frame = internalLayer()->frame();
    // A frame dragged past its origin can have negative sides; the path geometry needs positive
    // ones.
    const QSizeF size(std::abs(frame.width()), std::abs(frame.height()));
    const double lw = drawingTool() ? lineWidthInPoints() : 1;
    transformLayer()->setFrame(QRectF(QPointF(0, 0), size));
    // Must precede updateGlare, which works from the shape's own path.
    path = outlinePath(size);
    for (int k = 1; k <= 4; ++k) {
        const auto& quarter = colorLayer(k);
        const QColor tint = quarterColor(k);
        if (tint.isValid()) {
            quarter->path = quarterPath(k, size, lw);
            quarter->fillColor = tint;
            quarter->opacity = alpha * 0.7;
        } else {
            // The layers are reused between updates, so an emptied quarter has to lose its earlier
            // path and tint explicitly.
            quarter->path = QPainterPath();
            quarter->fillColor = QColor();
            quarter->opacity = 0;
        }
    }
    const auto& main = mainLayer();
    main->path = path;
    main->opacity = alpha;
    main->strokeColor = color;
    main->fillColor = QColor();
    main->lineWidth = lw;
    if (animate) {
        // The glare runs over the disc: the outline's path filled.
        updateGlare(*animationLayer(), animationMaskLayer());
    }
    if (isSelected)
        drawBoundingBox();
    refreshZoomsIfNeeded(propagate);
}

void DrawingObjectQuadrant::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    const QString key = QStringLiteral("inAnimation");
    // The outline is drawn along its path over the whole duration while the quarters appear on top
    // of it.
    auto outline = KeyframeAnimation::make(QStringLiteral("strokeEnd"), { 0.0, 1.0 }, duration);
    outline->beginTime = begin;
    outline->removedOnCompletion = !forExport;
    mainLayer()->addAnimation(outline, key);
    for (int k = 1; k <= 4; ++k) {
        // Ends at the opacity updateLayers gives a filled quarter, so nothing jumps when the
        // animation is removed. The two must change together.
        auto fade = KeyframeAnimation::make(QStringLiteral("opacity"), { 0.0, 0.0, alpha * 0.7 }, duration);
        // Quarter k stays transparent for the first 0.2 * k of the duration, then rises until the
        // end: over 1 s, quarter 1 starts at 0.2 s and quarter 4 at 0.8 s, and all finish
        // together.
        fade->keyTimes = { 0, 0.2 * k, 1 };
        fade->beginTime = begin;
        fade->removedOnCompletion = !forExport;
        colorLayer(k)->addAnimation(fade, key);
    }
}

QVariantMap DrawingObjectQuadrant::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result = DrawingObjectShapeFillStroke::dictionary();
    for (std::size_t k = 0; k < 4; ++k) {
        // Leaving out both keys is how an empty quarter is stored; fromDictionary reads the gap
        // back as no colour.
        if (!isQuarterShown(k))
            continue;
        result.insert(QLatin1String(quarterColorKeys[k]), Stored::colorText(m_colors[k]));
        result.insert(QLatin1String(quarterAlphaKeys[k]), Stored::number(m_alphas[k]));
    }
    result.insert(QStringLiteral("angle"), Stored::number(m_angle));
    return result;
}

bool DrawingObjectQuadrant::copyValues(const DrawingObject& other)
{
    const auto* quadrant = dynamic_cast<const DrawingObjectQuadrant*>(&other);
    // The type check comes first, so an object of another kind changes nothing. The call names
    // DrawingObjectShape, bypassing the direct base class; the draw type is therefore copied
    // below.
    if (!quadrant || !DrawingObjectShape::copyValues(other))
        return false;
    if (drawType != quadrant->drawType) {
        drawType = quadrant->drawType;
        rebuildLayers();
    }
    for (int k = 1; k <= 4; ++k) {
        const auto index = static_cast<std::size_t>(k - 1);
        if (quadrant->isQuarterShown(index))
            setQuarterColor(k, quadrant->m_colors[index], quadrant->m_alphas[index]);
        else
            setQuarterColor(k, QColor());
    }
    setAngle(quadrant->m_angle);
    return true;
}

void DrawingObjectQuadrant::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const auto* a = dynamic_cast<const DrawingObjectQuadrant*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectQuadrant*>(&to);
    if (!a || !b)
        return;
    for (int k = 1; k <= 4; ++k) {
        const QColor start = a->quarterColor(k);
        // The start decides: a quarter empty in `from` stays empty for the whole run, even when
        // `to` has a colour there.
        if (!start.isValid()) {
            setQuarterColor(k, QColor());
            continue;
        }
        // Towards no colour: the quarter fades out.
        const QColor end = b->quarterColor(k).isValid() ? b->quarterColor(k) : withAlpha(start, 0);
        const double mixedAlpha = interpolateValue(start.alphaF(), end.alphaF(), fraction);
        // At alpha 0 the slot is emptied rather than keeping an invisible colour.
        if (mixedAlpha == 0)
            setQuarterColor(k, QColor());
        else
            setQuarterColor(k, blended(start, end, fraction), mixedAlpha);
    }
    const double turned = interpolateAngle(a->m_angle, b->m_angle, fraction);
    if (turned != m_angle)
        setAngle(turned);
    DrawingObjectShapeFillStroke::interpolate(from, to, fraction);
}

void DrawingObjectQuadrant::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Quadrant;
    // No preference key is given for 3D, because this kind is always on the ground.
    applyShapeToolDefaults(Keys::DrawingToolQuadrantAnimate, nullptr);
    const char* const colorKeys[4] = { Keys::DrawingToolQuadrantColor1, Keys::DrawingToolQuadrantColor2,
        Keys::DrawingToolQuadrantColor3, Keys::DrawingToolQuadrantColor4 };
    for (int k = 1; k <= 4; ++k) {
        const QVariant stored = Preferences::get(QLatin1String(colorKeys[k - 1]), QVariant());
        // No separate alpha is passed, so the preference colour's own alpha becomes the quarter's.
        // A missing value or one of another type empties the quarter.
        setQuarterColor(k, stored.metaType().id() == QMetaType::QColor ? stored.value<QColor>() : QColor());
    }
    const QVariant storedAngle = Preferences::get(QLatin1String(Keys::DrawingToolQuadrantAngle), QVariant());
    bool isNumber = false;
    const float turned = storedAngle.toFloat(&isNumber);
    // toFloat also parses text such as "45", so strings are ruled out by type; they and missing
    // values give angle 0.
    setAngle(isNumber && storedAngle.metaType().id() != QMetaType::QString ? turned : 0);
}
