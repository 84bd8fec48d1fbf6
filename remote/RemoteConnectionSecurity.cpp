/*
 * Maps the rights levels to and from their texts and decides which actions each level permits. One
 * raw text per level serves both as its stored form and as the key for its localized title. Both
 * reverse lookups walk the same array and rebuild each text to compare, but they differ on
 * failure: an unknown raw text gives nothing, an unknown title gives view.
 */
#include "remote/RemoteConnectionSecurity.h"

#include "platform/Localized.h"
#include "remote/RemoteConnectionAction.h"

namespace {

// A level missing here could still be written as text but not read back by either lookup.
constexpr std::array<RemoteConnectionSecurity, 5> allSecurityLevels {
    RemoteConnectionSecurity::viewAndHighlight,
    RemoteConnectionSecurity::viewAndHighlightNoCapture,
    RemoteConnectionSecurity::view,
    RemoteConnectionSecurity::highlight,
    RemoteConnectionSecurity::highlightNoCapture,
};

// Changing one of these texts makes values already stored or sent by peers unreadable, and also
// changes the key its title is looked up by.
const char* securityRawText(RemoteConnectionSecurity security)
{
    switch (security) {
    case RemoteConnectionSecurity::viewAndHighlight:
        return "View & Highlight";
    case RemoteConnectionSecurity::viewAndHighlightNoCapture:
        return "View & Highlight (no capture control)";
    case RemoteConnectionSecurity::view:
        return "View only";
    case RemoteConnectionSecurity::highlight:
        return "Highlight only";
    case RemoteConnectionSecurity::highlightNoCapture:
        return "Highlight only (no capture control)";
    }
    return "View only";
}

} // namespace

const std::array<RemoteConnectionSecurity, 5>& remoteConnectionSecurityLevels()
{
    return allSecurityLevels;
}

QString remoteConnectionSecurityRaw(RemoteConnectionSecurity security)
{
    return QString::fromUtf8(securityRawText(security));
}

std::optional<RemoteConnectionSecurity> remoteConnectionSecurityFromRaw(const QString& raw)
{
    for (const RemoteConnectionSecurity security : allSecurityLevels) {
        // The match is exact, including case and spaces: "view only" names no level.
        if (raw == QLatin1String(securityRawText(security)))
            return security;
    }
    return std::nullopt;
}

QString remoteConnectionSecurityTitle(RemoteConnectionSecurity security)
{
    return localized(securityRawText(security), "remote security type");
}

RemoteConnectionSecurity remoteConnectionSecurityFromTitle(const QString& title)
{
    for (const RemoteConnectionSecurity security : allSecurityLevels) {
        // Compared with titles as localized now, so a title kept from another language may match
        // nothing and end as view.
        if (title == remoteConnectionSecurityTitle(security))
            return security;
    }
    return RemoteConnectionSecurity::view;
}

bool remoteConnectionSecurityAllows(RemoteConnectionSecurity security, RemoteConnectionAction action)
{
    switch (action) {
    case RemoteConnectionAction::highlightAdd:
    case RemoteConnectionAction::highlightEdit:
    case RemoteConnectionAction::highlightDelete:
    case RemoteConnectionAction::highlightAddWatch:
    // A device that may only look neither empties the analyst's playlists, nor stops the video, nor speaks to
    // the other devices.
    case RemoteConnectionAction::relayNotification:
    case RemoteConnectionAction::playlistDelete:
    case RemoteConnectionAction::playlistHighlightAdd:
    case RemoteConnectionAction::playlistHighlightEdit:
    case RemoteConnectionAction::playlistHighlightDelete:
    case RemoteConnectionAction::playlistHighlightMove:
    case RemoteConnectionAction::startPlayback:
    case RemoteConnectionAction::pausePlayback:
        // The NoCapture levels pass here, as they lose only the two capture commands below:
        // highlightNoCapture may send startPlayback but not startCapture.
        return security != RemoteConnectionSecurity::view;
    case RemoteConnectionAction::startCapture:
    case RemoteConnectionAction::pauseCapture:
        return security == RemoteConnectionSecurity::viewAndHighlight || security == RemoteConnectionSecurity::highlight;
    // An action not listed above is open to every level, so a new one that needs rights must get a
    // case.
    default:
        return true;
    }
}
