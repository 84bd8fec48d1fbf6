#include "export/ExportDrawingLayers.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/ColorCubeFilter.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectStored.h"
#include "drawing/DrawingTool.h"
#include "platform/BasicAnimation.h"
#include "platform/ImageLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/Layer.h"
#include "playlist/PlaylistHighlight.h"
#include "subvideo/SubVideoHighlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Seconds before its end over which a drawing fades out.
constexpr double fadeOutSeconds = 0.2;

double drawingBeginOrAtZero(double begin)
{
    return begin == 0 ? LayerAnimation::beginTimeAtZero : begin;
}

// One drawn object over its entry (the layer's time is the entry's). Its sublayers are a display copy's layers;
// before they are painted the copy takes the object's state at that time: its keyframe, or the blend toward the
// next one, from the same model code the review window draws with. Painting happens on the exporter's thread,
// which then owns the tree and the copies in it.
class DrawnObjectLayer : public Layer {
public:
    DrawnObjectLayer(std::shared_ptr<AnimatedDrawingObject> object, std::shared_ptr<DrawingObject> display,
        std::shared_ptr<DrawingTool> tool)
        : m_object(std::move(object))
        , m_display(std::move(display))
        , m_tool(std::move(tool))
        , m_shownKeyframe(m_object->objects.front().get())
    {
    }

    void paintContent(QPainter&, double localTime) const override { follow(localTime); }

private:
    void follow(double time) const
    {
        const AnimatedDrawingObject::Shown shown = m_object->drawingObject(time);
        // A connector shows only while both its spotlights do.
        for (const auto& layer : sublayers())
            layer->hidden = !shown.object;
        if (!shown.object)
            return;
        // A keyframe shown as stored stays shown: nothing to copy until the time leaves it.
        if (!shown.isDisplayCopy && shown.object.get() == m_shownKeyframe)
            return;
        m_shownKeyframe = shown.isDisplayCopy ? nullptr : shown.object.get();
        if (!m_display->copyValues(*shown.object))
            return;
        if (const auto* joined = dynamic_cast<const DrawingObjectSpotlightConnector*>(shown.object.get())) {
            if (auto* display = dynamic_cast<DrawingObjectSpotlightConnector*>(m_display.get()))
                display->setSpotlights(joined->objectStart(), joined->objectEnd());
        }
        m_display->animatedIndex = shown.object->animatedIndex;
        m_display->updateLayers(false);
    }

    std::shared_ptr<AnimatedDrawingObject> m_object;
    std::shared_ptr<DrawingObject> m_display;
    // The display copy's canvas; the copy refers to it weakly.
    std::shared_ptr<DrawingTool> m_tool;
    mutable const DrawingObject* m_shownKeyframe;
};

bool isFiniteRect(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

std::size_t keyframeCount(const AnimatedDrawing& drawing)
{
    std::size_t count = 0;
    for (const auto& object : drawing.objects)
        count += object->objects.size();
    return count;
}

// A copy of the entry's drawing made from its stored form, so nothing the export does reaches the project. A
// keyframe with times or a rectangle that are no numbers, or one the stored form does not give back, makes the
// drawing damaged: `damaged` is set and nothing comes back.
std::shared_ptr<AnimatedDrawing> workingCopy(const AnimatedDrawing& live, bool& damaged)
{
    damaged = false;
    for (const auto& object : live.objects) {
        for (const auto& keyframe : object->objects) {
            if (!std::isfinite(keyframe->start) || !std::isfinite(keyframe->end) || !isFiniteRect(keyframe->rect())) {
                damaged = true;
                return nullptr;
            }
        }
    }
    const std::size_t keyframes = keyframeCount(live);
    if (keyframes == 0)
        return nullptr;
    const auto stored = live.dictionaries();
    auto copy = stored ? AnimatedDrawing::fromDictionaries(*stored) : nullptr;
    if (!copy || keyframeCount(*copy) != keyframes) {
        damaged = true;
        return nullptr;
    }
    return copy;
}

// Where the user asked an object to lie; later objects of equal value lie above.
double zValue(const DrawingObject& object)
{
    switch (object.sortingOrderPrefered()) {
    case DrawingObjectSortingOrder::preferUnder:
        return 99;
    case DrawingObjectSortingOrder::preferAbove:
        return 101;
    case DrawingObjectSortingOrder::undefined:
        break;
    }
    return object.preferredSortingOrderAutoSet ? 101 : object.defaultZPosition();
}

bool canBeDrawn(const AnimatedDrawingObject& object)
{
    return std::none_of(object.objects.begin(), object.objects.end(),
        [](const auto& keyframe) { return dynamic_cast<const DrawingObjectStored*>(keyframe.get()) != nullptr; });
}

std::shared_ptr<BasicAnimation> opacityStep(double value, double at)
{
    auto animation = BasicAnimation::make(QStringLiteral("opacity"), value, value, 0);
    animation->beginTime = at;
    animation->fillMode = LayerAnimation::FillMode::forwards;
    animation->removedOnCompletion = false;
    return animation;
}

} // namespace

