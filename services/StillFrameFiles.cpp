/*
 * Walks the still frames of every angle and sends their local files to the trash one by one. The
 * folder and each file are resolved to canonical paths before they are compared, so links and ".."
 * cannot make an outside file look inside.
 */
#include "services/StillFrameFiles.h"

#include "services/Logging.h"
#include "services/TrashFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isInside(const QString& canonicalPath, const QString& canonicalFolder)
{
    // The added slash keeps "/p/stillFrames2/a" out of "/p/stillFrames". A folder that does not
    // exist resolves to an empty path, which would otherwise match every absolute path.
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

void trashStillFrame(const QUrl& url, const QString& canonicalFolder)
{
    if (url.isEmpty() || !url.isLocalFile())
        return;
    // Empty when the file does not exist, as for a frame listed under two angles once its file has
    // been moved.
    const QString canonicalPath = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonicalPath.isEmpty())
        return; // already gone
    if (!isInside(canonicalPath, canonicalFolder)) {
        logInternal(QStringLiteral("Still frame file outside its folder left in place: ") + canonicalPath,
            QStringLiteral("removeStillFrameFiles"));
        return;
    }
    // Without the data folder, Qt would make its trash folders in the current directory.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!moveToTrash(canonicalPath))
        logInternal(QStringLiteral("Could not move still frame file to the Trash: ") + canonicalPath,
            QStringLiteral("removeStillFrameFiles"));
}

} // namespace

void removeStillFrameFiles(const StillFramesInAngle& stillFramesInAngle, const QString& stillFramesFolder)
{
    const QString canonicalFolder = QFileInfo(stillFramesFolder).canonicalFilePath();
    for (const auto& [angle, stillFrames] : stillFramesInAngle) {
        for (const auto& stillFrame : stillFrames) {
            if (stillFrame)
                trashStillFrame(stillFrame->url, canonicalFolder);
        }
    }
}
