/*
 * Replays a private copy of an item's drawings in a drawing tool and paints the tool's layer tree
 * as a transparent picture for a given time and size. show() swaps the copy, applyFilters() and
 * setPlayerLayer() change what goes with it, and render() moves the tool to a time before
 * painting. Steps that change the picture by more than the time raise one counter, which render()
 * compares to decide whether its last picture can be given again.
 */
#include "video/ui/PresentationDrawings.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingLayer.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"

#include <QRectF>

namespace {

// An animation may sit on a nested layer while the root has none, so the whole tree is searched.
bool animates(const Layer& layer)
{
    if (!layer.animationKeys().isEmpty())
        return true;
    for (const auto& sublayer : layer.sublayers())
        if (sublayer && animates(*sublayer))
            return true;
    return false;
}

} // namespace

PresentationDrawings::PresentationDrawings()
    : m_tool(DrawingTool::make())
    , m_players(ImageLayer::make())
{
    m_players->contentsGravity = ImageLayer::Gravity::resizeAspect;
    m_players->hidden = true;
    m_tool->attachLayer(m_players);
}

PresentationDrawings::~PresentationDrawings() = default;

void PresentationDrawings::removeShown()
{
    // The loop walks a copy of the list, since remove() takes objects out of the tool's own.
    const auto shown = m_tool->objects();
    for (const auto& object : shown)
        m_tool->remove(*object, false);
    m_tool->updateSelection(false);
}

bool PresentationDrawings::show(const AnimatedDrawing* drawing, bool holdInAnimation)
{
    std::shared_ptr<AnimatedDrawing> copy;
    if (drawing) {
        if (const auto stored = drawing->dictionaries())
            copy = AnimatedDrawing::fromDictionaries(*stored);
    }
    removeShown();
    ++m_changes;
    m_tool->holdInAnimation = holdInAnimation;
    m_tool->presentationAnimatedDrawing = copy;
    if (copy)
        m_tool->animatedDrawing();
    m_tool->updateSelection(true);
    m_tool->holdInAnimation = false;
    // Zeroes the remembered share too, so that a new canvas size in render() does not bring the
    // old blur back.
    if (!copy)
        applyFilters(0, 0);
    return copy != nullptr;
}

void PresentationDrawings::clear()
{
    show(nullptr, false);
}

bool PresentationDrawings::hasDrawing() const
{
    return m_tool->presentationAnimatedDrawing != nullptr;
}

void PresentationDrawings::applyFilters(double blurShare, double darkenEV)
{
    m_blurShare = blurShare;
    m_darkenEV = darkenEV;
    // A share of 0.01 gives a radius of 19.2 on a canvas 1920 wide and 38.4 on one 3840 wide.
    // Repeating the same values leaves the counter alone, so the last picture stays reusable.
    const double blurRadius = blurShare * m_tool->canvasWidth();
    for (const auto& layer : { m_tool->layerAbove(), m_tool->layerUnder() }) {
        if (layer->blurRadius != blurRadius || layer->exposure != darkenEV)
            ++m_changes;
        layer->setEffects(blurRadius, darkenEV);
    }
}

void PresentationDrawings::setPlayerLayer(const QImage& players)
{
    if (players.isNull() && m_players->contents.isNull())
        return;
    m_players->contents = players;
    m_players->hidden = players.isNull();
    ++m_changes;
}

QImage PresentationDrawings::render(double time, const QSize& size)
{
    if (!hasDrawing() || size.isEmpty())
        return {};
    if (size != m_canvas) {
        m_canvas = size;
        ++m_changes;
        m_tool->setVideoRect(QRectF(QPointF(), QSizeF(size)));
        // The radius was worked out from the old canvas width and has to follow the new one.
        applyFilters(m_blurShare, m_darkenEV);
    }
    m_tool->currentTime = time;
    m_tool->refreshBackground();
    if (m_tool->objects().empty())
        return {};
    // A drawing that starts or ends as time moves on does not raise the counter; comparing the ids
    // catches it.
    std::vector<QUuid> shown;
    shown.reserve(m_tool->objects().size());
    for (const auto& object : m_tool->objects())
        shown.push_back(object->uniqueID);
    // A whole screen painted per frame on the main thread would cost the window's playback its frames.
    if (m_pictureReusable && m_pictureChanges == m_changes && m_pictureObjects == shown && shownAreStill())
        return m_picture;
    m_picture = LayerRenderer::renderImage(*m_tool->layer(), size, currentMediaTime());
    m_pictureChanges = m_changes;
    m_pictureObjects = std::move(shown);
    // The animations done by now are gone after the rendering; one still running makes the next picture differ.
    m_pictureReusable = !isAnimating();
    return m_picture;
}

bool PresentationDrawings::shownAreStill() const
{
    const double time = m_tool->currentTime;
    // Both ends count: a drawing from 2 to 5 s with two keyframes rules out reuse at exactly 5,
    // but not at 5.1.
    for (const auto& animated : m_tool->presentationAnimatedDrawing->objects)
        if (animated->start <= time && time <= animated->end && animated->objects.size() > 1)
            return false;
    return true;
}

bool PresentationDrawings::isAnimating() const
{
    return hasDrawing() && !m_tool->objects().empty() && animates(*m_tool->layer());
}
