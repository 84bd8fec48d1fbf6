/*
 * Picks a distinct file path for each angle of a round, checking both the folder and the paths
 * already picked. It only chooses names and creates no file.
 */
#include "capture/RecordingFileNames.h"

#include "media/RecordingContainer.h"
#include "services/Functions.h"

#include <QDir>
#include <QFileInfo>

QStringList RecordingFileNames::paths(const QString& folder, int angles, qint64 secondsSinceEpoch)
{
    if (folder.isEmpty())
        return {};
    const RecordingContainer& container = RecordingContainer::standard();
    const QString base = QStringLiteral("capture-") + QString::number(secondsSinceEpoch);
    QStringList taken;
    for (int angle = 0; angle < angles; ++angle) {
        QString path = Functions::uniqueFileURL(folder, container.fileName(base), 99);
        // While no file exists yet, a second angle can be offered the first one's path: with
        // "capture-1000" taken by the round, it tries "capture-1000-1", then "-2", until one is
        // free in both places.
        for (int number = 1; !path.isEmpty() && taken.contains(path) && number <= 99; ++number) {
            const QString numbered
                = QDir(folder).filePath(container.fileName(base + QLatin1Char('-') + QString::number(number)));
            if (!QFileInfo::exists(numbered) && !taken.contains(numbered))
                path = numbered;
        }
        // Longer than "-99": the folder's random name for a name taken in every form.
        if (path.isEmpty() || taken.contains(path) || QFileInfo(path).completeBaseName().size() > base.size() + 3)
            return {};
        taken.append(path);
    }
    return taken;
}
