#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

// How an image view frames, scales and places its image.
enum class ImageFrameStyle { none, photo, grayBezel, groove, button };
enum class ImageScaling { proportionallyDown, axesIndependently, none, proportionallyUpOrDown };
// Top is the minimum y (views here grow downwards).
enum class ImageAlignment { center, top, topLeft, topRight, left, bottom, bottomLeft, bottomRight, right };

// The rectangle of `bounds` in which an image view shows an image of `imageSize`; the empty rectangle without an
// image. x and y are rounded half away from zero, width and height up.
QRectF drawnImageRect(const QRectF& bounds, const std::optional<QSizeF>& imageSize, ImageFrameStyle frame,
    ImageScaling scaling, ImageAlignment alignment);
