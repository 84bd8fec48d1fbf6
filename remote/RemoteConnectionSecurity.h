#pragma once

#include <QString>

#include <array>
#include <optional>

// The rights of a peer on the link, sent and stored by their raw text.
enum class RemoteConnectionSecurity {
    viewAndHighlight,
    viewAndHighlightNoCapture,
    view,
    highlight,
    highlightNoCapture,
};

// The five levels in the order the rights pop-ups list them.
const std::array<RemoteConnectionSecurity, 5>& remoteConnectionSecurityLevels();
QString remoteConnectionSecurityRaw(RemoteConnectionSecurity security);
// Nothing for a text that names no level.
std::optional<RemoteConnectionSecurity> remoteConnectionSecurityFromRaw(const QString& raw);
QString remoteConnectionSecurityTitle(RemoteConnectionSecurity security);
// The level whose title is `title`; an unknown title gives the fewest rights (view only), never the most.
RemoteConnectionSecurity remoteConnectionSecurityFromTitle(const QString& title);

enum class RemoteConnectionAction;
// Whether a peer with these rights may have the project carry out `action`: tagging, playlist edits, playback,
// relayed notifications and capture control follow the rights; every other action is open to every accepted peer.
bool remoteConnectionSecurityAllows(RemoteConnectionSecurity security, RemoteConnectionAction action);
