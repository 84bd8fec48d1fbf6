/*
 * Casts an integer to a formatter only inside the enumerators' range, so a new last case must also
 * raise the upper bound.
 */
#include "reports/ReportValueFormatterType.h"

std::optional<ReportValueFormatterType> reportValueFormatterType(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 9)
        return std::nullopt;
    return static_cast<ReportValueFormatterType>(rawValue);
}
