/*
 * Maps block kinds to stored texts and back through one table, whose order must match the
 * enumerators of VPType because an enumerator's value is its index.
 */
#include "reports/VPType.h"

#include <array>

namespace {

constexpr std::array<const char*, 16> vpTypeNames
    = { "Highlights", "ContainsEvent", "ContainsTimedEvent", "Color", "Opacity", "Timeline", "EndPoint", "Label",
          "Combine", "Conditional", "Percentage", "Limit", "Range", "Overlap", "Exclusive", "Number" };

} // namespace

QString storedName(VPType type)
{
    return QString::fromLatin1(vpTypeNames.at(static_cast<std::size_t>(type)));
}

std::optional<VPType> vpType(const QString& storedName)
{
    // Exact and case-sensitive: "Range" matches at index 12 and gives VPType::Range, "range" gives
    // nothing.
    for (std::size_t index = 0; index < vpTypeNames.size(); ++index) {
        if (storedName == QLatin1String(vpTypeNames[index]))
            return static_cast<VPType>(index);
    }
    return std::nullopt;
}

bool isSourceKind(VPType type)
{
    return type == VPType::Timeline || type == VPType::Number;
}
