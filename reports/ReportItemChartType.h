#pragma once

#include <QString>

#include <optional>

// What a chart item draws, stored as its name.
enum class ReportItemChartType { Pie, Bar, HorizontalBar };

// The order in which a chart shows its results, stored as its integer value.
enum class ReportItemResultOrder { Default = 0, NameAsc, NameDesc, ColourAsc, ColourDesc, ValueAsc, ValueDesc };

QString storedName(ReportItemChartType type);
// "Pie", "Bar" or "Horizontal bar" exactly, else nothing.
std::optional<ReportItemChartType> reportItemChartType(const QString& storedName);
std::optional<ReportItemResultOrder> reportItemResultOrder(long long rawValue);
