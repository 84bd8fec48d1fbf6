#pragma once

#include <QString>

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

QString rawValue(SportDetectorType sport);
// Nothing for a text that names no sport.
std::optional<SportDetectorType> sportDetectorTypeFromRawValue(const QString& raw);
QString localizedName(SportDetectorType sport);
