#pragma once

#include <QString>

#include <optional>
#include <vector>

// The shape behind a label's text, stored as its name ("None", "Rounded rectangle", ...).
enum class ReportItemShapeType { None, RoundedRect, Rect, Oval, TriangleUp, TriangleRight, TriangleDown, TriangleLeft };

// How a label's shape is painted, stored as its integer value.
enum class ReportItemDrawStyle { None = 0, FillStroke = 1, Fill = 2, Stroke = 3 };

QString storedName(ReportItemShapeType shape);
// Exactly one of the eight stored names, else nothing.
std::optional<ReportItemShapeType> reportItemShapeType(const QString& storedName);
QString localizedName(ReportItemShapeType shape);
// The shape a menu title names; None for any other title, the title of None included.
ReportItemShapeType reportItemShapeTypeFromLocalizedName(const QString& title);
// Every shape, in menu order.
const std::vector<ReportItemShapeType>& allReportItemShapeTypes();

std::optional<ReportItemDrawStyle> reportItemDrawStyle(long long rawValue);
