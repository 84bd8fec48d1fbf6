#pragma once

#include "services/CoreDataController.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// An allow list (`white`) and deny list of peers in the local database, keyed by device identity: at most one
// entry per identity in each list. `Item` is a database record with `deviceID` and `white`. A list that cannot be
// read is nothing, never an empty list, so that a damaged database neither admits a peer unasked nor adds a second
// entry. Any thread.
template <typename Item> class WhiteBlackList {
public:
    // Addresses kept per entry, the latest last: a device that moves between networks is asked again after this many.
    static constexpr qsizetype maximumAcceptedAddresses = 8;

    static std::optional<std::vector<Item>> items(bool white)
    {
        return CoreDataController::shared()->fetch<Item>(QStringLiteral("white"), white);
    }
    static const Item* findItem(const std::vector<Item>& entries, const QString& deviceID)
    {
        const auto found = std::find_if(
            entries.begin(), entries.end(), [&](const Item& item) { return item.deviceID == deviceID; });
        return found == entries.end() ? nullptr : &*found;
    }
    static bool containsDevice(const std::vector<Item>& entries, const QString& deviceID)
    {
        return findItem(entries, deviceID) != nullptr;
    }
    // Stores `item` and asks for a save; nothing when its list holds the device already or the database could
    // not be read or written. Looked up and inserted in one step, so that two answers for one device cannot both
    // insert.
    static std::optional<Item> add(Item item)
    {
        const auto database = CoreDataController::shared();
        std::optional<Item> added;
        database->perform([&] {
            const auto entries = items(item.white);
            if (!entries || containsDevice(*entries, item.deviceID))
                return;
            if (database->insert(item))
                added = item;
        });
        if (added)
            database->save();
        return added;
    }
    // The stored entry of the list with the device's identity; nothing when there is none or the list could not
    // be read.
    static std::optional<Item> item(bool white, const QString& deviceID)
    {
        const auto entries = items(white);
        if (!entries)
            return std::nullopt;
        const Item* found = findItem(*entries, deviceID);
        return found ? std::optional<Item>(*found) : std::nullopt;
    }
    // A device names itself with a text any peer can copy: an allow-list entry admits it unasked only from an
    // address it was accepted from before.
    static bool acceptsFrom(const Item& item, const QString& address)
    {
        return !address.isEmpty() && item.acceptedAddresses.contains(address);
    }
    // Adds `address` to the allow-list entry of the device, once the analyst or the entry accepted it from there;
    // with `onlyUnbound`, only to an entry with no address yet (one from before addresses were kept: a "Yes" binds
    // it, where an entry with addresses gains one only by "Always"). False when there is no entry, it was left
    // alone or it could not be written.
    static bool bindAddress(const QString& deviceID, const QString& address, bool onlyUnbound = false)
    {
        if (address.isEmpty())
            return false;
        const auto database = CoreDataController::shared();
        bool stored = false;
        bool changed = false;
        database->perform([&] {
            auto current = item(true, deviceID);
            if (!current)
                return;
            if (current->acceptedAddresses.contains(address)) {
                stored = true;
                return;
            }
            if (onlyUnbound && !current->acceptedAddresses.isEmpty())
                return;
            current->acceptedAddresses.append(address);
            while (current->acceptedAddresses.size() > maximumAcceptedAddresses)
                current->acceptedAddresses.removeFirst();
            stored = changed = database->update(*current);
        });
        if (changed)
            database->save();
        return stored;
    }
    // Deletes the entry's device from its list and asks for a save; false when it was not there or could not be
    // removed.
    static bool remove(const Item& entry)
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
};
