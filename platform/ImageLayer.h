#pragma once

#include "platform/Layer.h"

#include <QImage>

// A layer whose content is a picture. With `resizeAspect` the whole picture is shown, centred, aspect kept;
// with `resize` it fills the bounds. The picture is y-down as pictures are; the layer draws it upright.
class ImageLayer : public Layer {
public:
    enum class Gravity { resize, resizeAspect };

    static std::shared_ptr<ImageLayer> make() { return std::make_shared<ImageLayer>(); }

    QImage contents;
    Gravity contentsGravity = Gravity::resize;

    // Where the picture lands in the bounds space; empty without a picture.
    QRectF contentsRect() const;
    void paintContent(QPainter& painter, double localTime) const override;

    // The rectangle of `size` fitted into `box`, centred, aspect kept.
    static QRectF aspectFitted(const QSizeF& size, const QRectF& box);
};
