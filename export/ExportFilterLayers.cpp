/*
 * Turns the zooms and player effects of export entries into layers, filters and keyframe
 * animations. A single background filter object, built from the zooms of the entries, is shared by
 * the video and drawing layers; each zoom object also gets a layer with its own lens filter, and
 * each player keyframe a layer with a player filter. attachBackgroundFilter has to run before
 * addZoomLayers, because the animations for the shared filter are dropped while that filter does
 * not exist. Rectangles and line widths are converted from the entry's canvas to fractions of the
 * tree before a filter or animation receives them.
 */
#include "export/ExportFilterLayers.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingEnumeration.h"
#include "drawing/DrawingObjectProcessPlayer.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingToolBackgroundFilter.h"
#include "drawing/MovePlayerFilter.h"
#include "drawing/ZoomFilter.h"
#include "export/ExportDrawingLayers.h"
#include "platform/KeyframeAnimation.h"
#include "platform/Layer.h"
#include "subvideo/SubVideoHighlight.h"

#include <algorithm>

namespace {

const QString backgroundPrefix = QStringLiteral("filters.backgroundFilter.");

// Forwards fill together with removedOnCompletion off keeps `to` in force after the span, instead
// of falling back to the filter's own input. Passing the same value twice therefore sets a
// constant from `begin` on.
std::shared_ptr<KeyframeAnimation> pairAnimation(
    const QString& keyPath, const QVariant& from, const QVariant& to, double begin, double duration)
{
    auto animation = KeyframeAnimation::make(keyPath, { from, to }, duration);
    animation->beginTime = begin;
    animation->fillMode = LayerAnimation::FillMode::forwards;
    animation->removedOnCompletion = false;
    return animation;
}

// Addresses one lens inside the shared filter: the prefix, the zoom's id in upper case without
// braces, a bar, then the property, so that several lenses can be animated independently on the
// same layer.
QString lensKey(const DrawingObjectZoom& zoom, const char* property)
{
    return backgroundPrefix + zoom.uniqueID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|')
        + QLatin1String(property);
}

// A rectangle of the entry's drawing canvas as fractions of the whole tree.
QRectF inTree(const QRectF& rect, const QRectF& canvas, const QSizeF& tree)
{
    // With a canvas at (0, 60) of 640 x 360 in a 640 x 480 tree, the rectangle (0.5, 0.5, 0.25,
    // 0.25) becomes x = 320 / 640 = 0.5, y = (60 + 180) / 480 = 0.5, width = 160 / 640 = 0.25 and
    // height = 90 / 480 = 0.1875.
    return QRectF((canvas.x() + rect.x() * canvas.width()) / tree.width(),
        (canvas.y() + rect.y() * canvas.height()) / tree.height(), rect.width() * canvas.width() / tree.width(),
        rect.height() * canvas.height() / tree.height());
}

// Line widths are fractions of the width alone: 0.01 on a canvas 480 wide in a tree 640 wide
// becomes 0.0075.
double widthInTree(double lineWidth, const QRectF& canvas, const QSizeF& tree)
{
    return lineWidth * canvas.width() / tree.width();
}

// The zoom drawings of an entry: animated objects whose first and last keyframes are zooms.
std::vector<std::shared_ptr<AnimatedDrawingObject>> zoomObjects(const SubVideoHighlight& entry)
{
    std::vector<std::shared_ptr<AnimatedDrawingObject>> found;
    const auto drawing = entry.animatedDrawing();
    if (!drawing)
        return found;
    for (const auto& object : drawing->objects) {
        // The emptiness test must come before front(); it also lets the callers take front() and
        // back() of each returned object without testing again.
        if (!object->objects.empty() && std::dynamic_pointer_cast<DrawingObjectZoom>(object->objects.front()))
            found.push_back(object);
    }
    return found;
}

} // namespace

ExportFilterLayers::ExportFilterLayers(Tree tree)
    : m_tree(std::move(tree))
{
}

std::vector<std::shared_ptr<Layer>> ExportFilterLayers::filteredLayers() const
{
    // Any of the four may be null, so callers test each layer before using it.
    return { m_tree.upperDrawingLayer, m_tree.lowerDrawingLayer, m_tree.videoLayer, m_tree.secondVideoLayer };
}

