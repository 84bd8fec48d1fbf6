#pragma once

#include "platform/Error.h"

#include <QString>

// Failures of the local database. The store-opening ones leave the database running in memory.
enum class DatabaseError {
    documentsFolderMissing, // no Documents folder for the current user
    storeFolderNotCreated, // "Quorlane Data" could not be made
    storeNotAdded, // the store file could not be opened, is not a database or has an unknown layout
    storeInUse, // another process (a Quorlane that hangs or is stopped) held the store's lock past the wait
    saveFailed, // a pending change could not be written
    statementFailed, // a fetch or change of records failed
    unknownAttribute, // a fetch named an attribute the entity does not have
};

// The message without the underlying error's text.
QString localizedDescription(DatabaseError code);

// The message as shown and logged, with the underlying error's text where the message has one.
QString localizedDescription(DatabaseError code, const QString& detail);

using DatabaseFailure = CodedError<DatabaseError>;
