/*
 * Turns a double into display text in two stages. The constructor settles once which form suits
 * the kind of value, and string() then only switches on that form. Clock forms cut fractions off,
 * while the decimal and whole-number forms round.
 */
#include "reports/ReportValueFormatter.h"

#include <QLocale>

#include <cmath>

namespace {

using Type = ReportValueFormatterType;

// Whole values within this bound convert to qint64 exactly (2^63 is the first double beyond the range).
constexpr double integerBound = 9223372036854775808.0;

bool isPercentage(const std::optional<VPEndPointFilterType>& filter)
{
    return filter == VPEndPointFilterType::CountPercentage || filter == VPEndPointFilterType::DurationPercentage;
}

// An unsuitable choice falls back to a default instead of failing: percentage, number or hours,
// minutes and seconds. A missing filter takes the last branch, like durations and names.
Type effectiveType(Type chosen, const std::optional<VPEndPointFilterType>& filter)
{
    if (isPercentage(filter))
        return chosen == Type::Percentage || chosen == Type::WholeNumber ? chosen : Type::Percentage;
    if (filter == VPEndPointFilterType::Count)
        return chosen == Type::Number || chosen == Type::Percentage || chosen == Type::WholeNumber ? chosen
                                                                                                   : Type::Number;
    const int raw = static_cast<int>(chosen);
    return raw >= 1 && raw <= 7 ? chosen : Type::HoursMinutesSeconds;
}

double roundedHalfAwayToTwoDecimals(double value)
{
    const double scaled = value * 100;
    // The constant is the largest double below 0.5; adding 0.5 itself would lift a scaled value
    // just under a half to the next integer. For 0.125, 12.5 becomes 13 and gives 0.13; -0.125
    // gives -0.13.
    return std::trunc(scaled + std::copysign(0.49999999999999994, scaled)) / 100;
}

// The shortest text that reads back as the same double, with ".0" on whole numbers.
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 13 becomes "13.0", while exponent notation is left alone, as a suffix would garble it.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

ReportValueFormatter::ReportValueFormatter(ReportValueFormatterType chosen, std::optional<VPEndPointFilterType> filter)
    : m_type(effectiveType(chosen, filter))
    , m_endPointFilterType(filter)
{
}

QString ReportValueFormatter::string(double value) const
{
    // Must come before the casts below, which are undefined for values outside the qint64 range.
    if (!std::isfinite(value) || std::fabs(value) >= integerBound)
        return QStringLiteral("??");
    // The clock forms use the magnitude and show no sign: -75 reads "01:15".
    const double magnitude = std::fabs(value);
    const auto seconds = static_cast<qint64>(magnitude);
    const auto minutes = static_cast<qint64>(magnitude / 60);
    const auto milliseconds = [&] {
        // Narrowing to float absorbs the subtraction's error: 1.001 leaves slightly under 0.001,
        // which would truncate to 0 as a double but gives "001" here.
        return QStringLiteral("%1").arg(
            static_cast<qint64>(static_cast<float>(magnitude - static_cast<double>(seconds)) * 1000.0f), 3, 10,
            QLatin1Char('0'));
    };
    const double whole = std::round(value);
    switch (m_type) {
    case Type::Number:
        if (value == whole)
            return QString::number(static_cast<qint64>(whole));
        // 12.999 rounds to 13 and shows "13.0", whereas an exact 13 shows "13".
        return decimalText(roundedHalfAwayToTwoDecimals(value));
    case Type::HoursMinutesSeconds:
        return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(minutes % 60) + QLatin1Char(':')
            + twoDigits(seconds % 60);
    case Type::HoursMinutesSecondsMilliseconds:
        return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(minutes % 60) + QLatin1Char(':')
            + twoDigits(seconds % 60) + QLatin1Char('.') + milliseconds();
    case Type::MinutesSeconds:
        // Minutes are not wrapped at 60: 3725 seconds read "62:05", against "01:02:05" with hours.
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds % 60);
    case Type::MinutesSecondsMilliseconds:
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds % 60) + QLatin1Char('.') + milliseconds();
    case Type::Hours:
        return decimalText(roundedHalfAwayToTwoDecimals(value / 3600));
    case Type::Minutes:
        return decimalText(roundedHalfAwayToTwoDecimals(value / 60));
    case Type::Seconds:
        return decimalText(whole);
    case Type::Percentage:
        // The value is already in percent: 50 gives "50%".
        if (value == whole)
            return QString::number(static_cast<qint64>(whole)) + QLatin1Char('%');
        return decimalText(roundedHalfAwayToTwoDecimals(value)) + QLatin1Char('%');
    case Type::WholeNumber:
        // 45.5 gives "46%" under a percentage filter and "46" under a count.
        return QString::number(static_cast<qint64>(whole))
            + (isPercentage(m_endPointFilterType) ? QStringLiteral("%") : QString());
    }
    return QStringLiteral("??");
}