bool ExportFilterLayers::attachBackgroundFilter(const std::vector<std::shared_ptr<SubVideoHighlight>>& entries)
{
    // The two lists run in parallel: canvases[i] is the canvas of the entry that zooms[i] came
    // from. Entries can have different layouts, so one canvas would not do for all lenses.
    std::vector<std::shared_ptr<DrawingObjectZoom>> zooms;
    std::vector<QRectF> canvases;
    for (const auto& entry : entries) {
        const QRectF canvas = ExportDrawingLayers::canvasRect(*entry, m_tree.size);
        for (const auto& object : zoomObjects(*entry)) {
            zooms.push_back(std::static_pointer_cast<DrawingObjectZoom>(object->objects.front()));
            canvases.push_back(canvas);
        }
    }
    if (zooms.empty())
        return false;
    auto filter = std::make_shared<DrawingToolBackgroundFilter>();
    filter->setDefaults();
    filter->inputZoomObjects = DrawingToolBackgroundFilterObjects(zooms);
    // Relies on the filter's items standing in the order of `zooms`; otherwise a lens would be
    // converted with another entry's canvas.
    for (std::size_t index = 0; index < zooms.size(); ++index) {
        auto& item = filter->inputZoomObjects.items[index];
        item.rect = inTree(item.rect, canvases[index], m_tree.size);
        item.lineWidth = widthInTree(item.lineWidth, canvases[index], m_tree.size);
    }
    // Both strengths start at 0; animateBlurAndDarken gives them the zoom's values from its begin
    // time on.
    filter->inputBlur = 0;
    filter->inputDarken = 0;
    filter->inputNewRect = m_tree.size;
    m_backgroundFilter = filter;
    for (const auto& layer : filteredLayers()) {
        // Replaces whatever filters the layer had. The layers share one filter object, so a later
        // change to its inputs concerns all of them.
        if (layer)
            layer->filters = { filter };
    }
    return true;
}

void ExportFilterLayers::animateFilteredLayers(const std::function<void(Layer& layer, int index)>& add)
{
    if (!m_backgroundFilter)
        return;
    // Taken once per call, so the layers share the number while two calls never do. The first
    // blurring zoom gets zoomBlur0 and zoomDarken0, then zoomVisible1; a repeated name would let
    // one zoom's animation replace another's.
    const int index = m_animationCount++;
    for (const auto& layer : filteredLayers()) {
        if (layer)
            add(*layer, index);
    }
}

void ExportFilterLayers::animateBlurAndDarken(const DrawingObjectZoom& zoom, double begin, double duration)
{
    animateFilteredLayers([&](Layer& layer, int index) {
        layer.addAnimation(
            pairAnimation(backgroundPrefix + QStringLiteral("inputBlur"), zoom.blur(), zoom.blur(), begin, duration),
            QStringLiteral("zoomBlur%1").arg(index));
        layer.addAnimation(pairAnimation(backgroundPrefix + QStringLiteral("inputDarken"), zoom.darken(),
                               zoom.darken(), begin, duration),
            QStringLiteral("zoomDarken%1").arg(index));
    });
}

void ExportFilterLayers::animateVisibility(const DrawingObjectZoom& zoom, double begin, double duration)
{
    animateFilteredLayers([&](Layer& layer, int index) {
        // Shown over the whole span, hidden from its end on.
        auto visible = pairAnimation(lensKey(zoom, "visible"), true, false, begin, duration);
        // A discrete animation has one key time more than values: true holds from 0 to 0.99999 and
        // false from there on. Over 10 s the lens goes 0.0001 s before the end, and the forwards
        // fill keeps it hidden.
        visible->keyTimes = { 0, 0.99999, 1 };
        visible->discrete = true;
        layer.addAnimation(visible, QStringLiteral("zoomVisible%1").arg(index));
    });
}

// The key comes from `from`, so the animation drives that keyframe's lens. Passing the same zoom
// as both ends pins its place and line width.
void ExportFilterLayers::animateRectAndLineWidth(
    const DrawingObjectZoom& from, const DrawingObjectZoom& to, const QRectF& canvas, double begin, double duration)
{
    animateFilteredLayers([&](Layer& layer, int index) {
        layer.addAnimation(pairAnimation(lensKey(from, "rect"), inTree(from.rect(), canvas, m_tree.size),
                               inTree(to.rect(), canvas, m_tree.size), begin, duration),
            QStringLiteral("zoomRect%1").arg(index));
        layer.addAnimation(
            pairAnimation(lensKey(from, "lineWidth"), widthInTree(from.lineWidth(), canvas, m_tree.size),
                widthInTree(to.lineWidth(), canvas, m_tree.size), begin, duration),
            QStringLiteral("zoomLineWidth%1").arg(index));
    });
}

