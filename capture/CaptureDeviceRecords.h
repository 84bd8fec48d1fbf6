#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The names users give capture sources and the capture delays measured for them, kept in the local database by
// the source's unique ID (device-supplied text, matched only as a bound value). One record per unique ID: a
// change replaces the first record found, else inserts one; then the database's delayed save is asked for.
class CaptureDeviceRecords {
public:
    CaptureDeviceRecords() = delete;

    // The stored name; none without a record, with an empty name, or when the fetch fails.
    static std::optional<QString> storedName(const QString& uniqueID);
    static bool rename(const QString& uniqueID, const QString& name);
    // Every stored name by unique ID (the first record of each), in one fetch; empty when the fetch fails. Kept
    // from one call to the next until a rename or another shared database: names are written only through here.
    static QHash<QString, QString> storedNames();

    // Delays under this many seconds are stored as none.
    static constexpr double minimumOffset = 0.1;
    // The stored delay in seconds; 0 without a record.
    static double storedOffset(const QString& uniqueID);
    static bool storeOffset(const QString& uniqueID, double seconds);
};
