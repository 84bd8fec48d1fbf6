/*
 * Tests the free functions that read, write, change, compare and convert colours. Many checks go
 * through two of them at once: fromHex and fromRGB build the inputs and hexString or expectRGBA
 * reads the outcome, so a failure in those helpers spreads to other tests. An invalid QColor
 * stands for a colour without an sRGB form, and its expected result differs from function to
 * function, which is why it is checked for each group.
 */
#include "services/ColorExtensions.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {
// QColor keeps integer channels of 16 bits, so 0.9 does not come back exactly. The tolerance of
// 0.001 covers that and is still finer than one step of an 8-bit channel, 1/255 or about 0.004.
// Callers that leave out alpha check that the colour is opaque.
void expectRGBA(const QColor& color, double red, double green, double blue, double alpha = 1.0)
{
    EXPECT_NEAR(color.redF(), red, 1e-3);
    EXPECT_NEAR(color.greenF(), green, 1e-3);
    EXPECT_NEAR(color.blueF(), blue, 1e-3);
    EXPECT_NEAR(color.alphaF(), alpha, 1e-3);
}
} // namespace

TEST(ColorExtensions, readsHexText)
{
    struct Case {
        const char* text;
        int red, green, blue, alpha;
    };
    // Three digits are doubled one by one, so 0F8 reads as 00FF88. Eight digits carry alpha last,
    // unlike Qt's own form, which puts it first.
    const std::vector<Case> cases = {
        { "00FF88", 0x00, 0xFF, 0x88, 255 },
        { " #0F8 \n", 0x00, 0xFF, 0x88, 255 },
        { "FF000080", 0xFF, 0x00, 0x00, 0x80 },
        { "1a2b3c", 0x1A, 0x2B, 0x3C, 255 },
        { "##abcdef", 0xAB, 0xCD, 0xEF, 255 },
    };
    for (const auto& c : cases) {
        const auto color = fromHex(c.text);
        // The assertion stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->rgba(), qRgba(c.red, c.green, c.blue, c.alpha)) << c.text;
    }
}

TEST(ColorExtensions, badHexTextGivesNothing)
{
    // The signed texts and the one with an inner space are six characters long, so a check of the
    // length alone would let them through to a number parser that may accept a sign.
    for (const char* text :
        { "", "#", "12345", "1234567", "GG0000", "12G456", "+12345", "-12345", "FF 000", "123456789" })
        EXPECT_FALSE(fromHex(text)) << text;
}

TEST(ColorExtensions, writesUpperCaseHex)
{
    EXPECT_EQ(hexString(*fromHex("1a2b3c")), "1A2B3C");
    EXPECT_EQ(hexString(*fromHex("1a2b3c80"), true), "1A2B3C80");
    EXPECT_EQ(hexString(*fromHex("1a2b3c80")), "1A2B3C");
    EXPECT_EQ(hexString(fromRGB(0.5, 0.2, 1.0)), "8033FF"); // 127.5 rounds away from zero
    EXPECT_EQ(hexString(QColor()), "000000");
    // Asking for alpha does not add two digits here: a colour without an sRGB form is written as
    // six zeros either way.
    EXPECT_EQ(hexString(QColor(), true), "000000");
    // The text form survives a round trip for every byte value.
    for (int value = 0; value < 256; ++value) {
        // For 200 this makes C83764C8: 200, 55, 100 and 200 again. Green and blue run differently
        // from red, so channels in the wrong order show.
        const QString text = QString::asprintf("%02X%02X%02X%02X", value, 255 - value, value / 2, value);
        EXPECT_EQ(hexString(*fromHex(text), true), text);
    }
}

TEST(ColorExtensions, arithmetic)
{
    const QColor c = fromRGB(0.9, 0.5, 0.0, 0.4);
    // The amount is added to each channel and the sum is capped: 0.9 + 0.3 stops at 1, and darker
    // stops at 0 in the same way. Alpha stays as it was.
    expectRGBA(lighter(c, 0.3), 1.0, 0.8, 0.3, 0.4);
    expectRGBA(darker(c, 0.3), 0.6, 0.2, 0.0, 0.4);
    expectRGBA(withAlpha(c, 0.7), 0.9, 0.5, 0.0, 0.7);
    // Alpha is not blended: 0.2 and 0.5 would give 0.35, but the result is opaque.
    expectRGBA(blended(fromRGB(0, 0, 0, 0.2), fromRGB(1, 0.5, 0.2, 0.5), 0.5), 0.5, 0.25, 0.1, 1.0);
    // Colours without an sRGB form.
    for (const QColor& black : { lighter(QColor(), 0.1), darker(QColor(), 0.1), blended(c, QColor(), 0.5) })
        expectRGBA(black, 0, 0, 0, 1);
}

