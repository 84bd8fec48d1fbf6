/*
 * Writes a frame-rate range as text, rounding both ends before comparing them, so ends that differ
 * only beyond two decimals show as one rate.
 */
#include "capture/Fps.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

float roundedToHundredths(float value)
{
    // The offset takes the value's sign, so halves round away from zero: 29.97003 becomes
    // 2997.003, then 2997, then 29.97.
    const float scaled = value * 100.0f;
    return std::trunc(scaled + std::copysign(0.49999997f, scaled)) / 100.0f;
}

// The shortest text that reads back as the same float, with ".0" for whole numbers.
QString shortestFloatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // The "n" catches "nan" and "inf", which must not get ".0"; "25" becomes "25.0".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString Fps::text() const
{
    const float first = roundedToHundredths(minFrameRate);
    const float second = roundedToHundredths(maxFrameRate);
    if (first == second)
        return shortestFloatText(first) + QStringLiteral(" fps");
    return shortestFloatText(std::min(first, second)) + QStringLiteral(" - ") + shortestFloatText(std::max(first, second))
        + QStringLiteral(" fps");
}
