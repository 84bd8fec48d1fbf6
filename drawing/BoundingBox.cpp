/*
 * Builds a selection handle complete at construction: the outline that `contains` tests and the
 * cursor shown over it come from the same anchor and rotation.
 */
#include "drawing/BoundingBox.h"

#include <QTransform>

#include <optional>

BoundingBox::BoundingBox(const QRectF& rect, BoundingBoxAnchor anchor, int index)
    : cursor(boundingBoxAnchorCursor(anchor))
    , anchor(anchor)
    , index(index)
{
    bounds.addRect(rect);
}

BoundingBox::BoundingBox(
    BoundingBoxAnchor anchor, std::optional<QPointF> center, std::optional<double> rotation, const QRectF& rect)
    : anchor(anchor)
{
    const QRectF moved = center ? rect.translated(*center) : rect;
    QPainterPath outline;
    outline.addRect(moved);
    // Any turn counts: buttons turned by a negative angle need their handles turned as well.
    if (center && rotation && *rotation != 0) {
        // QTransform applies the last call first: a point is moved so the centre is the origin,
        // turned, then moved back.
        QTransform turn;
        turn.translate(center->x(), center->y());
        turn.rotateRadians(*rotation);
        turn.translate(-center->x(), -center->y());
        bounds = turn.map(outline);
        this->rotation = *rotation;
        // A quarter turn (π/2) gives the E handle the south cursor; anchors without a resize
        // direction keep their plain one.
        cursor = boundingBoxResizeCursor(anchor, *rotation).value_or(boundingBoxAnchorCursor(anchor));
    } else {
        bounds = outline;
        cursor = boundingBoxAnchorCursor(anchor);
    }
}
