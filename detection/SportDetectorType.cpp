/*
 * Converts a sport to and from the text stored in project files and gives its translated display
 * name, all by way of one table indexed by the enum's value.
 */
#include "detection/SportDetectorType.h"

#include "platform/Localized.h"

#include <array>

namespace {

// The order must follow the enum: a name's position is the sport's value, so a new sport goes to
// the same place in both.
constexpr std::array<const char*, 16> rawValues = { "Default", "Soccer", "Basketball", "Field Hockey", "Ice Hockey",
    "American Football", "Baseball", "Table Tennis", "Tennis", "Badminton", "Volleyball", "Beach Volleyball", "Rugby",
    "Handball", "Netball", "Water Polo" };

} // namespace

QString rawValue(SportDetectorType sport)
{
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(sport)]);
}

// The match is exact, case included: "Ice Hockey" at index 4 gives IceHockey, while "ice hockey"
// gives nothing.
std::optional<SportDetectorType> sportDetectorTypeFromRawValue(const QString& raw)
{
    for (std::size_t index = 0; index < rawValues.size(); ++index) {
        if (raw == QLatin1String(rawValues[index]))
            return static_cast<SportDetectorType>(index);
    }
    return std::nullopt;
}

QString localizedName(SportDetectorType sport)
{
    // Water polo is shown without the blank its raw value has.
    if (sport == SportDetectorType::WaterPolo)
        return localized("Waterpolo", "The name of a sport for the sports detector");
    if (sport == SportDetectorType::Default)
        return localized("Default", "The default sport for the sports detector");
    return localized(rawValues[static_cast<std::size_t>(sport)], "The name of a sport for the sports detector");
}
