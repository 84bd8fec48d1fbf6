#pragma once

#include "platform/Error.h"

#include <QString>

enum class KeyedArchiveErrorCode {
    NotAnArchive, // not a property list, or not in the keyed-archive layout
    TooLarge, // over the size, depth or object limits
    UnknownClass, // names a class outside the allow-list, or one nobody registered
    BadReference, // a reference outside the object table, or of the wrong kind
    CyclicReference, // an object that contains itself
    WrongType, // a value of another kind than the decoder asked for
    DecodingFailed, // an object's own decoding refused the data
    EncodingFailed, // a value that cannot be archived
};

QString localizedDescription(KeyedArchiveErrorCode code);

// The detail (which class, which reference) follows the code's own text.
class KeyedArchiveError : public CodedError<KeyedArchiveErrorCode> {
public:
    explicit KeyedArchiveError(KeyedArchiveErrorCode code);
    KeyedArchiveError(KeyedArchiveErrorCode code, const QString& detail);
};
