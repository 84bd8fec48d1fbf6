#pragma once

#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <optional>

// Rectangle helpers. Minimum x and width follow the normalised rectangle, so negative sizes
// count from the smaller edge with their absolute size.

// A unit rectangle (0..1) scaled to the frame's size; the frame's origin is not added.
QRectF denormalized(const QRectF& unitRect, const QRectF& frame);
QPointF center(const QRectF& rect);
// Normalised rectangle with every NaN replaced by 0 (infinities pass).
QRectF finiteOrZero(const QRectF& rect);
// The bounding box of the rectangle rotated by `radians` about its centre.
QRectF boundingBoxRotated(const QRectF& rect, double radians);

// The stored form {"x", "y", "width", "height"}; a value that is not finite is stored as the integer 0.
QVariantMap safeDictionary(const QRectF& rect);
// Nothing when a key is missing or holds no number.
std::optional<QRectF> rectFromDictionary(const QVariantMap& dictionary);
