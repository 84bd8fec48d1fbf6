#pragma once

#include "drawing/BoundingBoxAnchor.h"

#include <QCursor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

// One selection handle or hit region of an edited item, in view coordinates: its outline, the cursor shown over
// it, which handle it is and the rotation applied to both. Rebuilt at every redraw of a selection and kept by
// its owner for hit testing until the next.
struct BoundingBox {
    QPainterPath bounds;
    QCursor cursor;
    BoundingBoxAnchor anchor = BoundingBoxAnchor::N;
    // Which point of a multi-point object the handle belongs to.
    int index = 0;
    // Radians; 0 when none was applied.
    double rotation = 0;

    BoundingBox(const QRectF& rect, BoundingBoxAnchor anchor, int index);
    // `rect` relative to `center` when one is given; a non-zero rotation turns the outline about the centre and
    // the cursor image with it (hot spot kept).
    BoundingBox(
        BoundingBoxAnchor anchor, std::optional<QPointF> center, std::optional<double> rotation, const QRectF& rect);

    bool contains(const QPointF& point) const { return bounds.contains(point); }
};
