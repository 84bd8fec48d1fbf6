/*
 * Turns a document error code into the sentence the user reads. A DocumentFailure made from a bare
 * code gets its text here, because the CodedError constructor finds localizedDescription by
 * argument-dependent lookup. damagedFileFailure uses the other constructor instead and supplies a
 * text built for one file, with the code kept beside it.
 */
#include "platform/DocumentError.h"

#include "platform/Localized.h"

QString localizedDescription(DocumentError code)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a code is added. A code without a case still gets the general sentence after the
    // switch.
    switch (code) {
    // Leaves the switch to share the closing return with values that match no enumerator, such as
    // one cast from an integer.
    case DocumentError::GenericError:
        break;
    case DocumentError::Cancelled:
        return localized("The action was cancelled by the user", "The user cancelled the new/open document window");
    case DocumentError::UnknownFileType:
        return localized("Unknown filetype", "The user tried to open an unknown filetype");
    case DocumentError::FileDoesNotExists:
        return localized("The file does not exists", "The file does not exists");
    case DocumentError::UnableToSaveBecauseFileExists:
        return localized("The file already exists, unable to save", "The file already exists");
    case DocumentError::CanNotCreateFile:
        return localized("Could not create the file on the requested location.", "File not created");
    case DocumentError::VideoFileNotValid:
        return localized("The file does not contain a valid video", "Invalid file");
    case DocumentError::TimelineDoesNotExists:
        return localized("The timeline file does not exists", "The file does not exists");
    case DocumentError::ProjectCorrupt:
        return localized(
            "The plist file is corrupt and can not be opened", "The plist file is corrupt and can not be opened");
    case DocumentError::PlaylistFileNotFound:
        return localized(
            "The playlist file is corrupt and can not be opened", "The playlist file is corrupt and can not be opened");
    case DocumentError::RevertNotSupported:
        return localized("Revert is not supported for this file", "Revert is not supported for this file");
    case DocumentError::ReadOnlyFile:
        return localized("This file was stored as readonly it can not be opened to modify.",
            "This file was stored as readonly it can not be opened to modify.");
    case DocumentError::FileIsEmpty:
        return localized("This file is empty.", "This file is empty.");
    case DocumentError::FileIsNotADirectory:
        return localized("The file opened needs to be a folder, please check your file for issues and try again.",
            "The file opened needs to be a folder, please check your file for issues and try again.");
    }
    return localized("Something went wrong", "Something went wrong");
}

DocumentFailure damagedFileFailure(
    DocumentError code, const QString& document, const QString& file, const QString& reason)
{
    // The arguments fill the placeholders in order: “Match”, “events.plist” and “it is empty” read
    // as “Match” could not be opened: its file “events.plist” is damaged (it is empty).
    return DocumentFailure(code,
        localized("“%@” could not be opened: its file “%@” is damaged (%@).", "error when a file of a document is damaged",
            document, file, reason));
}
