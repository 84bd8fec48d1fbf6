#include "drawing/DrawingTool.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingToolDelegate.h"
#include "drawing/DrawingToolHighlight.h"
#include "platform/Layer.h"
#include "platform/ShapeLayer.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

bool differs(double a, double b)
{
    return !(a == b);
}

// The copy the tool lists for a shown state, carrying the span of its whole animation.
std::shared_ptr<DrawingObject> shownCopy(const std::shared_ptr<DrawingObject>& shown)
{
    auto copy = shown->clone();
    copy->fullStart = shown->fullStart;
    copy->fullEnd = shown->fullEnd;
    return copy;
}

QColor trackingBoxColor(double confidence)
{
    if (confidence > 0.8)
        return QColor(Qt::green);
    if (confidence > 0.5)
        return QColor(Qt::yellow);
    if (confidence > 0.3)
        return QColor(255, 165, 0);
    return QColor(Qt::red);
}

} // namespace

DrawingTool::DrawingTool()
    : m_layer(Layer::make())
    , m_layerUnder(DrawingLayer::make())
    , m_zoomedObjectLayerUnder(Layer::make())
    , m_layerAbove(DrawingLayer::make())
    , m_zoomedObjectLayerAbove(Layer::make())
    , m_boundingBoxLayer(ShapeLayer::make())
{
    m_layer->masksToBounds = true;
    setupLayers();
    m_boundingBoxLayer->zPosition = 10000;
    m_boundingBoxLayer->fillColor = QColor();
}

DrawingTool::~DrawingTool() = default;

void DrawingTool::setupLayers()
{
    for (const std::shared_ptr<Layer>& part :
        { std::static_pointer_cast<Layer>(m_layerUnder), m_zoomedObjectLayerUnder, m_playerMaskLayer,
            std::static_pointer_cast<Layer>(m_layerAbove), m_zoomedObjectLayerAbove, m_angleNameLayer }) {
        if (part)
            m_layer->addSublayer(part);
    }
}

void DrawingTool::attachLayer(const std::shared_ptr<Layer>& playerMask, const std::shared_ptr<Layer>& angleNames)
{
    if (playerMask) {
        m_playerMaskLayer = playerMask;
        m_playerMaskLayer->setFrame(m_layer->frame());
        m_layer->insertSublayerAbove(m_playerMaskLayer, m_zoomedObjectLayerUnder.get());
    }
    if (angleNames) {
        m_angleNameLayer = angleNames;
        m_angleNameLayer->setFrame(m_layer->frame());
        m_layer->addSublayer(m_angleNameLayer);
    }
}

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
    for (const auto& part : { m_playerMaskLayer, m_angleNameLayer }) {
        if (part)
            part->setFrame(canvas);
    }
    for (const auto& drawingLayer : { m_layerAbove, m_layerUnder }) {
        drawingLayer->clampExtent = canvas;
        drawingLayer->setFrame(canvas);
        drawingLayer->setBounds(canvas);
    }
    for (const auto& zoomed : { m_zoomedObjectLayerUnder, m_zoomedObjectLayerAbove }) {
        zoomed->setFrame(canvas);
        zoomed->setBounds(canvas);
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

void DrawingTool::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
    loadCurrentHighlight();
}

void DrawingTool::loadCurrentHighlight()
{
    if (m_currentHighlight && m_currentHighlight->animatedDrawingInCurrentAngle()) {
        deselectAll();
        return;
    }
    if (m_isEnabled) {
        if (m_currentHighlight)
            m_currentHighlight->setAnimatedDrawingInCurrentAngle(std::make_shared<AnimatedDrawing>());
        refreshBackground();
    }
    deselectAll();
}

void DrawingTool::setCurrentHighlight(std::shared_ptr<DrawingToolHighlight> highlight)
{
    const std::shared_ptr<DrawingToolHighlight> previous = std::move(m_currentHighlight);
    m_currentHighlight = std::move(highlight);
    if (previous && m_currentHighlight && previous->isSameDrawingHighlight(*m_currentHighlight))
        return;
    currentTime = 0;
    refreshBackground();
    removeAll();
}

void DrawingTool::removeAll()
{
    const auto listed = m_objects;
    for (const auto& object : listed)
        remove(*object, false);
    updateSelection(false);
}

void DrawingTool::sortObjects()
{
    std::stable_sort(m_objects.begin(), m_objects.end(),
        [](const auto& a, const auto& b) { return a->defaultZPosition() < b->defaultZPosition(); });
}