TEST(ColorExtensions, measuresBrightness)
{
    EXPECT_NEAR(brightness(fromRGB(1, 0, 0)), 0.299, 1e-6);
    EXPECT_NEAR(brightness(fromRGB(0, 1, 0)), 0.587, 1e-6);
    // A colour without an sRGB form counts as fully bright here, although hexString writes it as
    // black.
    EXPECT_DOUBLE_EQ(brightness(QColor()), 1.0);
    EXPECT_TRUE(isDark(fromRGB(0.2, 0.2, 0.2)));
    EXPECT_TRUE(isLight(fromRGB(0.5, 0.5, 0.5)));
    EXPECT_EQ(contrastingTextColor(fromRGB(0.1, 0.1, 0.4)), QColor(Qt::white));
    EXPECT_EQ(contrastingTextColor(fromRGB(1, 1, 0)), QColor(Qt::black));
    // By luminance, not brightness: a mid green and a dark grey take black, a pure blue white.
    EXPECT_EQ(contrastingTextColor(fromRGB(0, 0.78, 0)), QColor(Qt::black));
    // Qt's darkGray is 808080, with a relative luminance of about 0.22; by the usual WCAG ratio
    // black contrasts 5.3 to 1 with it and white 3.9 to 1. The grey of 0.35 below has about 0.10
    // and takes white.
    EXPECT_EQ(contrastingTextColor(QColor(Qt::darkGray)), QColor(Qt::black));
    EXPECT_EQ(contrastingTextColor(fromRGB(0, 0, 1)), QColor(Qt::white));
    EXPECT_EQ(contrastingTextColor(fromRGB(0.35, 0.35, 0.35)), QColor(Qt::white));
    EXPECT_TRUE(isSimilar(fromRGB(0.501, 0.2, 0.3), fromRGB(0.509, 0.205, 0.3), 100));
    EXPECT_FALSE(isSimilar(fromRGB(0.5, 0.2, 0.3), fromRGB(0.5, 0.23, 0.3), 100));
    EXPECT_FALSE(isSimilar(QColor(), QColor(), 100));
}

TEST(ColorExtensions, hueSteps)
{
    const QColor receiver = fromRGB(0.1, 0.2, 0.3);
    expectRGBA(hueStep(receiver, 0, 4), 1, 0, 0);
    // Four steps of 0.25 add up to exactly 1, which is past the last hue, so the receiver itself
    // comes back.
    EXPECT_EQ(hueStep(receiver, 4, 4), receiver);
    const QColor third = hueStep(receiver, 1, 3);
    expectRGBA(third, 0, 1, 0);
    // Ten additions of 0.1 stay just below 1: a colour of hue just below red's 1, still red.
    const QColor last = hueStep(receiver, 10, 10);
    EXPECT_NE(last, receiver);
    EXPECT_NEAR(last.redF(), 1.0, 1e-3);
    EXPECT_NEAR(last.greenF(), 0.0, 1e-3);
}

TEST(ColorExtensions, ordersByHueThenBrightness)
{
    std::vector<QColor> colors { fromRGB(0, 0, 1), fromRGB(1, 0, 0), fromRGB(0, 0.5, 0), fromRGB(0.5, 0, 0),
        fromRGB(0, 1, 0) };
    // std::sort needs a strict weak ordering. These five colours all have an sRGB form; one
    // without would compare as equivalent to each of them and break that requirement.
    std::sort(colors.begin(), colors.end(), colorLess);
    const std::vector<QString> expected { "800000", "FF0000", "008000", "00FF00", "0000FF" };
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(hexString(colors[i]), expected[i]) << i;
    // Without an sRGB form every comparison is false.
    const auto unordered = compareColors(QColor(), fromRGB(1, 0, 0));
    EXPECT_FALSE(unordered < 0 || unordered > 0 || unordered == 0 || unordered <= 0 || unordered >= 0);
}

