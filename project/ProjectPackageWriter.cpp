#include "project/ProjectPackageWriter.h"

#include "platform/AtomicFile.h"
#include "platform/CanonicalPath.h"
#include "platform/FileModes.h"
#include "platform/Localized.h"
#include "platform/PackageLock.h"
#include "platform/PropertyList.h"
#include "platform/SiblingTemporary.h"
#include "platform/TemporaryHooks.h"
#include "playlist/Playlist.h"
#include "project/FileCopy.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/TrashFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString settingsFileName = QStringLiteral("project.plist");

Error writeFailure(const QString& path, const QString& reason)
{
    return Error(localized("The file “%@” could not be written: %@", "error writing a file of a project package",
        QFileInfo(path).fileName(), reason));
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::optional<Error> makeFolder(const QString& path)
{
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return std::nullopt;
    return Error(localized("The folder “%@” could not be created.", "error creating a folder of a project package",
        QFileInfo(path).fileName()));
}

std::optional<Error> makePackageFolders(const QString& packagePath)
{
    if (auto error = makeFolder(packagePath))
        return error;
    for (const QString& folder : ProjectPackageWriter::packageFolders())
        if (auto error = makeFolder(packagePath + '/' + folder))
            return error;
    return std::nullopt;
}

// Files, folders and symbolic links of `source` reproduced under `target`; links are copied as links so that a
// package never gains files from outside it, and a link out of `package` is left behind.
std::optional<Error> copyTree(const QString& source, const QString& target, const QString& package)
{
    if (auto error = makeFolder(target))
        return error;
    QDirIterator entries(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString destination = target + '/' + entry.fileName();
        if (entry.isSymLink() && !resolvesInside(entry.filePath(), package)) {
            logInternal(QStringLiteral("ProjectPackageWriter"),
                QStringLiteral("Left out %1: it is a link out of the package").arg(entry.filePath()));
        } else if (entry.isSymLink()) {
            // Relative to its own folder, so that in the copy it names the copy's file, not the source package's.
            const QString relative
                = QDir(canonicalPath(entry.absolutePath())).relativeFilePath(canonicalPath(entry.filePath()));
            if (!QFile::link(relative, destination))
                return writeFailure(destination, localized("the link could not be copied.", "reason of a copy error"));
        } else if (entry.isDir()) {
            if (auto error = copyTree(entry.filePath(), destination, package))
                return error;
        } else if (int failure = 0; !copyFileExclusively(entry.filePath(), destination, &failure)) {
            return writeFailure(destination, QString::fromLocal8Bit(std::strerror(failure)));
        }
    }
    return std::nullopt;
}

// `path` as it is now, under `kept`: a hard link where the file system has them, else a copy; replaced whole.
std::optional<Error> keepPlaylistCopy(const QString& path, const QString& kept)
{
    const QString building = kept + QStringLiteral(".new");
    QFile::remove(building);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(building);
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(path, building))
        return writeFailure(kept, systemReason());
    if (::rename(to.constData(), QFile::encodeName(kept).constData()) != 0) {
        const Error error = writeFailure(kept, systemReason());
        QFile::remove(building);
        return error;
    }
    return std::nullopt;
}

std::optional<Error> writePlaylists(const QString& packagePath, const ProjectPackageWriter::Contents& contents)
{
    if (contents.playlists.empty() || !contents.playlistGenerations)
        return std::nullopt;
    auto& generations = *contents.playlistGenerations;
    const QString folder = packagePath + QStringLiteral("/playlists");
    if (!resolvesInside(folder, packagePath))
        return writeFailure(folder,
            localized("it is a link out of the package.", "reason a file of a project package was not written"));
    for (const auto& [name, record] : contents.playlists) {
        const QString path = folder + '/' + name;
        // The kept copy is the file as a committed save left it: while the file holds a save not yet committed (one
        // whose timeline failed), the copy from before stays. A link is no such file.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()
            && generations.written.value(name, 0) <= generations.committed) {
            if (auto error = keepPlaylistCopy(path, Playlist::keptCopyPath(path)))
                return error;
        }
        QJsonObject stamped = record;
        stamped.insert(QLatin1String(Playlist::generationKey), contents.generation);
        if (auto error = PackageFiles::write(path, packagePath, QJsonDocument(stamped).toJson(QJsonDocument::Compact)))
            return error;
        generations.written.insert(name, contents.generation);
    }
    return std::nullopt;
}

std::optional<Error> writeContents(const QString& packagePath, const ProjectPackageWriter::Contents& contents)
{
    // Encode both before touching the disk, so that an encoding failure changes nothing.
    auto settingsData = PropertyList::toData(contents.settings, PropertyList::Format::Xml);
    if (!settingsData)
        return settingsData.error();
    const QByteArray timelineData = contents.encodeTimeline ? contents.encodeTimeline() : QByteArray();
    if (timelineData.isEmpty())
        return writeFailure(contents.timelineFileName,
            localized("the timeline could not be encoded.", "reason a timeline file could not be written"));
    if (auto error = writePlaylists(packagePath, contents))
        return error;
    // The timeline first and the settings last: both carry the save's generation, so a save cut short between
    // the two leaves a timeline one generation ahead, which the reader takes as the package's generation.
    if (auto error = PackageFiles::write(packagePath + '/' + contents.timelineFileName, packagePath, timelineData))
        return error;
    if (contents.playlistGenerations)
        contents.playlistGenerations->committed = std::max(contents.playlistGenerations->committed, contents.generation);
    return PackageFiles::write(packagePath + '/' + settingsFileName, packagePath, *settingsData);
}

