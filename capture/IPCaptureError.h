#pragma once

#include "platform/Error.h"

#include <QString>

// The failures of opening and starting a network camera, numbered from 0 in this order.
enum class IPCaptureError {
    unableToOpenURL,
    noVideoStream,
    noAudioStream,
    noStreamInfoFound,
    issueRetrievingContext,
    codecNotFound,
    errorOpeningCodec,
};

QString localizedDescription(IPCaptureError error);

class IPCaptureFailure : public CodedError<IPCaptureError> {
public:
    using CodedError::CodedError;
};