// Two clocks are in use here: animations on the shared filter count from the start of the tree and
// include entry.start(), while those on the zoom's own layer count from that layer's start.
void ExportFilterLayers::addZoomLayers(const SubVideoHighlight& entry)
{
    if (!entry.hasDrawings() || !m_tree.parent)
        return;
    const auto objects = zoomObjects(entry);
    const QRectF canvas = ExportDrawingLayers::canvasRect(entry, m_tree.size);
    const QSizeF size = m_tree.size;
    for (const auto& object : objects) {
        const auto first = std::dynamic_pointer_cast<DrawingObjectZoom>(object->objects.front());
        const auto last = std::dynamic_pointer_cast<DrawingObjectZoom>(object->objects.back());
        if (!first || !last)
            continue;
        auto layer = Layer::make();
        layer->beginTime = LayerAnimation::beginOrAtZero(entry.start() + first->start);
        layer->duration = last->end - first->start;
        layer->setFrame(QRectF(QPointF(0, 0), size));

        auto lens = std::make_shared<ZoomFilter>();
        lens->setDefaults();
        // These inputs come from the first keyframe and stay in force for any input that gets no
        // animation below.
        lens->inputOriginalRect = inTree(first->rect(), canvas, size);
        lens->inputZoomLevel = DrawingObjectZoom::usableZoomLevel(first->zoomLevel());
        lens->inputZoomShape = rawValue(first->zoomShape());
        lens->inputLineColor = first->color;
        lens->inputLineColorAlpha = first->alpha;
        lens->inputLineWidth = widthInTree(first->lineWidth(), canvas, size);
        lens->inputNewRect = size;
        lens->inputDrawOnOriginal = true;
        layer->backgroundFilters = { lens };

        if (first->blur() > 0 || first->darken() > 0) {
            // An entry starting at 10 s with an object starting at 2 s gives 12 s. An object start
            // of 0 gets the beginTimeAtZero offset added instead.
            const double begin
                = object->start == 0 ? entry.start() + LayerAnimation::beginTimeAtZero : entry.start() + object->start;
            const double duration = object->end - object->start;
            animateBlurAndDarken(*first, begin, duration);
            animateVisibility(*first, begin, duration);
            if (objects.size() == 1)
                animateRectAndLineWidth(*first, *first, canvas, begin, duration);
        }

        // Guards the static casts in the loop: with any other kind among the keyframes, the layer
        // keeps the first keyframe's lens unanimated.
        const bool allZooms = std::all_of(object->objects.begin(), object->objects.end(),
            [](const auto& keyframe) { return std::dynamic_pointer_cast<DrawingObjectZoom>(keyframe) != nullptr; });
        if (allZooms) {
            const QString prefix = QStringLiteral("backgroundFilters.") + lens->name + QLatin1Char('.');
            // One step per neighbouring pair: three keyframes give steps 0 and 1, a single one
            // gives none.
            for (std::size_t index = 0; index + 1 < object->objects.size(); ++index) {
                const auto& k = static_cast<const DrawingObjectZoom&>(*object->objects[index]);
                const auto& n = static_cast<const DrawingObjectZoom&>(*object->objects[index + 1]);
                // The blend fills the span of `k`. If `n` starts later than `k` ends, the forwards
                // fill holds the values of `n` across the gap.
                const double duration = k.end - k.start;
                animateRectAndLineWidth(k, n, canvas,
                    k.start == 0 ? entry.start() + LayerAnimation::beginTimeAtZero : entry.start() + k.start, duration);
                // Relative to the layer: with the first keyframe at 2 s, a keyframe at 5 s begins
                // at 3.
                const double begin = k.start == 0 || k.start == first->start ? LayerAnimation::beginTimeAtZero
                                                                             : k.start - first->start;
                const auto add = [&](const char* input, const QVariant& a, const QVariant& b) {
                    layer->addAnimation(pairAnimation(prefix + QLatin1String(input), a, b, begin, duration),
                        QStringLiteral("%1%2").arg(QLatin1String(input)).arg(index));
                };
                // Unchanged inputs need no animation: after a step from A to B, a step from B to B
                // is covered by the fill of the earlier one.
                if (k.rect() != n.rect())
                    add("inputOriginalRect", inTree(k.rect(), canvas, size), inTree(n.rect(), canvas, size));
                if (k.zoomLevel() != n.zoomLevel())
                    add("inputZoomLevel", DrawingObjectZoom::usableZoomLevel(k.zoomLevel()),
                        DrawingObjectZoom::usableZoomLevel(n.zoomLevel()));
                if (k.lineWidth() != n.lineWidth())
                    add("inputLineWidth", widthInTree(k.lineWidth(), canvas, size),
                        widthInTree(n.lineWidth(), canvas, size));
                if (k.color != n.color)
                    add("inputLineColor", k.color, n.color);
                if (k.alpha != n.alpha)
                    add("inputLineColorAlpha", k.alpha, n.alpha);
            }
        }
        m_tree.parent->addSublayer(layer);
    }
}

