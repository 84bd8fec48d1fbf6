/*
 * Maps chart types and result orders to and from their stored forms, with reportItemChartType
 * searching through storedName so that reading and writing share one set of names.
 */
#include "reports/ReportItemChartType.h"

QString storedName(ReportItemChartType type)
{
    switch (type) {
    case ReportItemChartType::Pie:
        return QStringLiteral("Pie");
    case ReportItemChartType::Bar:
        return QStringLiteral("Bar");
    case ReportItemChartType::HorizontalBar:
        break;
    }
    return QStringLiteral("Horizontal bar");
}

std::optional<ReportItemChartType> reportItemChartType(const QString& storedName)
{
    for (ReportItemChartType type :
        { ReportItemChartType::Pie, ReportItemChartType::Bar, ReportItemChartType::HorizontalBar }) {
        // The :: is needed because the parameter hides the function of that name.
        if (storedName == ::storedName(type))
            return type;
    }
    return std::nullopt;
}

std::optional<ReportItemResultOrder> reportItemResultOrder(long long rawValue)
{
    // Checked before the cast: 6 is ValueDesc, so 7 gives nothing.
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return static_cast<ReportItemResultOrder>(rawValue);
}
