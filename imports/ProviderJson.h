#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

// Reading the JSON files of sports-data providers: outside input, bounded in size (QJsonDocument bounds the
// nesting), and the typed look-ups their readers share.
namespace ProviderJson {

constexpr std::int64_t maximumFileSize = 64LL * 1024 * 1024;

// The parsed file; an error for a file that is missing, unreadable, larger than maximumFileSize or not JSON.
Expected<QJsonDocument> readFile(const QString& path);
// The same for bytes already read.
Expected<QJsonDocument> parse(const QByteArray& bytes, const QString& name);

// A whole number that fits an int (a JSON number without fraction), or none.
std::optional<int> integer(const QJsonValue& value);
// A finite number, or none.
std::optional<double> number(const QJsonValue& value);
std::optional<QString> string(const QJsonValue& value);

} // namespace ProviderJson
