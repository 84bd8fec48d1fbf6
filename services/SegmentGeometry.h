#pragma once

#include <QPointF>

// Whether `point` lies on the segment from `start` to `end` within `tolerance`: inside the segment's box widened
// by the tolerance, and within it vertically of the line (a segment narrower or flatter than the tolerance
// accepts its whole widened box). The hit test of drawn connection and automation lines.
bool pointNearSegment(const QPointF& start, const QPointF& end, double tolerance, const QPointF& point);
