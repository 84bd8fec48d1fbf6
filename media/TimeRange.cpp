/*
 * Tests and combines half-open time ranges. Validity is checked first, since the comparisons rely
 * on a numeric start.
 */
#include "media/TimeRange.h"

#include <ostream>

bool TimeRange::isValid() const
{
    if (!m_start.isNumeric())
        return false;
    // Tested before isNumeric, which infinity would not pass.
    if (m_duration.isPositiveInfinity())
        return true;
    return m_duration.isNumeric() && m_duration >= MediaTime::zero();
}

bool TimeRange::isEmpty() const
{
    return isValid() && m_duration == MediaTime::zero();
}

bool TimeRange::containsTime(const MediaTime& time) const
{
    if (!isValid() || !time.isNumeric())
        return false;
    return time >= m_start && time < end();
}

bool TimeRange::containsRange(const TimeRange& other) const
{
    if (!isValid() || !other.isValid())
        return false;
    // Both ends are exclusive, so equal ends still fit: 0 to 10 contains 4 to 10.
    return other.m_start >= m_start && other.end() <= end();
}

TimeRange TimeRange::intersection(const TimeRange& other) const
{
    if (!isValid() || !other.isValid())
        return zero();
    MediaTime start = MediaTime::maximum(m_start, other.m_start);
    MediaTime finish = MediaTime::minimum(end(), other.end());
    // Ranges that only touch share no time: 0 to 5 and 5 to 8 give start 5 and finish 5, hence the
    // zero range.
    if (finish <= start)
        return zero();
    return fromStartEnd(start, finish);
}

TimeRange TimeRange::unionWith(const TimeRange& other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    // A gap between the two is covered too: 0 to 2 and 5 to 6 give 0 to 6.
    MediaTime start = MediaTime::minimum(m_start, other.m_start);
    MediaTime finish = MediaTime::maximum(end(), other.end());
    // An endless range keeps infinity itself as its duration, without subtracting the start.
    if (finish.isPositiveInfinity())
        return { start, finish };
    return fromStartEnd(start, finish);
}

QString TimeRange::description() const
{
    return QStringLiteral("[%1 +%2]").arg(m_start.description(), m_duration.description());
}

std::ostream& operator<<(std::ostream& stream, const TimeRange& range)
{
    return stream << range.description().toStdString();
}
