/*
 * Converts label shapes between enum values, stored names and localized menu titles, and checks
 * stored draw style integers. One name table, indexed by enum value, serves storage and also
 * supplies the keys for localization.
 */
#include "reports/ReportItemShapeType.h"

#include "platform/Localized.h"

#include <array>

namespace {

// The order must match the enum, whose values are the indexes: Oval is 3 and finds "Oval". These
// texts are what reports store, so a changed one no longer matches older data.
constexpr std::array<const char*, 8> shapeNames = { "None", "Rounded rectangle", "Rectangle", "Oval", "Triangle up",
    "Triangle right", "Triangle down", "Triangle left" };

} // namespace

QString storedName(ReportItemShapeType shape)
{
    return QString::fromLatin1(shapeNames.at(static_cast<std::size_t>(shape)));
}

std::optional<ReportItemShapeType> reportItemShapeType(const QString& storedName)
{
    for (std::size_t index = 0; index < shapeNames.size(); ++index) {
        if (storedName == QLatin1String(shapeNames[index]))
            return static_cast<ReportItemShapeType>(index);
    }
    return std::nullopt;
}

QString localizedName(ReportItemShapeType shape)
{
    return localized(shapeNames.at(static_cast<std::size_t>(shape)), "Report item type name");
}

ReportItemShapeType reportItemShapeTypeFromLocalizedName(const QString& title)
{
    for (const auto shape : allReportItemShapeTypes()) {
        // None is skipped, so its own title reaches the same fallback as an unknown one.
        if (shape != ReportItemShapeType::None && localizedName(shape) == title)
            return shape;
    }
    return ReportItemShapeType::None;
}

const std::vector<ReportItemShapeType>& allReportItemShapeTypes()
{
    static const std::vector<ReportItemShapeType> all { ReportItemShapeType::None, ReportItemShapeType::RoundedRect,
        ReportItemShapeType::Rect, ReportItemShapeType::Oval, ReportItemShapeType::TriangleUp,
        ReportItemShapeType::TriangleRight, ReportItemShapeType::TriangleDown, ReportItemShapeType::TriangleLeft };
    return all;
}

std::optional<ReportItemDrawStyle> reportItemDrawStyle(long long rawValue)
{
    // The cast alone would accept 7 and yield an unnamed enum value.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<ReportItemDrawStyle>(rawValue);
}
