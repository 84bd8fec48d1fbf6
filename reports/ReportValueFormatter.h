#pragma once

#include "reports/ReportValueFormatterType.h"
#include "reports/VPData.h"

#include <QString>

#include <optional>

// Writes a number of a block graph as an item shows it. The item's chosen form is first bent to what the value
// measures: percentages only as percentages or whole numbers, counts only as numbers, percentages or whole
// numbers, durations and names only in the time forms (1 to 7).
class ReportValueFormatter {
public:
    ReportValueFormatter(ReportValueFormatterType chosen, std::optional<VPEndPointFilterType> filter);

    ReportValueFormatterType type() const { return m_type; }
    const std::optional<VPEndPointFilterType>& endPointFilterType() const { return m_endPointFilterType; }

    // "??" for a value that is not finite or whose whole part lies beyond the 64-bit integer range.
    QString string(double value) const;

private:
    ReportValueFormatterType m_type;
    std::optional<VPEndPointFilterType> m_endPointFilterType;
};
