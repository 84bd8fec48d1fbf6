#pragma once

#include <QString>

#include <array>
#include <optional>

// The sports the classifier can name; `Default` stands for no detected sport. The raw values are the English
// names stored in project files.
enum class SportDetectorType {
    Default,
    Soccer,
    Basketball,
    FieldHockey,
    IceHockey,
    AmericanFootball,
    Baseball,
    TableTennis,
    Tennis,
    Badminton,
    Volleyball,
    BeachVolleyball,
    Rugby,
    Handball,
    Netball,
    WaterPolo,
};

// Every case in order, `Default` first.
inline constexpr std::array<SportDetectorType, 16> allSportDetectorTypes = { SportDetectorType::Default,
    SportDetectorType::Soccer, SportDetectorType::Basketball, SportDetectorType::FieldHockey,
    SportDetectorType::IceHockey, SportDetectorType::AmericanFootball, SportDetectorType::Baseball,
    SportDetectorType::TableTennis, SportDetectorType::Tennis, SportDetectorType::Badminton,
    SportDetectorType::Volleyball, SportDetectorType::BeachVolleyball, SportDetectorType::Rugby,
    SportDetectorType::Handball, SportDetectorType::Netball, SportDetectorType::WaterPolo };

QString rawValue(SportDetectorType sport);
// Nothing for a text that names no sport.
std::optional<SportDetectorType> sportDetectorTypeFromRawValue(const QString& raw);
QString localizedName(SportDetectorType sport);
