#include "platform/LayerRenderer.h"

#include "platform/GradientLayer.h"
#include "platform/ImageBlur.h"
#include "platform/Layer.h"
#include "platform/LayerFilter.h"
#include "platform/ShapeLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

const QString rendererOpacityKey = QStringLiteral("opacity");

struct LayerPaintOptions {
    bool withMask = true;
    bool withShadow = true;
    bool withRaster = true;
    bool withGroup = true;
};

void paintLayer(QPainter& painter, const Layer& layer, double parentTime, LayerPaintOptions options = {});

const QString rendererPositionKey = QStringLiteral("position");
const QString rendererPositionYKey = QStringLiteral("position.y");
const QString rendererShadowRadiusKey = QStringLiteral("shadowRadius");
const QString rendererRotationKey = QStringLiteral("transform.rotation");

// The map from the layer's bounds space into its superlayer's, at its place as animated at `time`.
QTransform toSuperlayer(const Layer& layer, double time)
{
    QPointF position = layer.presentationPoint(rendererPositionKey, layer.position(), time);
    position.setY(layer.presentationValue(rendererPositionYKey, position.y(), time));
    const QPointF centre = layer.bounds().center();
    QTransform map = QTransform::fromTranslate(-centre.x(), -centre.y());
    // A turn about the layer's centre (radians, counterclockwise in the y-up space), animated only.
    if (const double turn = layer.presentationValue(rendererRotationKey, 0, time); turn != 0)
        map *= QTransform().rotateRadians(turn);
    if (!layer.transform.isIdentity())
        map *= layer.transform;
    return map * QTransform::fromTranslate(position.x(), position.y());
}

// Moves the painter from the superlayer's bounds space into the layer's.
void enterLayer(QPainter& painter, const Layer& layer, double time)
{
    painter.setTransform(toSuperlayer(layer, time), true);
}

void paintSublayer(QPainter& painter, const Layer& sublayer, double time);

void paintOutlineKept(QPainter& painter, ShapeLayer::MaskedPicture& kept, ShapeLayer::Outline outline);
QRect deviceExtent(const QPainter& painter, const QRectF& extent, double grow);

// A shape of one outline and nothing else (a flag's pole) is kept as a picture while it is painted the same way:
// a long antialiased stroke is split over Qt's pool and waited for, a picture of it is blended at once. A shape
// with a mask keeps the picture of what the mask cuts instead (paintThroughMask).
void paintContent(QPainter& painter, const Layer& layer, double time)
{
    const auto* shape = dynamic_cast<const ShapeLayer*>(&layer);
    if (!shape || shape->mask || !shape->contentIsSingleOutline() || shape->path.isEmpty()) {
        layer.paintContent(painter, time);
        return;
    }
    // The outline carries the colour's alpha on its own (as a mask's does): the brush is the colour made opaque.
    QColor opaque = shape->outlineColor();
    opaque.setAlpha(255);
    ShapeLayer::Outline outline = shape->outline(time, opaque);
    // The box of a long diagonal would be a picture of megabytes, most of it empty, that blends more pixels than
    // the stroke paints: such a shape is stroked directly and keeps nothing.
    constexpr qint64 largestKeptPixels = 512 * 512;
    const QRect area = deviceExtent(painter, outline.extent(), 2);
    if (qint64(area.width()) * area.height() > largestKeptPixels) {
        shape->maskedPicture() = {};
        ShapeLayer::paintOutline(painter, outline);
        return;
    }
    paintOutlineKept(painter, shape->maskedPicture(), std::move(outline));
}

void paintBody(QPainter& painter, const Layer& layer, double time)
{
    if (layer.masksToBounds)
        painter.setClipRect(layer.bounds(), Qt::IntersectClip);
    if (layer.backgroundColor.isValid() && layer.backgroundColor.alpha() > 0)
        painter.fillRect(layer.bounds(), layer.backgroundColor);
    paintContent(painter, layer, time);
    const auto& sublayers = layer.sublayers();
    if (sublayers.empty())
        return;
    bool sorted = true;
    for (std::size_t index = 1; index < sublayers.size(); ++index) {
        if (sublayers[index]->zPosition < sublayers[index - 1]->zPosition) {
            sorted = false;
            break;
        }
    }
    if (sorted) {
        for (const auto& sublayer : sublayers)
            paintSublayer(painter, *sublayer, time);
        return;
    }
    std::vector<const Layer*> ordered;
    ordered.reserve(sublayers.size());
    for (const auto& sublayer : sublayers)
        ordered.push_back(sublayer.get());
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const Layer* a, const Layer* b) { return a->zPosition < b->zPosition; });
    for (const Layer* sublayer : ordered)
        paintSublayer(painter, *sublayer, time);
}

