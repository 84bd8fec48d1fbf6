/*
 * Measures how far apart two colours are by the chosen formula and sorts the result into a named
 * category. colorDifference is the entry point: it gets a raw distance either straight from the
 * red, green and blue components or by way of L*a*b*, rounds it to two decimals and hands it to
 * ColorDifferenceResult, which classifies it. The CIE94 path runs through deltaE in
 * ColorExtensions, the other formulas are computed here. Nothing is kept between calls.
 */
#include "services/ColorDifference.h"

#include <cmath>
#include <numbers>

namespace {

// Takes the same steps as labOf in ColorExtensions.cpp, which deltaE uses; keep the two alike, or
// CIE94 would start from other L*a*b* values than CIE76 and CIEDE2000.
LabComponents labOfColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const XYZComponents xyz = labComponents(rgb.redF(), rgb.greenF(), rgb.blueF());
    return xyzToLab(xyz.x, xyz.y, xyz.z);
}

double degreesOf(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

double radiansOf(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

ColorDifferenceResult::ColorDifferenceResult(double value)
    : m_value(value)
{
    // Each upper bound belongs to its category and the tests must stay in ascending order: 2 is
    // close, 2.01 is near.
    if (value == 0)
        m_category = Category::indentical;
    else if (value <= 1)
        m_category = Category::similar;
    else if (value <= 2)
        m_category = Category::close;
    else if (value <= 10)
        m_category = Category::near;
    else if (value <= 50)
        m_category = Category::different;
    else
        m_category = Category::far;
}

double deltaE76(const LabComponents& first, const LabComponents& second)
{
    return std::hypot(first.l - second.l, first.a - second.a, first.b - second.b);
}

double deltaE2000(const LabComponents& first, const LabComponents& second)
{
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double meanC7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a* for weakly coloured pairs: g is 0.5 at mean chroma 0, about 0.146 at 25, and
    // nears 0 for vivid colours.
    const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * first.a;
    const double a2 = (1 + g) * second.a;
    const double c1p = std::hypot(a1, first.b);
    const double c2p = std::hypot(a2, second.b);
    // A neutral colour has no hue; it counts as 0.
    const auto hue = [](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = degreesOf(std::atan2(b, a));
        // atan2 gives -180 to 180 degrees; negative angles move up a turn, so -90 becomes 270.
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(first.b, a1);
    const double h2 = hue(second.b, a2);

    const double deltaL = second.l - first.l;
    const double deltaC = c2p - c1p;
    double deltah = 0;
    // The product is 0 when either colour is neutral; the hue difference then stays 0. Otherwise
    // it takes the short way round: from 350 to 10 is -340, corrected to 20.
    if (c1p * c2p != 0) {
        deltah = h2 - h1;
        if (deltah > 180)
            deltah -= 360;
        else if (deltah < -180)
            deltah += 360;
    }
    // Turns the angle into a distance and keeps its sign, which the mixed term c * h in the result
    // needs.
    const double deltaH = 2 * std::sqrt(c1p * c2p) * std::sin(radiansOf(deltah / 2));

    const double meanL = (first.l + second.l) / 2;
    const double meanCp = (c1p + c2p) / 2;
    // With a neutral colour the sum stands unhalved: its hue is 0, so the sum is the other
    // colour's hue.
    double meanH = h1 + h2;
    if (c1p * c2p != 0) {
        // Hues more than half a turn apart are averaged across 0: 350 and 5 give (355 + 360) / 2 =
        // 357.5, not 177.5.
        if (std::abs(h1 - h2) <= 180)
            meanH = (h1 + h2) / 2;
        else
            meanH = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radiansOf(meanH - 30)) + 0.24 * std::cos(radiansOf(2 * meanH))
        + 0.32 * std::cos(radiansOf(3 * meanH + 6)) - 0.20 * std::cos(radiansOf(4 * meanH - 63));
    // Peaks at 30 for a mean hue of 275 and fades quickly on both sides, so the rotation term rt
    // matters mainly for blues.
    const double deltaTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanCp7 = std::pow(meanCp, 7);
    const double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
    const double meanL50 = (meanL - 50) * (meanL - 50);
    // Lightness differences count fully at a mean L* of 50 and less towards the ends: at 0 or 100
    // the divisor is about 1.75.
    const double sl = 1 + 0.015 * meanL50 / std::sqrt(20 + meanL50);
    const double sc = 1 + 0.045 * meanCp;
    const double sh = 1 + 0.015 * meanCp * t;
    const double rt = -std::sin(radiansOf(2 * deltaTheta)) * rc;

    const double l = deltaL / sl;
    const double c = deltaC / sc;
    const double h = deltaH / sh;
    // rt may be negative, but its size stays below 2, so the sum under the root cannot drop below
    // zero.
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

ColorDifferenceResult colorDifference(const QColor& color, const QColor& other, DeltaEFormula formula)
{
    double value = 0;
    switch (formula) {
    case DeltaEFormula::euclidean: {
        const QColor first = color.toRgb();
        const QColor second = other.toRgb();
        // Works on the 0 to 255 scale, so black to white is about 441.67.
        value = std::hypot(255 * first.redF() - 255 * second.redF(), 255 * first.greenF() - 255 * second.greenF(),
            255 * first.blueF() - 255 * second.blueF());
        break;
    }
    case DeltaEFormula::CIE76:
        value = deltaE76(labOfColor(color), labOfColor(other));
        break;
    case DeltaEFormula::CIE94:
        value = deltaE(color, other);
        break;
    case DeltaEFormula::CIEDE2000:
        value = deltaE2000(labOfColor(color), labOfColor(other));
        break;
    }
    // Rounding comes before classification, so a raw 1.004 becomes 1 and counts as similar.
    return ColorDifferenceResult(roundedToTwoDecimals(value));
}
