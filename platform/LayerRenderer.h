#pragma once

#include <QImage>
#include <QSize>

class Layer;
class QPainter;

// Paints a layer tree at a time of its root's time line. The tree's y-up space is flipped once, here: a root whose
// frame is (0, 0, w, h) fills a w × h picture. Masks, shadows and group effects are painted offscreen, sized to
// what they cover.
class LayerRenderer {
public:
    LayerRenderer() = delete;

    // Onto a painter whose device is `height` units high (a widget, an image), y downwards.
    static void render(QPainter& painter, const Layer& root, double time, double height);
    // As `render`, with the layer taken as a sublayer of what the painter's picture holds: its background
    // filters work on that picture first.
    static void renderSublayer(QPainter& painter, const Layer& layer, double time, double height);
    // Into a new picture; then drops the animations that were removed on completion by `time`.
    static QImage renderImage(Layer& root, const QSize& size, double time, const QColor& background = Qt::transparent);
};
