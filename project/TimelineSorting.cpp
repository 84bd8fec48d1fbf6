/*
 * Converts a timeline's row order to its text and back through one table, so the two directions
 * cannot drift apart.
 */
#include "project/TimelineSorting.h"

#include <array>
#include <utility>

namespace {
const std::array<std::pair<TimelineSorting, const char*>, 5> texts { {
    { TimelineSorting::manual, "Manual" },
    { TimelineSorting::nameAsc, "By name ascending" },
    { TimelineSorting::nameDesc, "By name descending" },
    { TimelineSorting::colorAsc, "By colour ascending" },
    { TimelineSorting::colorDesc, "By colour descending" },
} };
}

QString timelineSortingText(TimelineSorting sorting)
{
    for (const auto& [value, text] : texts) {
        if (value == sorting)
            return QString::fromLatin1(text);
    }
    // A value missing from the table, such as 7 cast to the enum, reads as "Manual".
    return QString::fromLatin1(texts.front().second);
}

// The match is exact and case-sensitive: "manual" gives none, not a default.
std::optional<TimelineSorting> timelineSortingFromText(const QString& text)
{
    for (const auto& [value, name] : texts) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}
