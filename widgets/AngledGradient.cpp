/*
 * Lays the gradient's axis through the rectangle's centre, equally far to both sides.
 */
#include "widgets/AngledGradient.h"

#include <cmath>
#include <numbers>

QLinearGradient angledGradient(const QRectF& rect, double degrees, const QColor& from, const QColor& to)
{
    const double radians = degrees * std::numbers::pi / 180;
    // Widget coordinates point down, hence the negated sine.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // For 200 by 100 at 90 degrees the reach is about 50, so the axis spans the full height.
    const double reach = std::abs(rect.width() / 2 * direction.x()) + std::abs(rect.height() / 2 * direction.y());
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - direction * reach, centre + direction * reach);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}
