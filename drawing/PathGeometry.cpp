/*
 * Builds and measures plain geometry without any state: an arrow head, the area a stroke covers,
 * and the box around a set of points.
 */
#include "drawing/PathGeometry.h"

#include <QPainterPathStroker>

#include <algorithm>

// With the tip at (0, 0) and size 10, the notch lies at (-20, 0) and the barbs at (-30, 10) and
// (-30, -10).
QPainterPath PathGeometry::makeArrowHeadPath(double x, double y, double size)
{
    QPainterPath path;
    path.moveTo(x - 2 * size, y);
    path.lineTo(x - 3 * size, y + size);
    path.lineTo(x, y);
    path.lineTo(x - 3 * size, y - size);
    path.lineTo(x - 2 * size, y);
    path.closeSubpath();
    return path;
}

QPainterPath PathGeometry::strokeOutline(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    stroker.setMiterLimit(1);
    QPainterPath outline = stroker.createStroke(path);
    // A stroke's outline can overlap itself at bends and crossings; under the odd-even rule those
    // overlaps could test as outside.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

// One point gives a rectangle of zero size at that point.
QRectF PathGeometry::pointsBounds(const std::vector<QPointF>& points)
{
    if (points.empty())
        return {};
    double left = points.front().x();
    double right = left;
    double bottom = points.front().y();
    double top = bottom;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    }
    return QRectF(left, bottom, right - left, top - bottom);
}