TEST(ColorExtensions, cieLab)
{
    const auto white = xyzToLab(95.047, 100, 108.883);
    EXPECT_DOUBLE_EQ(white.l, 100);
    EXPECT_DOUBLE_EQ(white.a, 0);
    EXPECT_DOUBLE_EQ(white.b, 0);
    const auto xyz = labComponents(1, 1, 1);
    // Despite the function's name these are XYZ values on a scale of 100: the sRGB matrix row for
    // X sums to 0.4124 + 0.3576 + 0.1805 = 0.9505. The reference white above is 95.047, so sRGB
    // white lands very near a = b = 0 but not exactly on it.
    EXPECT_DOUBLE_EQ(xyz.x, 95.05);
    EXPECT_DOUBLE_EQ(xyz.y, 100);
    EXPECT_DOUBLE_EQ(xyz.z, 108.9);
    const auto redXYZ = labComponents(1, 0, 0);
    EXPECT_DOUBLE_EQ(redXYZ.x, 41.24);
    EXPECT_DOUBLE_EQ(redXYZ.y, 21.26);
    // sRGB red in L*a*b*.
    const QColor red = fromRGB(1, 0, 0);
    EXPECT_NEAR(labL(red), 53.24, 0.02);
    EXPECT_NEAR(labA(red), 80.09, 0.05);
    EXPECT_NEAR(labB(red), 67.2, 0.05);
    EXPECT_DOUBLE_EQ(labL(fromRGB(0, 0, 0)), 0);
}

TEST(ColorExtensions, fallbackGray)
{
    EXPECT_EQ(hexString(fallbackGray(), true), "999999FF");
}

TEST(ColorExtensions, deltaE94MatchesPublishedValuesWithTheGraphicArtsWeights)
{
    struct Case {
        LabComponents reference, other;
        double expected;
    };
    const std::vector<Case> cases = {
        { { 100, 21.57210357, 272.22819350 }, { 100, 426.67945353, 72.39590835 }, 83.779225500887 },
        { { 100, 21.57210357, 272.22819350 }, { 100, 74.05216981, 276.45318193 }, 10.053931954554 },
        { { 100, 21.57210357, 272.22819350 }, { 100, 8.32281957, -73.58297716 }, 57.535453706667 },
        { { 0.9, 16.3, -2.22 }, { 0.7, 14.2, -1.80 }, 1.249293 },
        { { 50, 0, 0 }, { 50, 0, 0 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(deltaE94(c.reference, c.other), c.expected, 1e-6) << c.expected;
    // The chroma weights come from the reference, so the measure is not symmetric.
    const LabComponents grey { 50, 0, 0 };
    const LabComponents red { 50, 60, 40 };
    // A grey reference has no chroma, so the weights are 1 and the plain distance of 72.11
    // remains. With red as the reference it is divided by 1 + 0.045 × 72.11 and shrinks to about
    // 17.
    EXPECT_NEAR(deltaE94(grey, red), std::hypot(60.0, 40.0), 1e-9);
    EXPECT_LT(deltaE94(red, grey), deltaE94(grey, red));
    // Of colours: through their L*a*b*.
    EXPECT_EQ(deltaE(QColor(10, 120, 30), QColor(10, 120, 30)), 0);
    EXPECT_NEAR(deltaE(QColor(Qt::white), QColor(Qt::black)), 100, 0.01);
}

TEST(ColorExtensions, hsbComponentsAreTheStandardConversionWithoutRounding)
{
    struct Case {
        double red, green, blue, hue, saturation, brightness;
    };
    // Hue is a fraction of a full turn. In the last row green leads, so hue is (2 + (4 - 2) / 5) /
    // 6 = 0.4. In the row before, blue exceeds green under a leading red, and the negative hue
    // wraps to just below 1.
    const std::vector<Case> cases = {
        { 0, 1, 0, 1.0 / 3, 1, 1 },
        { 0.5, 0.5, 0.5, 0, 0, 0.5 },
        { 0, 0, 0, 0, 0, 0 },
        { 1, 0, 0.2, 1 - 0.2 / 6, 1, 1 },
        { 2 / 15.0, 7 / 15.0, 4 / 15.0, 0.4, 5 / 7.0, 7 / 15.0 },
    };
    for (const auto& c : cases) {
        const HSBComponents hsb = hsbComponents(c.red, c.green, c.blue);
        EXPECT_NEAR(hsb.hue, c.hue, 1e-12) << c.red << " " << c.green << " " << c.blue;
        // A tolerance this small fails if the channels pass through a QColor on the way, whose
        // 16-bit steps are about 0.000015.
        EXPECT_NEAR(hsb.saturation, c.saturation, 1e-12);
        EXPECT_NEAR(hsb.brightness, c.brightness, 1e-12);
    }
    EXPECT_EQ(hsbComponents(QColor()).brightness, 0);
}
