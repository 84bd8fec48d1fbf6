/*
 * Computes where a marker sits relative to an object's rectangle and, from a tracked box, where
 * the object belongs.
 */
#include "detection/PlayerTrackingSettings.h"

#include <numeric>

QRectF PlayerTrackingSettings::markerRect(const QRectF& rect) const
{
    // A 90 × 200 rectangle at the origin gives x 30, y 100 + 30 = 130 and size 30 × 120.
    const double width = rect.width() / 3;
    return {rect.x() + (rect.width() - width) * 0.5, rect.center().y() + width, width, 4 * width};
}

QPointF PlayerTrackingSettings::markerOffset(const QRectF& rect) const
{
    // The x offset equals markerRect's inset, so trackedPosition can subtract it from the box's
    // left edge to get back to the rectangle's.
    return {(rect.width() - rect.width() / 3) * 0.5, rect.height() / 5};
}

QPointF PlayerTrackingSettings::trackedPosition(
    const QPointF& offset, const std::vector<double>& yOffsets, const QRectF& box) const
{
    // No samples yet: the mean is taken as 0 rather than dividing by zero.
    const double mean = yOffsets.empty()
        ? 0.0
        : std::accumulate(yOffsets.begin(), yOffsets.end(), 0.0) / static_cast<double>(yOffsets.size());
    return {box.left() - offset.x(), mean - box.height() + offset.y()};
}

QRectF PlayerTrackingIceHockey::markerRect(const QRectF& rect) const
{
    // Half the width instead of a third, starting at the centre itself.
    const double width = rect.width() * 0.5;
    return {rect.x() + (rect.width() - width) * 0.5, rect.center().y(), width, 4 * width};
}

QPointF PlayerTrackingIceHockey::markerOffset(const QRectF& rect) const
{
    return {(rect.width() - rect.width() * 0.5) * 0.5, rect.height() * 0.25};
}
