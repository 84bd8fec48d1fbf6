/*
 * Converts sRGB colours to and from hexadecimal text, derives new colours from them, orders and
 * compares them, and measures them in CIE L*a*b* and HSB. Functions that take a QColor mostly
 * check its validity first, then read the components from an RGB copy. The difference functions
 * form a chain: components go through labComponents to XYZ, through xyzToLab to L*a*b*, and from
 * there into deltaE94. Both conversion steps round to two decimals, so changing the rounding
 * shifts all results built on them.
 */
#include "services/ColorExtensions.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

// The shared answer of withAlpha, lighter, darker and blended to an invalid colour.
const QColor opaqueBlack = QColor::fromRgbF(0, 0, 0, 1);

// Rounds to two decimals, halves to even.
double roundTwoDecimals(double value)
{
    // nearbyint follows the current floating-point rounding mode, so round-to-nearest is set for
    // the calculation and the caller's mode is put back afterwards. Halves go to the even
    // neighbour: 0.125 becomes 0.12 and 0.375 becomes 0.38.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(value * 100.0) / 100.0;
    std::fesetround(previous);
    return result;
}

long byteOf(float component)
{
    // The result is not clamped, so that hexString can notice a component that does not fit in a
    // byte.
    return std::lround(component * 255.0f);
}

// Components outside 0…1 (extended colours), as printf writes them.
QString slowHexString(const long* bytes, int count)
{
    // Two digits are the minimum width, not a limit: a value of 300 is written as 12C.
    QString result;
    for (int index = 0; index < count; ++index)
        result += QString::asprintf("%02lX", bytes[index]);
    return result;
}

} // namespace

QColor fromRGB(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(red, green, blue, alpha);
}

