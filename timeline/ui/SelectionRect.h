#pragma once

#include <QPointF>
#include <QRectF>

// The rubber band: where it was started and where the pointer is now, in view coordinates.
struct SelectionRect {
    QPointF point1;
    QPointF point2;

    // The same rectangle whichever corner the drag started from.
    QRectF rect() const { return QRectF(point1, point2).normalized(); }
};
