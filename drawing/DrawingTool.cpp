#include "drawing/DrawingTool.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingEnumeration.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectProcessPlayer.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingToolBackgroundFilter.h"
#include "drawing/DrawingToolDelegate.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ImageMat.h"
#include "drawing/MovePlayerFilter.h"
#include "drawing/ZoomFilter.h"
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
    if (m_lensOpening) {
        maskDrawingLayer(*m_layerAbove);
        maskDrawingLayer(*m_layerUnder);
    }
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
        [](const auto& object) { return DrawingKind::is(object->type(), DrawingKind::lens); });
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
    // A lens copy taking its state asks for a refresh again; the one running covers it.
    if (isTracking || m_refreshing)
        return;
    m_refreshing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_refreshing };
    const auto drawing = animatedDrawing();
    if (!drawing) {
        removeAll();
        updateMasks({});
        updateZoomedCopies({}, {});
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

    std::vector<QUuid> newlyShown;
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
        const bool lens = DrawingKind::is(copy->type(), DrawingKind::lens);
        if (!holdInAnimation && !lens)
            copy->addInAnimation(false);
        if (!holdInAnimation && lens) {
            // A lens flashes in where it stands still; one that moves between its keyframes just appears.
            const auto owner = std::find_if(drawing->objects.begin(), drawing->objects.end(),
                [&](const auto& a) { return !a->objects.empty() && a->objects.front()->uniqueID == copy->uniqueID; });
            if (owner != drawing->objects.end()
                && (*owner)->objects.front()->rect() == (*owner)->objects.back()->rect())
                copy->addInAnimation(false);
        }
        newlyShown.push_back(copy->uniqueID);
        add(copy, true);
    }

    const auto listed = m_objects;
    for (const auto& entry : listed) {
        const bool stillVisible = std::any_of(
            visible.begin(), visible.end(), [&](const auto& shown) { return shown->uniqueID == entry->uniqueID; });
        if (stillVisible)
            continue;
        remove(*entry, true);
        if (DrawingKind::is(entry->type(), DrawingKind::lens))
            zoomObjects.erase(entry->uniqueID);
    }
    std::vector<QPainterPath> clipPaths;
    std::vector<std::shared_ptr<DrawingObjectZoom>> zooms;
    for (const auto& shown : visible) {
        const auto listed = std::find_if(
            m_objects.begin(), m_objects.end(), [&](const auto& entry) { return entry->uniqueID == shown->uniqueID; });
        if (listed == m_objects.end())
            continue;
        if (auto clip = (*listed)->clipPath())
            clipPaths.push_back(std::move(*clip));
        if (auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(*listed))
            zooms.push_back(std::move(zoom));
    }
    updateMasks(clipPaths);
    updateSelection(false);
    updateZoomedCopies(zooms, newlyShown);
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

void DrawingTool::updateMasks(const std::vector<QPainterPath>& clipPaths)
{
    m_lensOpening.reset();
    if (!clipPaths.empty()) {
        const QRectF canvas(0, 0, m_layer->frame().width(), m_layer->frame().height());
        QPainterPath open;
        open.addRect(canvas);
        for (const auto& clip : clipPaths)
            open = open.subtracted(clip);
        open.closeSubpath();
        m_lensOpening = open;
    }
    for (const auto& drawingLayer : { m_layerAbove, m_layerUnder })
        maskDrawingLayer(*drawingLayer);
}

void DrawingTool::maskDrawingLayer(DrawingLayer& drawingLayer) const
{
    // An empty layer needs no mask: masks are painted offscreen.
    if (!m_lensOpening || drawingLayer.sublayers().empty()) {
        drawingLayer.mask = nullptr;
        return;
    }
    if (const auto* kept = dynamic_cast<const ShapeLayer*>(drawingLayer.mask.get());
        kept && kept->path == *m_lensOpening)
        return;
    const QRectF canvas(0, 0, m_layer->frame().width(), m_layer->frame().height());
    auto mask = ShapeLayer::make();
    mask->setFrame(canvas);
    mask->setBounds(canvas);
    mask->fillRule = ShapeLayer::FillRule::evenOdd;
    mask->fillColor = Qt::black;
    mask->path = *m_lensOpening;
    drawingLayer.mask = mask;
}