std::optional<QColor> fromHex(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(u'#');
    // Each digit of the short form is doubled: "f80" becomes "ff8800".
    if (digits.size() == 3)
        digits = QString(2, digits[0]) + QString(2, digits[1]) + QString(2, digits[2]);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    // Every character must be a digit: a partly readable text is not a colour.
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // toUInt accepts a leading sign, and a text such as "+12345" has passed the length test, so
    // signs are refused separately.
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        return std::nullopt;
    // Alpha is the lowest byte: "FF000080" is red with alpha 128. With six digits the colour is
    // opaque.
    if (digits.size() == 8)
        return QColor::fromRgb((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString hexString(const QColor& color, bool withAlpha)
{
    if (!color.isValid())
        return QStringLiteral("000000");
    const QColor rgb = color.toRgb();
    const long bytes[] = { byteOf(rgb.redF()), byteOf(rgb.greenF()), byteOf(rgb.blueF()), byteOf(rgb.alphaF()) };
    const int count = withAlpha ? 4 : 3;
    // Written by hand: files store a colour per item, and formatting each through asprintf is most of their cost.
    static constexpr char digits[] = "0123456789ABCDEF";
    // The characters start uninitialized; the loop must fill both places of each component before
    // the string is returned.
    QString result(2 * count, Qt::Uninitialized);
    QChar* out = result.data();
    for (int index = 0; index < count; ++index) {
        const long byte = bytes[index];
        // Must come before the table lookups, since such a value would index outside the sixteen
        // digits. The whole text is then built anew by slowHexString.
        if (byte < 0 || byte > 255)
            return slowHexString(bytes, count);
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0xF]);
    }
    return result;
}

QColor withAlpha(const QColor& color, double alpha)
{
    if (!color.isValid())
        return opaqueBlack;
    QColor result = color.toRgb();
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

double storedAlpha(const QColor& color)
{
    const int alpha = color.rgba64().alpha();
    // Tries the fewest decimals first: 32768 / 65535 is 0.5000076, and 0.5 already scales back to
    // 32768. Five places are enough, because their rounding error of at most 0.000005 is about a
    // third of one 16-bit step, less than the half that would change the integer.
    for (int places = 1; places <= 5; ++places) {
        const double scale = std::pow(10.0, places);
        const double rounded = std::round(alpha / 65535.0 * scale) / scale;
        // As QColor::setAlphaF keeps it.
        if (qRound(rounded * 65535) == alpha)
            return rounded;
    }
    return alpha / 65535.0;
}

QColor lighter(const QColor& color, double amount)
{
    if (!color.isValid())
        return opaqueBlack;
    const QColor c = color.toRgb();
    // Adds the same amount to each component and keeps alpha. Just the upper end is limited here,
    // and just the lower end in darker, so both expect an amount of zero or more.
    return QColor::fromRgbF(std::min(1.0, c.redF() + amount), std::min(1.0, c.greenF() + amount),
        std::min(1.0, c.blueF() + amount), c.alphaF());
}

QColor darker(const QColor& color, double amount)
{
    if (!color.isValid())
        return opaqueBlack;
    const QColor c = color.toRgb();
    return QColor::fromRgbF(std::max(0.0, c.redF() - amount), std::max(0.0, c.greenF() - amount),
        std::max(0.0, c.blueF() - amount), c.alphaF());
}

QColor blended(const QColor& color, const QColor& other, double fraction)
{
    if (!color.isValid() || !other.isValid())
        return opaqueBlack;
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    // The clamp also covers fractions outside 0 to 1. From 0.2 towards 0.6 by 0.25 gives 0.3.
    const auto mix
        = [fraction](double own, double theirs) { return std::clamp(own + (theirs - own) * fraction, 0.0, 1.0); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0);
}

double brightness(const QColor& color)
{
    if (!color.isValid())
        return 1.0;
    const QColor c = color.toRgb();
    // The weights add up to 1000, so the result runs from 0 to 1: pure green gives 0.587, pure red
    // 0.299.
    return (587.0 * c.greenF() + 299.0 * c.redF() + 114.0 * c.blueF()) / 1000.0;
}

bool isDark(const QColor& color)
{
    // Exactly the opposite of isLight: 0.5 counts as light, and so does an invalid colour, whose
    // brightness is 1.
    return brightness(color) < 0.5;
}

bool isLight(const QColor& color)
{
    return brightness(color) >= 0.5;
}

QColor contrastingTextColor(const QColor& color)
{
    // Relative luminance of the linear components: black reads better than white above about 0.18 (the contrast
    // ratios (L + 0.05) / 0.05 and 1.05 / (L + 0.05) meet there); a plain brightness puts greens on the wrong side.
    const QColor c = color.isValid() ? color.toRgb() : QColor(Qt::white);
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double luminance
        = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    // The two contrast ratios compared without division. Pure red has luminance 0.2126, and 0.2626
    // squared is about 0.069, above 0.0525, so its text is black; pure blue gets white. An invalid
    // colour was taken as white and gets black.
    return (luminance + 0.05) * (luminance + 0.05) > 1.05 * 0.05 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor hueStep(const QColor& color, int index, int count)
{
    double hue = 0.0;
    const double step = 1.0 / count;
    // Repeated addition is not the same as index * step: ten steps of 0.1 add up to just under 1,
    // so index 10 of 10 still yields a hue colour, while index 4 of 4 reaches 1 and returns
    // `color`.
    for (int i = 0; i < index; ++i)
        hue += step;
    if (hue >= 1.0)
        return color;
    return QColor::fromHsvF(static_cast<float>(std::clamp(hue, 0.0, 1.0)), 1.0f, 1.0f, 1.0f);
}

bool isSimilar(const QColor& color, const QColor& other, double precision)
{
    if (!color.isValid() || !other.isValid())
        return false;
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    // Compares steps of a scale, not distances: at precision 10, 0.31 and 0.39 agree, while 0.29
    // and 0.31 do not.
    const auto same
        = [precision](double x, double y) { return std::floor(x * precision) == std::floor(y * precision); };
    return same(a.redF(), b.redF()) && same(a.greenF(), b.greenF()) && same(a.blueF(), b.blueF());
}

std::partial_ordering compareColors(const QColor& a, const QColor& b)
{
    if (!a.isValid() || !b.isValid())
        return std::partial_ordering::unordered;
    // Grey has no hue in Qt (-1); it sorts with hue 0 like red.
    const double hueA = std::max(0.0f, a.toHsv().hsvHueF());
    const double hueB = std::max(0.0f, b.toHsv().hsvHueF());
    if (hueA != hueB)
        return hueA <=> hueB;
    return brightness(a) <=> brightness(b);
}

bool colorLess(const QColor& a, const QColor& b)
{
    // An unordered result gives false in both directions, so an invalid colour looks equal to
    // every other; sorting needs valid colours to get a consistent order.
    return compareColors(a, b) < 0;
}

// Returns XYZ, despite its name; xyzToLab makes the second half of the way. The sRGB curve is
// undone first, since the matrix holds for linear light.
XYZComponents labComponents(double red, double green, double blue)
{
    const auto linear = [](double c) {
        c = c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
        return c * 100.0;
    };
    const double r = linear(red);
    const double g = linear(green);
    const double b = linear(blue);
    return {
        roundTwoDecimals(r * 0.4124 + g * 0.3576 + b * 0.1805),
        roundTwoDecimals(r * 0.2126 + g * 0.7152 + b * 0.0722),
        roundTwoDecimals(r * 0.0193 + g * 0.1192 + b * 0.9505),
    };
}

LabComponents xyzToLab(double x, double y, double z)
{
    // Near zero a straight line replaces the cube root. At 0 it gives 16/116, which cancels the 16
    // subtracted from L*, so black has L* 0.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x / 95.047);
    const double fy = f(y / 100.0);
    const double fz = f(z / 108.883);
    // Because XYZ arrives rounded, greys need not be exactly neutral: white comes in as 95.05,
    // 100, 108.9 and leaves as 100, 0.01, -0.01.
    return {
        roundTwoDecimals(116.0 * fy - 16.0),
        roundTwoDecimals(500.0 * (fx - fy)),
        roundTwoDecimals(200.0 * (fy - fz)),
    };
}

namespace {
LabComponents labOf(const QColor& color)
{
    const QColor c = color.toRgb();
    const XYZComponents xyz = labComponents(c.redF(), c.greenF(), c.blueF());
    return xyzToLab(xyz.x, xyz.y, xyz.z);
}
} // namespace

// Runs the whole conversion for one component, as labA and labB do; a caller that needs all three
// can call labComponents and xyzToLab once.
double labL(const QColor& color)
{
    return labOf(color).l;
}

double labA(const QColor& color)
{
    return labOf(color).a;
}

double labB(const QColor& color)
{
    return labOf(color).b;
}

const QColor& fallbackGray()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QColor gray = QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
    return gray;
}

double deltaE94(const LabComponents& reference, const LabComponents& other)
{
    constexpr double k1 = 0.045;
    constexpr double k2 = 0.015;
    const double deltaL = reference.l - other.l;
    const double chroma1 = std::hypot(reference.a, reference.b);
    const double chroma2 = std::hypot(other.a, other.b);
    const double deltaC = chroma1 - chroma2;
    const double deltaA = reference.a - other.a;
    const double deltaB = reference.b - other.b;
    // Rounding can make the hue term a hair below zero.
    const double deltaH2 = std::max(0.0, deltaA * deltaA + deltaB * deltaB - deltaC * deltaC);
    // With a reference chroma of 40 the chroma difference is divided by 2.8 and the hue difference
    // by 1.6. For a grey reference both divisors are 1 and the result equals the plain L*a*b*
    // distance.
    const double sc = 1.0 + k1 * chroma1;
    const double sh = 1.0 + k2 * chroma1;
    return std::sqrt(deltaL * deltaL + (deltaC / sc) * (deltaC / sc) + deltaH2 / (sh * sh));
}

double deltaE(const QColor& reference, const QColor& other)
{
    return deltaE94(labOf(reference), labOf(other));
}

double roundedToTwoDecimals(double value)
{
    return roundTwoDecimals(value);
}

HSBComponents hsbComponents(double red, double green, double blue)
{
    const double maximum = std::max({ red, green, blue });
    const double minimum = std::min({ red, green, blue });
    const double range = maximum - minimum;
    HSBComponents hsb;
    hsb.brightness = maximum;
    // Black would divide by zero, so its saturation is set to 0.
    hsb.saturation = maximum > 0 ? range / maximum : 0;
    if (range <= 0)
        return hsb;
    double hue = 0;
    // Exact comparison works because the maximum is a copy of one of the three. On a tie the
    // earlier branch wins: yellow (1, 1, 0) takes the red one and gets 1/6.
    if (maximum == red)
        hue = (green - blue) / range;
    else if (maximum == green)
        hue = 2.0 + (blue - red) / range;
    else
        hue = 4.0 + (red - green) / range;
    hue /= 6.0;
    // Happens when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.083, which wraps to
    // about 0.917.
    if (hue < 0)
        hue += 1.0;
    hsb.hue = hue;
    return hsb;
}

HSBComponents hsbComponents(const QColor& color)
{
    if (!color.isValid())
        return {};
    const QColor c = color.toRgb();
    return hsbComponents(c.redF(), c.greenF(), c.blueF());
}
