#include "export/ExportTemporaryFile.h"

#include "platform/AtomicFile.h"
#include "platform/TerminationCleanup.h"
#include "services/Logging.h"

QString ExportTemporaryFile::pathFor(const QString& target)
{
    const QString path = AtomicFile::temporaryPathFor(target, AtomicFile::Purpose::exportFile);
    // An export stopped by a signal (a logout, `kill`) leaves no part behind.
    TerminationCleanup::add(path);
    return path;
}

std::optional<QString> ExportTemporaryFile::commit(const QString& temporary, const QString& target)
{
    TerminationCleanup::remove(temporary);
    // rename(2) replaces an existing target atomically: a reader sees the old file or the new one, never a part.
    return AtomicFile::commit(temporary, target);
}

bool ExportTemporaryFile::isTemporaryName(const QString& fileName)
{
    return AtomicFile::isTemporaryName(fileName, AtomicFile::Purpose::exportFile);
}

int ExportTemporaryFile::removeStale(const QString& folder)
{
    const int removed = AtomicFile::removeStale(folder, AtomicFile::Purpose::exportFile);
    if (removed > 0)
        logInternal(QStringLiteral("VideoExporter"),
            QStringLiteral("Removed %1 unfinished export(s) in %2").arg(removed).arg(folder));
    return removed;
}
