/*
 * Draws a spotlight on the ground: a gradient ring with an optional disc, caption and moving
 * glints, plus an optional beam, pillar and flag. These hang from four top-level layers, so that
 * the beam and flag can have their own stacking height. setupLayers attaches the parts the
 * settings ask for, and updateLayers gives them their geometry at each redraw. A setting that adds
 * or removes a part rebuilds the tree; angles just redraw, and text size and font set the frame
 * again first. Readers fill the fields directly and end the initialization last.
 */
#include "drawing/DrawingObjectSpotlight.h"

#include "drawing/CenteredTextLayer.h"
#include "drawing/DrawingLoopAnimation.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QScopeGuard>

#include <cmath>
#include <numbers>
#include <tuple>

namespace {

bool isFiniteNumber(double value)
{
    return std::isfinite(value);
}

} // namespace

DrawingObjectSpotlight::DrawingObjectSpotlight()
{
    // Always laid on the ground, and stored so.
    threeD = true;
    // About 74 degrees, which flattens the ring to roughly 27 percent of its height. During
    // construction the call goes to this class's own setter.
    setThreeDPerspective(1.3);
}

void DrawingObjectSpotlight::makeAnimations()
{
    // Made for the first animated setup: most spotlights read with a project (a keyframe each) are never shown.
    if (m_rotationAnimation)
        return;
    // From π/2 to 5π/2 is exactly one turn, so the loop starts again without a jump. This pointer
    // also tells the guard above that the other animations exist.
    m_rotationAnimation = makeDrawingLoopAnimation(
        "transform.rotation", std::numbers::pi / 2, 5 * std::numbers::pi / 2, 2, LayerTimingFunction::Name::linear);
    m_rotationAnimation2 = makeDrawingLoopAnimation("transform.rotation", std::numbers::pi / 2,
        5 * std::numbers::pi / 2, 2, LayerTimingFunction::Name::easeInEaseOut);
    // The dash's end eases out while its start eases in and out, so the end leads and the dash has
    // length between the two.
    m_flagPostAnimation1
        = makeDrawingLoopAnimation("strokeStart", 0.0, 1.0, 2, LayerTimingFunction::Name::easeInEaseOut);
    m_flagPostAnimation2 = makeDrawingLoopAnimation("strokeEnd", 0.0, 1.0, 2, LayerTimingFunction::Name::easeOut);
    m_pillarAnimation = makeDrawingLoopAnimation("opacity", 1.0, 0.7, 0.5, LayerTimingFunction::Name::easeInEaseOut);
    // Both parts of the dash get the same offset; a difference would change its length and put its
    // ends out of step.
    m_flagPostAnimation1->timeOffset = drawingTimeScale;
    m_flagPostAnimation2->timeOffset = drawingTimeScale;
    // The pillar fades from 1 to 0.7 and back, so its loop has no jump either.
    m_pillarAnimation->autoreverses = true;
}

std::shared_ptr<DrawingObjectSpotlight> DrawingObjectSpotlight::make()
{
    // The object is returned still initializing, so the caller has to finish the initialization
    // after setting it up.
    return std::shared_ptr<DrawingObjectSpotlight>(new DrawingObjectSpotlight);
}

std::shared_ptr<DrawingObjectSpotlight> DrawingObjectSpotlight::make(const Values& values)
{
    std::shared_ptr<DrawingObjectSpotlight> spotlight(new DrawingObjectSpotlight);
    // The fields are written directly and not through the rebuilding setters, since no layer is
    // needed yet. finishInitialization comes last, when the object is complete.
    spotlight->setRect(values.rect);
    spotlight->color = values.color;
    spotlight->alpha = values.alpha;
    spotlight->m_startAngle = values.startAngle;
    spotlight->m_endAngle = values.endAngle;
    spotlight->m_beam = values.beam;
    spotlight->animate = values.animate;
    spotlight->m_fill = values.fill;
    spotlight->m_flag = values.flag;
    spotlight->m_flagInfo = values.flagInfo;
    spotlight->m_fontFamilyName = values.fontFamilyName;
    spotlight->m_textSize = values.textSize;
    spotlight->m_pillar = values.pillar;
    spotlight->setThreeDPerspective(values.threeDPerspective);
    spotlight->m_text = values.text;
    spotlight->finishInitialization();
    return spotlight;
}

