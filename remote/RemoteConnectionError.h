#pragma once

#include "platform/Error.h"

#include <QtGlobal>

#include <optional>

// The errors of the link, by the codes sent under "error".
enum class RemoteConnectionErrorCode {
    Cancelled = 0,
    AccessDenied = 1,
    UnknownAction = 2,
    UnknownData = 3,
    UnableToConnect = 4,
};

QString localizedDescription(RemoteConnectionErrorCode code);
// Nothing outside 0-4.
std::optional<RemoteConnectionErrorCode> remoteConnectionErrorFromCode(qint64 code);

class RemoteConnectionError : public CodedError<RemoteConnectionErrorCode> {
public:
    using CodedError<RemoteConnectionErrorCode>::CodedError;
};

// The kind of peer, sent under "deviceType"; anything unknown reads as iOS.
enum class RemoteClientDeviceType { iOS = 0, watchOS = 1, WebHook = 2 };

inline RemoteClientDeviceType remoteClientDeviceTypeFromCode(qint64 code)
{
    if (code == 1)
        return RemoteClientDeviceType::watchOS;
    if (code == 2)
        return RemoteClientDeviceType::WebHook;
    return RemoteClientDeviceType::iOS;
}
