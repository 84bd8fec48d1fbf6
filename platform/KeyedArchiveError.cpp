/*
 * Gives each archive error code a translated sentence and builds the error objects that carry it,
 * with an optional detail in brackets after the sentence.
 */
#include "platform/KeyedArchiveError.h"

#include "platform/Localized.h"

QString localizedDescription(KeyedArchiveErrorCode code)
{
    // The second argument tells translators whether reading or writing failed; only EncodingFailed
    // belongs to writing. With no default label, a compiler can warn when a new code has no text
    // here.
    switch (code) {
    case KeyedArchiveErrorCode::NotAnArchive:
        return localized("The data is not a keyed archive.", "error reading archived data");
    case KeyedArchiveErrorCode::TooLarge:
        return localized("The archive is too large or too deeply nested.", "error reading archived data");
    case KeyedArchiveErrorCode::UnknownClass:
        return localized(
            "The archive contains an object of a class that may not be read.", "error reading archived data");
    case KeyedArchiveErrorCode::BadReference:
        return localized("The archive refers to an object that does not exist.", "error reading archived data");
    case KeyedArchiveErrorCode::CyclicReference:
        return localized("The archive contains an object that contains itself.", "error reading archived data");
    case KeyedArchiveErrorCode::WrongType:
        return localized("The archive holds a value of an unexpected kind.", "error reading archived data");
    case KeyedArchiveErrorCode::DecodingFailed:
        return localized("An object in the archive could not be read.", "error reading archived data");
    case KeyedArchiveErrorCode::EncodingFailed:
        return localized("The data could not be archived.", "error writing archived data");
    }
    // Reached only by a value that matches none of the enumerators.
    return localized("The archive could not be read.", "error reading archived data");
}

KeyedArchiveError::KeyedArchiveError(KeyedArchiveErrorCode code)
    : CodedError(code)
{
}

// BadReference with the detail "7" reads "The archive refers to an object that does not exist.
// (7)". An empty detail leaves the sentence alone, without empty brackets. The leading :: selects
// the free function above.
KeyedArchiveError::KeyedArchiveError(KeyedArchiveErrorCode code, const QString& detail)
    : CodedError(code,
        detail.isEmpty() ? ::localizedDescription(code)
                         : ::localizedDescription(code) + QLatin1String(" (") + detail + QLatin1Char(')'))
{
}