// The device pixels that a layer's content and sublayers may touch, within the device.
QRect deviceExtent(const QPainter& painter, const QRectF& extent, double grow)
{
    QRectF mapped = painter.transform().mapRect(extent).adjusted(-grow, -grow, grow, grow);
    const QRectF device(0, 0, painter.device()->width(), painter.device()->height());
    return mapped.intersected(device).toAlignedRect();
}

// Everything the layer covers in its bounds space, sublayers included.
QRectF fullExtent(const Layer& layer)
{
    QRectF extent = layer.contentExtent();
    for (const auto& sublayer : layer.sublayers()) {
        QRectF child = fullExtent(*sublayer);
        QTransform toParent;
        toParent.translate(sublayer->position().x(), sublayer->position().y());
        toParent = sublayer->transform * toParent;
        toParent
            = QTransform::fromTranslate(-sublayer->bounds().center().x(), -sublayer->bounds().center().y()) * toParent;
        extent = extent.united(toParent.mapRect(child));
    }
    return extent;
}

// What the mask covers in the masked layer's bounds space, at its place at the masked layer's `time`.
QRectF maskExtent(const Layer& mask, double time)
{
    return toSuperlayer(mask, mask.localTime(time)).mapRect(fullExtent(mask));
}

QImage transparentOffscreenImage(const QRect& area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A kept picture cut to the pixels it paints, `origin` moved with it. A pixel of nothing (all four channels zero)
// leaves what it is drawn over as it was, so the cut picture draws the same; a ring's, a glint's or a flag's box
// is mostly empty, and the kept pictures are drawn every frame.
void cropToPainted(QImage& image, QPoint& origin)
{
    const int width = image.width();
    int top = image.height();
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // A picture of nothing keeps one pixel: a null picture is one not painted yet.
    const QRect painted = bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
    if (painted == image.rect())
        return;
    image = image.copy(painted);
    origin += painted.topLeft();
}

// Whether the kept picture was painted from `key` with the painter as it is; when not, the picture is dropped and
// `key` kept for the next frame.
bool keepsPicture(const QPainter& painter, ShapeLayer::MaskedPicture& kept, ShapeLayer::MaskedPicture::Key key)
{
    key.transform = painter.transform();
    key.deviceSize = QSize(painter.device()->width(), painter.device()->height());
    key.hints = painter.renderHints();
    if (painter.compositionMode() == QPainter::CompositionMode_SourceOver && kept.key == key)
        return true;
    kept = { std::move(key), {}, {} };
    return false;
}

// Draws a picture of device pixels at its place.
void drawPicture(QPainter& painter, const QPoint& origin, const QImage& picture, double opacity)
{
    painter.save();
    painter.resetTransform();
    painter.setOpacity(opacity);
    painter.drawImage(origin, picture);
    painter.restore();
}

// A transparent picture of the device's `area`, painted by `body` in the painter's space.
QImage offscreenPicture(const QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& body)
{
    QImage image = transparentOffscreenImage(area);
    QPainter inner(&image);
    inner.setRenderHints(painter.renderHints());
    inner.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
    inner.setOpacity(painter.opacity());
    body(inner);
    return image;
}

// Paints the outline into the gradient's kept picture when it was painted the same way the frame before, and
// draws that picture from then on while it stays the same; a changed or moving outline is painted directly.
void paintOutlineKept(QPainter& painter, ShapeLayer::MaskedPicture& kept, ShapeLayer::Outline outline)
{
    ShapeLayer::MaskedPicture::Key key;
    key.outline = std::move(outline);
    key.opacity = painter.opacity();
    if (!keepsPicture(painter, kept, std::move(key))) {
        ShapeLayer::paintOutline(painter, kept.key.outline);
        return;
    }
    if (kept.image.isNull()) {
        // Only the pixels the outline may touch: a short stroke on a large mask keeps a small picture.
        const QRect area = deviceExtent(painter, kept.key.outline.extent(), 2);
        if (area.isEmpty())
            return;
        kept.origin = area.topLeft();
        kept.image = offscreenPicture(
            painter, area, [&](QPainter& inner) { ShapeLayer::paintOutline(inner, kept.key.outline); });
        cropToPainted(kept.image, kept.origin);
    }
    drawPicture(painter, kept.origin, kept.image, 1);
}

// A gradient masked by one outline: the outline painted with the gradient, no mask picture.
bool paintMaskedGradient(QPainter& painter, const Layer& layer, double time)
{
    const auto* gradient = dynamic_cast<const GradientLayer*>(&layer);
    const auto* outline = dynamic_cast<const ShapeLayer*>(layer.mask.get());
    if (!gradient || !outline || !gradient->sublayers().empty() || !outline->paintsSingleOutline()
        || gradient->masksToBounds || outline->hidden || gradient->colors.empty())
        return false;
    const QBrush brush = gradient->brush(time);
    const double maskTime = outline->localTime(time);
    painter.save();
    painter.setOpacity(painter.opacity() * outline->presentationValue(rendererOpacityKey, outline->opacity, maskTime));
    // The outline is drawn in its own space, at its place and turn at its time; the brush stays in the gradient's.
    const QTransform toMask = toSuperlayer(*outline, maskTime);
    QBrush mapped = brush;
    mapped.setTransform(brush.transform() * toMask.inverted());
    painter.setTransform(toMask, true);
    paintOutlineKept(painter, gradient->maskedPicture(), outline->outline(maskTime, mapped));
    painter.restore();
    return true;
}

// What decides the pixels of a shape of one outline masked by a shape of one outline (a connector cut by its
// ends), without the painter's state; none when another layout paints it.
std::optional<ShapeLayer::MaskedPicture::Key> maskedShapeKey(const Layer& layer, double time)
{
    const auto* shape = dynamic_cast<const ShapeLayer*>(&layer);
    const auto* mask = dynamic_cast<const ShapeLayer*>(layer.mask.get());
    const auto paintsBackground = [](const Layer& one) {
        return one.backgroundColor.isValid() && one.backgroundColor.alpha() > 0;
    };
    if (!shape || !mask || !shape->contentIsSingleOutline() || shape->masksToBounds || paintsBackground(*shape)
        || !mask->paintsSingleOutline() || mask->hidden || !mask->isActive(time) || mask->masksToBounds
        || paintsBackground(*mask) || mask->shadowOpacity > 0 || !mask->filters.empty())
        return std::nullopt;
    const double maskTime = mask->localTime(time);
    ShapeLayer::MaskedPicture::Key key;
    key.outline = shape->outline(time, shape->outlineColor());
    key.maskOutline = mask->outline(maskTime, mask->outlineColor());
    key.maskTransform = toSuperlayer(*mask, maskTime);
    key.opacity = mask->presentationValue(rendererOpacityKey, mask->opacity, maskTime);
    return key;
}

QImage maskedPicture(const QPainter& painter, const Layer& layer, double time, const QRect& area)
{
    return offscreenPicture(painter, area, [&](QPainter& inner) {
        inner.setOpacity(1);
        paintBody(inner, layer, time);
        QImage maskImage = transparentOffscreenImage(area);
        {
            QPainter maskPainter(&maskImage);
            maskPainter.setRenderHints(painter.renderHints());
            maskPainter.setTransform(inner.transform());
            paintLayer(maskPainter, *layer.mask, time);
        }
        inner.resetTransform();
        inner.setOpacity(1);
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        inner.drawImage(0, 0, maskImage);
    });
}

// The layer painted through its mask's picture, offscreen. A shape and a mask of one outline each keep the result
// while both are painted the same way frame after frame (its opacity aside: the picture is drawn with it).
void paintThroughMask(QPainter& painter, const Layer& layer, double time, double opacity)
{
    QRect area = deviceExtent(painter, maskExtent(*layer.mask, time), 1);
    // Without sublayers nothing is painted beyond the content.
    if (layer.sublayers().empty())
        area = area.intersected(deviceExtent(painter, layer.contentExtent(), 2));
    if (area.isEmpty())
        return;
    auto key = maskedShapeKey(layer, time);
    if (!key) {
        drawPicture(painter, area.topLeft(), maskedPicture(painter, layer, time, area), opacity);
        return;
    }
    ShapeLayer::MaskedPicture& kept = static_cast<const ShapeLayer&>(layer).maskedPicture();
    if (!keepsPicture(painter, kept, std::move(*key))) {
        drawPicture(painter, area.topLeft(), maskedPicture(painter, layer, time, area), opacity);
        return;
    }
    if (kept.image.isNull()) {
        kept.origin = area.topLeft();
        kept.image = maskedPicture(painter, layer, time, area);
        cropToPainted(kept.image, kept.origin);
    }
    drawPicture(painter, kept.origin, kept.image, opacity);
}

// The layer's place in the device, entered at its time: the pixels its bounds cover (grown by `grow`) and the map
// from its bounds space into a picture of those pixels.
std::pair<QRect, QTransform> devicePlace(
    QPainter& painter, const Layer& layer, double parentTime, const QRectF& extent, double grow)
{
    painter.save();
    enterLayer(painter, layer, layer.localTime(parentTime));
    const QRect area = deviceExtent(painter, extent, grow);
    const QTransform toPicture = painter.transform() * QTransform::fromTranslate(-area.x(), -area.y());
    painter.restore();
    return { area, toPicture };
}

bool hasBackgroundFilters(const Layer& layer)
{
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
        [](const auto& sublayer) { return !sublayer->backgroundFilters.empty(); });
}

