#include "services/TrashFiles.h"

#include "services/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace {

std::atomic<bool> trashRefusedForTesting { false };

} // namespace

bool moveToTrash(const QString& path, QString* trashedPath)
{
    if (trashRefusedForTesting)
        return false;
    // Without the data folder (a new account's home has none), Qt makes its trash folders "files" and "info" in
    // the current directory: the file would land there, beside the user's own, and never in the Trash.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(path, trashedPath);
}

void refuseTrashForTesting(bool refuse)
{
    trashRefusedForTesting = refuse;
}

bool moveToTrashInside(const QString& path, const QString& folder, const QString& category, QString* trashedPath)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalPath.isEmpty())
        return false; // already gone
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'))) {
        logInternal(category, QStringLiteral("File outside its folder left in place: ") + canonicalPath);
        return false;
    }
    if (!moveToTrash(canonicalPath, trashedPath)) {
        logInternal(category, QStringLiteral("Could not move the file to the Trash; it stays: ") + canonicalPath);
        return false;
    }
    return true;
}
