#include "drawing/BoundingBoxAnchor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <numbers>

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
    QPoint hotSpot;
    const QPixmap image = boundingBoxAnchorCursorImage(anchor, &hotSpot);
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(image, hotSpot.x(), hotSpot.y());
}
