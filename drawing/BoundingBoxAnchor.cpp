#include "drawing/BoundingBoxAnchor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int anchorCursorSize = 24;

// Screen angle of a handle's arrow (y downwards): east is 0, south a quarter turn.
std::optional<double> anchorAngle(BoundingBoxAnchor anchor)
{
    constexpr double quarter = std::numbers::pi / 2;
    switch (anchor) {
    case BoundingBoxAnchor::N:
    case BoundingBoxAnchor::S:
        return quarter;
    case BoundingBoxAnchor::E:
    case BoundingBoxAnchor::W:
        return 0.0;
    case BoundingBoxAnchor::NE:
    case BoundingBoxAnchor::SW:
        return -quarter / 2;
    case BoundingBoxAnchor::NW:
    case BoundingBoxAnchor::SE:
        return quarter / 2;
    default:
        return std::nullopt;
    }
}

QPixmap drawResizeArrow(double angle)
{
    QPixmap pixmap(anchorCursorSize, anchorCursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(anchorCursorSize / 2.0, anchorCursorSize / 2.0);
    painter.rotate(angle * 180 / std::numbers::pi);
    QPainterPath arrow;
    arrow.moveTo(-10, 0);
    arrow.lineTo(-5, -5);
    arrow.lineTo(-5, -2);
    arrow.lineTo(5, -2);
    arrow.lineTo(5, -5);
    arrow.lineTo(10, 0);
    arrow.lineTo(5, 5);
    arrow.lineTo(5, 2);
    arrow.lineTo(-5, 2);
    arrow.lineTo(-5, 5);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return pixmap;
}

// The 3D tilt handle and the move-player target: 30 × 30 pictures whose hot spot is their middle (15, 15).
QPixmap drawPointCursor(BoundingBoxAnchor anchor)
{
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (anchor == BoundingBoxAnchor::threeD) {
        // A box seen from above and the arrows that tilt it.
        shape.moveTo(8, 12);
        shape.lineTo(15, 8);
        shape.lineTo(22, 12);
        shape.lineTo(22, 20);
        shape.lineTo(15, 24);
        shape.lineTo(8, 20);
        shape.closeSubpath();
        shape.moveTo(8, 12);
        shape.lineTo(15, 16);
        shape.lineTo(22, 12);
        shape.moveTo(15, 16);
        shape.lineTo(15, 24);
        shape.moveTo(15, 1);
        shape.lineTo(12, 5);
        shape.moveTo(15, 1);
        shape.lineTo(18, 5);
        shape.moveTo(15, 29);
        shape.lineTo(12, 25);
        shape.moveTo(15, 29);
        shape.lineTo(18, 25);
    } else {
        // A walking figure.
        shape.addEllipse(QPointF(16, 5), 3, 3);
        shape.moveTo(15, 9);
        shape.lineTo(13, 18);
        shape.lineTo(9, 27);
        shape.moveTo(13, 18);
        shape.lineTo(18, 22);
        shape.lineTo(20, 28);
        shape.moveTo(14, 12);
        shape.lineTo(9, 16);
        shape.moveTo(14, 12);
        shape.lineTo(20, 15);
    }
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shape);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shape);
    return pixmap;
}

} // namespace

QPixmap boundingBoxAnchorCursorImage(BoundingBoxAnchor anchor, QPoint* hotSpot)
{
    const auto angle = anchorAngle(anchor);
    if (!angle)
        return {};
    static std::array<QPixmap, 8> images;
    QPixmap& image = images[static_cast<std::size_t>(anchor)];
    if (image.isNull())
        image = drawResizeArrow(*angle);
    if (hotSpot)
        *hotSpot = QPoint(anchorCursorSize / 2, anchorCursorSize / 2);
    return image;
}

QCursor boundingBoxAnchorCursor(BoundingBoxAnchor anchor)
{
    // Made once per anchor and shared: a picture cursor works out its mask from the picture each time one is made,
    // and every redraw of a selection makes its handles, cursors included, again.
    static std::array<std::optional<QCursor>, static_cast<std::size_t>(BoundingBoxAnchor::movePlayer) + 1> made;
    std::optional<QCursor>& cursor = made[static_cast<std::size_t>(anchor)];
    if (cursor)
        return *cursor;
    QPoint hotSpot;
    if (anchor == BoundingBoxAnchor::threeD || anchor == BoundingBoxAnchor::movePlayer) {
        cursor = QCursor(drawPointCursor(anchor), 15, 15);
    } else {
        const QPixmap image = boundingBoxAnchorCursorImage(anchor, &hotSpot);
        cursor = image.isNull() ? QCursor(Qt::CrossCursor) : QCursor(image, hotSpot.x(), hotSpot.y());
    }
    return *cursor;
}
