#pragma once

#include "platform/Error.h"

#include <QString>

// Why a document could not be created, opened, read, saved, reverted or exported. The order is the error code
// shown to the user and must not change.
enum class DocumentError {
    GenericError,
    Cancelled,
    UnknownFileType,
    FileDoesNotExists,
    UnableToSaveBecauseFileExists,
    CanNotCreateFile,
    VideoFileNotValid,
    TimelineDoesNotExists,
    ProjectCorrupt,
    PlaylistFileNotFound,
    RevertNotSupported,
    ReadOnlyFile,
    FileIsEmpty,
    FileIsNotADirectory,
};

QString localizedDescription(DocumentError code);

inline int errorCode(DocumentError code)
{
    return static_cast<int>(code);
}

inline QString errorDomain(DocumentError)
{
    return QStringLiteral("Quorlane.DocumentError");
}

using DocumentFailure = CodedError<DocumentError>;
