/*
 * Sorts what a package holds on disk into a layout, with the parsed settings or the reason they
 * failed, for `ProjectDocument::readPackage` to act on. `read` stops at the first state that
 * settles the layout. `readForExternalUse` builds on its result and adds the angles and the
 * current timeline's contents, but only when the settings are a map.
 */
#include "project/ProjectPackageFiles.h"

#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/PackageFiles.h"

#include <QFileInfo>

ProjectPackageFiles ProjectPackageFiles::read(const QString& package)
{
    ProjectPackageFiles files;
    // A path that does not exist ends here too, with the default `notADirectory`.
    if (!QFileInfo(package).isDir())
        return files;
    const QString settings = package + QLatin1Char('/') + QString::fromLatin1(ProjectDocument::settingsFileName);
    if (PackageFiles::isAbsent(settings)) {
        files.layout = Layout::noSettingsFile;
        return files;
    }
    files.timelineFiles = TimelineFiles::listTimelineFiles(package);
    // A link out of the package, a folder or a FIFO in its place is refused by name, never opened.
    auto bytes = PackageFiles::read(settings, package, PropertyList::maximumDataSize);
    // The file can vanish between the check above and this read; that counts as no settings file,
    // not as a refusal.
    if (!bytes && bytes.error().kind == PackageFiles::Failure::Kind::missing) {
        files.layout = Layout::noSettingsFile;
        return files;
    }
    if (bytes && bytes->isEmpty()) {
        files.layout = Layout::emptySettingsFile;
        return files;
    }
    // `read` says only that there was something to read: a refused or damaged file also has this
    // layout, with its error in `settings`, so callers check both.
    files.layout = Layout::read;
    // Either failure names the project, and the file once.
    const QString name = QFileInfo(package).fileName();
    if (!bytes) {
        files.settings = Expected<QVariant>(Error(localized("“%@” could not be opened: %@",
            "error when a file of a document is refused", name, bytes.error().message)));
        return files;
    }
    auto parsed = PropertyList::read(*bytes);
    files.settings = parsed ? Expected<QVariant>(std::move(*parsed))
                            : Expected<QVariant>(damagedFileFailure(DocumentError::ProjectCorrupt, name,
                                  QString::fromLatin1(ProjectDocument::settingsFileName), parsed.error().reason));
    return files;
}

ProjectPackageFiles ProjectPackageFiles::readForExternalUse(const QString& package)
{
    ProjectPackageFiles files = read(package);
    // Only settings the reading goes on with reach its angles (`ProjectDocument::readPackage`).
    if (files.layout != Layout::read || !files.settings || !*files.settings
        || (*files.settings)->typeId() != QMetaType::QVariantMap)
        return files;
    const QVariantMap settings = (*files.settings)->toMap();
    files.angles = StoredProjectAngles::read(settings, ProjectAngles::videosFolder(Document::fileUrlFor(package)),
        [](const QString&) { return true; }, AngleVideo::Checks::skip);
    // Sorted as `readPackage` sorts its own list, so both choose the same timeline; on a different
    // name it would read the file again.
    QStringList timelines = files.timelineFiles;
    TimelineFiles::sortNames(timelines);
    if (const auto current = currentTimelineName(timelines, settings)) {
        files.currentTimeline = *current;
        // A failed read is kept as well, and `readPackage` reports it without a second try.
        files.currentTimelineContents = std::make_shared<const Expected<TimelineJsonContents>>(
            TimelineFiles::readContents(package, *current));
    }
    return files;
}

std::optional<QString> ProjectPackageFiles::currentTimelineName(
    const QStringList& sortedTimelines, const QVariantMap& settings)
{
    const QVariant lastLoaded = settings.value(QStringLiteral("lastLoadedTimeline"));
    // With timelines "A" and "B", a stored "B" gives "B"; a stored "C", or a value that is no
    // string, gives "A".
    if (lastLoaded.typeId() == QMetaType::QString && sortedTimelines.contains(lastLoaded.toString()))
        return lastLoaded.toString();
    if (sortedTimelines.isEmpty())
        return std::nullopt;
    return sortedTimelines.front();
}