void DrawingTool::updateZoomedCopies(
    const std::vector<std::shared_ptr<DrawingObjectZoom>>& zooms, const std::vector<QUuid>& newlyShown)
{
    m_zoomedObjectLayerAbove->removeAllSublayers();
    m_zoomedObjectLayerUnder->removeAllSublayers();
    if (zooms.empty())
        return;
    const auto drawing = animatedDrawing();
    std::vector<std::shared_ptr<DrawingObject>> visible;
    if (drawing) {
        for (const auto& animated : drawing->objects) {
            if (!(animated->start <= currentTime && currentTime <= animated->end))
                continue;
            if (auto shown = animated->displayObject(currentTime)) {
                shown->fullStart = animated->start;
                shown->fullEnd = animated->end;
                visible.push_back(std::move(shown));
            }
        }
    }
    const QRectF canvas(0, 0, m_layer->frame().width(), m_layer->frame().height());
    const auto self = shared_from_this();
    for (const auto& zoom : zooms) {
        auto lower = Layer::make();
        auto upper = Layer::make();
        for (const auto& part : { lower, upper }) {
            part->setFrame(canvas);
            part->setBounds(canvas);
        }
        const auto previous = zoomObjects.find(zoom->uniqueID);
        std::vector<std::shared_ptr<DrawingObject>> copies;
        for (const auto& shown : visible) {
            std::shared_ptr<DrawingObject> copy;
            if (previous != zoomObjects.end()) {
                const auto kept = std::find_if(previous->second.begin(), previous->second.end(),
                    [&](const auto& entry) { return entry->uniqueID == shown->uniqueID; });
                if (kept != previous->second.end() && (*kept)->copyValues(*shown))
                    copy = *kept;
            }
            if (!copy)
                copy = DrawingObject::make(shown->dictionary());
            if (!copy)
                continue;
            copy->zoomClone = true;
            copies.push_back(copy);
            if (auto* connector = dynamic_cast<DrawingObjectSpotlightConnector*>(copy.get())) {
                if (const auto* joined = dynamic_cast<const DrawingObjectSpotlightConnector*>(shown.get())) {
                    const auto centre = [](const std::shared_ptr<DrawingObjectSpotlight>& spotlight) {
                        return spotlight ? spotlight->rect().center() : QPointF(0, 0);
                    };
                    const QPointF from = centre(joined->objectStart());
                    const QPointF to = centre(joined->objectEnd());
                    const QPointF low(std::min(from.x(), to.x()), std::min(from.y(), to.y()));
                    const QPointF high(std::max(from.x(), to.x()), std::max(from.y(), to.y()));
                    connector->fullBoundsPercentage = QRectF(low, high);
                    connector->setSpotlights(joined->objectStart(), joined->objectEnd());
                }
            }
            // Lenses show no lenses.
            if (DrawingKind::is(copy->type(), DrawingKind::lens)
                || !copy->drawingBounds().intersects(zoom->zoomedRect()))
                continue;
            copy->setDrawingTool(self);
            copy->resetLayers();
            copy->updateLayers(false);
            if (holdInAnimation && std::find(newlyShown.begin(), newlyShown.end(), copy->uniqueID) != newlyShown.end())
                copy->addInAnimation(false);
            for (const auto& part : copy->layers())
                (part->zPosition > 100 ? upper : lower)->addSublayer(part);
        }
        zoomObjects[zoom->uniqueID] = std::move(copies);

        // Enlarged by the level about the lens centre (the containers' transforms apply about their own centre).
        const QRectF lens = zoom->rectBounds();
        const double level = DrawingObjectZoom::usableZoomLevel(zoom->zoomLevel());
        const QPointF shift = (lens.center() - canvas.center()) * (1 - level);
        const QTransform magnify
            = QTransform::fromScale(level, level) * QTransform::fromTranslate(shift.x(), shift.y());
        QPainterPath outline;
        if (zoom->zoomShape() == DrawingObjectZoomShape::oval)
            outline.addEllipse(lens);
        else
            outline.addRect(lens);
        for (const bool above : { false, true }) {
            auto& content = above ? upper : lower;
            const bool flash = above && zoom->inAnimationLayer();
            // Nothing under the lens on this side: no holder to paint offscreen.
            if (content->sublayers().empty() && !flash)
                continue;
            auto holder = Layer::make();
            holder->setFrame(canvas);
            holder->setBounds(canvas);
            auto mask = ShapeLayer::make();
            mask->setFrame(canvas);
            mask->setBounds(canvas);
            mask->fillColor = Qt::black;
            mask->path = outline;
            holder->mask = mask;
            content->transform = magnify;
            holder->addSublayer(content);
            // The entry flash fills the lens itself, unscaled.
            if (flash)
                holder->addSublayer(zoom->inAnimationLayer());
            (above ? m_zoomedObjectLayerAbove : m_zoomedObjectLayerUnder)->addSublayer(holder);
        }
    }
}

