/*
 * Does the arithmetic, ordering and conversion of rational media times. Products and sums of ticks
 * are formed in 128 bits, divide() rounds them where a division is needed, and fromWide() brings
 * them back to 64 bits, turning what does not fit into an infinity. Each operation settles the
 * non-numeric kinds before it touches value and timescale, which mean nothing for those kinds.
 */
#include "media/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>

namespace {

using Wide = __int128;

// n / d for d > 0, rounded as asked.
Wide divide(Wide n, Wide d, MediaTime::Rounding rounding)
{
    // C++ division truncates toward zero and the remainder takes the sign of n, so each mode only
    // has to decide whether to move q one step. For -7 / 2, q is -3 and r is -1:
    // TowardNegativeInfinity gives -4, TowardPositiveInfinity keeps -3.
    Wide q = n / d;
    Wide r = n % d;
    if (r == 0)
        return q;
    // Taken from n, because q may be 0 and carry no sign, as in -1 / 2.
    bool negative = n < 0;
    switch (rounding) {
    case MediaTime::Rounding::TowardZero:
        return q;
    case MediaTime::Rounding::AwayFromZero:
        return negative ? q - 1 : q + 1;
    case MediaTime::Rounding::TowardNegativeInfinity:
        return negative ? q - 1 : q;
    case MediaTime::Rounding::TowardPositiveInfinity:
        return negative ? q : q + 1;
    case MediaTime::Rounding::HalfAwayFromZero: {
        // Doubling the remainder finds the half without a fraction: for 5 / 2, r is 1, twice is 2
        // and reaches d, so 2 becomes 3.
        Wide twice = (r < 0 ? -r : r) * 2;
        if (twice >= d)
            return negative ? q - 1 : q + 1;
        return q;
    }
    }
    return q;
}

constexpr Wide int64Max = std::numeric_limits<int64_t>::max();
constexpr Wide int64Min = std::numeric_limits<int64_t>::min();

} // namespace

MediaTime MediaTime::fromWide(Wide value, int32_t timescale)
{
    if (value > int64Max)
        return positiveInfinity();
    if (value < int64Min)
        return negativeInfinity();
    return { static_cast<int64_t>(value), timescale };
}

