#pragma once

#include <QPointF>

// A nudge of the selection by the arrow keys on an editor canvas, stored as up 0, down 1, left 2, right 3.
enum class Direction { up = 0, down = 1, left = 2, right = 3 };

// One point in the direction, on a canvas whose y axis points down.
inline QPointF stepOf(Direction direction)
{
    switch (direction) {
    case Direction::up:
        return { 0, -1 };
    case Direction::down:
        return { 0, 1 };
    case Direction::left:
        return { -1, 0 };
    case Direction::right:
        return { 1, 0 };
    }
    return {};
}
