/*
 * Converts a MediaTime to a map of four integers and back. Value and timescale are written as 0
 * unless the time is numeric. Reading goes by the flags first and needs the two numbers only when
 * no special bit is set; the epoch is not read.
 */
#include "media/MediaTimeDictionary.h"

#include <limits>
#include <optional>

namespace {

enum Flags : qint64 { valid = 1, positiveInfinity = 4, negativeInfinity = 8, indefinite = 16 };

std::optional<qint64> integerEntry(const QVariantMap& map, const char* key)
{
    // A missing key gives an invalid QVariant, which fails the type test just as a string or a
    // double does.
    const QVariant entry = map.value(QLatin1String(key));
    if (entry.typeId() != QMetaType::LongLong && entry.typeId() != QMetaType::Int)
        return std::nullopt;
    return entry.toLongLong();
}

} // namespace

QVariantMap mediaTimeDictionary(const MediaTime& time)
{
    // Stays 0 for an invalid time; the special kinds combine bits, so +inf is 5, -inf 9 and
    // indefinite 17.
    qint64 flags = 0;
    if (time.isNumeric())
        flags = valid;
    else if (time.isPositiveInfinity())
        flags = valid | positiveInfinity;
    else if (time.isNegativeInfinity())
        flags = valid | negativeInfinity;
    else if (time.isIndefinite())
        flags = valid | indefinite;
    return { { QStringLiteral("value"), qint64(time.isNumeric() ? time.value() : 0) },
        { QStringLiteral("timescale"), qint64(time.isNumeric() ? time.timescale() : 0) },
        { QStringLiteral("flags"), flags }, { QStringLiteral("epoch"), qint64(0) } };
}

MediaTime mediaTimeFromDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return MediaTime::invalid();
    const QVariantMap map = value.toMap();
    const auto flags = integerEntry(map, "flags");
    if (!flags || !(*flags & valid))
        return MediaTime::invalid();
    if (*flags & indefinite)
        return MediaTime::indefinite();
    if (*flags & positiveInfinity)
        return MediaTime::positiveInfinity();
    if (*flags & negativeInfinity)
        return MediaTime::negativeInfinity();
    const auto ticks = integerEntry(map, "value");
    const auto timescale = integerEntry(map, "timescale");
    // The range is checked before the narrowing below, which would turn 2^32 + 1 into a timescale
    // of 1.
    if (!ticks || !timescale || *timescale <= 0 || *timescale > std::numeric_limits<std::int32_t>::max())
        return MediaTime::invalid();
    return MediaTime(*ticks, std::int32_t(*timescale));
}
