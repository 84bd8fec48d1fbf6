#include "export/ExportTemporaryFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileModes.h"
#include "platform/TerminationCleanup.h"
#include "services/Logging.h"

std::unique_ptr<SiblingTemporary> ExportTemporaryFile::create(const QString& target, QString* error)
{
    auto made = SiblingTemporary::create(target, AtomicFile::Purpose::exportFile, SiblingTemporary::Kind::file, error);
    // An export stopped by a signal (a logout, `kill`) leaves no part behind.
    if (made)
        TerminationCleanup::add(made->path());
    return made;
}

std::optional<QString> ExportTemporaryFile::commit(SiblingTemporary& temporary, const QString& target, bool flushFolder)
{
    TerminationCleanup::remove(temporary.path());
    // Private while it is written; the finished movie is for whoever the folder is shared with, as the file it
    // replaces was.
    temporary.setPermissions(FileModes::replacing(target));
    // rename(2) replaces an existing target atomically: a reader sees the old file or the new one, never a part.
    auto failed = temporary.commit(target, true, flushFolder);
    if (failed)
        temporary.remove();
    return failed;
}

void ExportTemporaryFile::discard(SiblingTemporary& temporary)
{
    TerminationCleanup::remove(temporary.path());
    temporary.remove();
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
