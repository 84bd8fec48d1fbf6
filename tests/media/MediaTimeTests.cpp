/*
 * Checks exact rational time arithmetic and the half-open time ranges built on it, mostly through
 * tables whose rows pair inputs with the expected result. Numeric times are held as a value over a
 * timescale, and the special kinds (invalid, indefinite and the two infinities) run through the
 * same operations as ordinary numbers. Results are compared in two ways: expectIdentical also pins
 * the timescale, while EXPECT_EQ accepts equal times in different timescales. The range test comes
 * last and relies on the ordering and addition checked before it.
 */
#include "media/MediaTime.h"
#include "media/TimeRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

MediaTime t(int64_t value, int32_t timescale)
{
    return { value, timescale };
}
const MediaTime invalid = MediaTime::invalid();
const MediaTime indefinite = MediaTime::indefinite();
const MediaTime plusInf = MediaTime::positiveInfinity();
const MediaTime minusInf = MediaTime::negativeInfinity();

// Same kind and same value/timescale, not just equal under comparison.
void expectIdentical(const MediaTime& actual, const MediaTime& expected)
{
    // Equality alone would let 1/24 pass for 1000/24000, so a result in the wrong timescale would
    // go unnoticed; comparing the descriptions catches it.
    EXPECT_EQ(actual.description(), expected.description());
}

} // namespace

TEST(MediaTime, AdditionAndSubtractionTable)
{
    struct Case {
        MediaTime a, b, sum, difference;
    };
    // The lowest 64-bit value is -big - 1, so the underflow row has to subtract 2: taking 1 from
    // -big would still fit.
    const int64_t big = std::numeric_limits<int64_t>::max();
    // Results stay in the common timescale and are not reduced: 1/24 + 1/24 is 2/24, not 1/12. For
    // -5/10 and 3/4 the common timescale is 20, so -10/20 + 15/20 gives 5/20 and the difference is
    // -25/20. An infinity wins over indefinite, and opposing infinities cancel to invalid.
    const Case cases[] = {
        { t(1, 24), t(1, 24), t(2, 24), t(0, 24) },
        // Mixed timescales meet at the least common multiple, exactly.
        { t(1, 24), t(1, 30), t(9, 120), t(1, 120) },
        { t(1001, 30000), t(1, 25), t(2201, 30000), t(-199, 30000) },
        { t(-5, 10), t(3, 4), t(5, 20), t(-25, 20) },
        // Overflow of 64 bits becomes an infinity instead of wrapping.
        { t(big, 1), t(1, 1), plusInf, t(big - 1, 1) },
        { t(-big, 1), t(2, 1), t(2 - big, 1), minusInf },
        { invalid, t(1, 1), invalid, invalid },
        { indefinite, t(1, 1), indefinite, indefinite },
        { plusInf, t(1, 1), plusInf, plusInf },
        { plusInf, minusInf, invalid, plusInf },
        { plusInf, plusInf, plusInf, invalid },
        { minusInf, indefinite, minusInf, minusInf },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.description().toStdString() + " , " + c.b.description().toStdString());
        expectIdentical(c.a + c.b, c.sum);
        expectIdentical(c.a - c.b, c.difference);
    }
}

TEST(MediaTime, TimescalesWithoutSmallCommonMultipleStayClose)
{
    // lcm(2^31-1, 2^31-2) does not fit 32 bits: the sum is rounded in the finer timescale.
    MediaTime a(1, 2147483647), b(1, 2147483646);
    // In the finer timescale b is about 1.0000000005 ticks, which rounds to 1, so the sum is 2
    // ticks.
    MediaTime sum = a + b;
    EXPECT_TRUE(sum.isNumeric());
    EXPECT_EQ(sum.timescale(), 2147483647);
    EXPECT_EQ(sum.value(), 2);
}

