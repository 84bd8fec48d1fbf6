#include "drawing/BoundingBox.h"

#include <QPixmap>
#include <QTransform>

#include <numbers>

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
        QTransform turn;
        turn.translate(center->x(), center->y());
        turn.rotateRadians(*rotation);
        turn.translate(-center->x(), -center->y());
        bounds = turn.map(outline);
        this->rotation = *rotation;
        QPoint hotSpot;
        const QPixmap image = boundingBoxAnchorCursorImage(anchor, &hotSpot);
        if (image.isNull()) {
            cursor = boundingBoxAnchorCursor(anchor);
        } else {
            // The view's y axis points down, so the image turns the same way as the item on screen. The image
            // is square with its hot spot in the middle, which the turn keeps in place.
            const QPixmap turned = image.transformed(QTransform().rotateRadians(*rotation), Qt::SmoothTransformation);
            const QPoint shift((turned.width() - image.width()) / 2, (turned.height() - image.height()) / 2);
            cursor = QCursor(turned, hotSpot.x() + shift.x(), hotSpot.y() + shift.y());
        }
    } else {
        bounds = outline;
        cursor = boundingBoxAnchorCursor(anchor);
    }
}
