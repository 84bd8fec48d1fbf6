/*
 * Turns a link status into display text: a single switch supplies the English wording, which is
 * returned either as it stands or as the key of a localized lookup.
 */
#include "remote/RemoteConnectionStatus.h"

#include "platform/Localized.h"

namespace {

const char* statusRawText(RemoteConnectionStatus status)
{
    switch (status) {
    case RemoteConnectionStatus::connected:
        return "Connected";
    case RemoteConnectionStatus::disconnected:
        return "Disconnected";
    case RemoteConnectionStatus::waitingForAuthenticate:
        return "Waiting for authentication";
    case RemoteConnectionStatus::connecting:
        return "Connecting";
    case RemoteConnectionStatus::reconnecting:
        return "Reconnecting";
    case RemoteConnectionStatus::error:
        return "Error";
    case RemoteConnectionStatus::none:
        // Leaves the switch for the shared return below, which also catches a value outside the
        // enumerators; with no default label, a compiler can warn about a status added without a
        // text.
        break;
    }
    return "None";
}

} // namespace

QString remoteConnectionStatusRaw(RemoteConnectionStatus status)
{
    return QString::fromLatin1(statusRawText(status));
}

QString remoteConnectionStatusTitle(RemoteConnectionStatus status)
{
    return localized(statusRawText(status), "Remote status");
}