TEST(MediaTime, ComparisonIsExactAndTotal)
{
    // Differ by one tick of 90 kHz at 10 hours: a double of seconds would still tell them apart,
    // but one at 2^62 ticks would not.
    EXPECT_LT(t(3240000000LL, 90000), t(3240000001LL, 90000));
    // Doubles near 2^62 are 1024 apart, so both values would collapse into one if the comparison
    // went through floating point.
    EXPECT_LT(t((int64_t(1) << 62), 1000000000), t((int64_t(1) << 62) + 1, 1000000000));
    EXPECT_EQ(t(1, 24), t(1000, 24000));
    EXPECT_EQ(t(0, 1), t(0, 600));
    EXPECT_LT(t(-1, 1000000), t(0, 1));

    // -inf < numeric < indefinite < +inf < invalid
    const MediaTime order[] = { minusInf, t(std::numeric_limits<int64_t>::min(), 1), t(0, 1),
        t(std::numeric_limits<int64_t>::max(), 1), indefinite, plusInf, invalid };
    // Every ordered pair is tried, the diagonal included, so a kind must not sort below itself and
    // no pair may be less in both directions.
    for (size_t i = 0; i < std::size(order); ++i)
        for (size_t j = 0; j < std::size(order); ++j)
            EXPECT_EQ(MediaTime::compare(order[i], order[j]) < 0, i < j) << i << " vs " << j;
    // Unlike a NaN, an invalid time equals itself.
    EXPECT_EQ(invalid, invalid);
    EXPECT_EQ(indefinite, indefinite);
}

TEST(MediaTime, ConvertScaleRoundsAsAsked)
{
    using R = MediaTime::Rounding;
    struct Case {
        MediaTime time;
        int32_t scale;
        R rounding;
        int64_t expected;
    };
    // One third at scale 10 is 3.33 ticks, so the sign and the rounding mode decide between 3 and
    // 4; for -3.33, rounding away from zero and toward negative infinity both give -4. The last
    // row multiplies by 1000000000/999999999, which adds 3074457348 whole ticks to the value, and
    // the remaining fraction is dropped.
    const Case cases[] = {
        { t(1, 3), 10, R::HalfAwayFromZero, 3 },
        { t(1, 2), 1, R::HalfAwayFromZero, 1 },
        { t(-1, 2), 1, R::HalfAwayFromZero, -1 },
        { t(-1, 3), 10, R::TowardZero, -3 },
        { t(-1, 3), 10, R::AwayFromZero, -4 },
        { t(-1, 3), 10, R::TowardNegativeInfinity, -4 },
        { t(-1, 3), 10, R::TowardPositiveInfinity, -3 },
        { t(1, 3), 10, R::TowardPositiveInfinity, 4 },
        { t(1001, 30000), 90000, R::HalfAwayFromZero, 3003 },
        // The intermediate product needs more than 64 bits.
        { t(std::numeric_limits<int64_t>::max() / 2, 1000000000), 1000000000, R::TowardZero,
            std::numeric_limits<int64_t>::max() / 2 },
        { t(std::numeric_limits<int64_t>::max() / 3, 999999999), 1000000000, R::TowardZero, 3074457348692715950LL },
    };
    for (const Case& c : cases) {
        MediaTime converted = c.time.convertScale(c.scale, c.rounding);
        EXPECT_EQ(converted.timescale(), c.scale) << c.time;
        EXPECT_EQ(converted.value(), c.expected) << c.time << " to " << c.scale;
    }
    // Doubling the largest value overflows, which gives an infinity as addition does.
    EXPECT_TRUE(t(std::numeric_limits<int64_t>::max(), 1).convertScale(2).isPositiveInfinity());
    EXPECT_FALSE(t(1, 1).convertScale(0).isValid());
    expectIdentical(plusInf.convertScale(600), plusInf);
}