std::shared_ptr<DrawingObjectSpotlight> DrawingObjectSpotlight::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto startAngle = Stored::readNumber(dictionary.value(QStringLiteral("startAngle")));
    const auto endAngle = Stored::readNumber(dictionary.value(QStringLiteral("endAngle")));
    // Both angles are required; everything else read here has a default.
    if (!startAngle || !endAngle)
        return nullptr;
    Values values;
    values.color = common.color;
    values.rect = common.rect;
    values.alpha = common.alpha;
    values.startAngle = *startAngle;
    values.endAngle = *endAngle;
    values.beam = Stored::boolOr(dictionary, "beam", true);
    values.pillar = Stored::boolOr(dictionary, "pillar", false);
    values.fill = Stored::boolOr(dictionary, "fill", true);
    values.animate = common.animate;
    values.threeDPerspective = common.threeDPerspective;
    values.textSize = Stored::numberOr(dictionary, "textSize", 1);
    values.fontFamilyName
        = Stored::readText(dictionary.value(QStringLiteral("font"))).value_or(QStringLiteral("Verdana"));
    values.text = Stored::readText(dictionary.value(QStringLiteral("text"))).value_or(QString());
    const QVariant info = dictionary.value(QStringLiteral("flagInfo"));
    // A missing or wrongly typed entry leaves flagInfo unset, which is kept apart from an empty
    // list.
    if (info.metaType().id() == QMetaType::QVariantList || info.metaType().id() == QMetaType::QStringList) {
        QStringList lines;
        // A line that cannot be read becomes an empty string instead of being dropped, so the
        // lines after it keep their index and with it their text layer.
        for (const QVariant& line : info.toList())
            lines.append(Stored::readText(line).value_or(QString()));
        values.flagInfo = lines;
    }
    // A stored flag without any lines is read as no flag.
    values.flag = Stored::boolOr(dictionary, "flag", false) && values.flagInfo && !values.flagInfo->isEmpty();
    return make(values);
}

// --- settings

