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

// A document that cannot be opened because one of its files is damaged: the message names the document, the file
// and what is wrong with it, in words ("it is empty", "unterminated string at byte 52").
DocumentFailure damagedFileFailure(
    DocumentError code, const QString& document, const QString& file, const QString& reason);
