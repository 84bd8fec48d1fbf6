#pragma once

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>

// An item's frame as a widget's geometry; frames read from a file may lie beyond what a widget can take.
inline QRect reportWidgetFrame(const QRectF& frame)
{
    const auto bounded = [](double value) {
        const double limit = 100000;
        return std::isfinite(value) ? std::clamp(value, -limit, limit) : 0.0;
    };
    return QRectF(
        QPointF(bounded(frame.left()), bounded(frame.top())), QPointF(bounded(frame.right()), bounded(frame.bottom())))
        .toAlignedRect();
}
