#include "media/VideoCompositionCoreAnimationTool.h"

#include "media/MediaTime.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/LayerFilter.h"
#include "platform/LayerRenderer.h"

#include <QPainter>

#include <algorithm>

namespace {

const QString toolOpacityKey = QStringLiteral("opacity");

// A video layer that hides everything below it: the picture itself, opaque, over the whole root.
bool coversRoot(const Layer& layer, const Layer& root, double rootTime)
{
    if (layer.hidden || !layer.isActive(rootTime) || layer.mask || !layer.transform.isIdentity())
        return false;
    if (layer.presentationValue(toolOpacityKey, layer.opacity, layer.localTime(rootTime)) < 1)
        return false;
    return layer.frame() == root.bounds() && layer.bounds().topLeft() == QPointF(0, 0);
}

} // namespace

VideoCompositionCoreAnimationTool::VideoCompositionCoreAnimationTool(
    std::shared_ptr<Layer> animationLayer, std::vector<std::shared_ptr<ImageLayer>> videoLayers)
    : m_animationLayer(std::move(animationLayer))
    , m_videoLayers(std::move(videoLayers))
{
}

void VideoCompositionCoreAnimationTool::render(QImage& picture, const MediaTime& mediaTime)
{
    if (!m_animationLayer || picture.isNull())
        return;
    const Layer& root = *m_animationLayer;
    const double time = mediaTime.seconds();
    const double rootTime = root.localTime(time);
    // The tree is laid out at the composition's render size; a smaller picture (a preset's size) gets the whole
    // tree scaled into it, never a corner of it.
    const QSizeF treeSize = root.frame().size().isEmpty() ? QSizeF(picture.size()) : root.frame().size();
    const double scaleX = picture.width() / treeSize.width();
    const double scaleY = picture.height() / treeSize.height();
    const auto renderScaled = [&](QPainter& painter, const Layer& layer, double at) {
        painter.save();
        painter.scale(scaleX, scaleY);
        LayerRenderer::render(painter, layer, at, treeSize.height());
        painter.restore();
    };

    // Most trees have the picture at the bottom, covering the whole frame: then what lies above it is painted
    // straight onto the picture, with no copy of it.
    const bool plainRoot = root.isActive(time) && !root.hidden && !root.mask && root.transform.isIdentity()
        && root.presentationValue(toolOpacityKey, root.opacity, rootTime) >= 1
        && root.frame().topLeft() == QPointF(0, 0) && root.bounds().topLeft() == QPointF(0, 0);
    const auto& sublayers = root.sublayers();
    auto cover = sublayers.end();
    const bool unsorted = std::adjacent_find(sublayers.begin(), sublayers.end(), [](const auto& a, const auto& b) {
        return b->zPosition < a->zPosition;
    }) != sublayers.end();
    if (plainRoot && !unsorted) {
        for (auto it = sublayers.begin(); it != sublayers.end(); ++it) {
            const bool isVideo = std::any_of(m_videoLayers.begin(), m_videoLayers.end(),
                [&](const auto& video) { return video.get() == it->get(); });
            if (isVideo && coversRoot(**it, root, rootTime) && (*it)->sublayers().empty())
                cover = it;
        }
    }
    if (cover != sublayers.end()) {
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A further video layer shows the picture as it came, not as it is being painted over.
        std::vector<ImageLayer*> copies;
        for (const auto& video : m_videoLayers) {
            const bool later = std::find(cover + 1, sublayers.end(), video) != sublayers.end();
            if (later && !video->hidden && video->isActive(rootTime)
                && video->presentationValue(toolOpacityKey, video->opacity, video->localTime(rootTime)) > 0) {
                video->contents = picture.copy();
                copies.push_back(video.get());
            }
        }
        // The picture's own operations (the blur around zoom lenses) change it in place.
        if (!(*cover)->filters.empty()) {
            const QTransform toPicture(scaleX, 0, 0, -scaleY, 0, treeSize.height() * scaleY);
            const LayerFilter::Context context { **cover, (*cover)->localTime(rootTime), toPicture };
            for (const auto& filter : (*cover)->filters) {
                if (filter)
                    filter->apply(picture, context);
            }
        }
        QPainter painter(&picture);
        for (auto it = cover + 1; it != sublayers.end(); ++it) {
            painter.save();
            painter.scale(scaleX, scaleY);
            LayerRenderer::renderSublayer(painter, **it, rootTime, treeSize.height());
            painter.restore();
        }
        for (ImageLayer* video : copies)
            video->contents = QImage();
        return;
    }

    for (const auto& video : m_videoLayers)
        video->contents = picture;
    QImage drawn(picture.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        renderScaled(painter, root, time);
    }
    for (const auto& video : m_videoLayers)
        video->contents = QImage();
    picture = drawn;
}
