#pragma once

#include "remote/RemoteConnectionSecurity.h"
#include "services/RemoteServerWhiteBlackListItem.h"

#include <QString>

#include <optional>
#include <vector>

// The allow list (`white`) and deny list of companion devices in the local database, keyed by device identity:
// at most one entry per identity in each list. A list that cannot be read is nothing, never an empty list, so
// that a damaged database neither admits a device unasked nor adds a second entry. Any thread.
class RemoteServerWhiteBlackList {
public:
    using Item = RemoteServerWhiteBlackListItem;

    static std::optional<std::vector<Item>> items(bool white);
    static const Item* findItem(const std::vector<Item>& entries, const QString& deviceID);
    static bool containsDevice(const std::vector<Item>& entries, const QString& deviceID);
    // The stored rights; a text that names no level gives the fewest rights.
    static RemoteConnectionSecurity security(const Item& item);
    // Stores new rights for the entry (the allow list's rights pop-up); a save is asked for only when they differ.
    // False when the entry could not be written. A connected device keeps its rights until it authenticates again.
    static bool setSecurity(Item& item, RemoteConnectionSecurity security);
    // The new entry and a save asked for; nothing when the list holds the device already or the database could not
    // be read or written.
    static std::optional<Item> add(
        const QString& displayName, const QString& deviceID, RemoteConnectionSecurity security, bool white);
    // The stored entry of the list with the device's identity; nothing when there is none or the list could not be
    // read.
    static std::optional<Item> item(bool white, const QString& deviceID);
    // Stores new rights for the entry's device, asking for a save only when they change; false when the entry is
    // gone or could not be written.
    static bool setSecurity(const Item& entry, RemoteConnectionSecurity security);
    // Deletes the entry's device from its list and asks for a save; false when it was not there or could not be
    // removed.
    static bool remove(const Item& entry);
    // As `WhiteBlackList`: the entry admits unasked only from an address it was accepted from; an accepted address is
    // added to the device's allow-list entry (with `onlyUnbound`, only to an entry with no address yet).
    static bool acceptsFrom(const Item& item, const QString& address);
    static bool bindAddress(const QString& deviceID, const QString& address, bool onlyUnbound = false);
};
