#include "drawing/BoundingBoxAnchor.h"

#include "services/ResizeCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The eight box handles in screen turns (y downwards) of an eighth each: east first, then clockwise.
std::optional<int> anchorEighth(BoundingBoxAnchor anchor)
{
    switch (anchor) {
    case BoundingBoxAnchor::E:
        return 0;
    case BoundingBoxAnchor::SE:
        return 1;
    case BoundingBoxAnchor::S:
        return 2;
    case BoundingBoxAnchor::SW:
        return 3;
    case BoundingBoxAnchor::W:
        return 4;
    case BoundingBoxAnchor::NW:
        return 5;
    case BoundingBoxAnchor::N:
        return 6;
    case BoundingBoxAnchor::NE:
        return 7;
    default:
        return std::nullopt;
    }
}

const QCursor& resizeCursorOfEighth(int eighth)
{
    switch (eighth) {
    case 0:
        return ResizeCursors::resizeEast();
    case 1:
        return ResizeCursors::resizeSouthEast();
    case 2:
        return ResizeCursors::resizeSouth();
    case 3:
        return ResizeCursors::resizeSouthWest();
    case 4:
        return ResizeCursors::resizeWest();
    case 5:
        return ResizeCursors::resizeNorthWest();
    case 6:
        return ResizeCursors::resizeNorth();
    default:
        return ResizeCursors::resizeNorthEast();
    }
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

std::optional<QCursor> boundingBoxResizeCursor(BoundingBoxAnchor anchor, double rotation)
{
    const std::optional<int> eighth = anchorEighth(anchor);
    if (!eighth)
        return std::nullopt;
    const double turns = std::isfinite(rotation) ? rotation / (std::numbers::pi / 4) : 0;
    const int nearest = (*eighth + int(std::lround(turns)) % 8 + 8) % 8;
    return resizeCursorOfEighth(nearest);
}

QCursor boundingBoxAnchorCursor(BoundingBoxAnchor anchor)
{
    if (std::optional<QCursor> resize = boundingBoxResizeCursor(anchor, 0))
        return *resize;
    // Made once per anchor and shared: a picture cursor works out its mask from the picture each time one is made,
    // and every redraw of a selection makes its handles, cursors included, again.
    static std::array<std::optional<QCursor>, static_cast<std::size_t>(BoundingBoxAnchor::movePlayer) + 1> made;
    std::optional<QCursor>& cursor = made[static_cast<std::size_t>(anchor)];
    if (cursor)
        return *cursor;
    if (anchor == BoundingBoxAnchor::threeD || anchor == BoundingBoxAnchor::movePlayer)
        cursor = QCursor(drawPointCursor(anchor), 15, 15);
    else
        cursor = QCursor(Qt::CrossCursor);
    return *cursor;
}
