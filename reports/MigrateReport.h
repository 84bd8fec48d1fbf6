#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Migrate {

// Brings the stored form of a report recorded before 2.4 up to date: every "SingleResult" block becomes a
// "Limit" block with the order, start and limit of its old kind, and one that kept the first, last, shortest or
// longest of several inputs gets a "Combine" block in front of it that takes those inputs. Works on the stored
// dictionaries only; the file takes the new form at its next save.
class Report {
public:
    // Nothing for a report of 2.4 or later (by major and minor; an unreadable version is 0.0); the dictionary as it
    // is when its "items" is not an object of objects; otherwise the rewritten dictionary.
    static std::optional<QJsonObject> migrateDictionary(const QString& version, const QJsonObject& report);
};

} // namespace Migrate
