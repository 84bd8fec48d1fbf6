/*
 * Scales, cleans and rotates rectangles, and turns them into dictionaries and back. Negative sizes
 * are normalized for geometry but kept in dictionaries, where safeDictionary and
 * rectFromDictionary must agree on the four keys.
 */
#include "services/RectExtensions.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

// The frame's origin is not added: (0.5, 0.25, 0.5, 0.5) in a 200 by 100 frame gives (100, 25,
// 100, 50) wherever the frame lies.
QRectF denormalized(const QRectF& unitRect, const QRectF& frame)
{
    return QRectF(unitRect.x() * frame.width(), unitRect.y() * frame.height(), unitRect.width() * frame.width(),
        unitRect.height() * frame.height());
}

QPointF center(const QRectF& rect)
{
    return rect.normalized().center();
}

// A negative size is folded into the origin, so (10, 20, -4, 6) becomes (6, 20, 4, 6); each NaN
// result becomes 0 on its own.
QRectF finiteOrZero(const QRectF& rect)
{
    const auto zeroNaN = [](double value) { return std::isnan(value) ? 0.0 : value; };
    const double x = rect.x();
    const double y = rect.y();
    const double width = rect.width();
    const double height = rect.height();
    // NaN never compares less, so a NaN size leaves the stored origin as the minimum.
    const double minX = width < 0 ? x + width : x;
    const double minY = height < 0 ? y + height : y;
    return QRectF(zeroNaN(minX), zeroNaN(minY), zeroNaN(std::abs(width)), zeroNaN(std::abs(height)));
}

QRectF boundingBoxRotated(const QRectF& rect, double radians)
{
    const QPointF middle = center(rect);
    QTransform transform;
    // QTransform applies the last call first: the centre moves to the origin, the rotation
    // follows, then it moves back. A 4 by 2 rectangle at (0, 0) turned by a quarter gives about
    // (1, -1, 2, 4).
    transform.translate(middle.x(), middle.y());
    transform.rotateRadians(radians);
    transform.translate(-middle.x(), -middle.y());
    return transform.mapRect(rect.normalized()).normalized();
}

QVariantMap safeDictionary(const QRectF& rect)
{
    // The signed width and height are stored, so a rectangle with a negative size reads back unchanged.
    const auto value = [](double number) { return std::isfinite(number) ? QVariant(number) : QVariant(0); };
    return {
        { QStringLiteral("x"), value(rect.x()) },
        { QStringLiteral("y"), value(rect.y()) },
        { QStringLiteral("width"), value(rect.width()) },
        { QStringLiteral("height"), value(rect.height()) },
    };
}

namespace {
std::optional<double> numberOf(const QVariantMap& dictionary, const QString& key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd())
        return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return it->toDouble();
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<QRectF> rectFromDictionary(const QVariantMap& dictionary)
{
    const auto x = numberOf(dictionary, QStringLiteral("x"));
    const auto y = numberOf(dictionary, QStringLiteral("y"));
    const auto width = numberOf(dictionary, QStringLiteral("width"));
    const auto height = numberOf(dictionary, QStringLiteral("height"));
    // One missing or non-numeric entry rejects the whole rectangle; no partial default is filled
    // in.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}