QString hiddenSibling(const QString& path, const QString& purpose)
{
    const QFileInfo info(path);
    return info.absolutePath() + "/." + info.fileName() + '.' + purpose + '-'
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

} // namespace

const QStringList& ProjectPackageWriter::packageFolders()
{
    static const QStringList folders { QStringLiteral("videos"), QStringLiteral("images"),
        QStringLiteral("titleSlides"), QStringLiteral("stillFrames"), QStringLiteral("playlists") };
    return folders;
}

bool ProjectPackageWriter::syncFolder(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

std::optional<Error> ProjectPackageWriter::writeInPlace(const QString& packagePath, const Contents& contents)
{
    const QFileInfo package(packagePath);
    if (package.exists() && !package.isDir())
        return Error(localized("The project “%@” could not be saved because a file of that name is in the way.",
            "error when a plain file stands where a project package goes", package.fileName()));
    const bool created = !package.exists();
    if (auto error = makePackageFolders(packagePath))
        return error;
    if (created)
        syncFolder(package.absolutePath());
    return writeContents(packagePath, contents);
}

std::optional<Error> ProjectPackageWriter::writeCopy(
    const QString& sourcePackage, const QString& targetPath, const Contents& contents)
{
    const QString target = QDir::cleanPath(QFileInfo(targetPath).absoluteFilePath());
    if (!sourcePackage.isEmpty()) {
        const QString source = canonicalPath(sourcePackage);
        const QString wanted = canonicalPath(target);
        if (wanted == source)
            return Error(localized("The project can not be saved as “%@” because that is the project itself.",
                "error when a project is saved as a copy onto its own package", QFileInfo(target).fileName()));
        if (wanted.startsWith(source + '/'))
            return Error(localized("The project can not be saved as “%@” inside its own folder “%@”.",
                "error when a project is saved as a copy into its own package", QFileInfo(target).fileName(),
                QFileInfo(source).fileName()));
    }
    // A package another Quorlane (or another window here) has open is not put away under it.
    if (std::optional<Error> refusal = PackageLock::refusalToReplace(target))
        return refusal;
    // Built in a folder this save made itself, under a save's temporary name nobody can guess, so that the part a
    // killed save left is taken away by the next save here, and a link planted beside the target is never built
    // through. Private while it is built: nobody else can put anything into it.
    // A folder the target names that is not there yet is made, as the package's own folders are.
    if (auto error = makeFolder(QFileInfo(target).absolutePath()))
        return error;
    AtomicFile::removeStale(QFileInfo(target).absolutePath(), AtomicFile::Purpose::save);
    QString reason;
    const auto building = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder, &reason);
    if (!building)
        return writeFailure(target, reason);
    // What goes is only what this save made.
    const auto abandon = [&](Error error) {
        building->remove();
        return std::optional<Error>(std::move(error));
    };
    TemporaryHooks::reach(TemporaryHooks::Point::made, building->path());
    // Everything goes in through the folder's descriptor: its name may be renamed away and a link put there.
    const QString inside = building->descriptorPath();
    if (!sourcePackage.isEmpty() && QFileInfo(sourcePackage).isDir()) {
        if (auto error = copyTree(sourcePackage, inside, sourcePackage))
            return abandon(*error);
    }
    if (auto error = makePackageFolders(inside))
        return abandon(*error);
    TemporaryHooks::reach(TemporaryHooks::Point::firstContents, building->path());
    if (auto error = writeContents(inside, contents))
        return abandon(*error);
    building->setPermissions(0777 & ~FileModes::currentUmask());

    // The new package is complete: only now does it take the target's place, a place nothing took meanwhile.
    const QFileInfo existing(target);
    QString replaced;
    if (existing.exists() || existing.isSymLink()) {
        replaced = hiddenSibling(target, QStringLiteral("replaced"));
        if (const int failure = AtomicFile::renameWithoutReplacing(target, replaced); failure != 0)
            return abandon(writeFailure(target, QString::fromLocal8Bit(std::strerror(failure))));
    }
    if (auto failed = building->commit(target, false, false)) {
        const Error error = writeFailure(target, *failed);
        if (!replaced.isEmpty())
            AtomicFile::renameWithoutReplacing(replaced, target);
        return abandon(error);
    }
    syncFolder(QFileInfo(target).absolutePath());
    if (!replaced.isEmpty() && !moveToTrash(replaced))
        logInternal(QStringLiteral("ProjectPackageWriter"),
            QStringLiteral("The replaced item could not be moved to the Trash; it stays at %1").arg(replaced));
    return std::nullopt;
}
