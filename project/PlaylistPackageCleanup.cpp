// The clean-up of a stand-alone playlist package at its close: media that no item refers to leave "videos" and
// "images", to the Trash when the user removed their items, else into the folder's "deleted".
#include "project/PlaylistDocument.h"

#include "platform/CanonicalPath.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/PlaylistDocumentState.h"
#include "services/Logging.h"
#include "services/TrashFiles.h"
#include "video/Angles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString cleanupClassName = QStringLiteral("PlaylistDocument");
const QString cleanupListingPlace = QStringLiteral("cleanup()");
const QString cleanupRemovalPlace = QStringLiteral("cleanup(highlights:foundVideoFiles:foundImageFiles:)");

// The optional error goes into the log parts after the message; plain progress notes leave it out.
void cleanupLog(const QString& message, const QString& place, const std::optional<QString>& error = std::nullopt)
{
    logInternalParts({ cleanupClassName, message, error }, place);
}

// The plain files directly in `folder`; none when it cannot be listed.
std::optional<QStringList> filesIn(const QString& folder)
{
    // An empty folder gives an empty list, while a missing or unreadable one gives nullopt. The
    // caller relies on the difference: an empty list is a valid finding, nullopt ends the
    // clean-up.
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    // Hidden and system entries are listed too, so a file such as ".a.mp4" is also compared with
    // the names in use. Subfolders are not listed, which keeps the subfolder for deleted files
    // from being taken for an unused file.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the order of `found` and compares names exactly, case included: found "a.mp4", "b.mp4"
// with used "b.mp4" leaves "a.mp4".
QStringList without(const QStringList& found, const QStringList& used)
{
    const QSet<QString> keep(used.begin(), used.end());
    QStringList result;
    for (const QString& name : found) {
        if (!keep.contains(name))
            result << name;
    }
    return result;
}

} // namespace

// Collects the highlights and the file names of both folders, then hands them to the overload
// below, which does the removing. If either folder cannot be listed, that overload is not called
// and both folders stay as they are.
void PlaylistDocument::cleanup()
{
    const QString package = Document::fileUrl();
    if (!m_playlist || package.isEmpty())
        return;
    const ItemList highlights = m_playlist->highlights();
    cleanupLog(QStringLiteral("Starting cleanup..."), cleanupListingPlace);
    const QDir folder(package);
    const auto videos = filesIn(folder.filePath(QString::fromLatin1(videosFolderName)));
    if (!videos) {
        cleanupLog(QStringLiteral("Issue reading from video folder"), cleanupListingPlace,
            QStringLiteral("the folder cannot be listed"));
        return;
    }
    const auto images = filesIn(folder.filePath(QString::fromLatin1(imagesFolderName)));
    if (!images) {
        cleanupLog(QStringLiteral("Issue reading from video folder"), cleanupListingPlace,
            QStringLiteral("the folder cannot be listed"));
        return;
    }
    cleanup(highlights, *videos, *images);
}

