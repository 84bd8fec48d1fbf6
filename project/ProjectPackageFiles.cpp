#include "project/ProjectPackageFiles.h"

#include "platform/PropertyList.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"

#include <QFileInfo>

ProjectPackageFiles ProjectPackageFiles::read(const QString& package)
{
    ProjectPackageFiles files;
    if (!QFileInfo(package).isDir())
        return files;
    const QFileInfo settings(package + QLatin1Char('/') + QString::fromLatin1(ProjectDocument::settingsFileName));
    if (!settings.isFile()) {
        files.layout = Layout::noSettingsFile;
        return files;
    }
    files.timelineFiles = TimelineFiles::listTimelineFiles(package);
    if (settings.size() == 0) {
        files.layout = Layout::emptySettingsFile;
        return files;
    }
    files.layout = Layout::read;
    files.settings = PropertyList::readFile(settings.filePath());
    return files;
}
