#pragma once

#include "remote/RemoteConnectionError.h"
#include "remote/RemoteConnectionSecurity.h"

#include <QString>

#include <memory>
#include <optional>

class RemoteConnection;

// A device that authenticated at a remote server: waiting for the analyst's answer, or accepted (then with the
// rights it was accepted with, which a reconnection under the same identity and name from the same address gets
// again).
struct RemoteServerIncomingConnection {
    QString displayName;
    QString deviceID;
    RemoteClientDeviceType deviceType = RemoteClientDeviceType::iOS;
    std::weak_ptr<RemoteConnection> connection;
    std::optional<RemoteConnectionSecurity> security;
    // When it began to wait, on the server's waiting clock.
    qint64 waitingSinceMs = 0;
    // The IP address it connected from: the identity and name are the device's own words, the address is what
    // the server saw.
    QString address;
    // The identity is on the allow list, accepted from other addresses than this one.
    bool listedFromOtherAddresses = false;

    // The name as a window shows it: the device's own words on one line, control and line-breaking characters
    // escaped, cut (with an ellipsis) to a length a status line holds.
    QString shownName() const { return shownName(displayName); }
    // Any peer's name so shown.
    static QString shownName(const QString& name);
    static constexpr qsizetype maximumShownNameLength = 48;
};