// Unlike a zoom object with its single layer, every player keyframe gets a layer lasting just its
// own span, so each blend can begin at the layer's start.
bool ExportFilterLayers::addPlayerLayers(const SubVideoHighlight& entry)
{
    if (!entry.hasDrawings() || !m_tree.parent)
        return false;
    const auto drawing = entry.animatedDrawing();
    if (!drawing)
        return false;
    bool made = false;
    const QRectF canvas = ExportDrawingLayers::canvasRect(entry, m_tree.size);
    const QSizeF size = m_tree.size;
    // Over the picture and under the drawings, so that the arrows are not cut out with the players.
    const Layer* below = m_tree.secondVideoLayer ? m_tree.secondVideoLayer.get() : m_tree.videoLayer.get();
    for (const auto& object : drawing->objects) {
        for (std::size_t index = 0; index < object->objects.size(); ++index) {
            const auto& keyframe = object->objects[index];
            const auto* player = dynamic_cast<const DrawingObjectProcessPlayerProtocol*>(keyframe.get());
            if (!player)
                continue;
            auto layer = Layer::make();
            layer->beginTime = LayerAnimation::beginOrAtZero(entry.start() + keyframe->start);
            layer->duration = keyframe->end - keyframe->start;
            layer->setFrame(QRectF(QPointF(0, 0), size));
            auto filter = MovePlayerFilter::make(*player, size, QColor());
            filter->inputOriginalRect = inTree(keyframe->rect(), canvas, size);
            // The target rectangle is optional; when present it needs the same conversion as the
            // original one.
            if (filter->inputMoveToRect)
                filter->inputMoveToRect = inTree(*filter->inputMoveToRect, canvas, size);
            layer->backgroundFilters = { filter };

            // Towards the next keyframe of the same kind, as the drawing blends them.
            const auto* next = index + 1 < object->objects.size()
                ? dynamic_cast<const DrawingObjectProcessPlayerProtocol*>(object->objects[index + 1].get())
                : nullptr;
            // Blends only between keyframes of equal type, and only when the layer lasts long
            // enough to have something to animate. Otherwise the filter keeps this keyframe's
            // values.
            if (next && next->processedObject().type() == keyframe->type() && layer->duration > 0) {
                const QString prefix = QStringLiteral("backgroundFilters.") + filter->name + QLatin1Char('.');
                const double begin = LayerAnimation::beginTimeAtZero;
                const auto add = [&](const char* input, const QVariant& a, const QVariant& b) {
                    // The bare input name is unique enough, since a layer holds at most one step.
                    if (a != b)
                        layer->addAnimation(pairAnimation(prefix + QLatin1String(input), a, b, begin, layer->duration),
                            QLatin1String(input));
                };
                const DrawingObject& to = next->processedObject();
                // The filter's own rectangle is already in tree fractions, so only the next
                // keyframe's is converted; converting both would shift the start.
                add("inputOriginalRect", *filter->inputOriginalRect, inTree(to.rect(), canvas, size));
                if (filter->inputMoveToRect && next->moveToRect())
                    add("inputMoveToRect", *filter->inputMoveToRect, inTree(*next->moveToRect(), canvas, size));
                add("inputScale", player->scale(), next->scale());
                add("inputIntensity", player->intensity(), next->intensity());
                if (filter->inputGlowIntensity)
                    add("inputGlowIntensity", player->glowIntensity(), next->glowIntensity());
            }
            // Inserting above needs `below` to be a child of this parent; otherwise the layer goes
            // on top. Each insertion lands directly above `below`, so after A and then B the order
            // is `below`, B, A.
            if (below && below->superlayer() == m_tree.parent.get())
                m_tree.parent->insertSublayerAbove(layer, below);
            else
                m_tree.parent->addSublayer(layer);
            made = true;
        }
    }
    return made;
}
