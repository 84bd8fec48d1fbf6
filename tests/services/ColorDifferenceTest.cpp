/*
 * Checks the colour difference code in two layers: deltaE2000 on bare L*a*b* triples against the
 * table below, and colorDifference on QColor values with four formulas. The second layer returns a
 * ColorDifferenceResult, whose category follows from its value, so the category borders and the
 * comparisons are tested apart from the colour maths. Expected values are written out rather than
 * computed, so a change in weights, rounding or conversion shows up here.
 */
#include "services/ColorDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The published test pairs of the CIEDE2000 formula (Sharma, Wu and Dalal, 2005, table 1): L a b, L a b, ΔE.
constexpr double sharmaPairs[34][7] = {
    { 50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425 },
    { 50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615 },
    { 50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412 },
    { 50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000 },
    { 50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000 },
    { 50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000 },
    { 50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669 },
    { 50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669 },
    { 50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792 },
    { 50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792 },
    { 50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195 },
    { 50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195 },
    { 50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045 },
    { 50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045 },
    { 50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461 },
    { 50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065 },
    { 50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492 },
    { 50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977 },
    { 50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030 },
    { 50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535 },
    { 50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000 },
    { 50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000 },
    { 50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000 },
    { 50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000 },
    { 60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644 },
    { 63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630 },
    { 61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731 },
    { 35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645 },
    { 22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373 },
    { 36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146 },
    { 90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441 },
    { 90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381 },
    { 6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377 },
    { 2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082 },
};

using Category = ColorDifferenceResult::Category;

} // namespace

TEST(ColorDifference, ciede2000MatchesThePublishedPairsBothWays)
{
    // The bound repeats the table's first dimension. A 35th row does not compile until that
    // dimension grows, and is not tested until this bound grows too.
    for (int i = 0; i < 34; ++i) {
        const auto& pair = sharmaPairs[i];
        const LabComponents first { pair[0], pair[1], pair[2] };
        const LabComponents second { pair[3], pair[4], pair[5] };
        // The table gives four decimals, so its own rounding takes up to 0.00005 of the tolerance.
        EXPECT_NEAR(deltaE2000(first, second), pair[6], 1e-4) << "pair " << i + 1;
        // CIEDE2000 is symmetric, so a slip in the sign or wrap of the hue difference shows when
        // the colours are swapped. Pairs 10 and 11 probe that wrap: b moves from 0.0010 to 0.0011
        // across the opposite hue and the result jumps from 7.1792 to 7.2195.
        EXPECT_NEAR(deltaE2000(second, first), pair[6], 1e-4) << "pair " << i + 1 << " swapped";
    }
}

TEST(ColorDifference, valuesFallIntoTheirCategories)
{
    // Upper borders belong to the lower category: 1 is still similar and 1.01 is close, 50 is
    // different and 50.01 is far. Only 0 itself counts as the same colour, a negative value is
    // similar, and NaN, which compares false with every border, must end in far.
    const struct {
        double value;
        Category category;
    } cases[] = { { 0, Category::indentical }, { -3, Category::similar }, { 1, Category::similar },
        { 1.01, Category::close }, { 2, Category::close }, { 10, Category::near }, { 50, Category::different },
        { 50.01, Category::far }, { std::numeric_limits<double>::quiet_NaN(), Category::far } };
    for (const auto& c : cases)
        EXPECT_EQ(ColorDifferenceResult(c.value).category(), c.category) << c.value;
}

TEST(ColorDifference, resultsOrderByValueAloneAndEqualByCategoryAndValue)
{
    EXPECT_LT(ColorDifferenceResult(5), ColorDifferenceResult(20));
    EXPECT_EQ(ColorDifferenceResult(1), ColorDifferenceResult(1));
    EXPECT_NE(ColorDifferenceResult(1), ColorDifferenceResult(1.5));
}

TEST(ColorDifference, formulasOnColours)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor red(Qt::red);
    for (DeltaEFormula formula :
        { DeltaEFormula::euclidean, DeltaEFormula::CIE76, DeltaEFormula::CIE94, DeltaEFormula::CIEDE2000 }) {
        const auto same = colorDifference(red, red, formula);
        EXPECT_EQ(same.category(), Category::indentical) << int(formula);
        const auto apart = colorDifference(white, black, formula);
        EXPECT_EQ(apart.category(), Category::far) << int(formula);
    }
    // The plain distance of white and black is sqrt(3 × 255²) = 441.6729..., so the exact
    // comparison also pins the rounding to two decimals.
    EXPECT_DOUBLE_EQ(colorDifference(white, black, DeltaEFormula::euclidean).value(), 441.67);
    EXPECT_DOUBLE_EQ(colorDifference(white, black, DeltaEFormula::CIE76).value(), 100);
    EXPECT_DOUBLE_EQ(colorDifference(white, black, DeltaEFormula::CIE94).value(), 100);
    EXPECT_DOUBLE_EQ(colorDifference(white, black, DeltaEFormula::CIEDE2000).value(), 100);
    // CIE94 weighs by the first colour's chroma.
    EXPECT_DOUBLE_EQ(colorDifference(red, white, DeltaEFormula::CIE94).value(), 50.24);
    // White has almost no chroma, so its weights stay near 1 and the result is close to the plain
    // distance. With red first, the chroma gap of about 104.6 is divided by 1 + 0.045 × 104.6 to
    // about 18.3, which with the lightness gap of 46.8 gives the 50.24 above.
    EXPECT_NEAR(colorDifference(white, red, DeltaEFormula::CIE94).value(), 114.5, 0.01);
    EXPECT_DOUBLE_EQ(colorDifference(red, white, DeltaEFormula::CIEDE2000).value(),
        colorDifference(white, red, DeltaEFormula::CIEDE2000).value());
}
