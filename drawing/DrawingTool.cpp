#include "drawing/DrawingTool.h"

#include "drawing/DrawingObject.h"
#include "platform/Layer.h"
#include "platform/ShapeLayer.h"

#include <algorithm>
#include <cmath>

DrawingTool::DrawingTool()
    : m_layer(Layer::make())
    , m_layerUnder(Layer::make())
    , m_layerAbove(Layer::make())
    , m_boundingBoxLayer(ShapeLayer::make())
{
    m_layer->masksToBounds = true;
    m_layer->addSublayer(m_layerUnder);
    m_layer->addSublayer(m_layerAbove);
    m_boundingBoxLayer->zPosition = 10000;
    m_boundingBoxLayer->fillColor = QColor();
}

DrawingTool::~DrawingTool() = default;

double DrawingTool::canvasWidth() const
{
    const double width = m_layer->frame().width();
    return std::isfinite(width) && width > 0 ? width : 1920;
}

double DrawingTool::canvasHeight() const
{
    const double height = m_layer->frame().height();
    return std::isfinite(height) && height > 0 ? height : 1080;
}

void DrawingTool::setVideoRect(const QRectF& rect)
{
    refreshBackground();
    m_layer->setFrame(rect);
    m_boundingBoxLayer->setFrame(rect);
    // The drawing layers span the canvas, in its own coordinates.
    const QRectF canvas(0, 0, rect.width(), rect.height());
    for (const auto& drawingLayer : { m_layerUnder, m_layerAbove }) {
        drawingLayer->setFrame(canvas);
        drawingLayer->setBounds(canvas);
    }
    m_layer->setBounds(canvas);
    m_boundingBoxLayer->setBounds(canvas);
    for (const auto& object : m_objects)
        object->updateFrame();
    updateSelection(true);
}

QRectF DrawingTool::normalizedRect(const QRectF& rect) const
{
    const double width = canvasWidth();
    const double height = canvasHeight();
    return QRectF(rect.x() / width, rect.y() / height, rect.width() / width, rect.height() / height);
}

void DrawingTool::sortObjects()
{
    std::stable_sort(m_objects.begin(), m_objects.end(),
        [](const auto& a, const auto& b) { return a->defaultZPosition() < b->defaultZPosition(); });
}

void DrawingTool::add(const std::shared_ptr<DrawingObject>& object)
{
    if (!object)
        return;
    object->setDrawingTool(shared_from_this());
    m_objects.push_back(object);
    sortObjects();
    object->updateLayers(false);
    placeLayers(*object);
}

void DrawingTool::remove(const DrawingObject& object, bool keepSelection)
{
    const auto found = std::find_if(
        m_objects.begin(), m_objects.end(), [&](const auto& entry) { return entry->uniqueID == object.uniqueID; });
    if (found != m_objects.end()) {
        const std::shared_ptr<DrawingObject> entry = *found;
        entry->isSelected = false;
        updateSelection(false);
        entry->setDrawingTool(nullptr);
        for (const auto& layer : entry->layers())
            layer->removeFromSuperlayer();
        for (const auto& listed : m_objects)
            listed->resetLayers();
        m_objects.erase(std::find(m_objects.begin(), m_objects.end(), entry));
        sortObjects();
    }
    if (!keepSelection)
        updateSelection(false);
}

void DrawingTool::placeLayers(const DrawingObject& object)
{
    for (const auto& layer : object.layers()) {
        const auto& target = layer->zPosition > 100 ? m_layerAbove : m_layerUnder;
        if (layer->superlayer() != target.get())
            target->addSublayer(layer);
    }
}

void DrawingTool::updateSelection(bool refresh)
{
    if (isTracking)
        return;
    boundingBoxes.clear();
    m_boundingBoxLayer->removeAllSublayers();
    const auto listed = m_objects;
    for (const auto& object : listed)
        object->updateLayers(false);
    if (refresh)
        refreshBackground();
}

void DrawingTool::refreshZoomObjects()
{
    const bool hasZoom = std::any_of(m_objects.begin(), m_objects.end(),
        [](const auto& object) { return object->type() == DrawingObjectType::zoom; });
    if (hasZoom)
        refreshBackground();
}
