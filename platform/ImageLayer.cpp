/*
 * Works out where the picture lands in the layer's bounds and draws it there, flipped to suit the
 * y-up layer space. The same rectangle decides whether scaling needs smoothing.
 */
#include "platform/ImageLayer.h"

#include <QPainter>

#include <algorithm>

QRectF ImageLayer::aspectFitted(const QSizeF& size, const QRectF& box)
{
    if (size.width() <= 0 || size.height() <= 0 || box.isEmpty())
        return {};
    // The smaller ratio makes both sides fit: 1920 by 1080 in a 400 by 400 box becomes 400 by 225,
    // with 87.5 left above and below.
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    const QSizeF fitted = size * scale;
    return QRectF(
        box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
}

QRectF ImageLayer::contentsRect() const
{
    if (contents.isNull())
        return {};
    if (contentsGravity == Gravity::resize)
        return bounds();
    return aspectFitted(contents.deviceIndependentSize(), bounds());
}

void ImageLayer::paintContent(QPainter& painter, double) const
{
    const QRectF target = contentsRect();
    if (target.isEmpty())
        return;
    painter.save();
    // Pictures are y-down: mirror the target onto itself.
    painter.translate(0, target.top() + target.bottom());
    // Together with the translation this maps y to top + bottom - y, so a target from 10 to 30
    // keeps its place and only its content turns over.
    painter.scale(1, -1);
    // A picture already at its drawn size is copied as it is.
    const QRectF device = painter.transform().mapRect(target);
    const bool exact = qFuzzyCompare(device.width(), double(contents.width()))
        && qFuzzyCompare(device.height(), double(contents.height()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.drawImage(target, contents);
    painter.restore();
}
