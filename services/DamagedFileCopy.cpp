/*
 * Stores a damaged file's bytes under the first numbered name that is free, or reuses an occupied
 * one that already holds the same bytes. Both outcomes return the bare file name, which told()
 * puts into the alert's sentence; a failure returns the reason instead.
 */
#include "services/DamagedFileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/PackageWrites.h"
#include "services/PackageFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Far more copies than any folder gathers: the search for a free name ends.
constexpr int maximumCopies = 100;

} // namespace

Expected<QString> DamagedFileCopy::keep(
    const QString& folder, const QString& base, const QByteArray& bytes, qint64 maximumBytes)
{
    if (!PackageWrites::mayWrite(folder))
        return Error(localized("the document is open read-only", "why a damaged file was not copied"));
    const QString name = base + QLatin1String(suffix);
    for (int number = 1; number <= maximumCopies; ++number) {
        const QString fileName = number == 1 ? name : name + QLatin1Char(' ') + QString::number(number);
        const QString path = QDir(folder).filePath(fileName);
        const QFileInfo existing(path);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too:
        // such a name counts as taken.
        if (existing.exists() || existing.isSymLink()) {
            const auto kept = PackageFiles::read(path, folder, maximumBytes);
            if (kept && *kept == bytes)
                return fileName;
            // A copy that differs or cannot be read is left alone and the next number tried. The
            // search ends at the first gap, so an equal copy beyond it goes unnoticed.
            continue;
        }
        if (const auto failure = AtomicFile::write(path, bytes, folder))
            return Error(*failure);
        return fileName;
    }
    return Error(localized(
        "%@ copies are kept already", "why a damaged file was not copied", QString::number(maximumCopies)));
}

QString DamagedFileCopy::told(const Expected<QString>& copy)
{
    if (copy)
        return localized("The file as it was is kept beside it as “%@”.", "where the copy of a damaged file is kept", *copy);
    return localized("No copy of the file as it was could be kept: %@.", "a damaged file could not be copied",
        copy.error().localizedDescription());
}
