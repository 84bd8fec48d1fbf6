#pragma once

#include "platform/Error.h"

#include <QString>

// Failures of the document cipher. The order is the error code shown to the user.
enum class AESError {
    invalidKeySize,
    generateRandomIVFailed,
    encryptionFailed,
    decryptionFailed,
    dataToStringFailed,
};

QString localizedDescription(AESError code);

inline int errorCode(AESError code)
{
    return static_cast<int>(code);
}

using AESFailure = CodedError<AESError>;