ExportDrawingLayers::ExportDrawingLayers(Tree tree)
    : m_tree(std::move(tree))
{
}

QRectF ExportDrawingLayers::canvasRect(const SubVideoHighlight& entry, const QSizeF& size)
{
    const auto layout = entry.angleLayout();
    QSizeF layoutSize = layout ? QSizeF(layout->renderSize()) : QSizeF();
    if (layoutSize.isEmpty())
        layoutSize = QSizeF(defaultLayoutWidth, defaultLayoutHeight);
    return ImageLayer::aspectFitted(layoutSize, QRectF(QPointF(0, 0), size));
}

bool ExportDrawingLayers::addEntry(const SubVideoHighlight& entry)
{
    const bool keyed = m_tree.fieldOverlay && entry.hasDrawings() && entry.angleLayout() && addFieldColorLayers(entry);
    addDrawnObjects(entry);
    return keyed;
}

QStringList ExportDrawingLayers::leftOutKinds() const
{
    QStringList names;
    for (const int raw : m_leftOutKinds) {
        const DrawingKind* kind = DrawingKind::find(static_cast<DrawingObjectType>(raw));
        names.append(kind ? kind->words() : QStringLiteral("unknown"));
    }
    return names;
}

bool ExportDrawingLayers::addFieldColorLayers(const SubVideoHighlight& entry)
{
    const auto layout = entry.angleLayout();
    const bool playlistItem = std::dynamic_pointer_cast<PlaylistHighlight>(entry.highlight()) != nullptr;
    const double from = playlistItem ? entry.highlight()->start() : entry.videoStart();
    const double to = playlistItem ? entry.highlight()->end() : entry.videoEnd();
    const double width = m_tree.size.width();
    const double height = m_tree.size.height();
    const double across = layout->width > 0 ? layout->width : 1;
    const double down = layout->height > 0 ? layout->height : 1;
    const double cell = height / down;
    bool made = false;
    for (const AnglePosition& position : layout->positions) {
        const auto angle = position.angle.lock();
        if (!angle)
            continue;
        auto cube = angle->colorCubeAtMidpoint(from, to);
        if (!cube)
            continue;
        auto layer = Layer::make();
        layer->beginTime = drawingBeginOrAtZero(entry.start());
        layer->duration = entry.playbackDuration();
        // Positions are placed from the top; the tree is y up.
        layer->setFrame(QRectF(width * position.x, height * (1 - position.y) - position.scale * cell,
            position.scale * width / across, position.scale * height / down));
        layer->backgroundFilters = { std::make_shared<ColorCubeFilter>(std::move(*cube)) };
        m_tree.secondVideoLayer->addSublayer(layer);
        made = true;
    }
    return made;
}

