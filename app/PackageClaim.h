#pragma once

#include "platform/Error.h"

#include <QString>

#include <optional>

class Document;

// The one-writer rule of projects and stand-alone playlists as the analyst meets it: the package's lock is taken
// for the document, or, when another Quorlane holds it, the analyst hears who and may open it read-only; where no
// lock can be written (a read-only medium) the document opens read-only with a word why. Once the lock is taken, what
// saves of the document killed midway left in and beside it is removed (AtomicFile::removeStaleOf), in the
// background. Other types claim nothing.
// Main thread only.
namespace PackageClaim {

// Nothing when the document may read (locked or read-only); a cancel when the analyst chose not to open it.
std::optional<Error> claim(Document& document, const QString& package, const QString& typeName);

} // namespace PackageClaim
