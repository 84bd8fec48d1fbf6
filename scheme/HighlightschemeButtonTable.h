#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The button table of a scheme file's dictionary and which of its members are button records: what reading a
// file and loading a board both ask of the layout.
namespace HighlightschemeButtonTable {

// The position a member name refers to: its decimal digits read as one number.
std::optional<qint64> positionOfKey(const QString& key);
// Whether a member of the button table, of `count` members, is a button record: a position below the count (a
// placeholder of its own) and an object.
bool isButtonEntry(const QString& key, const QJsonValue& value, qsizetype count);
// The button table: "buttons" of the current layout, the whole object in the older one (`legacy` set then).
QJsonObject table(const QJsonObject& dictionary, bool* legacy = nullptr);

} // namespace HighlightschemeButtonTable