void DrawingTool::tellDelegate()
{
    if (const auto told = delegate.lock())
        told->drawingsDidChange();
}

void DrawingTool::add(const std::shared_ptr<DrawingObject>& object, bool alreadyAnimated)
{
    if (!object)
        return;
    object->setDrawingTool(shared_from_this());
    m_objects.push_back(object);
    sortObjects();
    object->updateLayers(false);
    placeLayers(*object);
    if (alreadyAnimated)
        return;
    if (const auto drawing = animatedDrawing()) {
        const double end = m_currentHighlight ? m_currentHighlight->durationIncludingStillFrames() : 0;
        drawing->add(object, currentTime, end);
    }
    tellDelegate();
}

void DrawingTool::readdObjects(bool alreadyAnimated)
{
    const auto listed = m_objects;
    m_objects.clear();
    for (const auto& object : listed)
        add(object, alreadyAnimated);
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
        for (const auto& part : entry->layers())
            part->removeFromSuperlayer();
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
    for (const auto& part : object.layers()) {
        const Layer* target = part->zPosition > 100 ? static_cast<Layer*>(m_layerAbove.get()) : m_layerUnder.get();
        if (part->superlayer() != target) {
            if (part->zPosition > 100)
                m_layerAbove->addSublayer(part);
            else
                m_layerUnder->addSublayer(part);
        }
    }
}

void DrawingTool::cleanOnPlay()
{
    const auto drawing = animatedDrawing();
    const auto listed = m_objects;
    for (const auto& object : listed) {
        const bool animated = drawing
            && std::any_of(drawing->objects.begin(), drawing->objects.end(),
                [&](const auto& a) { return a->objects.size() >= 2 && a->containsKeyframe(*object); });
        if (animated || !m_isEnabled)
            continue;
        remove(*object, false);
        if (drawing)
            drawing->remove(*object);
        updateSelection(true);
        tellDelegate();
    }
}

void DrawingTool::endAnimation(const std::shared_ptr<DrawingObject>& object)
{
    const std::shared_ptr<DrawingObject> editable = editableObject(object);
    const auto drawing = animatedDrawing();
    if (drawing && editable) {
        if (const auto owner = drawing->animatedObject(*editable)) {
            owner->endAnimation(currentTime - AnimatedDrawingObject::keyframeGap);
            // An object ended before it began has nothing left to show or store.
            if (owner->objects.empty())
                drawing->removeEmptyObjects();
        }
    }
    refreshBackground();
    tellDelegate();
}