std::vector<std::shared_ptr<DrawingObjectZoom>> DrawingTool::visibleZooms()
{
    std::vector<std::shared_ptr<DrawingObjectZoom>> zooms;
    const auto drawing = animatedDrawing();
    if (!drawing)
        return zooms;
    for (const auto& animated : drawing->objects) {
        if (animated->objects.empty() || !DrawingKind::is(animated->objects.front()->type(), DrawingKind::lens))
            continue;
        if (!(animated->start <= currentTime && currentTime <= animated->end))
            continue;
        if (auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(animated->displayObject(currentTime)))
            zooms.push_back(std::move(zoom));
    }
    return zooms;
}

std::vector<std::shared_ptr<DrawingObject>> DrawingTool::visibleProcessPlayers()
{
    std::vector<std::shared_ptr<DrawingObject>> players;
    const auto drawing = animatedDrawing();
    if (!drawing)
        return players;
    for (const auto& animated : drawing->objects) {
        if (animated->objects.empty())
            continue;
        if (!DrawingKind::is(animated->objects.front()->type(), DrawingKind::playerEffect))
            continue;
        if (!(animated->start <= currentTime && currentTime <= animated->end))
            continue;
        auto shown = animated->displayObject(currentTime);
        if (dynamic_cast<const DrawingObjectProcessPlayerProtocol*>(shown.get()))
            players.push_back(std::move(shown));
    }
    return players;
}

QImage DrawingTool::renderProcessPlayers(const QImage& frame)
{
    if (frame.isNull())
        return frame;
    const auto players = visibleProcessPlayers();
    if (players.empty())
        return frame;
    QImage result = frame.copy();
    for (const auto& player : players) {
        const auto& process = dynamic_cast<const DrawingObjectProcessPlayerProtocol&>(*player);
        MovePlayerFilter::make(process, std::nullopt, QColor())->render(result);
    }
    return result;
}

QImage DrawingTool::updateBackgroundFilters(const QImage& frame, const QSizeF& pictureSize)
{
    // The players are moved and lit first, so that the lenses show them where they were put.
    return applyZooms(renderProcessPlayers(frame), pictureSize, true);
}

QImage DrawingTool::applyZooms(const QImage& frame, const QSizeF& pictureSize, bool drawingLayers)
{
    const auto zooms = visibleZooms();
    if (zooms.empty() || frame.isNull()) {
        if (drawingLayers)
            for (const auto& drawingLayer : { m_layerAbove, m_layerUnder })
                drawingLayer->setEffects(0, 0);
        return frame;
    }
    // The first lens decides for all: they share one blur and darkening, as the export's background filter has
    // them: the radius in pixels of the whole picture (a frame shown smaller blurs as much of it), twice the
    // darkening in stops.
    const auto& first = zooms.front();
    const double fullWidth = pictureSize.width() > 0 && std::isfinite(pictureSize.width()) ? pictureSize.width()
                                                                                            : double(frame.width());
    const double radius = first->blur() > 0 ? first->blur() * 100 * frame.width() / fullWidth : 0;
    const double exposure = first->darken() > 0 ? -2 * first->darken() : 0;
    // The drawings outside the lenses are blurred and darkened like the picture, as the export does; the radius is
    // in the frame's pixels, the layers' in canvas points.
    const double toCanvas = canvasWidth() / frame.width();
    if (drawingLayers)
        for (const auto& drawingLayer : { m_layerAbove, m_layerUnder })
            drawingLayer->setEffects(radius * toCanvas, exposure);
    // Opaque and premultiplied 32-bit frames are read as they are, and the result has their format; straight
    // alpha would blur the colours of transparent pixels into their neighbours.
    QImage source
        = frame.format() == QImage::Format_ARGB32 ? frame.convertToFormat(QImage::Format_ARGB32_Premultiplied) : frame;
    imageWithMatPixels(source);
    QImage result(source.size(), source.format());
    cv::Mat pixels = imageMat(result);
    DrawingToolBackgroundFilter::blurAndDarken(constImageMat(source), pixels, radius, exposure);
    for (const auto& zoom : zooms) {
        ZoomFilter lens;
        lens.inputOriginalRect = zoom->rect();
        lens.inputZoomLevel = zoom->zoomLevel();
        lens.inputZoomShape = rawValue(zoom->zoomShape());
        lens.inputLineColor = zoom->color;
        // The rim shows on screen as in the export.
        lens.inputLineColorAlpha = zoom->alpha;
        lens.inputLineWidth = zoom->lineWidth();
        lens.drawLens(source, result);
    }
    return result;
}
