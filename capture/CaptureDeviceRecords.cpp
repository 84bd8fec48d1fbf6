/*
 * Reads and writes the name and delay kept for each capture source in the shared database. Both
 * kinds of record go through recordOf, which finds or prepares one, and storeRecord, which inserts
 * or updates it. Changes run inside the database's perform, and names are also held in a
 * process-wide cache. rename must clear that cache after writing, or storedNames would go on
 * returning the old name.
 */
#include "capture/CaptureDeviceRecords.h"

#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "services/CoreDataController.h"

#include <memory>
#include <mutex>

namespace {

const QString uniqueIDKey = QStringLiteral("uniqueID");

// The first record of `uniqueID`, or a new one carrying it; none when the fetch fails.
template <typename Record> std::optional<Record> recordOf(CoreDataController& database, const QString& uniqueID)
{
    const auto found = database.fetch<Record>(uniqueIDKey, uniqueID);
    if (!found)
        return std::nullopt;
    if (!found->empty())
        return found->front();
    // The new record is not in the database yet. Its id of 0 marks it as such, and both
    // storeRecord and storedName rely on that.
    Record record;
    record.uniqueID = uniqueID;
    return record;
}

template <typename Record> bool storeRecord(CoreDataController& database, Record& record)
{
    const bool stored = record.id == 0 ? database.insert(record) : database.update(record);
    // A save is requested only after a successful change.
    if (stored)
        database.save();
    return stored;
}

// The names as last read from a database, until a rename through here (their only writer) or another database.
struct NamesCache {
    std::mutex lock;
    // A weak pointer keeps the cache from holding a closed database open. Once that database is
    // gone, lock() gives null and cannot match a new one, even at the same address.
    std::weak_ptr<CoreDataController> database;
    std::optional<QHash<QString, QString>> names;
};

NamesCache& namesCache()
{
    static NamesCache cache;
    return cache;
}

} // namespace

std::optional<QString> CaptureDeviceRecords::storedName(const QString& uniqueID)
{
    const auto database = CoreDataController::shared();
    const auto record = database ? recordOf<CaptureDeviceNames>(*database, uniqueID) : std::nullopt;
    // recordOf also returns a prepared record for an unknown ID, so the id is tested to tell it
    // from a stored one.
    if (!record || record->id == 0 || record->name.isEmpty())
        return std::nullopt;
    return record->name;
}

QHash<QString, QString> CaptureDeviceRecords::storedNames()
{
    QHash<QString, QString> names;
    const auto database = CoreDataController::shared();
    auto& cache = namesCache();
    // The lock is held through the fetch, so a rename that finishes meanwhile clears the cache
    // only after these names are in it.
    std::lock_guard lock(cache.lock);
    if (database && cache.names && cache.database.lock() == database)
        return *cache.names;
    const auto records = database ? database->fetch<CaptureDeviceNames>() : std::nullopt;
    // A failed fetch leaves the cache as it was, so the next call tries again.
    if (!records)
        return names;
    for (const auto& record : *records) {
        // The first record of an ID wins, which matches the front() taken in recordOf.
        if (!names.contains(record.uniqueID))
            names.insert(record.uniqueID, record.name);
    }
    cache.database = database;
    cache.names = names;
    return names;
}

bool CaptureDeviceRecords::rename(const QString& uniqueID, const QString& name)
{
    const auto database = CoreDataController::shared();
    if (!database || uniqueID.isEmpty())
        return false;
    bool stored = false;
    database->perform([&] {
        auto record = recordOf<CaptureDeviceNames>(*database, uniqueID);
        if (!record)
            return;
        record->name = name;
        // The result is written inside the block and read after it, so perform must have run the
        // block before it returns.
        stored = storeRecord(*database, *record);
    });
    auto& cache = namesCache();
    std::lock_guard lock(cache.lock);
    // Clearing comes after the write, since a reader running during it may have cached the old
    // names. It happens even when storing failed, which costs one more fetch.
    cache.names.reset();
    return stored;
}

double CaptureDeviceRecords::storedOffset(const QString& uniqueID)
{
    const auto database = CoreDataController::shared();
    const auto record = database ? recordOf<CaptureDeviceOffsets>(*database, uniqueID) : std::nullopt;
    return record ? record->offset : 0;
}

bool CaptureDeviceRecords::storeOffset(const QString& uniqueID, double seconds)
{
    const auto database = CoreDataController::shared();
    if (!database || uniqueID.isEmpty())
        return false;
    bool stored = false;
    database->perform([&] {
        auto record = recordOf<CaptureDeviceOffsets>(*database, uniqueID);
        // A device's first offset makes its record.
        if (!record)
            record = CaptureDeviceOffsets { 0, 0, uniqueID };
        // A delay of 0.05 is stored as 0 and replaces an earlier one, while exactly 0.1 is kept.
        // Negative values become 0 as well.
        record->offset = seconds < minimumOffset ? 0 : seconds;
        stored = storeRecord(*database, *record);
    });
    return stored;
}