// Painted into a picture of its own: its filters work on it, and its sublayers' background filters on what it
// painted so far (the painter's device, see paintSublayer).
void paintGroup(QPainter& painter, const Layer& layer, double parentTime, LayerPaintOptions options)
{
    const auto [area, toPicture] = devicePlace(painter, layer, parentTime, fullExtent(layer), 2);
    if (area.isEmpty())
        return;
    QImage image = transparentOffscreenImage(area);
    {
        QPainter inner(&image);
        inner.setRenderHints(painter.renderHints());
        inner.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
        options.withGroup = false;
        paintLayer(inner, layer, parentTime, options);
    }
    const LayerFilter::Context context { layer, layer.localTime(parentTime), toPicture };
    for (const auto& filter : layer.filters) {
        if (filter)
            filter->apply(image, context);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), image);
    painter.restore();
}

void paintSublayer(QPainter& painter, const Layer& sublayer, double time)
{
    auto* picture = sublayer.backgroundFilters.empty() ? nullptr : dynamic_cast<QImage*>(painter.device());
    if (picture && !sublayer.hidden && sublayer.isActive(time)) {
        const auto [area, toPicture] = devicePlace(painter, sublayer, time, sublayer.bounds(), 0);
        if (!area.isEmpty()) {
            QImage backdrop = picture->copy(area);
            const LayerFilter::Context context { sublayer, sublayer.localTime(time), toPicture };
            for (const auto& filter : sublayer.backgroundFilters) {
                if (filter)
                    filter->apply(backdrop, context);
            }
            painter.save();
            painter.resetTransform();
            painter.setOpacity(1);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), backdrop);
            painter.restore();
        }
    }
    paintLayer(painter, sublayer, time);
}

