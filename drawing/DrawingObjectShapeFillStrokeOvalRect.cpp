/*
 * Draws a framed shape through a small tree: the internal layer holds a container with the 3D
 * tilt, and the container holds the hatching, the main layer, the caption and the glare.
 * setupLayers decides which optional layers take part, from the draw type, the text and the glare
 * flag. updateLayers asks the subclass for its path in a box starting at (0, 0) and fills the
 * layers from it. A change of one of those settings therefore has to pass through resetLayers
 * before the redraw.
 */
#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"

#include "drawing/CenteredTextLayer.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/LazyLayer.h"
#include "platform/GradientLayer.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"

#include <cmath>

const std::shared_ptr<ShapeLayer>& DrawingObjectShapeFillStrokeOvalRect::mainLayer() const
{
    return lazyLayer(m_mainLayer);
}

const std::shared_ptr<Layer>& DrawingObjectShapeFillStrokeOvalRect::transformLayer() const
{
    return lazyLayer(m_transformLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectShapeFillStrokeOvalRect::extraLayer() const
{
    return lazyLayer(m_extraLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectShapeFillStrokeOvalRect::animationLayer() const
{
    return lazyLayer(m_animationLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectShapeFillStrokeOvalRect::maskLayer() const
{
    return lazyLayer(m_maskLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectShapeFillStrokeOvalRect::animationMaskLayer() const
{
    return lazyLayer(m_animationMaskLayer);
}

const std::shared_ptr<CenteredTextLayer>& DrawingObjectShapeFillStrokeOvalRect::textLayer() const
{
    return lazyLayer(m_textLayer);
}

std::vector<std::shared_ptr<Layer>> DrawingObjectShapeFillStrokeOvalRect::allLayers()
{
    // Asking for the list makes every layer in it through the accessors, even those this shape
    // never attaches.
    return { internalLayer(), mainLayer(), transformLayer(), extraLayer(), animationLayer(), maskLayer(),
        animationMaskLayer(), textLayer() };
}

void DrawingObjectShapeFillStrokeOvalRect::setupLayers()
{
    if (layersAreDormant())
        return;
    const auto& container = transformLayer();
    // The order of attachment is the stacking order: hatching at the bottom, then the outline or
    // fill, the caption, and the glare on top.
    if (drawType == DrawingObjectDrawType::crossHatched)
        setupHatching(*container, extraLayer());
    container->addSublayer(mainLayer());
    internalLayer()->addSublayer(container);
    // Text layers paint at the device's resolution here: there is no contents scale to set.
    if (!m_text.isEmpty())
        container->addSublayer(textLayer());
    layoutDidChange();
    // An angle of 0 gives a factor of 1, so a flat shape goes through the same container unscaled.
    container->transform = groundTilt(threeD ? threeDPerspective() : 0);
    if (animate)
        setupGlare(*container, animationLayer());
    didSetupLayers = true;
}

void DrawingObjectShapeFillStrokeOvalRect::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    // The raw members are passed instead of the accessors, which would make layers just to empty
    // them. An entry can be null when its layer was never made.
    removeSublayersOfMade(
        { m_transformLayer.get(), madeInternalLayer(), m_mainLayer.get(), m_extraLayer.get(), m_animationLayer.get() });
    // The glare animations come off here because setupGlare adds them again at the next setup.
    removeAnimationsOfMade({ m_animationLayer.get() });
}

void DrawingObjectShapeFillStrokeOvalRect::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    const QRectF frame = internalLayer()->frame();
    // A frame dragged the other way can have a negative width or height; the path is built for the
    // positive size.
    const QSizeF size(std::abs(frame.width()), std::abs(frame.height()));
    path = shapePath(size);
    transformLayer()->setFrame(QRectF(QPointF(0, 0), size));

    const auto& main = mainLayer();
    // The main layer takes the path in place of the internal layer, which here just holds the
    // container. That is why DrawingObjectShape::updateLayers is not called and the zooms are
    // refreshed at the end of this method.
    main->path = path;
    main->opacity = alpha;
    main->strokeColor = (drawType == DrawingObjectDrawType::stroke || drawType == DrawingObjectDrawType::crossHatched)
        ? color
        : QColor();
    main->fillColor = drawType == DrawingObjectDrawType::filled ? color : QColor();
    // Without a tool there is no canvas width to scale by, so the stroke is 1 point wide.
    main->lineWidth = drawingTool() ? lineWidthInPoints() : 1;

    if (!m_text.isEmpty()) {
        const auto& caption = textLayer();
        caption->setFrame(QRectF(QPointF(0, 0), size));
        // On a plain outline the caption takes the shape's colour; for the other draw types it is
        // white on a dark colour and black on a light one.
        QColor foreground = drawType == DrawingObjectDrawType::stroke
            ? color
            : (brightness(color) < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
        caption->foregroundColor = withAlpha(foreground, alpha);
        const double inner = 0.8 * size.width() * 0.8 * size.height();
        // Each character gets an equal square of the inner 80 percent: a 100 by 50 box with 8
        // characters gives 80 × 40 / 8 = 400, so a size of 20. The text is not empty here, so the
        // division holds.
        caption->fontSize = std::sqrt(inner / m_text.size());
        caption->alignment = Qt::AlignHCenter;
        caption->string = m_text;
    }
    if (drawType == DrawingObjectDrawType::crossHatched)
        updateHatching(*extraLayer(), maskLayer());
    if (animate)
        updateGlare(*animationLayer(), animationMaskLayer());
    if (isSelected)
        drawBoundingBox();
    refreshZoomsIfNeeded(propagate);
}

void DrawingObjectShapeFillStrokeOvalRect::addInAnimation(bool forExport)
{
    // The hatch layer is handed over for each draw type, but the animation touches it just for
    // cross-hatching.
    addFillStrokeInAnimation(*mainLayer(), extraLayer().get(), forExport);
}

QVariantMap DrawingObjectShapeFillStrokeOvalRect::dictionary() const
{
    QVariantMap result = DrawingObjectShapeFillStroke::dictionary();
    result.insert(QStringLiteral("text"), m_text);
    return result;
}

bool DrawingObjectShapeFillStrokeOvalRect::copyValues(const DrawingObject& other)
{
    const auto* shape = dynamic_cast<const DrawingObjectShapeFillStrokeOvalRect*>(&other);
    if (!shape || !DrawingObjectShapeFillStroke::copyValues(other))
        return false;
    // The caption layer is attached at setup when there is text, so new text goes through a
    // rebuild. A rebuild in the base call above still saw the old text.
    if (m_text != shape->m_text) {
        m_text = shape->m_text;
        rebuildLayers();
    }
    return true;
}

void DrawingObjectShapeFillStrokeOvalRect::interpolate(
    const DrawingObject& from, const DrawingObject& to, double fraction)
{
    DrawingObjectShapeFillStroke::interpolate(from, to, fraction);
    const auto* a = dynamic_cast<const DrawingObjectShapeFillStrokeOvalRect*>(&from);
    // Text cannot be blended, so the start state's caption stays for the whole interpolation.
    if (a && m_text != a->m_text) {
        m_text = a->m_text;
        rebuildLayers();
    }
}

std::optional<DrawingObjectShapeFillStrokeOvalRect::StoredValues>
DrawingObjectShapeFillStrokeOvalRect::readStoredValues(const QVariantMap& dictionary)
{
    using Stored = DrawingObjectDictionary;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    const auto drawType = Stored::readDrawType(dictionary);
    // A missing width or draw type rejects the whole entry, and readShape then returns null;
    // missing text just means no caption.
    if (!lineWidth || !drawType)
        return std::nullopt;
    return StoredValues { *lineWidth, *drawType,
        Stored::readText(dictionary.value(QStringLiteral("text"))).value_or(QString()) };
}
