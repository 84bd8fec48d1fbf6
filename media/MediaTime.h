#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <iosfwd>

// A point in media time as a rational number: value / timescale seconds, kept in the media's own
// timescale so that frame times stay exact. Besides numeric times there are invalid, indefinite
// (a duration not yet known, a live stream) and the two infinities.
//
// Arithmetic is exact while the result fits: mixed timescales meet at their least common multiple
// (or the larger timescale, rounded, when that overflows 32 bits); a value outside 64 bits becomes
// an infinity. Invalid in, invalid out; indefinite absorbs numeric operands; +inf + -inf is invalid.
//
// Ordering is total, so times sort: -inf < numeric < indefinite < +inf < invalid.
class MediaTime {
public:
    enum class Rounding {
        HalfAwayFromZero,
        TowardZero,
        AwayFromZero,
        TowardNegativeInfinity,
        TowardPositiveInfinity,
    };

    // Invalid.
    constexpr MediaTime() = default;
    // A timescale of 0 or below gives an invalid time.
    constexpr MediaTime(int64_t value, int32_t timescale)
        : m_value(value)
        , m_timescale(timescale)
        , m_kind(timescale > 0 ? Kind::Numeric : Kind::Invalid)
    {
    }

    static constexpr MediaTime invalid() { return {}; }
    static constexpr MediaTime zero() { return { 0, 1 }; }
    static constexpr MediaTime indefinite() { return MediaTime(Kind::Indefinite); }
    static constexpr MediaTime positiveInfinity() { return MediaTime(Kind::PositiveInfinity); }
    static constexpr MediaTime negativeInfinity() { return MediaTime(Kind::NegativeInfinity); }

    // Seconds rounded to the nearest tick of `preferredTimescale`; NaN is invalid, ±inf and
    // out-of-range values become the infinities.
    static MediaTime fromSeconds(double seconds, int32_t preferredTimescale);
    // `ticks` counted in a time base of num/den seconds (a stream's time base).
    static MediaTime fromTimeBase(int64_t ticks, int num, int den);

    int64_t value() const { return m_value; }
    int32_t timescale() const { return m_timescale; }

    bool isValid() const { return m_kind != Kind::Invalid; }
    bool isNumeric() const { return m_kind == Kind::Numeric; }
    bool isIndefinite() const { return m_kind == Kind::Indefinite; }
    bool isPositiveInfinity() const { return m_kind == Kind::PositiveInfinity; }
    bool isNegativeInfinity() const { return m_kind == Kind::NegativeInfinity; }
    bool isInfinite() const { return isPositiveInfinity() || isNegativeInfinity(); }

    // NaN for invalid and indefinite, ±inf for the infinities.
    double seconds() const;

    // The same time in another timescale, rounded as asked. Non-numeric times stay as they are;
    // a timescale of 0 or below gives invalid.
    MediaTime convertScale(int32_t newTimescale, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // Ticks of a time base of num/den seconds; non-numeric times give INT64_MIN / INT64_MAX.
    int64_t ticksInTimeBase(int num, int den, Rounding rounding = Rounding::HalfAwayFromZero) const;

    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
    MediaTime operator-() const;
    MediaTime& operator+=(const MediaTime& other) { return *this = *this + other; }
    MediaTime& operator-=(const MediaTime& other) { return *this = *this - other; }
    MediaTime multipliedBy(int64_t factor) const;
    // time * multiplier / divisor, rounded half away from zero in this time's timescale.
    MediaTime multipliedByRatio(int64_t multiplier, int64_t divisor) const;

    // Negative, zero or positive like a <=> b under the total order above.
    static int compare(const MediaTime& a, const MediaTime& b);
    bool operator==(const MediaTime& other) const { return compare(*this, other) == 0; }
    std::strong_ordering operator<=>(const MediaTime& other) const { return compare(*this, other) <=> 0; }

    static MediaTime minimum(const MediaTime& a, const MediaTime& b) { return compare(a, b) <= 0 ? a : b; }
    static MediaTime maximum(const MediaTime& a, const MediaTime& b) { return compare(a, b) >= 0 ? a : b; }

    // "1001/30000", "invalid", "indefinite", "+inf", "-inf".
    QString description() const;

private:
    enum class Kind : uint8_t { Invalid, Numeric, Indefinite, PositiveInfinity, NegativeInfinity };
    constexpr explicit MediaTime(Kind kind)
        : m_kind(kind)
    {
    }
    static MediaTime fromWide(__int128 value, int32_t timescale);

    int64_t m_value = 0;
    int32_t m_timescale = 0;
    Kind m_kind = Kind::Invalid;
};

std::ostream& operator<<(std::ostream& stream, const MediaTime& time);