// A picture of the layer stays right while nothing below it moves in time: no animation (its own opacity aside)
// and no sublayer with times of its own.
bool isStill(const Layer& layer, bool root)
{
    for (const QString& key : layer.animationKeys())
        if (!root || layer.animation(key)->keyPath != rendererOpacityKey)
            return false;
    if (!root && (layer.beginTime != 0 || layer.duration > 0 || layer.speed != 1 || layer.timeOffset != 0))
        return false;
    if (layer.mask && !isStill(*layer.mask, false))
        return false;
    return std::all_of(layer.sublayers().begin(), layer.sublayers().end(),
        [](const auto& sublayer) { return isStill(*sublayer, false); });
}

void paintRasterized(QPainter& painter, const Layer& layer, double parentTime, double opacity)
{
    Layer::RasterCache& cache = layer.rasterCache();
    const QSize deviceSize(painter.device()->width(), painter.device()->height());
    const bool sourceOver = painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (cache.image.isNull() || cache.transform != painter.transform() || cache.deviceSize != deviceSize
        || cache.opacity != opacity || (cache.cropped && !sourceOver)) {
        painter.save();
        enterLayer(painter, layer, layer.localTime(parentTime));
        const double scale = std::max(std::abs(painter.transform().m11()), std::abs(painter.transform().m22()));
        const double shadow = layer.shadowOpacity > 0 ? 3 * std::max(0.0, layer.shadowRadius)
                + std::abs(layer.shadowOffset.x()) + std::abs(layer.shadowOffset.y())
                                                      : 0;
        const QRect area = deviceExtent(painter, fullExtent(layer), shadow * scale + 2);
        painter.restore();
        cache.transform = painter.transform();
        cache.deviceSize = deviceSize;
        cache.opacity = opacity;
        cache.origin = area.topLeft();
        cache.image = area.isEmpty() ? QImage() : transparentOffscreenImage(area);
        if (cache.image.isNull())
            return;
        QPainter inner(&cache.image);
        inner.setRenderHints(painter.renderHints());
        inner.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
        inner.setOpacity(painter.opacity());
        LayerPaintOptions once;
        once.withRaster = false;
        paintLayer(inner, layer, parentTime, once);
        inner.end();
        cache.cropped = sourceOver;
        if (sourceOver)
            cropToPainted(cache.image, cache.origin);
    }
    if (cache.image.isNull())
        return;
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1);
    painter.drawImage(cache.origin, cache.image);
    painter.restore();
}

