/*
 * Keeps the layer tree, the time conversion down it and the animations laid over model values. A
 * superlayer owns its sublayers through shared pointers, while the way back is a plain pointer
 * that each change of the tree must keep in step. Time is handed down level by level: a layer
 * converts its superlayer's time to its own and passes that on to its sublayers and mask.
 * Animations never write to the model; the presentation methods compute the overlaid value on
 * request.
 */
#include "platform/Layer.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

Layer::~Layer()
{
    // Sublayers held elsewhere outlive this layer, and their back pointers would dangle.
    for (const auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

QRectF Layer::frame() const
{
    // The position is the centre and `transform` is left out: position (50, 20) with a size of 40
    // by 10 gives the corner (30, 15).
    return QRectF(m_position.x() - m_bounds.width() / 2, m_position.y() - m_bounds.height() / 2, m_bounds.width(),
        m_bounds.height());
}

void Layer::setFrame(const QRectF& frame)
{
    m_position = frame.center();
    m_bounds.setSize(frame.size());
}

bool Layer::isActive(double parentTime) const
{
    // With neither time set the layer is active at negative times too; beginTimeAtZero does not
    // pass this test, so such a layer starts at 0.
    if (beginTime == 0 && duration <= 0)
        return true;
    const double elapsed = parentTime - effectiveBeginTime();
    if (elapsed < 0)
        return false;
    // The duration counts in the layer's own time: at speed 2 a duration of 4 ends after 2 units
    // of the superlayer's time.
    return duration <= 0 || elapsed * speed < duration;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer)
{
    insertSublayerAbove(layer, nullptr);
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling)
{
    if (!layer || layer.get() == this)
        return;
    // The argument may refer to the very entry that the removal erases, so a copy keeps the layer
    // alive until it is inserted.
    const std::shared_ptr<Layer> kept = layer;
    kept->removeFromSuperlayer();
    // Searched only after the removal, which may have shifted this same list.
    auto place = std::find_if(
        m_sublayers.begin(), m_sublayers.end(), [&](const auto& entry) { return entry.get() == sibling; });
    if (place == m_sublayers.end())
        m_sublayers.push_back(kept);
    else
        m_sublayers.insert(place + 1, kept);
    kept->m_superlayer = this;
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = m_superlayer;
    if (!parent)
        return;
    // Cleared before the erase, which may drop the last reference and destroy this layer.
    m_superlayer = nullptr;
    auto& list = parent->m_sublayers;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == this; }), list.end());
}

void Layer::removeAllSublayers()
{
    // The local list holds the sublayers until their back pointers are cleared.
    const auto removed = std::move(m_sublayers);
    m_sublayers.clear();
    for (const auto& sublayer : removed)
        sublayer->m_superlayer = nullptr;
}

void Layer::addAnimation(std::shared_ptr<const LayerAnimation> animation, const QString& key)
{
    if (!animation)
        return;
    // The replacement goes to the end of the list, so it also wins over animations of the same key
    // path under other keys.
    removeAnimation(key);
    m_animations.emplace_back(key, std::move(animation));
}

void Layer::removeAnimation(const QString& key)
{
    m_animations.erase(
        std::remove_if(m_animations.begin(), m_animations.end(), [&](const auto& entry) { return entry.first == key; }),
        m_animations.end());
}

void Layer::removeAllAnimations()
{
    m_animations.clear();
}

std::shared_ptr<const LayerAnimation> Layer::animation(const QString& key) const
{
    for (const auto& [name, animation] : m_animations) {
        if (name == key)
            return animation;
    }
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& entry : m_animations)
        keys.append(entry.first);
    return keys;
}

void Layer::pruneCompletedAnimations(double parentTime)
{
    const double time = localTime(parentTime);
    m_animations.erase(
        std::remove_if(m_animations.begin(), m_animations.end(),
            [&](const auto& entry) { return entry.second->removedOnCompletion && entry.second->isCompleted(time); }),
        m_animations.end());
    for (const auto& sublayer : m_sublayers)
        sublayer->pruneCompletedAnimations(time);
    if (mask)
        mask->pruneCompletedAnimations(time);
}

bool Layer::hasRunningAnimations(double parentTime) const
{
    const double time = localTime(parentTime);
    // An animation still waiting for its begin time counts as running, since only completion is
    // tested.
    if (std::any_of(m_animations.begin(), m_animations.end(),
            [&](const auto& entry) { return !entry.second->isCompleted(time); }))
        return true;
    if (mask && mask->hasRunningAnimations(time))
        return true;
    return std::any_of(m_sublayers.begin(), m_sublayers.end(),
        [&](const auto& sublayer) { return sublayer->hasRunningAnimations(time); });
}

double Layer::presentationValue(const QString& keyPath, double model, double localTime) const
{
    double value = model;
    // Runs in the order of adding; an animation that shows nothing at this time leaves the value
    // found so far.
    for (const auto& [key, animation] : m_animations) {
        if (animation->keyPath != keyPath)
            continue;
        if (const auto animated = animation->valueAt(localTime))
            value = animated->toDouble();
    }
    return value;
}

QPointF Layer::presentationPoint(const QString& keyPath, const QPointF& model, double localTime) const
{
    QPointF value = model;
    for (const auto& [key, animation] : m_animations) {
        if (animation->keyPath != keyPath)
            continue;
        if (const auto animated = animation->valueAt(localTime))
            value = animated->toPointF();
    }
    return value;
}

QVariant Layer::presentationVariant(const QString& keyPath, const QVariant& model, double localTime) const
{
    QVariant value = model;
    for (const auto& [key, animation] : m_animations) {
        if (animation->keyPath != keyPath)
            continue;
        if (auto animated = animation->valueAt(localTime))
            value = std::move(*animated);
    }
    return value;
}

void Layer::paintContent(QPainter&, double) const
{
}

QRectF Layer::contentExtent() const
{
    return m_bounds;
}
