#pragma once

#include <QString>

enum class RemoteConnectionStatus {
    connected,
    disconnected,
    waitingForAuthenticate,
    connecting,
    reconnecting,
    error,
    none
};

// "Connected", "Disconnected", "Waiting for authentication", "Connecting", "Reconnecting", "Error", "None".
QString remoteConnectionStatusRaw(RemoteConnectionStatus status);
QString remoteConnectionStatusTitle(RemoteConnectionStatus status);

enum class RemoteConnectionType { server, client };
