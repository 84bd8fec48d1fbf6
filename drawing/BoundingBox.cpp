#include "drawing/BoundingBox.h"

#include <QPixmap>
#include <QTransform>

#include <array>
#include <numbers>
#include <optional>

namespace {

// A resize handle's cursor turned with its item. The last one of each anchor is kept: a turned item keeps its
// angle while its selection is redrawn, and making a picture cursor works out its mask anew.
QCursor turnedCursor(BoundingBoxAnchor anchor, double rotation)
{
    QPoint hotSpot;
    const QPixmap image = boundingBoxAnchorCursorImage(anchor, &hotSpot);
    if (image.isNull())
        return boundingBoxAnchorCursor(anchor);
    struct Kept {
        double rotation = 0;
        std::optional<QCursor> cursor;
    };
    static std::array<Kept, static_cast<std::size_t>(BoundingBoxAnchor::movePlayer) + 1> kept;
    Kept& last = kept[static_cast<std::size_t>(anchor)];
    if (!last.cursor || last.rotation != rotation) {
        // The view's y axis points down, so the image turns the same way as the item on screen. The image is
        // square with its hot spot in the middle, which the turn keeps in place.
        const QPixmap turned = image.transformed(QTransform().rotateRadians(rotation), Qt::SmoothTransformation);
        const QPoint shift((turned.width() - image.width()) / 2, (turned.height() - image.height()) / 2);
        last = { rotation, QCursor(turned, hotSpot.x() + shift.x(), hotSpot.y() + shift.y()) };
    }
    return *last.cursor;
}

} // namespace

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
        cursor = turnedCursor(anchor, *rotation);
    } else {
        bounds = outline;
        cursor = boundingBoxAnchorCursor(anchor);
    }
}
