/*
 * Binds the generic `WhiteBlackList` to this entry type and adds the handling of rights, which are
 * stored as text. Lookups, additions, removals and address checks go straight to the template.
 * Changing rights is done here against the shared `CoreDataController`: the row is updated first,
 * and a save is asked for only after an update that succeeded.
 */
#include "webserver/RemoteServerWhiteBlackList.h"

#include "webserver/WhiteBlackList.h"
#include "services/CoreDataController.h"

#include <algorithm>

namespace {
using Lists = WhiteBlackList<RemoteServerWhiteBlackList::Item>;
}

std::optional<std::vector<RemoteServerWhiteBlackList::Item>> RemoteServerWhiteBlackList::items(bool white)
{
    return Lists::items(white);
}

const RemoteServerWhiteBlackList::Item* RemoteServerWhiteBlackList::findItem(
    const std::vector<Item>& entries, const QString& deviceID)
{
    return Lists::findItem(entries, deviceID);
}

bool RemoteServerWhiteBlackList::containsDevice(const std::vector<Item>& entries, const QString& deviceID)
{
    return Lists::containsDevice(entries, deviceID);
}

RemoteConnectionSecurity RemoteServerWhiteBlackList::security(const Item& item)
{
    return remoteConnectionSecurityFromRaw(item.securityRaw).value_or(RemoteConnectionSecurity::view);
}

bool RemoteServerWhiteBlackList::setSecurity(Item& item, RemoteConnectionSecurity security)
{
    const QString raw = remoteConnectionSecurityRaw(security);
    if (item.securityRaw == raw)
        return true;
    // The change is made on a copy, so the caller's `item` still shows the old rights when the
    // update fails.
    Item changed = item;
    changed.securityRaw = raw;
    const auto database = CoreDataController::shared();
    if (!database->update(changed))
        return false;
    database->save();
    item = changed;
    return true;
}

std::optional<RemoteServerWhiteBlackList::Item> RemoteServerWhiteBlackList::add(
    const QString& displayName, const QString& deviceID, RemoteConnectionSecurity security, bool white)
{
    return Lists::add({ 0, displayName, deviceID, remoteConnectionSecurityRaw(security), white });
}

std::optional<RemoteServerWhiteBlackList::Item> RemoteServerWhiteBlackList::item(bool white, const QString& deviceID)
{
    return Lists::item(white, deviceID);
}

bool RemoteServerWhiteBlackList::setSecurity(const Item& entry, RemoteConnectionSecurity security)
{
    const auto database = CoreDataController::shared();
    bool stored = false;
    bool changed = false;
    // The block reports through locals captured by reference, so this relies on `perform`
    // returning only after it has run.
    database->perform([&] {
        // Read again, since the caller's copy may be out of date; only its list and identity are
        // used.
        auto current = item(entry.white, entry.deviceID);
        if (!current)
            return;
        const QString raw = remoteConnectionSecurityRaw(security);
        // Equal rights count as stored: the result is true, while `changed` stays false and no
        // save follows.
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

bool RemoteServerWhiteBlackList::remove(const Item& entry)
{
    return Lists::remove(entry);
}

bool RemoteServerWhiteBlackList::acceptsFrom(const Item& item, const QString& address)
{
    return Lists::acceptsFrom(item, address);
}

bool RemoteServerWhiteBlackList::bindAddress(const QString& deviceID, const QString& address, bool onlyUnbound)
{
    return Lists::bindAddress(deviceID, address, onlyUnbound);
}
