/*
 * Gives link errors their localized text and turns received codes back into errors.
 */
#include "remote/RemoteConnectionError.h"

#include "platform/Localized.h"

QString localizedDescription(RemoteConnectionErrorCode code)
{
    const char* comment = "Error during connection to remote";
    switch (code) {
    case RemoteConnectionErrorCode::Cancelled:
        return localized("The action was cancelled", comment);
    case RemoteConnectionErrorCode::AccessDenied:
        return localized("Access denied", comment);
    case RemoteConnectionErrorCode::UnknownAction:
        return localized("The remote host sended an invalid or unknown action", comment);
    case RemoteConnectionErrorCode::UnknownData:
        return localized("The remote host sended unknown data", comment);
    case RemoteConnectionErrorCode::UnableToConnect:
        return localized("Unable to connect to the remote host", comment);
    }
    // Reached only by a value that is no enumerator, which gets an empty text.
    return {};
}

std::optional<RemoteConnectionErrorCode> remoteConnectionErrorFromCode(qint64 code)
{
    // Checked in 64 bits before the cast, so 4294967297 is refused instead of narrowing to 1,
    // AccessDenied. The upper bound has to follow the last enumerator.
    if (code < 0 || code > 4)
        return std::nullopt;
    return static_cast<RemoteConnectionErrorCode>(code);
}
