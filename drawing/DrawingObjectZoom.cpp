#include "drawing/DrawingObjectZoom.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingEnumeration.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <cmath>

namespace {

// NaN differs from everything, itself included, so a NaN always counts as a change.
bool zoomValueDiffers(double a, double b)
{
    return !(a == b);
}

} // namespace

std::shared_ptr<DrawingObjectZoom> DrawingObjectZoom::make()
{
    auto zoom = std::shared_ptr<DrawingObjectZoom>(new DrawingObjectZoom);
    zoom->drawType = DrawingObjectDrawType::stroke;
    return zoom;
}

std::shared_ptr<DrawingObjectZoom> DrawingObjectZoom::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    const auto rawShape = Stored::readInteger(dictionary.value(QStringLiteral("zoomShape")));
    const auto shape = rawShape ? drawingObjectZoomShapeFromRaw(*rawShape) : std::nullopt;
    const auto level = Stored::readNumber(dictionary.value(QStringLiteral("zoomLevel")));
    const auto darken = Stored::readNumber(dictionary.value(QStringLiteral("darken")));
    const auto blur = Stored::readNumber(dictionary.value(QStringLiteral("blur")));
    if (!lineWidth || !shape || !level || !darken || !blur)
        return nullptr;
    std::shared_ptr<DrawingObjectZoom> zoom(new DrawingObjectZoom);
    zoom->assignShapeValues(common.color, common.rect, common.alpha, *lineWidth, false, false, 0);
    zoom->drawType = DrawingObjectDrawType::stroke;
    // Stored as they are, without the change handling: there is no tool to tell yet.
    zoom->m_zoomShape = *shape;
    zoom->m_zoomLevel = usableZoomLevel(*level);
    zoom->m_blur = *blur;
    zoom->m_darken = *darken;
    zoom->layoutDidChange();
    zoom->finishInitialization();
    return zoom;
}

double DrawingObjectZoom::usableZoomLevel(double level)
{
    return std::isfinite(level) && level > 0 ? level : 1.0;
}

void DrawingObjectZoom::changed()
{
    path = QPainterPath();
    if (isSelected)
        drawBoundingBox();
    refreshToolBackground();
}

void DrawingObjectZoom::refreshToolBackground() const
{
    if (zoomClone)
        return;
    if (const auto tool = drawingTool())
        tool->refreshBackground();
}

void DrawingObjectZoom::setZoomShape(DrawingObjectZoomShape shape)
{
    if (shape == m_zoomShape)
        return;
    m_zoomShape = shape;
    changed();
}

void DrawingObjectZoom::setZoomLevel(double level)
{
    const double usable = usableZoomLevel(level);
    if (!zoomValueDiffers(usable, m_zoomLevel))
        return;
    m_zoomLevel = usable;
    changed();
    layoutDidChange();
}

void DrawingObjectZoom::setDarken(double darken)
{
    if (!zoomValueDiffers(darken, m_darken))
        return;
    m_darken = darken;
    changed();
    propagateDarkenAndBlur();
}

void DrawingObjectZoom::setBlur(double blur)
{
    if (!zoomValueDiffers(blur, m_blur))
        return;
    m_blur = blur;
    changed();
    propagateDarkenAndBlur();
}

