/*
 * Converts drawing values to and from the variants kept in stored dictionaries. Writers replace
 * what cannot be stored sensibly, while readers check the variant's type before converting and
 * return nothing on a mismatch, so QVariant's lenient conversions do not slip in. The compound
 * readers build on the simple ones, and the variants with a fallback turn a failed read into the
 * caller's default.
 */
#include "drawing/DrawingObjectDictionary.h"

#include "services/ColorExtensions.h"
#include "services/VariantExtensions.h"

#include <cmath>

QVariant DrawingObjectDictionary::number(double value)
{
    // NaN and the infinities have no JSON form, so they become 0.
    return std::isfinite(value) ? QVariant(value) : QVariant(0);
}

QVariantMap DrawingObjectDictionary::rect(const QRectF& rect)
{
    // Sizes are written without their sign, so a width of -0.2 is stored as 0.2.
    return {
        { QStringLiteral("x"), number(rect.x()) },
        { QStringLiteral("y"), number(rect.y()) },
        { QStringLiteral("width"), number(std::abs(rect.width())) },
        { QStringLiteral("height"), number(std::abs(rect.height())) },
    };
}

QVariantMap DrawingObjectDictionary::point(const QPointF& point)
{
    return { { QStringLiteral("x"), number(point.x()) }, { QStringLiteral("y"), number(point.y()) } };
}

QString DrawingObjectDictionary::colorText(const QColor& color)
{
    return hexString(color);
}

std::optional<double> DrawingObjectDictionary::readNumber(const QVariant& value)
{
    if (!isNumberValue(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<long long> DrawingObjectDictionary::readInteger(const QVariant& value)
{
    if (!isNumberValue(value))
        return std::nullopt;
    const double number = value.toDouble();
    // A whole number held as a double is accepted: 2.0 gives 2, while 2.5 gives nothing. The bound
    // of 1e15 keeps values where a double still holds each integer exactly and the cast below
    // cannot overflow.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 1e15)
        return std::nullopt;
    return static_cast<long long>(number);
}

std::optional<bool> DrawingObjectDictionary::readBool(const QVariant& value)
{
    // Only a true Boolean passes; toBool alone would also accept 1 or the text "true".
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> DrawingObjectDictionary::readText(const QVariant& value)
{
    if (!isStringValue(value))
        return std::nullopt;
    return value.toString();
}

std::optional<QRectF> DrawingObjectDictionary::readRect(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto x = readNumber(map.value(QStringLiteral("x")));
    const auto y = readNumber(map.value(QStringLiteral("y")));
    const auto width = readNumber(map.value(QStringLiteral("width")));
    const auto height = readNumber(map.value(QStringLiteral("height")));
    // One unreadable part rejects the whole rectangle, so no default is mixed in with stored
    // values.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}

std::optional<QPointF> DrawingObjectDictionary::readPoint(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto x = readNumber(map.value(QStringLiteral("x")));
    const auto y = readNumber(map.value(QStringLiteral("y")));
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

std::optional<QColor> DrawingObjectDictionary::readColor(const QVariant& value)
{
    const auto text = readText(value);
    if (!text)
        return std::nullopt;
    return fromHex(*text);
}

double DrawingObjectDictionary::numberOr(const QVariantMap& dictionary, const char* key, double fallback)
{
    // A value of the wrong type is treated like a missing key: the text "12" gives the fallback,
    // not 12.
    return readNumber(dictionary.value(QLatin1String(key))).value_or(fallback);
}

bool DrawingObjectDictionary::boolOr(const QVariantMap& dictionary, const char* key, bool fallback)
{
    return readBool(dictionary.value(QLatin1String(key))).value_or(fallback);
}

std::optional<DrawingObjectDrawType> DrawingObjectDictionary::readDrawType(const QVariantMap& dictionary)
{
    const auto raw = readInteger(dictionary.value(QStringLiteral("drawType")));
    // Two steps can fail here: the value may be no integer, or the integer may name no draw type.
    // Both end as nothing, leaving the caller to reject the object.
    return raw ? drawingObjectDrawTypeFromRaw(*raw) : std::nullopt;
}

DrawingObjectLineType DrawingObjectDictionary::readLineType(const QVariantMap& dictionary)
{
    // An integer that names no line type does not fail the read; it falls through to the older
    // key, just as a missing one does.
    if (const auto raw = readInteger(dictionary.value(QStringLiteral("lineType")))) {
        if (const auto lineType = drawingObjectLineTypeFromRaw(*raw))
            return *lineType;
    }
    // Earlier versions only knew dashed or not.
    return boolOr(dictionary, "dashed", false) ? DrawingObjectLineType::dashed : DrawingObjectLineType::solid;
}

std::optional<std::vector<QPointF>> DrawingObjectDictionary::readPoints(const QVariant& value, qsizetype limit)
{
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    // The limit counts raw entries and is tested before memory is reserved: with a limit of 256, a
    // list of 257 is refused even if only ten are readable points.
    if (list.size() > limit)
        return std::nullopt;
    std::vector<QPointF> result;
    result.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& entry : list) {
        // Since unreadable entries are dropped, the result can be shorter than the list and later
        // points move up, so callers must check the count they need.
        if (const auto p = readPoint(entry))
            result.push_back(*p);
    }
    return result;
}

QVariantList DrawingObjectDictionary::points(const std::vector<QPointF>& points)
{
    QVariantList result;
    result.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& p : points)
        result.append(point(p));
    return result;
}
