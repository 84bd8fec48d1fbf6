/*
 * Stores the answers given for remote devices as rows reached through CoreDataController, with the
 * white flag choosing between two lists. A row is found by its list and device ID. Adding,
 * removing and changing by entry do their lookup and write together inside perform(), then call
 * save() after it if something was written.
 */
#include "Webserver/RemoteServerWhiteBlackList.h"

#include "services/CoreDataController.h"

#include <algorithm>

// An empty optional is not an empty list: add() and item() both give up on the former, while the
// latter simply holds no devices.
std::optional<std::vector<RemoteServerWhiteBlackList::Item>> RemoteServerWhiteBlackList::items(bool white)
{
    return CoreDataController::shared()->fetch<Item>(QStringLiteral("white"), white);
}

// The result points into entries, so it must not outlive that vector or a change to it. With
// duplicates the first match wins.
const RemoteServerWhiteBlackList::Item* RemoteServerWhiteBlackList::findItem(
    const std::vector<Item>& entries, const QString& deviceID)
{
    const auto found
        = std::find_if(entries.begin(), entries.end(), [&](const Item& item) { return item.deviceID == deviceID; });
    return found == entries.end() ? nullptr : &*found;
}

bool RemoteServerWhiteBlackList::containsDevice(const std::vector<Item>& entries, const QString& deviceID)
{
    return findItem(entries, deviceID) != nullptr;
}

// A stored string that matches no known level counts as view.
RemoteConnectionSecurity RemoteServerWhiteBlackList::security(const Item& item)
{
    return remoteConnectionSecurityFromRaw(item.securityRaw).value_or(RemoteConnectionSecurity::view);
}

// The new level goes into a copy first, so a failed update leaves the caller's item as it was.
bool RemoteServerWhiteBlackList::setSecurity(Item& item, RemoteConnectionSecurity security)
{
    const QString raw = remoteConnectionSecurityRaw(security);
    if (item.securityRaw == raw)
        return true;
    Item changed = item;
    changed.securityRaw = raw;
    const auto database = CoreDataController::shared();
    if (!database->update(changed))
        return false;
    database->save();
    item = changed;
    return true;
}

// Returns nothing when the list cannot be read, the device is already in it, or the insert fails.
std::optional<RemoteServerWhiteBlackList::Item> RemoteServerWhiteBlackList::add(
    const QString& displayName, const QString& deviceID, RemoteConnectionSecurity security, bool white)
{
    const auto database = CoreDataController::shared();
    std::optional<Item> added;
    // Looked up and inserted in one step, so that two answers for one device cannot both insert.
    database->perform([&] {
        const auto entries = items(white);
        if (!entries || containsDevice(*entries, deviceID))
            return;
        Item item { 0, displayName, deviceID, remoteConnectionSecurityRaw(security), white };
        if (database->insert(item))
            added = item;
    });
    if (added)
        database->save();
    return added;
}

std::optional<RemoteServerWhiteBlackList::Item> RemoteServerWhiteBlackList::item(bool white, const QString& deviceID)
{
    const auto entries = items(white);
    if (!entries)
        return std::nullopt;
    const Item* found = findItem(*entries, deviceID);
    return found ? std::optional<Item>(*found) : std::nullopt;
}

// Tells whether the row now holds the level, not whether it changed: an equal level sets stored
// but not changed, so true comes back without a save.
bool RemoteServerWhiteBlackList::setSecurity(const Item& entry, RemoteConnectionSecurity security)
{
    const auto database = CoreDataController::shared();
    bool stored = false;
    bool changed = false;
    database->perform([&] {
        auto current = item(entry.white, entry.deviceID);
        if (!current)
            return;
        const QString raw = remoteConnectionSecurityRaw(security);
        if (current->securityRaw == raw) {
            stored = true;
            return;
        }
        current->securityRaw = raw;
        stored = changed = database->update(*current);
    });
    if (changed)
        database->save();
    return stored;
}

// The row is looked up afresh by list and device ID, so the other fields of entry may be out of
// date.
bool RemoteServerWhiteBlackList::remove(const Item& entry)
{
    const auto database = CoreDataController::shared();
    bool removed = false;
    database->perform([&] {
        if (const auto current = item(entry.white, entry.deviceID))
            removed = database->remove(*current);
    });
    if (removed)
        database->save();
    return removed;
}
