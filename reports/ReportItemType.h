#pragma once

#include <QtGlobal>

#include <optional>

// The kind of a report item, stored as its integer value under "type".
enum class ReportItemType { label = 0, chart = 1, image = 2, variableSelector = 3 };

// Nothing for an integer that names no kind.
std::optional<ReportItemType> reportItemType(qint64 rawValue);
