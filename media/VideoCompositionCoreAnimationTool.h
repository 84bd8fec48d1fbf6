#pragma once

#include <QImage>

#include <memory>
#include <vector>

class ImageLayer;
class Layer;
class MediaTime;

// Lays a layer tree over the composed pictures of an export: each picture is shown in the tree's video layers
// (one, or two when a second copy of the video carries effects), and the whole tree at the picture's composition
// time becomes the picture written to the file. The tree is made on the main thread and handed over whole: from
// then on only the exporter's thread touches it, one picture at a time.
class VideoCompositionCoreAnimationTool {
public:
    VideoCompositionCoreAnimationTool(
        std::shared_ptr<Layer> animationLayer, std::vector<std::shared_ptr<ImageLayer>> videoLayers);

    const std::shared_ptr<Layer>& animationLayer() const { return m_animationLayer; }
    const std::vector<std::shared_ptr<ImageLayer>>& videoLayers() const { return m_videoLayers; }

    // Replaces `picture` by the tree drawn over it at `time`: the root's frame is scaled onto the whole picture.
    void render(QImage& picture, const MediaTime& time);

private:
    std::shared_ptr<Layer> m_animationLayer;
    std::vector<std::shared_ptr<ImageLayer>> m_videoLayers;
};