void DrawingObjectSpotlight::setBeam(bool on)
{
    // The beam is attached at setup, so switching it means a rebuild. The comparison matters here
    // and in the setters below: interpolate calls them at each step, and equal values must not
    // rebuild the tree.
    if (m_beam != on) {
        m_beam = on;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setPillar(bool on)
{
    if (m_pillar != on) {
        m_pillar = on;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setFill(bool on)
{
    if (m_fill != on) {
        m_fill = on;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setFlag(bool on)
{
    if (m_flag != on) {
        m_flag = on;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setFlagInfo(const std::optional<QStringList>& info)
{
    // An unset list and an empty one count as different, though both show no lines.
    if (m_flagInfo != info) {
        m_flagInfo = info;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setAnimate(bool on)
{
    if (animate != on) {
        animate = on;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setText(const QString& text)
{
    if (m_text != text) {
        m_text = text;
        rebuildLayers();
    }
}

void DrawingObjectSpotlight::setAngles(double start, double end)
{
    // The angles change the geometry and not the set of layers, so a plain redraw is enough.
    if (m_startAngle == start && m_endAngle == end)
        return;
    m_startAngle = start;
    m_endAngle = end;
    updateLayers(true);
}

void DrawingObjectSpotlight::setTextSize(double size)
{
    if (m_textSize == size)
        return;
    m_textSize = size;
    refitFrame();
}

void DrawingObjectSpotlight::setFontFamilyName(const QString& name)
{
    if (m_fontFamilyName == name)
        return;
    m_fontFamilyName = name;
    refitFrame();
}

// Sets the layers' frame again from the stored rect, then redraws without passing the change on to
// the zooms. Text size and font come through here, as does copyValues.
void DrawingObjectSpotlight::refitFrame()
{
    if (const auto tool = drawingTool()) {
        const QRectF r = rect();
        const double w = tool->canvasWidth();
        const double h = tool->canvasHeight();
        // The rect is in fractions of the canvas: (0.25, 0.5, 0.1, 0.1) on a 1000 by 500 canvas
        // becomes (250, 250, 100, 50) in points.
        setLayersFrame(QRectF(r.x() * w, r.y() * h, r.width() * w, r.height() * h));
    }
    updateLayers(false);
}

void DrawingObjectSpotlight::setThreeDPerspective(double value)
{
    // Compared before the base stores the new value, since afterwards the two would be equal.
    const bool changed = value != threeDPerspective();
    DrawingObjectShape::setThreeDPerspective(value);
    // The tilt is put on the transform layer in setupLayers, so a redraw alone would keep the old
    // angle.
    if (changed && !isInitializing)
        rebuildLayers();
}

std::vector<std::pair<int, QString>> DrawingObjectSpotlight::shownFlagLines() const
{
    std::vector<std::pair<int, QString>> lines;
    if (!m_flag || !m_flagInfo)
        return lines;
    // At most the first three entries are looked at, and blank ones are skipped with their index
    // kept: "A", "", "C", "D" gives (0, "A") and (2, "C"). The index picks the text layer, so "C"
    // stays in the third place.
    for (int index = 0; index < std::min<qsizetype>(3, m_flagInfo->size()); ++index) {
        if (!m_flagInfo->at(index).isEmpty())
            lines.emplace_back(index, m_flagInfo->at(index));
    }
    return lines;
}

// --- layers

const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::subLayer() const
{
    return lazyLayer(m_subLayer);
}
const std::shared_ptr<Layer>& DrawingObjectSpotlight::extraLayer() const
{
    return lazyLayer(m_extraLayer);
}
const std::shared_ptr<Layer>& DrawingObjectSpotlight::extraLayerBeam() const
{
    return lazyLayer(m_extraLayerBeam);
}
const std::shared_ptr<Layer>& DrawingObjectSpotlight::transformLayer() const
{
    return lazyLayer(m_transformLayer);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::mainGradientLayer() const
{
    return lazyLayer(m_mainGradientLayer);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::fillGradientLayer() const
{
    return lazyLayer(m_fillGradientLayer);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::arcLayer1() const
{
    return lazyLayer(m_arcLayer1);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::arcLayer2() const
{
    return lazyLayer(m_arcLayer2);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::animationLayer1() const
{
    return lazyLayer(m_animationLayer1);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::animationLayer2() const
{
    return lazyLayer(m_animationLayer2);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::beamGradientLayer() const
{
    return lazyLayer(m_beamGradientLayer);
}
const std::shared_ptr<Layer>& DrawingObjectSpotlight::flagLayer() const
{
    return lazyLayer(m_flagLayer);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::flagPostAnimateLayer() const
{
    return lazyLayer(m_flagPostAnimateLayer);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::flagPostLayer() const
{
    return lazyLayer(m_flagPostLayer);
}
const std::shared_ptr<TextLayer>& DrawingObjectSpotlight::flagTextLayer(int index) const
{
    // An index outside 0 to 2 is moved to the nearest valid one, so the array is never read past
    // its end.
    auto& layer = m_flagTextLayers[std::clamp(index, 0, 2)];
    if (!layer) {
        layer = TextLayer::make();
        layer->speed = drawingTimeScale;
    }
    return layer;
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::tmpLayer() const
{
    return lazyLayer(m_tmpLayer);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::subLayerFill() const
{
    return lazyLayer(m_subLayerFill);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::beamLayer() const
{
    return lazyLayer(m_beamLayer);
}
const std::shared_ptr<GradientLayer>& DrawingObjectSpotlight::pillarLayer() const
{
    return lazyLayer(m_pillarLayer);
}
const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlight::pillarMaskLayer() const
{
    return lazyLayer(m_pillarMaskLayer);
}
const std::shared_ptr<CenteredTextLayer>& DrawingObjectSpotlight::textLayer() const
{
    return lazyLayer(m_textLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectSpotlight::ownLayers() const
{
    // placeLayers reaches the beam as entry 2 and the flag as entry 3, so this order must change
    // together with it.
    return { internalLayer(), extraLayer(), extraLayerBeam(), flagLayer() };
}

void DrawingObjectSpotlight::placeLayers(std::vector<std::shared_ptr<Layer>>& layers) const
{
    // The beam falls from above everything; the flag stands above the players unless the spotlight is kept under.
    layers[2]->zPosition = 105;
    layers[3]->zPosition = sortingOrderPrefered() == DrawingObjectSortingOrder::preferUnder ? 99 : 101;
}

std::vector<std::shared_ptr<Layer>> DrawingObjectSpotlight::allLayers()
{
    // The accessors make each layer that does not exist yet, so the call builds even parts that
    // are switched off.
    return { internalLayer(), subLayer(), subLayerFill(), extraLayer(), beamLayer(), transformLayer(),
        mainGradientLayer(), fillGradientLayer(), arcLayer1(), animationLayer1(), arcLayer2(), animationLayer2(),
        beamGradientLayer(), flagLayer(), flagPostAnimateLayer(), flagPostLayer(), flagTextLayer(0), flagTextLayer(1),
        flagTextLayer(2), pillarLayer(), pillarMaskLayer(), extraLayerBeam(), textLayer() };
}

std::vector<QColor> DrawingObjectSpotlight::beamGradientColors() const
{
    // Three colours, one for each of the three stops setupLayers gives the beam's gradient.
    return { color, withAlpha(color, 0.4 * alpha), QColor(Qt::transparent) };
}

QColor DrawingObjectSpotlight::contrastColor() const
{
    return brightness(color) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

double DrawingObjectSpotlight::middleTextSize() const
{
    const QRectF bounds = rectBounds();
    // At least 1, so an empty caption does not divide by zero.
    const double characters = std::max<qsizetype>(1, m_text.size());
    // The same rule as for the captions of ovals and rectangles: a 200 by 100 box with 2
    // characters gives 160 × 80 / 2 = 6400, so a size of 80.
    return std::sqrt(0.8 * std::abs(bounds.width()) * 0.8 * std::abs(bounds.height()) / characters);
}

void DrawingObjectSpotlight::setupLayers()
{
    if (layersAreDormant())
        return;
    // The animations must exist before the parts below add them; each use of them is under the
    // same animate flag.
    if (animate)
        makeAnimations();
    // Ring, disc, caption and glints go into this tilted layer. The pillar is added to the extra
    // layer beside it, and beam and flag have their own top-level layers, so those parts stay
    // upright.
    transformLayer()->transform = groundTilt(threeDPerspective());
    extraLayer()->addSublayer(transformLayer());
    subLayer()->lineCap = Qt::RoundCap;
    subLayer()->fillColor = QColor(Qt::transparent);
    const auto& ring = mainGradientLayer();
    // The ring is a gradient seen through the stroke of subLayer: the mask gives the shape and the
    // gradient the colour.
    ring->mask = subLayer();
    ring->startPoint = QPointF(0, 0.9);
    ring->endPoint = QPointF(0, 0);
    ring->locations = { 0.05, 0.25 };
    transformLayer()->addSublayer(ring);
    if (m_fill) {
        const auto& disc = fillGradientLayer();
        disc->startPoint = QPointF(0, 1);
        disc->endPoint = QPointF(0, 0);
        disc->locations = { 0.05, 0.25 };
        transformLayer()->addSublayer(disc);
    }
    // Attached after the disc, so the caption lies above the fill, and before the glints, which
    // pass over it.
    if (!m_text.isEmpty())
        transformLayer()->addSublayer(textLayer());
    if (animate) {
        const std::pair<GradientLayer*, ShapeLayer*> glints[]
            = { { animationLayer1().get(), arcLayer1().get() }, { animationLayer2().get(), arcLayer2().get() } };
        // Each glint is a gradient masked by an arc. The two gradients start at different heights,
        // 0.9 and 0.8, so their shading differs.
        for (const auto& [glint, arc] : glints) {
            glint->startPoint = QPointF(0, arc == arcLayer1().get() ? 0.9 : 0.8);
            glint->endPoint = QPointF(0, 0);
            glint->locations = { 0.05, 0.5 };
            arc->lineCap = Qt::RoundCap;
            arc->fillColor = QColor(Qt::transparent);
        }
        // The rotation is on the masks and not on the gradients, so the bright part stays in place
        // while the arc runs through it. One arc turns evenly and the other eases, so they drift
        // apart and meet again once a turn.
        arcLayer1()->addAnimation(m_rotationAnimation, QStringLiteral("transform.rotation"));
        arcLayer2()->addAnimation(m_rotationAnimation2, QStringLiteral("transform.rotation"));
        animationLayer1()->mask = arcLayer1();
        animationLayer2()->mask = arcLayer2();
        transformLayer()->addSublayer(animationLayer1());
        transformLayer()->addSublayer(animationLayer2());
    }
    if (m_beam) {
        const auto& beam = beamGradientLayer();
        // The gradient runs along the vertical axis, and its stops at 0.7, 0.8 and 0.9 put the
        // whole fade near its end.
        beam->startPoint = QPointF(0, 1);
        beam->endPoint = QPointF(0, 0);
        beam->locations = { 0.7, 0.8, 0.9 };
        extraLayerBeam()->addSublayer(beam);
    }
    if (m_pillar) {
        const auto& mask = pillarMaskLayer();
        mask->fillRule = ShapeLayer::FillRule::evenOdd;
        mask->lineCap = Qt::RoundCap;
        mask->fillColor = Qt::black;
        const auto& pillar = pillarLayer();
        pillar->startPoint = QPointF(0.5, 0.5);
        pillar->endPoint = QPointF(2, 1);
        pillar->locations = { 0, 0.5, 0.9 };
        // The pulse is added just for an animated spotlight; resetLayers takes it off again along
        // with the rotations and the dash.
        if (animate)
            pillar->addAnimation(m_pillarAnimation, QStringLiteral("opacity"));
        extraLayer()->addSublayer(pillar);
    }
    const auto lines = shownFlagLines();
    // Without a line to show there is no post either, even when the flag is switched on.
    if (!lines.empty()) {
        flagPostLayer()->lineCap = Qt::RoundCap;
        flagLayer()->addSublayer(flagPostLayer());
        if (animate) {
            // The moving dash is attached after the post and so runs on top of it. Its own stroke
            // values, the first tenth of the post, are replaced by the two animations while they
            // run.
            const auto& dash = flagPostAnimateLayer();
            dash->lineCap = Qt::RoundCap;
            dash->strokeStart = 0;
            dash->strokeEnd = 0.1;
            dash->addAnimation(m_flagPostAnimation1, QStringLiteral("strokeStart"));
            dash->addAnimation(m_flagPostAnimation2, QStringLiteral("strokeEnd"));
            flagLayer()->addSublayer(dash);
        }
        for (const auto& line : lines)
            flagLayer()->addSublayer(flagTextLayer(line.first));
    }
    didSetupLayers = true;
}

void DrawingObjectSpotlight::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    // Raw members again, so a reset does not make layers just to empty them. The flag layer is
    // emptied too, which removes text layers for lines that are no longer shown.
    removeSublayersOfMade({ m_transformLayer.get(), m_flagLayer.get(), m_extraLayer.get(), m_extraLayerBeam.get(),
        madeInternalLayer() });
    // These four are the layers setupLayers may animate; it adds their animations afresh.
    removeAnimationsOfMade(
        { m_flagPostAnimateLayer.get(), m_arcLayer1.get(), m_arcLayer2.get(), m_pillarLayer.get() });
}

void DrawingObjectSpotlight::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    // The path starts empty, so nothing of the last redraw remains when the base update below
    // copies it into the internal layer.
    path = QPainterPath();
    const QRectF bounds = rectBounds();
    const double w = std::abs(bounds.width());
    const double h = std::abs(bounds.height());
    const double lw = drawingTool() ? lineWidthInPoints() : 1;
    // The box has positive sides even when the rect was dragged backwards, and the drawing steps
    // below get the same width and height.
    transformLayer()->setFrame(QRectF(0, 0, w, h));
    drawRing(w, h, lw);
    drawBeam(w, h);
    drawPillar(w, h, lw);
    drawFlag(w, h, lw);

    const auto& provisional = tmpLayer();
    // Taken off at each redraw and put back when there is still a point, so the provisional line
    // disappears once tmpPoint is cleared.
    provisional->removeFromSuperlayer();
    if (tmpPoint) {
        QPainterPath line;
        line.moveTo(bounds.center());
        line.lineTo(*tmpPoint);
        provisional->path = line;
        provisional->strokeColor = color;
        provisional->fillColor = QColor(Qt::transparent);
        provisional->lineWidth = lw / 2;
        provisional->setBounds(QRectF(0, 0, 0, 0));
        // The line is in canvas points but its parent begins at the spotlight's corner, so the
        // corner is subtracted. With bounds at (200, 100) and 50 by 50 in size, the centre (225,
        // 125) lands at (25, 25), the middle of the box. Empty bounds leave the position as the
        // one offset.
        provisional->setPosition(QPointF(-bounds.x(), -bounds.y()));
        extraLayer()->addSublayer(provisional);
    }
    // The other top-level layers follow the ring's place and opacity.
    for (Layer* layer : std::initializer_list<Layer*> { extraLayer().get(), extraLayerBeam().get(), flagLayer().get() })
        layer->opacity = 1;
    // Runs last, since it copies the finished path into the internal layer and then refreshes the
    // zooms, which should see all parts drawn. The tree is already set up, so it does not build it
    // a second time.
    DrawingObjectShape::updateLayers(propagate);
}

// Lets the parts enter one after another within a single duration: the ring is drawn over the
// whole time, disc, pillar, beam and flag fade in after 40 percent, and the post grows in the
// second half.
void DrawingObjectSpotlight::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    auto entry = [&](const char* keyPath, std::vector<QVariant> values, std::vector<double> keyTimes) {
        auto animation = KeyframeAnimation::make(QLatin1String(keyPath), std::move(values), duration);
        animation->keyTimes = std::move(keyTimes);
        animation->beginTime = begin;
        animation->removedOnCompletion = !forExport;
        // Together with keeping the animation for an export, this holds the last value after the
        // end instead of falling back.
        animation->fillMode = LayerAnimation::FillMode::forwards;
        return animation;
    };
    const QString key = QStringLiteral("inAnimation");
    subLayer()->addAnimation(entry("strokeEnd", { 0.0, 1.0 }, {}), key);
    if (m_fill) {
        // The first two values are equal, so the disc stays invisible until 0.4 of the duration.
        // It then rises to 0.4 × alpha, for example 0.2 with an alpha of 0.5.
        auto fade = entry("opacity", { 0.0, 0.0, 0.4 * alpha }, { 0, 0.4, 1 });
        fade->timingFunctions = { LayerTimingFunction(LayerTimingFunction::Name::easeIn) };
        fillGradientLayer()->addAnimation(fade, key);
    }
    if (m_pillar)
        pillarLayer()->addAnimation(entry("opacity", { 0.0, 0.0, 0.4 * alpha }, { 0, 0.4, 1 }), key);
    if (m_beam)
        extraLayerBeam()->addAnimation(entry("opacity", { 0.0, 0.0, 1.0 }, { 0, 0.4, 1 }), key);
    // The same test as in setupLayers, so post and flag are animated just when they are attached.
    if (!shownFlagLines().empty()) {
        flagPostLayer()->addAnimation(entry("strokeEnd", { 0.0, 0.0, 1.0 }, { 0, 0.5, 1 }), key);
        flagLayer()->addAnimation(entry("opacity", { 0.0, 0.0, 1.0 }, { 0, 0.4, 1 }), key);
    }
}

void DrawingObjectSpotlight::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::SpotLight;
    // No key is given for the 3D flag, because the constructor fixes it to true for this kind.
    applyShapeToolDefaults(Keys::DrawingToolSpotlightAnimateV2, nullptr);
    const auto flagOf = [](const char* key) {
        const QVariant stored = Preferences::get(QLatin1String(key), QVariant());
        // A missing value counts as off. The dictionary reader differs: there beam and fill are on
        // when absent.
        return stored.metaType().id() == QMetaType::Bool && stored.toBool();
    };
    setPillar(flagOf(Keys::DrawingToolSpotlightPillarV2));
    setBeam(flagOf(Keys::DrawingToolSpotlightBeamV2));
    setFill(flagOf(Keys::DrawingToolSpotlightFillV2));
    const QVariant font = Preferences::get(QLatin1String(Keys::DrawingToolSpotlightFontFamilyNameV2), QVariant());
    setFontFamilyName(font.metaType().id() == QMetaType::QString ? font.toString() : QStringLiteral("Verdana"));
}

QRectF DrawingObjectSpotlight::drawingBounds() const
{
    const QRectF r = rect().normalized();
    // The flag text extends to the right by the rect's width times the text size: a rect from 0.4
    // to 0.5 with a size of 2 reaches 0.7.
    const double maxX = m_flag ? r.right() + r.width() * m_textSize : r.right();
    // With a beam the area goes to the canvas edge at 1.0. Otherwise it adds 2.5 widths as room
    // for the upright parts: a bottom of 0.6 and a width of 0.1 give 0.85.
    const double maxY = m_beam ? 1.0 : r.bottom() + 2.5 * r.width();
    return QRectF(QPointF(r.left(), r.top()), QPointF(maxX, maxY)).normalized();
}

void DrawingObjectSpotlight::move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint)
{
    DrawingObjectShape::move(dx, dy, dw, dh, mousePoint);
    // The frame is worked out again once the base has moved the rect.
    updateFrame();
}

void DrawingObjectSpotlight::removeFromTool()
{
    const auto tool = drawingTool();
    if (!tool)
        return;
    // The connectors ending here go first: a connector is never left with one end.
    const auto listed = tool->objects();
    // The loop runs over a copy of the list, because removing a connector changes the tool's own
    // list.
    for (const auto& object : listed) {
        const auto* connector = dynamic_cast<const DrawingObjectSpotlightConnector*>(object.get());
        if (connector && connector->joins(*this)) {
            // The connector is removed through the tool it belongs to itself, and skipped when it
            // has none.
            if (const auto own = object->drawingTool())
                own->remove(*object, false);
        }
    }
    // The spotlight goes last, so its connectors could still be matched against it.
    tool->remove(*this, false);
}

QVariantMap DrawingObjectSpotlight::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("startAngle"), Stored::number(m_startAngle));
    result.insert(QStringLiteral("endAngle"), Stored::number(m_endAngle));
    result.insert(QStringLiteral("beam"), m_beam);
    result.insert(QStringLiteral("pillar"), m_pillar);
    result.insert(QStringLiteral("fill"), m_fill);
    result.insert(QStringLiteral("flag"), m_flag);
    // An unset list is left out, so it is read back as unset and not as empty.
    if (m_flagInfo)
        result.insert(QStringLiteral("flagInfo"), QVariant(*m_flagInfo).toList());
    result.insert(QStringLiteral("font"), m_fontFamilyName);
    result.insert(QStringLiteral("textSize"), Stored::number(m_textSize));
    result.insert(QStringLiteral("text"), m_text);
    return result;
}

bool DrawingObjectSpotlight::copyValues(const DrawingObject& other)
{
    const auto* spotlight = dynamic_cast<const DrawingObjectSpotlight*>(&other);
    if (!spotlight || !DrawingObjectShape::copyValues(other))
        return false;
    // Compared before the fields are overwritten. Angles, font and text size are not included,
    // because they keep the same layers.
    const bool structure = m_beam != spotlight->m_beam || m_pillar != spotlight->m_pillar || m_fill != spotlight->m_fill
        || m_flag != spotlight->m_flag || m_flagInfo != spotlight->m_flagInfo || m_text != spotlight->m_text;
    m_startAngle = spotlight->m_startAngle;
    m_endAngle = spotlight->m_endAngle;
    // Written directly and not through the setters, which would rebuild the tree once for each
    // difference. One reset below covers them all.
    m_beam = spotlight->m_beam;
    m_pillar = spotlight->m_pillar;
    m_fill = spotlight->m_fill;
    m_flag = spotlight->m_flag;
    m_flagInfo = spotlight->m_flagInfo;
    m_fontFamilyName = spotlight->m_fontFamilyName;
    m_textSize = spotlight->m_textSize;
    m_text = spotlight->m_text;
    if (structure)
        resetLayers();
    // This redraw also does the setup when the reset above cleared the flag, now with all the
    // copied values in place.
    refitFrame();
    return true;
}

void DrawingObjectSpotlight::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShape::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectSpotlight*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectSpotlight*>(&to);
    if (!a || !b)
        return;
    // Angles and text size are blended between the two states; the font, the text and the switches
    // cannot be and come from the start state.
    m_startAngle = interpolateValue(a->m_startAngle, b->m_startAngle, fraction);
    m_endAngle = interpolateValue(a->m_endAngle, b->m_endAngle, fraction);
    m_textSize = interpolateValue(a->m_textSize, b->m_textSize, fraction);
    m_fontFamilyName = a->m_fontFamilyName;
    // The setters rebuild when a value really differs, so as a rule this happens at the first step
    // of an interpolation and not at the later ones.
    setFlag(a->m_flag);
    setFlagInfo(a->m_flagInfo);
    setPillar(a->m_pillar);
    setFill(a->m_fill);
    // The base interpolation has already taken this flag from the start state, so the setter finds
    // nothing to change.
    setAnimate(a->animate);
    setBeam(a->m_beam);
    setText(a->m_text);
    // A text size that is not finite falls back to 1, the value the dictionary reader uses when
    // none is stored.
    if (!isFiniteNumber(m_textSize))
        m_textSize = 1;
}
