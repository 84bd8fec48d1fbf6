/*
 * Turns a database error code into the localized text a user sees, placing the underlying error's
 * text in it where the message has room for one. The short overload runs through the long one with
 * an empty detail, so each wording exists once.
 */
#include "services/DatabaseError.h"

#include "platform/Localized.h"

namespace {
// Shared by the two folder messages that take an argument; the missing-folder message has none and
// carries its own comment without the argument note.
const char* const folderComment = "Error during start of Qorl. We require the documents folder to be read/write for "
                                  "the current user!. arg = error!";
}

QString localizedDescription(DatabaseError code)
{
    return localizedDescription(code, QString());
}

QString localizedDescription(DatabaseError code, const QString& detail)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added code that has no message here.
    switch (code) {
    case DatabaseError::documentsFolderMissing:
        // The detail is ignored here, since this text has no placeholder.
        return localized("Qorl was unable to find your Documents folder. Please make sure you have permissions and "
                         "diskspace available.",
            "Error during start of Qorl. We require the documents folder to be read/write for the current user!");
    case DatabaseError::storeFolderNotCreated:
        return localized("Qorl was unable to create a folder in your Documents folder. Please make sure you have "
                         "permissions and diskspace available.\n\n%@",
            folderComment, detail);
    case DatabaseError::storeNotAdded:
        return localized("Qorl was unable to write to your Documents folder. Please make sure you have permissions "
                         "and diskspace available.\n\n%@",
            folderComment, detail);
    case DatabaseError::storeInUse:
        return localized("The local database is in use by another Quorlane that does not answer. Your capture "
                         "presets and cameras are not available in this Quorlane, and changes to them are not kept. "
                         "Quit both and start Quorlane again to use them.\n\n%@",
            "The local database is locked by a hung Quorlane at start. arg = error!", detail);
    case DatabaseError::saveFailed:
        // The detail is joined on after translation, so the translated text needs no placeholder.
        return localized("Error saving Core Data", "Error while saving settings") + QStringLiteral(": ") + detail;
    case DatabaseError::statementFailed:
        return localized("The local database could not read or change its records: %@",
            "Error of the local database. arg = error!", detail);
    case DatabaseError::unknownAttribute:
        return localized("The local database has no attribute %@ in this entity.",
            "Error of the local database. arg = attribute name", detail);
    }
    // Reached only by a value outside the enumeration.
    return QString();
}
