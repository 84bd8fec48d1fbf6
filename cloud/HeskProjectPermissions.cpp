/*
 * Switches whole families of project permissions on or off. Both public calls go through
 * setGranted, so they reach the same switches.
 */
#include "cloud/HeskProjectPermissions.h"

#include "cloud/HeskSecurity.h"

void HeskProjectPermissions::selectAll(const HeskSecurity& security)
{
    setGranted(security, true);
}

void HeskProjectPermissions::deselectAll(const HeskSecurity& security)
{
    setGranted(security, false);
}

void HeskProjectPermissions::setGranted(const HeskSecurity& security, bool value)
{
    const QString group = QStringLiteral("projects");
    // The families share no switch: with "read" alone granted, four switches change and five keep
    // their value.
    if (security.hasPermission(group, QStringLiteral("edit")))
        edit = playlists = share = sharePlaylists = value;
    if (security.hasPermission(group, QStringLiteral("read")))
        read = playlistsSelf = sharePlaylistsSelf = download = value;
    if (security.hasPermission(group, QStringLiteral("remove")))
        remove = value;
}
