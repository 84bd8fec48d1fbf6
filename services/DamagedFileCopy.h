#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>

// A document's file read in part, kept as it was before the next save rewrites it without what could not be read:
// in the file's own folder, "<base>.damaged-copy", "<base>.damaged-copy 2" and so on where an earlier, different
// copy is kept already. The suffix is no document's and no file a document reads.
class DamagedFileCopy {
public:
    static constexpr const char* suffix = ".damaged-copy";
    // Keeps `bytes`, the file as it was read, in `folder` under `base`; the copy's file name, or why none was made
    // (a folder this process must not write into among the reasons). A copy holding the same bytes is reused; one
    // larger than `maximumBytes` is taken for another.
    static Expected<QString> keep(const QString& folder, const QString& base, const QByteArray& bytes, qint64 maximumBytes);
    // The sentence an alert adds about the copy: where it is, or why there is none.
    static QString told(const Expected<QString>& copy);
};
