#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// A two-colour gradient across a rectangle at an angle in degrees, counter-clockwise from the x axis with y
// pointing up (90 runs from the bottom edge to the top edge, 270 from top to bottom). The end points lie where
// the rectangle's farthest corners project onto the axis through its centre, so the colours reach the corners.
QLinearGradient angledGradient(const QRectF& rect, double degrees, const QColor& from, const QColor& to);