void DrawingTool::refreshZoomObjects()
{
    const bool hasZoom = std::any_of(m_objects.begin(), m_objects.end(),
        [](const auto& object) { return object->type() == DrawingObjectType::zoom; });
    if (hasZoom)
        refreshBackground();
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

void DrawingTool::deselectAll()
{
    const auto listed = m_objects;
    for (const auto& object : listed) {
        object->isSelected = false;
        if (const auto tool = object->drawingTool())
            tool->updateSelection(false);
    }
    if (const auto drawing = animatedDrawing())
        drawing->deselectAll();
}

std::shared_ptr<DrawingObject> DrawingTool::select(const QPointF& point)
{
    if (!m_isEnabled || m_objects.empty())
        return nullptr;
    for (auto index = m_objects.size(); index-- > 0;) {
        const std::shared_ptr<DrawingObject> object = m_objects[index];
        if (!object->contains(point))
            continue;
        deselectAll();
        object->isSelected = true;
        updateSelection(false);
        return editableObject(object);
    }
    return nullptr;
}

std::shared_ptr<DrawingObject> DrawingTool::editableObject(const std::shared_ptr<DrawingObject>& object)
{
    return editableState(object, [](const DrawingObject&) { return true; });
}

std::shared_ptr<DrawingObject> DrawingTool::editableState(
    const std::shared_ptr<DrawingObject>& object, bool (*acceptable)(const DrawingObject&))
{
    if (!object)
        return nullptr;
    const auto drawing = animatedDrawing();
    if (!drawing)
        return object;
    std::shared_ptr<DrawingObject> state;
    if (const auto owner = drawing->animatedObject(*object))
        state = owner->editableKeyframe(currentTime);
    if (!state || !acceptable(*state))
        state = object;
    if (differs(state->originalStart, object->start) || differs(state->end, object->end) || object->isClone) {
        remove(*object, true);
        const bool alreadyAnimated = drawing->hasAnimatedObject(*state);
        add(state, alreadyAnimated);
        state->isSelected = true;
        if (const auto tool = state->drawingTool())
            tool->updateSelection(false);
    }
    return state;
}

std::shared_ptr<AnimatedDrawing> DrawingTool::animatedDrawing()
{
    const auto link = [this](const std::shared_ptr<AnimatedDrawing>& drawing) {
        const std::weak_ptr<DrawingTool> self = weak_from_this();
        for (const auto& animated : drawing->objects)
            animated->drawingTool = self;
        return drawing;
    };
    if (m_currentHighlight && !m_currentHighlight->animatedDrawingInCurrentAngle() && m_isEnabled) {
        m_currentHighlight->setAnimatedDrawingInCurrentAngle(std::make_shared<AnimatedDrawing>());
    } else if (presentationAnimatedDrawing) {
        return link(presentationAnimatedDrawing);
    }
    if (!m_currentHighlight)
        return nullptr;
    const auto drawing = m_currentHighlight->animatedDrawingInCurrentAngle();
    return drawing ? link(drawing) : nullptr;
}

void DrawingTool::refreshBackground()
{
    if (isTracking)
        return;
    const auto drawing = animatedDrawing();
    if (!drawing) {
        removeAll();
        m_layerUnder->mask = nullptr;
        m_layerAbove->mask = nullptr;
        return;
    }

    std::vector<std::shared_ptr<DrawingObject>> visible;
    visible.reserve(drawing->objects.size());
    for (const auto& animated : drawing->objects) {
        if (!(animated->start <= currentTime && currentTime <= animated->end))
            continue;
        if (auto shown = animated->displayObject(currentTime)) {
            shown->fullStart = animated->start;
            shown->fullEnd = animated->end;
            visible.push_back(std::move(shown));
        }
    }

    for (const auto& shown : visible) {
        const auto listed = std::find_if(
            m_objects.begin(), m_objects.end(), [&](const auto& entry) { return entry->uniqueID == shown->uniqueID; });
        if (listed != m_objects.end()) {
            const std::shared_ptr<DrawingObject> entry = *listed;
            entry->fullStart = shown->fullStart;
            entry->fullEnd = shown->fullEnd;
            if (entry == shown)
                continue;
            // A listed copy takes the state in place, also of another keyframe (no new copy, no dictionary round
            // trip per frame); a listed keyframe (one being edited) is never written over with another keyframe's
            // or a blended state, but gives way to a copy.
            if (entry->isClone && entry->copyValues(*shown)) {
                entry->animatedIndex = shown->animatedIndex;
                continue;
            }
            const auto copy = shownCopy(shown);
            remove(*copy, false);
            add(copy, true);
            continue;
        }
        const auto copy = shownCopy(shown);
        if (!holdInAnimation && copy->type() != DrawingObjectType::zoom)
            copy->addInAnimation(false);
        add(copy, true);
    }

    const auto listed = m_objects;
    for (const auto& entry : listed) {
        const bool stillVisible = std::any_of(
            visible.begin(), visible.end(), [&](const auto& shown) { return shown->uniqueID == entry->uniqueID; });
        if (stillVisible)
            continue;
        remove(*entry, true);
        if (entry->type() == DrawingObjectType::zoom)
            zoomObjects.erase(entry->uniqueID);
    }
    // No zoom lenses yet: the drawing layers are not masked.
    m_layerUnder->mask = nullptr;
    m_layerAbove->mask = nullptr;
    updateSelection(false);
}

void DrawingTool::drawTrackingBoxes()
{
    m_layer->removeAllSublayers();
    m_boundingBoxLayer->removeAllSublayers();
    const double width = canvasWidth();
    const double height = canvasHeight();
    for (const auto& box : trackingObjects) {
        auto shape = ShapeLayer::make();
        QPainterPath path;
        path.addRect(
            QRectF(box.rect.x() * width, box.rect.y() * height, box.rect.width() * width, box.rect.height() * height));
        shape->path = path;
        shape->lineWidth = 5;
        shape->fillColor = QColor(Qt::transparent);
        shape->strokeColor = trackingBoxColor(box.confidence);
        m_layer->addSublayer(shape);
    }
}

void DrawingTool::applyTrackingState()
{
    if (isTracking) {
        const auto listed = m_objects;
        for (const auto& object : listed)
            remove(*object, false);
        updateSelection(false);
        return;
    }
    m_layer->removeAllSublayers();
    setupLayers();
    refreshBackground();
}
