/*
 * Computes where an image lands inside a framed view: the frame's inset shrinks the bounds, the
 * scaling picks a size within what remains, and the alignment places that size. The order matters,
 * since both later steps measure against the inset area.
 */
#include "services/DrawnImageRect.h"

#include <algorithm>
#include <cmath>

namespace {

QSizeF aspectFit(const QSizeF& image, const QSizeF& area)
{
    const double iw = image.width(), ih = image.height(), aw = area.width(), ah = area.height();
    // Guards the divisions below against an empty image.
    if (iw <= 0 || ih <= 0)
        return QSizeF(0, 0);
    if (iw > ih) {
        // Width at full height, compared with the space: 400x200 in 100x100 would need 200, so
        // width limits and the result is 100x50.
        if (ah * iw / ih >= aw)
            return QSizeF(aw, aw * ih / iw);
        return QSizeF(ah * iw / ih, ah);
    }
    if (aw * ih / iw < ah)
        return QSizeF(aw, aw * ih / iw);
    return QSizeF(ah * iw / ih, ah);
}

} // namespace

QRectF drawnImageRect(const QRectF& bounds, const std::optional<QSizeF>& imageSize, ImageFrameStyle frame,
    ImageScaling scaling, ImageAlignment alignment)
{
    if (!imageSize)
        return QRectF();
    QRectF area = bounds;
    switch (frame) {
    case ImageFrameStyle::groove:
    case ImageFrameStyle::button:
        area.adjust(2, 2, -2, -2);
        break;
    case ImageFrameStyle::grayBezel:
        area.adjust(8, 8, -8, -8);
        break;
    case ImageFrameStyle::photo:
        // Uneven margins: 1 left, 2 top, 2 right and 1 bottom.
        area = QRectF(area.x() + 1, area.y() + 2, area.width() - 3, area.height() - 3);
        break;
    case ImageFrameStyle::none:
        break;
    }
    QSizeF size = *imageSize;
    switch (scaling) {
    case ImageScaling::proportionallyUpOrDown:
        size = aspectFit(*imageSize, area.size());
        break;
    case ImageScaling::proportionallyDown:
        // Capping the area at the image's own size prevents enlargement: 50x20 in 100x100 stays
        // 50x20.
        size = aspectFit(*imageSize,
            QSizeF(std::min(area.width(), imageSize->width()), std::min(area.height(), imageSize->height())));
        break;
    case ImageScaling::axesIndependently:
        size = area.size();
        break;
    case ImageScaling::none:
        break;
    }
    const double left = area.left(), right = area.right() - size.width();
    const double top = area.top(), bottom = area.bottom() - size.height();
    // An unscaled image may exceed the area; the offset then turns negative and it overhangs both
    // sides equally.
    const double midX = area.left() + (area.width() - size.width()) / 2;
    const double midY = area.top() + (area.height() - size.height()) / 2;
    QPointF origin(midX, midY);
    switch (alignment) {
    case ImageAlignment::center:
        break;
    case ImageAlignment::top:
        origin = QPointF(midX, top);
        break;
    case ImageAlignment::topLeft:
        origin = QPointF(left, top);
        break;
    case ImageAlignment::topRight:
        origin = QPointF(right, top);
        break;
    case ImageAlignment::left:
        origin = QPointF(left, midY);
        break;
    case ImageAlignment::right:
        origin = QPointF(right, midY);
        break;
    case ImageAlignment::bottom:
        origin = QPointF(midX, bottom);
        break;
    case ImageAlignment::bottomLeft:
        origin = QPointF(left, bottom);
        break;
    case ImageAlignment::bottomRight:
        origin = QPointF(right, bottom);
        break;
    }
    // Whole coordinates: 300x100 centred in 100x100 scales to 100x33.3 at y 33.3, giving y 33 and
    // height 34.
    return QRectF(std::round(origin.x()), std::round(origin.y()), std::ceil(size.width()), std::ceil(size.height()));
}