void paintLayer(QPainter& painter, const Layer& layer, double parentTime, LayerPaintOptions options)
{
    if (layer.hidden || !layer.isActive(parentTime))
        return;
    const double time = layer.localTime(parentTime);
    const double opacity = painter.opacity() * layer.presentationValue(rendererOpacityKey, layer.opacity, time);
    if (opacity <= 0)
        return;
    if (options.withGroup && (!layer.filters.empty() || hasBackgroundFilters(layer))) {
        paintGroup(painter, layer, parentTime, options);
        return;
    }
    if (options.withRaster && layer.shouldRasterize && isStill(layer, true)) {
        paintRasterized(painter, layer, parentTime, opacity);
        return;
    }
    painter.save();
    enterLayer(painter, layer, time);
    painter.setOpacity(opacity);

    if (options.withShadow && layer.shadowOpacity > 0 && layer.shadowColor.isValid()) {
        const double radius = std::max(0.0, layer.presentationValue(rendererShadowRadiusKey, layer.shadowRadius, time));
        const QRect area = deviceExtent(painter, fullExtent(layer), 3 * radius + 2);
        if (!area.isEmpty()) {
            QImage shape = transparentOffscreenImage(area);
            {
                QPainter inner(&shape);
                inner.setRenderHints(painter.renderHints());
                inner.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
                inner.setOpacity(1);
                paintBody(inner, layer, time);
            }
            ImageBlur::blur(shape, radius * std::abs(painter.transform().m22()));
            QPainter tint(&shape);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(shape.rect(), layer.shadowColor);
            tint.end();
            // The offset is in layer units; map it into device pixels.
            const QPointF device = painter.transform().map(layer.shadowOffset) - painter.transform().map(QPointF(0, 0));
            painter.save();
            painter.resetTransform();
            painter.setOpacity(opacity * layer.shadowOpacity);
            painter.drawImage(QPointF(area.topLeft()) + device, shape);
            painter.restore();
        }
    }

    if (options.withMask && layer.mask) {
        if (!paintMaskedGradient(painter, layer, time))
            paintThroughMask(painter, layer, time, opacity);
    } else {
        paintBody(painter, layer, time);
    }
    painter.restore();
}

} // namespace

void LayerRenderer::render(QPainter& painter, const Layer& root, double time, double height)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, height);
    painter.scale(1, -1);
    paintLayer(painter, root, time);
    painter.restore();
}

void LayerRenderer::renderSublayer(QPainter& painter, const Layer& layer, double time, double height)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, height);
    painter.scale(1, -1);
    paintSublayer(painter, layer, time);
    painter.restore();
}

QImage LayerRenderer::renderImage(Layer& root, const QSize& size, double time, const QColor& background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        render(painter, root, time, size.height());
    }
    root.pruneCompletedAnimations(time);
    return image;
}
