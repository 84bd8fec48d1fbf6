#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The values the defaults store keeps, and the conversions its typed reads make (platform/UserDefaults.h).
namespace UserDefaultsValues {

// The value as the store keeps it (other integers as qint64, a QStringList as a QVariantList); nothing when it is
// not a property list.
std::optional<QVariant> normalised(const QVariant& value);
// Equal in type and value: a set of 1 over true, or of 1.0 over 1, is a change.
bool samePropertyList(const QVariant& a, const QVariant& b);

// A string is true when, after blanks, a sign and leading zeros, it starts with Y, y, T, t or 1-9.
bool boolFromString(const QString& text);
// The leading integer of a string, clamped to the range; 0 when it starts with none.
qint64 integerFromString(const QString& text);
// The leading decimal number of a string; 0 when it starts with none.
double doubleFromString(const QString& text);
// The shortest text that reads back as the same number.
QString shortestText(double number);
QString shortestText(float number);
// A number as an integer, clamped to the range; 0 for NaN.
qint64 clampedInteger(double number);

} // namespace UserDefaultsValues
