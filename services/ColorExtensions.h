#pragma once

#include <QColor>
#include <QString>

#include <compare>
#include <optional>

// Colour helpers. Components are sRGB from 0 to 1. An invalid QColor stands for a colour
// that has no sRGB form: colour results are then opaque black, measures their stated fallback.

QColor fromRGB(double red, double green, double blue, double alpha = 1.0);
// Six hexadecimal digits RRGGBB or eight RRGGBBAA (a leading "#" and a 3-digit form are accepted);
// nothing for anything else.
std::optional<QColor> fromHex(const QString& text);
// Upper-case RRGGBB, or RRGGBBAA with alpha; "000000" for an invalid colour.
QString hexString(const QColor& color, bool withAlpha = false);

QColor withAlpha(const QColor& color, double alpha);
// The colour's alpha as a file stores it: the shortest decimal (at most five places) that reads back to the same
// alpha, so that a value read is written as it was (a QColor keeps 16 bits: 0.5 is held as 0.5000076…).
double storedAlpha(const QColor& color);
QColor lighter(const QColor& color, double amount);
QColor darker(const QColor& color, double amount);
// Own + (other − own) × fraction per component, opaque; both alphas ignored.
QColor blended(const QColor& color, const QColor& other, double fraction);

// Perceived brightness; 1 for an invalid colour.
double brightness(const QColor& color);
bool isDark(const QColor& color);
bool isLight(const QColor& color);
QColor contrastingTextColor(const QColor& color);

// The saturated colour of hue index/count; `color` itself once the running hue sum reaches 1.
QColor hueStep(const QColor& color, int index, int count);
// True when the red, green and blue components agree after scaling by `precision` and rounding down.
bool isSimilar(const QColor& color, const QColor& other, double precision);

// Hue first, then brightness; unordered when either colour is invalid (every comparison false).
std::partial_ordering compareColors(const QColor& a, const QColor& b);
bool colorLess(const QColor& a, const QColor& b);

struct XYZComponents {
    double x = 0;
    double y = 0;
    double z = 0;
};
struct LabComponents {
    double l = 0;
    double a = 0;
    double b = 0;
};

// CIE XYZ (scaled to 100) of sRGB components, each rounded to two decimals.
XYZComponents labComponents(double red, double green, double blue);
// CIE L*a*b* under the D65 white, each rounded to two decimals.
LabComponents xyzToLab(double x, double y, double z);
// L*, a*, b* of the colour's red, green and blue as they are.
double labL(const QColor& color);
double labA(const QColor& color);
double labB(const QColor& color);

// CIE94 colour difference with the graphic-arts weights (kL = kC = kH = 1, K1 = 0.045, K2 = 0.015); the chroma
// weights come from the reference.
double deltaE94(const LabComponents& reference, const LabComponents& other);
// deltaE94 of the two colours' L*a*b* (through CIE XYZ, as labL/labA/labB give them).
double deltaE(const QColor& reference, const QColor& other);
// Rounds to two decimals, halves to even.
double roundedToTwoDecimals(double value);

struct HSBComponents {
    double hue = 0; // 0 ... 1; 0 for greys
    double saturation = 0;
    double brightness = 0; // the largest component
};
// The standard RGB -> HSB conversion on the components as they are (no 16-bit steps, unlike QColor's HSV).
HSBComponents hsbComponents(double red, double green, double blue);
// Of the colour's sRGB components; all 0 for an invalid colour.
HSBComponents hsbComponents(const QColor& color);

// Stands in for a stored colour text that cannot be read.
const QColor& fallbackGray();