// Derives the names in use from the items, subtracts them from the found names and moves or
// removes the rest. The checks that can stop the run all come before the first file is touched, so
// a stopped run changes nothing on disk.
void PlaylistDocument::cleanup(
    const ItemList& highlights, const QStringList& foundVideoFiles, const QStringList& foundImageFiles)
{
    const auto stop = [](const QString& message) {
        cleanupLog(message + QStringLiteral(", better safe than sorry! Don't remove anything at this time"),
            cleanupRemovalPlace);
    };
    // Without highlights no name would count as used, and both folders would be emptied.
    if (highlights.empty()) {
        stop(QStringLiteral("No highlights"));
        return;
    }
    if (m_playlist && !m_playlist->shouldCleanup) {
        stop(QStringLiteral("Should cleanup is false"));
        return;
    }

    ItemList items;
    flattenPlaylistItems(highlights, false, items);
    // Whatever is in use must be known completely, or nothing goes.
    QStringList usedVideos;
    QStringList usedImages;
    bool anyClip = false;
    bool videosKnown = true;
    bool imagesKnown = true;
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Highlight) {
            anyClip = true;
            // One clip without a known video stops the whole run later on, because its file could
            // not be told from an unused one.
            const QStringList urls = item->standaloneAngles ? item->standaloneAngles->videoURLs() : QStringList();
            if (urls.isEmpty())
                videosKnown = false;
            // The found names carry no folder, so only the last component is compared:
            // "/x/videos/a.mp4" counts as "a.mp4".
            for (const QString& url : urls)
                usedVideos << QFileInfo(url).fileName();
        } else if (item->type == PlaylistHighlightItemType::Image) {
            if (!item->imageUUID)
                imagesKnown = false;
            else
                usedImages << playlistPackageFileNames({ item });
        }
    }
    // A playlist of images alone stops here as well: with no clip the list of used videos is empty
    // and each found video would look unused.
    if (!anyClip || !videosKnown) {
        stop(QStringLiteral("foundVideoFiles is nil"));
        return;
    }
    if (!imagesKnown) {
        stop(QStringLiteral("foundImageFiles is nil"));
        return;
    }
    const QString package = Document::fileUrl();
    if (package.isEmpty())
        return;

    const QStringList unusedVideos = without(foundVideoFiles, usedVideos);
    const QStringList unusedImages = without(foundImageFiles, usedImages);
    if (unusedVideos.isEmpty() && unusedImages.isEmpty())
        return;

    const QDir root(package);
    // Held until the method returns, so confirmedDeletedFiles is read under the lock for the
    // videos and the images alike.
    std::lock_guard lock(m_shared->deletedFilesLock);
    // Deals with one unused file. A failure is logged and does not end the loops below, so the
    // remaining files still get their turn.
    const auto handle = [&](const QString& folderName, const QString& name, const QString& kind) {
        // A name is one component: nothing outside the package folder is touched.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
            || name == QLatin1String("."))
            return;
        const QString folder = root.filePath(folderName);
        const QString path = QDir(folder).filePath(name);
        // A folder that leads out of the package is not the package's: nothing in it is moved or removed.
        if (!resolvesInside(folder, package))
            return;
        // The bare name decides the route. A confirmed name leaves the package; any other is only
        // moved into the subfolder, from where it can still be taken back.
        if (m_shared->confirmedDeletedFiles.contains(name)) {
            if (!moveToTrashInside(path, folder, cleanupClassName)) {
                cleanupLog(QStringLiteral("Issue moving %1 to trash").arg(kind), cleanupRemovalPlace,
                    QStringLiteral("the Trash refused it"));
                // When the Trash fails, the file is deleted for good instead, so a confirmed file
                // stays only if this fails too.
                QFile file(path);
                if (!file.remove())
                    cleanupLog(QStringLiteral("Issue removing %1 from disk").arg(kind), cleanupRemovalPlace,
                        file.errorString());
            }
            return;
        }
        const QString deleted = QDir(folder).filePath(QString::fromLatin1(deletedFolderName));
        const QString target = QDir(deleted).filePath(name);
        QFile file(path);
        // mkpath also succeeds when the folder is already there. A target that exists is not
        // overwritten: the file then stays where it was. The separate link test is needed because
        // exists() follows links and reports a dangling one as absent.
        if (!QDir().mkpath(deleted)) {
            cleanupLog(QStringLiteral("Issue moving %1 to deleted folder").arg(kind), cleanupRemovalPlace,
                QStringLiteral("the folder \"deleted\" cannot be made"));
        } else if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            cleanupLog(QStringLiteral("Issue moving %1 to deleted folder").arg(kind), cleanupRemovalPlace,
                QStringLiteral("\"%1\" is already in the folder \"deleted\"").arg(name));
        } else if (!file.rename(target)) {
            cleanupLog(
                QStringLiteral("Issue moving %1 to deleted folder").arg(kind), cleanupRemovalPlace, file.errorString());
        }
    };
    for (const QString& name : unusedVideos) {
        handle(QString::fromLatin1(videosFolderName), name, QStringLiteral("video"));
        // The side file shares the video's name up to the last dot: "a.b.mp4" belongs to
        // "a.b.fieldColor". Removing a file that does not exist merely returns false, so no test
        // comes first.
        if (!name.contains(QLatin1Char('/'))
            && resolvesInside(root.filePath(QString::fromLatin1(fieldColorsFolderName)), package))
            QFile::remove(root.filePath(QString::fromLatin1(fieldColorsFolderName) + QLatin1Char('/')
                + QFileInfo(name).completeBaseName() + QStringLiteral(".fieldColor")));
    }
    for (const QString& name : unusedImages)
        handle(QString::fromLatin1(imagesFolderName), name, QStringLiteral("image"));
}
