/*
 * Turns a stored integer into an item kind, rejecting values outside 0 to 3.
 */
#include "reports/ReportItemType.h"

std::optional<ReportItemType> reportItemType(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<ReportItemType>(rawValue);
}