void DrawingObjectZoom::layoutDidChange()
{
    const QRectF lens = rect();
    const double level = usableZoomLevel(m_zoomLevel);
    const QSizeF size(lens.width() / level, lens.height() / level);
    m_zoomedRect = QRectF(lens.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void DrawingObjectZoom::propagateDarkenAndBlur()
{
    const auto tool = zoomClone ? nullptr : drawingTool();
    const auto drawing = tool ? tool->animatedDrawing() : nullptr;
    if (!drawing)
        return;
    const auto animated = drawing->objects;
    for (const auto& object : animated) {
        if (object->objects.empty() || !DrawingKind::is(object->objects.front()->type(), DrawingKind::lens))
            continue;
        // Shown together: this zoom begins or ends within the other's span.
        const bool together
            = (object->start <= start && start <= object->end) || (object->start <= end && end <= object->end);
        if (!together)
            continue;
        std::vector<std::shared_ptr<DrawingObjectZoom>> keyframes;
        for (const auto& keyframe : object->objects) {
            auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(keyframe);
            if (!zoom) {
                keyframes.clear();
                break;
            }
            keyframes.push_back(std::move(zoom));
        }
        for (const auto& zoom : keyframes) {
            if (zoom.get() == this)
                continue;
            const bool otherKeyframe = zoomValueDiffers(zoom->start, start) && zoomValueDiffers(zoom->end, end);
            if (zoom->uniqueID != uniqueID || otherKeyframe) {
                zoom->setDarken(m_darken);
                zoom->setBlur(m_blur);
            }
        }
    }
}

std::optional<QPainterPath> DrawingObjectZoom::clipPath() const
{
    QPainterPath lens;
    if (m_zoomShape == DrawingObjectZoomShape::oval)
        lens.addEllipse(rectBounds());
    else
        lens.addRect(rectBounds());
    return lens;
}

void DrawingObjectZoom::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    auto flash = GradientLayer::make();
    flash->setFrame(rectBounds());
    flash->speed = drawingTimeScale;
    flash->type = GradientLayer::Type::radial;
    flash->opacity = 0;
    flash->colors = { QColor(255, 255, 255, 0), QColor(Qt::white) };
    flash->startPoint = QPointF(0.5, 0.5);
    flash->endPoint = QPointF(1, 1);
    flash->locations = { 1, 1 };
    // A white ring grows from the centre and fades; both locations travel as one point.
    auto ring = KeyframeAnimation::make(QStringLiteral("locations"), { QPointF(0, 0.1), QPointF(1, 1) }, duration);
    ring->beginTime = begin;
    ring->timingFunctions = { LayerTimingFunction(LayerTimingFunction::Name::easeIn) };
    ring->removedOnCompletion = !forExport;
    flash->addAnimation(ring, QStringLiteral("locations"));
    auto fade = KeyframeAnimation::make(QStringLiteral("opacity"), { 0.7, 0.0 }, duration);
    fade->beginTime = begin;
    fade->timingFunctions = { LayerTimingFunction(LayerTimingFunction::Name::easeOut) };
    fade->removedOnCompletion = !forExport;
    flash->addAnimation(fade, QStringLiteral("opacity"));
    m_inAnimationLayer = std::move(flash);
}

void DrawingObjectZoom::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Zoom;
    const double widthBefore = lineWidth();
    applyShapeToolDefaults(nullptr, nullptr);
    if (zoomValueDiffers(widthBefore, lineWidth())) {
        updateLayers(true);
        refreshToolBackground();
    }
    const QVariant shape = Preferences::get(QLatin1String(Keys::DrawingToolZoomShapeV2), QVariant());
    const bool rect = shape.metaType().id() != QMetaType::QString && shape.metaType().id() != QMetaType::Bool
        && shape.toLongLong() == 1 && shape.toDouble() == 1;
    setZoomShape(rect ? DrawingObjectZoomShape::rect : DrawingObjectZoomShape::oval);
    // A stored level that is no number (NaN included) takes the registered default.
    const QVariant stored = Preferences::get(QLatin1String(Keys::DrawingToolZoomLevelV2), QVariant());
    bool isNumber = false;
    const double level = stored.toDouble(&isNumber);
    const bool number
        = isNumber && stored.metaType().id() != QMetaType::QString && stored.metaType().id() != QMetaType::Bool;
    setZoomLevel(number && !std::isnan(level) ? static_cast<double>(static_cast<float>(level)) : 2.0);
}

void DrawingObjectZoom::move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint)
{
    DrawingObjectShapeFillStrokeOvalRect::move(dx, dy, dw, dh, mousePoint);
    refreshToolBackground();
}

void DrawingObjectZoom::setupLayers()
{
    if (layersAreDormant())
        return;
    layoutDidChange();
    didSetupLayers = true;
}

void DrawingObjectZoom::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    path = QPainterPath();
    internalLayer()->path = QPainterPath();
    if (isSelected)
        drawBoundingBox();
    if (propagate)
        refreshZoomsIfNeeded(true);
}

void DrawingObjectZoom::setZoomLineWidthStep(long long step)
{
    const double before = lineWidth();
    setLineWidthStep(step);
    if (zoomValueDiffers(before, lineWidth())) {
        updateLayers(true);
        refreshToolBackground();
    }
}

QVariantMap DrawingObjectZoom::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result = DrawingObjectShapeFillStrokeOvalRect::dictionary();
    result.insert(QStringLiteral("blur"), Stored::number(m_blur));
    result.insert(QStringLiteral("darken"), Stored::number(m_darken));
    result.insert(QStringLiteral("zoomLevel"), Stored::number(m_zoomLevel));
    result.insert(QStringLiteral("zoomShape"), rawValue(m_zoomShape));
    return result;
}

bool DrawingObjectZoom::copyValues(const DrawingObject& other)
{
    const auto* zoom = dynamic_cast<const DrawingObjectZoom*>(&other);
    if (!zoom || !DrawingObjectShapeFillStrokeOvalRect::copyValues(other))
        return false;
    setZoomLevel(zoom->m_zoomLevel);
    setBlur(zoom->m_blur);
    setDarken(zoom->m_darken);
    setZoomShape(zoom->m_zoomShape);
    layoutDidChange();
    return true;
}

void DrawingObjectZoom::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShapeFillStrokeOvalRect::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectZoom*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectZoom*>(&to);
    if (!a || !b)
        return;
    setZoomLevel(interpolateValue(usableZoomLevel(a->m_zoomLevel), usableZoomLevel(b->m_zoomLevel), fraction));
    setBlur(a->m_blur);
    setDarken(a->m_darken);
    setZoomShape(a->m_zoomShape);
    layoutDidChange();
}
