#include "project/ProjectPackageFiles.h"

#include "platform/PropertyList.h"
#include "project/ProjectAngles.h"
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

ProjectPackageFiles ProjectPackageFiles::readForExternalUse(const QString& package)
{
    ProjectPackageFiles files = read(package);
    // Only settings the reading goes on with reach its angles (`ProjectDocument::readPackage`).
    if (files.layout != Layout::read || !files.settings || !*files.settings
        || (*files.settings)->typeId() != QMetaType::QVariantMap)
        return files;
    files.angles = StoredProjectAngles::read((*files.settings)->toMap(),
        ProjectAngles::videosFolder(Document::fileUrlFor(package)), [](const QString&) { return true; },
        AngleVideo::Checks::skip);
    return files;
}
