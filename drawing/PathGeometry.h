#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

// Path helpers shared by drawings and the editors' connector arrows.
class PathGeometry {
public:
    PathGeometry() = delete;

    // A closed arrow head with its tip at (x, y) pointing along +x: from the notch (x - 2c, y) to (x - 3c, y + c),
    // the tip, (x - 3c, y - c) and back. Callers turn and move it.
    static QPainterPath makeArrowHeadPath(double x, double y, double size);
    // The outline a stroke of `width` covers, for hit tests: square caps, bevel joins, the non-zero rule.
    static QPainterPath strokeOutline(const QPainterPath& path, double width);
    // The smallest rectangle around the points; the null rectangle for none.
    static QRectF pointsBounds(const std::vector<QPointF>& points);
};