TEST(MediaTime, SecondsBothWays)
{
    EXPECT_DOUBLE_EQ(t(1001, 30000).seconds(), 1001.0 / 30000.0);
    EXPECT_TRUE(std::isnan(invalid.seconds()));
    EXPECT_TRUE(std::isnan(indefinite.seconds()));
    EXPECT_EQ(plusInf.seconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(minusInf.seconds(), -std::numeric_limits<double>::infinity());

    expectIdentical(MediaTime::fromSeconds(1.5, 600), t(900, 600));
    // -0.0004 s is -0.4 ticks and rounds to 0, while -0.0005 s is -0.5 ticks and goes away from
    // zero to -1.
    expectIdentical(MediaTime::fromSeconds(-0.0004, 1000), t(0, 1000));
    expectIdentical(MediaTime::fromSeconds(-0.0005, 1000), t(-1, 1000));
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_TRUE(MediaTime::fromSeconds(1e300, 600).isPositiveInfinity());
    EXPECT_TRUE(MediaTime::fromSeconds(-std::numeric_limits<double>::infinity(), 600).isNegativeInfinity());
    EXPECT_FALSE(MediaTime(5, 0).isValid());
}

TEST(MediaTime, StreamTimeBases)
{
    expectIdentical(MediaTime::fromTimeBase(512, 1, 12288), t(512, 12288));
    // The base's numerator is multiplied into the value, 3 * 1001 = 3003, and its denominator
    // becomes the timescale.
    expectIdentical(MediaTime::fromTimeBase(3, 1001, 24000), t(3003, 24000));
    // 1.5 s in a 1/90000 base, and a time between ticks rounded down for a backward seek.
    EXPECT_EQ(t(3, 2).ticksInTimeBase(1, 90000), 135000);
    EXPECT_EQ(t(1, 3).ticksInTimeBase(1, 1000, MediaTime::Rounding::TowardNegativeInfinity), 333);
    // A plain tick count cannot express an infinity, so negative infinity becomes the lowest
    // 64-bit value.
    EXPECT_EQ(minusInf.ticksInTimeBase(1, 1000), std::numeric_limits<int64_t>::min());
}

TEST(MediaTime, Multiplication)
{
    // The product keeps the timescale of the time it started from, so two seconds stay 48/24.
    expectIdentical(t(1, 24).multipliedBy(48), t(48, 24));
    expectIdentical(t(10, 30).multipliedByRatio(1, 4), t(3, 30)); // 2.5 rounds away from zero
    expectIdentical(t(10, 30).multipliedByRatio(-1, 4), t(-3, 30));
    expectIdentical(plusInf.multipliedBy(-2), minusInf);
    // Infinity times zero has no meaningful value, so it is invalid rather than zero.
    EXPECT_FALSE(plusInf.multipliedBy(0).isValid());
    EXPECT_FALSE(t(1, 1).multipliedByRatio(1, 0).isValid());
    EXPECT_TRUE(t(std::numeric_limits<int64_t>::max() / 2, 1).multipliedBy(3).isPositiveInfinity());
}

TEST(TimeRange, ContainmentIntersectionUnion)
{
    TimeRange a(t(1, 1), t(2, 1)); // [1, 3)
    TimeRange b(t(5, 2), t(2, 1)); // [2.5, 4.5)
    TimeRange c(t(3, 1), t(1, 1)); // [3, 4): touches a

    EXPECT_EQ(a.end(), t(3, 1));
    EXPECT_TRUE(a.containsTime(t(1, 1)));
    EXPECT_TRUE(a.containsTime(t(2999, 1000)));
    EXPECT_FALSE(a.containsTime(t(3, 1)));
    EXPECT_FALSE(a.containsTime(indefinite));
    // With a zero duration, start and exclusive end coincide, so even the start is outside.
    EXPECT_FALSE(TimeRange(t(1, 1), t(0, 1)).containsTime(t(1, 1)));

    EXPECT_TRUE(a.containsRange(TimeRange(t(2, 1), t(1, 1))));
    EXPECT_FALSE(a.containsRange(b));
    // An empty range sitting on the exclusive end counts as contained, although containsTime
    // refuses that same instant.
    EXPECT_TRUE(a.containsRange(TimeRange(t(3, 1), t(0, 1))));

    EXPECT_EQ(a.intersection(b), TimeRange::fromStartEnd(t(5, 2), t(3, 1)));
    // Ranges that only touch share no time, and the result is the zero range, not an empty one
    // placed at 3.
    EXPECT_EQ(a.intersection(c), TimeRange::zero());
    EXPECT_TRUE(a.intersection(c).isEmpty());
    EXPECT_EQ(a.unionWith(c), TimeRange(t(1, 1), t(3, 1)));
    EXPECT_EQ(a.unionWith(b).end(), t(9, 2));

    // An infinite duration is valid and leaves the range without an end; intersecting it with [1,
    // 3) gives [2, 3), and a union with it stays infinite.
    TimeRange open(t(2, 1), plusInf);
    EXPECT_TRUE(open.isValid());
    EXPECT_TRUE(open.containsTime(t(1000000, 1)));
    EXPECT_EQ(a.intersection(open), TimeRange(t(2, 1), t(1, 1)));
    EXPECT_TRUE(a.unionWith(open).duration().isPositiveInfinity());

    // A negative duration or a start that is not numeric makes a range invalid, and a union with
    // an invalid range is invalid too.
    EXPECT_FALSE(TimeRange(t(0, 1), t(-1, 1)).isValid());
    EXPECT_FALSE(TimeRange(indefinite, t(1, 1)).isValid());
    EXPECT_FALSE(a.unionWith(TimeRange::invalid()).isValid());
}
