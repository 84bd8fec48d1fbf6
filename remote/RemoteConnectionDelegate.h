#pragma once

#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionStatus.h"

#include <QVariantMap>

#include <memory>

class RemoteConnection;

// The owner of a connection (the remote server, the web-hook receiver). Called on the main thread, each call a
// queued task of its own, in the order the messages arrived and the status changed.
class RemoteConnectionDelegate {
public:
    virtual ~RemoteConnectionDelegate() = default;
    // An authenticate message (a request on the server side, the reply on the client side).
    virtual void connectionDidAuthenticate(
        const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload)
        = 0;
    virtual void connectionStatusDidChange(
        const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status)
        = 0;
    // Every action but ping, authenticate and security.
    virtual void connectionDidReceiveAction(
        const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload)
        = 0;
};
