/*
 * Rejects points outside the widened box first, then compares heights on the line.
 */
#include "services/SegmentGeometry.h"

#include <algorithm>
#include <cmath>

bool pointNearSegment(const QPointF& start, const QPointF& end, double tolerance, const QPointF& point)
{
    const QPointF& left = start.x() > end.x() ? end : start;
    const QPointF& right = start.x() > end.x() ? start : end;
    const double minY = std::min(left.y(), right.y());
    const double maxY = std::max(left.y(), right.y());
    if (left.x() > point.x() + tolerance || point.x() - tolerance > right.x() || minY > point.y() + tolerance
        || point.y() - tolerance > maxY)
        return false;
    // With a positive tolerance this also keeps a zero width out of the division below.
    if (right.x() - left.x() < tolerance || std::abs(right.y() - left.y()) < tolerance)
        return true;
    // From (0, 0) to (10, 20), x = 5 gives y = 10; tolerance 2 accepts 8 to 12.
    const double y = left.y() + (point.x() - left.x()) * (right.y() - left.y()) / (right.x() - left.x());
    return y >= point.y() - tolerance && y <= point.y() + tolerance;
}