MediaTime MediaTime::fromSeconds(double seconds, int32_t preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return invalid();
    if (std::isinf(seconds))
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    // 0.5 s at 600 gives 300 ticks. The range tests below must precede the cast, which is
    // undefined for a double outside int64_t.
    double ticks = std::round(seconds * preferredTimescale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (ticks >= 9223372036854775808.0)
        return positiveInfinity();
    if (ticks < -9223372036854775808.0)
        return negativeInfinity();
    return { static_cast<int64_t>(ticks), preferredTimescale };
}

MediaTime MediaTime::fromTimeBase(int64_t ticks, int num, int den)
{
    if (num <= 0 || den <= 0)
        return invalid();
    if (num == 1)
        return { ticks, den };
    // The numerator goes into the value, so nothing is rounded: 3 ticks of 1001/30000 become
    // 3003/30000.
    return fromWide(Wide(ticks) * num, den);
}

double MediaTime::seconds() const
{
    switch (m_kind) {
    case Kind::Numeric:
        return static_cast<double>(m_value) / m_timescale;
    case Kind::PositiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Kind::NegativeInfinity:
        return -std::numeric_limits<double>::infinity();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

MediaTime MediaTime::convertScale(int32_t newTimescale, Rounding rounding) const
{
    if (newTimescale <= 0)
        return invalid();
    if (!isNumeric() || newTimescale == m_timescale)
        return *this;
    // 1001/30000 at 600 is 600600 / 30000 = 20.02, hence 20 ticks when rounded to the nearest.
    return fromWide(divide(Wide(m_value) * newTimescale, m_timescale, rounding), newTimescale);
}

int64_t MediaTime::ticksInTimeBase(int num, int den, Rounding rounding) const
{
    if (isNegativeInfinity())
        return std::numeric_limits<int64_t>::min();
    // Indefinite and invalid times end up here along with positive infinity, as does a time base
    // that is not positive.
    if (!isNumeric() || num <= 0 || den <= 0)
        return std::numeric_limits<int64_t>::max();
    // value / timescale divided by num / den, in one division so that it rounds once: 1/2 s in a
    // base of 1/90000 is 90000 / 2 = 45000.
    Wide ticks = divide(Wide(m_value) * den, Wide(m_timescale) * num, rounding);
    if (ticks > int64Max)
        return std::numeric_limits<int64_t>::max();
    if (ticks < int64Min)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ticks);
}

MediaTime MediaTime::operator+(const MediaTime& other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    // Tested before indefinite, so an infinity plus an indefinite time is the infinity.
    if (isInfinite() || other.isInfinite()) {
        if (isInfinite() && other.isInfinite() && m_kind != other.m_kind)
            return invalid();
        return isInfinite() ? *this : other;
    }
    if (isIndefinite() || other.isIndefinite())
        return indefinite();
    if (m_timescale == other.m_timescale)
        return fromWide(Wide(m_value) + other.m_value, m_timescale);
    int64_t common = std::lcm(int64_t(m_timescale), int64_t(other.m_timescale));
    if (common <= std::numeric_limits<int32_t>::max()) {
        // 1/24 + 1/30 meet at 120: 5 + 4 gives 9/120. The sum is not reduced to 3/40.
        Wide sum = Wide(m_value) * (common / m_timescale) + Wide(other.m_value) * (common / other.m_timescale);
        return fromWide(sum, static_cast<int32_t>(common));
    }
    // No exact common timescale fits: meet at the finer one.
    int32_t finer = std::max(m_timescale, other.m_timescale);
    // Each operand is rounded by itself; the one already in the finer timescale divides evenly and
    // stays exact.
    Wide sum = divide(Wide(m_value) * finer, m_timescale, Rounding::HalfAwayFromZero)
        + divide(Wide(other.m_value) * finer, other.m_timescale, Rounding::HalfAwayFromZero);
    return fromWide(sum, finer);
}

MediaTime MediaTime::operator-() const
{
    switch (m_kind) {
    case Kind::Numeric:
        // Widened before the sign changes: the negative of INT64_MIN does not fit 64 bits and
        // becomes positive infinity.
        return fromWide(-Wide(m_value), m_timescale);
    case Kind::PositiveInfinity:
        return negativeInfinity();
    case Kind::NegativeInfinity:
        return positiveInfinity();
    default:
        return *this;
    }
}

MediaTime MediaTime::operator-(const MediaTime& other) const
{
    // Inherits the rules of addition: +inf - +inf is invalid, and an indefinite time stays
    // indefinite when negated.
    return *this + (-other);
}

MediaTime MediaTime::multipliedBy(int64_t factor) const
{
    return multipliedByRatio(factor, 1);
}

MediaTime MediaTime::multipliedByRatio(int64_t multiplier, int64_t divisor) const
{
    if (!isValid() || divisor == 0)
        return invalid();
    if (isIndefinite())
        return *this;
    bool flip = (multiplier < 0) != (divisor < 0);
    if (isInfinite()) {
        // Zero times infinity has no value. An indefinite time has already returned, so it stays
        // indefinite even times zero.
        if (multiplier == 0)
            return invalid();
        return flip ? -*this : *this;
    }
    Wide n = Wide(m_value) * multiplier;
    Wide d = divisor;
    // divide() needs a positive divisor, so the sign moves to the numerator: 10 ticks times 1 / -4
    // become -10 / 4, which rounds to -3.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromWide(divide(n, d, Rounding::HalfAwayFromZero), m_timescale);
}

int MediaTime::compare(const MediaTime& a, const MediaTime& b)
{
    // Places the kinds in the total order, whatever the order of the enumerators; numbers are
    // compared only when both sides are numeric.
    auto rank = [](Kind kind) {
        switch (kind) {
        case Kind::NegativeInfinity:
            return 0;
        case Kind::Numeric:
            return 1;
        case Kind::Indefinite:
            return 2;
        case Kind::PositiveInfinity:
            return 3;
        case Kind::Invalid:
            return 4;
        }
        return 4;
    };
    int ra = rank(a.m_kind), rb = rank(b.m_kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (!a.isNumeric())
        return 0;
    // Cross-multiplying compares without rounding, and keeps its direction because timescales are
    // positive: 1/2 and 2/4 both give 4 and are equal.
    Wide left = Wide(a.m_value) * b.m_timescale;
    Wide right = Wide(b.m_value) * a.m_timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

QString MediaTime::description() const
{
    switch (m_kind) {
    case Kind::Numeric:
        return QStringLiteral("%1/%2").arg(m_value).arg(m_timescale);
    case Kind::Indefinite:
        return QStringLiteral("indefinite");
    case Kind::PositiveInfinity:
        return QStringLiteral("+inf");
    case Kind::NegativeInfinity:
        return QStringLiteral("-inf");
    case Kind::Invalid:
        break;
    }
    return QStringLiteral("invalid");
}

std::ostream& operator<<(std::ostream& stream, const MediaTime& time)
{
    return stream << time.description().toStdString();
}