void ExportDrawingLayers::addDrawnObjects(const SubVideoHighlight& entry)
{
    const auto live = entry.animatedDrawing();
    if (!live)
        return;
    bool damaged = false;
    const auto copy = workingCopy(*live, damaged);
    if (damaged)
        m_damaged.append(entry.name());
    if (!copy)
        return;

    const double length = entry.playbackDuration();
    const auto item = std::dynamic_pointer_cast<PlaylistHighlight>(entry.highlight());
    const bool allAbove = item
        && (item->type == PlaylistHighlightItemType::Image || item->type == PlaylistHighlightItemType::TitleSlide);
    const QRectF picture = canvasRect(entry, m_tree.size);
    // The drawings' canvas is the layout's picture in the tree, as the review window fits it into its view.
    auto tool = DrawingTool::make();
    tool->setVideoRect(picture);
    // Connectors find the spotlights shown with them in the copy, whose objects the look-up links to this tool.
    tool->presentationAnimatedDrawing = copy;
    tool->animatedDrawing();

    std::vector<std::shared_ptr<AnimatedDrawingObject>> ordered;
    for (const auto& object : copy->objects) {
        if (object->objects.empty())
            continue;
        // Lenses change the picture itself: their layers are the filter layers'.
        if (DrawingKind::is(object->objects.front()->type(), DrawingKind::lens))
            continue;
        if (!canBeDrawn(*object)) {
            m_leftOutKinds.insert(static_cast<int>(object->objects.front()->type()));
            continue;
        }
        ordered.push_back(object);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto& a, const auto& b) { return zValue(*a->objects.front()) < zValue(*b->objects.front()); });

    for (const auto& object : ordered) {
        const auto& first = object->objects.front();
        const auto& last = object->objects.back();
        // Times outside the entry are clamped to it, so the export shows what the window shows at its ends.
        if (!(first->start < length) || last->end < 0)
            continue;
        const double start = std::clamp(first->start, 0.0, length);
        const double end = std::clamp(last->end, 0.0, length);
        const double gone = end - start == 0 ? length : end;
        // A spotlight moved through keyframes ends without fading.
        const bool fadesOut = !DrawingKind::is(first->type(), DrawingKind::spotlight) || object->objects.size() == 1;

        auto display = first->clone();
        display->start = start;
        display->setDrawingTool(tool);
        display->updateLayers(false);
        const auto layers = display->layers();
        if (layers.empty())
            continue;
        // Layers above the players (a spotlight's beam and flag) lie in the upper drawing layer, the others in the
        // lower one; both parts follow the same display copy.
        std::vector<std::shared_ptr<Layer>> lower;
        std::vector<std::shared_ptr<Layer>> upper;
        for (const auto& layer : layers)
            (allAbove || layer->zPosition > 100 ? upper : lower).push_back(layer);
        display->addInAnimation(true);
        for (const bool above : { false, true }) {
            const auto& part = above ? upper : lower;
            if (part.empty())
                continue;
            auto container = std::make_shared<DrawnObjectLayer>(object, display, tool);
            container->setFrame(picture);
            container->beginTime = drawingBeginOrAtZero(entry.start());
            container->duration = length;
            for (const auto& layer : part)
                container->addSublayer(layer);
            if (start > 0) {
                container->opacity = 0;
                container->addAnimation(opacityStep(1, start), QStringLiteral("entryAnimation"));
            }
            // A drawing shorter than the fade fades from its start.
            const double fadeBegin = std::max(start, gone - fadeOutSeconds);
            if (fadesOut && gone > fadeBegin) {
                auto fade = KeyframeAnimation::make(QStringLiteral("opacity"), { 1.0, 0.0 }, gone - fadeBegin);
                fade->beginTime = fadeBegin;
                fade->fillMode = LayerAnimation::FillMode::forwards;
                fade->removedOnCompletion = false;
                container->addAnimation(fade, QStringLiteral("fadeOutAnimation"));
            }
            container->addAnimation(opacityStep(0, gone), QStringLiteral("exitAnimation"));
            (above ? m_tree.upperDrawingLayer : m_tree.lowerDrawingLayer)->addSublayer(container);
        }
    }
}
