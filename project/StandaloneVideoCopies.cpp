/*
 * Copies the video files used by a playlist's highlights into the videos folder of a playlist
 * package, then points the items at the copies. The copying walks the item tree and records every
 * finished copy in the moved list as a pair of source path and new path. The items keep their old
 * paths until adopt looks them up in that list, so adopt has to come after the copying. When a
 * step fails, the list still names the copies already made, and those files stay in the folder.
 */
#include "project/StandaloneVideoCopies.h"

#include "export/ExportTemporaryFile.h"
#include "media/MediaAsset.h"
#include "platform/AlertStyle.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/PlaylistDocument.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace {

void videoCopiesAlert(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

} // namespace

// The path returned is the one to use: the name is picked to be unique in the folder, so it can
// differ from the source's. The target name is only taken by the commit, after all bytes are
// written.
std::optional<QString> StandaloneVideoCopies::copyFile(const QString& source, const QString& folder, FolderFlush flush)
{
    const QString target = Functions::uniqueFileURL(folder, QFileInfo(source).fileName(), 99);
    if (target.isEmpty())
        return std::nullopt;
    // Copied into a file this process made, never into a name that could be a link put there.
    const auto temporary = ExportTemporaryFile::create(target);
    if (!temporary)
        return std::nullopt;
    QFile from(source);
    QFile into;
    // The descriptor belongs to the temporary file, so closing the QFile must leave it open for
    // the steps that follow.
    bool copied = from.open(QIODevice::ReadOnly)
        && into.open(temporary->descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    while (copied && !from.atEnd()) {
        const QByteArray bytes = from.read(1024 * 1024);
        // An empty read before the end means a read error; without this test the loop would never
        // finish. An empty source skips the loop and gives an empty copy. A 2.5 MB file takes
        // three passes.
        copied = !bytes.isEmpty() && into.write(bytes) == bytes.size();
    }
    // Flushed before the close so that a failed write of buffered bytes still counts as a failed
    // copy.
    copied = copied && into.flush();
    into.close();
    // The copy keeps the permissions of its source, as a copied file does.
    struct stat status {};
    // The mask keeps only the read, write and execute bits: a mode of 0104755 becomes 0755. If the
    // mode can't be read, the copy still goes ahead.
    if (copied && ::fstat(from.handle(), &status) == 0)
        temporary->setPermissions(status.st_mode & 0777);
    // A true result from commit means failure.
    if (!copied || ExportTemporaryFile::commit(*temporary, target, flush == FolderFlush::now)) {
        ExportTemporaryFile::discard(*temporary);
        return std::nullopt;
    }
    return target;
}

// Stops at the first problem, so one alert at most is shown; a header passes on its children's
// result without a second one.
bool StandaloneVideoCopies::videosPresent(const ItemList& items)
{
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Header && !videosPresent(item->children()))
            return false;
        if (item->type != PlaylistHighlightItemType::Highlight)
            continue;
        if (!item->standaloneAngles) {
            videoCopiesAlert(localized("The angles for highlight %@ are not found in the standalone playlist.",
                "missing video angles during copy", item->name()));
            return false;
        }
        // A video the source record names but its package lacks (the reader keeps only names inside "videos").
        QStringList missing;
        for (const QVariant& video : item->standaloneAngles->missingVideos)
            missing << video.toMap().value(QStringLiteral("filename")).toString();
        for (const auto& video : item->standaloneAngles->allVideos()) {
            if (video && !video->fakeVideo && !QFileInfo(video->url).isFile())
                missing << video->url;
        }
        if (!missing.isEmpty()) {
            videoCopiesAlert(localized("There is a video file missing for highlight %@ with the name %@. Please make "
                                       "sure the file exists and try again.",
                "missing video for a highlight. args = highlight name, video name", item->name(),
                QFileInfo(missing.front()).fileName()));
            return false;
        }
    }
    return true;
}

// Everything is checked before the first byte is copied, so a missing video found by the check
// leaves the package untouched.
bool StandaloneVideoCopies::copyItemVideos(const ItemList& items, const QString& package, Moves& moved,
    const std::atomic<bool>& proceed, const std::function<void()>& advanced)
{
    if (!videosPresent(items))
        return false;
    const bool copied = copyEachItemsVideos(items, package, moved, proceed, advanced);
    // Runs after a failure or a stop too, since the copies listed by then remain in the folder.
    if (!moved.empty())
        AtomicFile::flushFolder(QDir(package).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName)));
    return copied;
}

bool StandaloneVideoCopies::copyEachItemsVideos(const ItemList& items, const QString& package, Moves& moved,
    const std::atomic<bool>& proceed, const std::function<void()>& advanced)
{
    for (const auto& item : items) {
        // Looked at between items only: a highlight whose copying has begun is finished first.
        if (!proceed)
            return false;
        if (item->type == PlaylistHighlightItemType::Highlight
            && !copyHighlightVideos(*item, package, moved, FolderFlush::byCaller))
            return false;
        // Called once per item, headers included and before their children: a header with two
        // highlights makes three calls.
        if (advanced)
            advanced();
        if (item->type == PlaylistHighlightItemType::Header
            && !copyEachItemsVideos(item->children(), package, moved, proceed, advanced))
            return false;
    }
    return true;
}

// Fails without an alert if the highlight has no angles or no real video, or if the folder can't
// be made.
bool StandaloneVideoCopies::copyHighlightVideos(
    const PlaylistHighlight& item, const QString& package, Moves& moved, FolderFlush flush)
{
    if (!item.standaloneAngles || package.isEmpty())
        return false;
    QStringList sources;
    for (const auto& video : item.standaloneAngles->allVideos()) {
        // Angles sharing one file get a single copy, but only within this highlight.
        if (video && !video->fakeVideo && !sources.contains(video->url))
            sources << video->url;
    }
    if (sources.isEmpty())
        return false;
    const QString folder = QDir(package).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& source : sources) {
        // The folder is flushed once after the loop instead of once per file.
        const auto copied = copyFile(source, folder, FolderFlush::byCaller);
        if (!copied) {
            videoCopiesAlert(localized("Error copying the original part %@ to the standalone playlist. Make sure you "
                                       "have write access to the file.",
                "error during copy for a file. arg = file name", QFileInfo(source).fileName()));
            return false;
        }
        moved.emplace_back(source, *copied);
    }
    if (flush == FolderFlush::now)
        AtomicFile::flushFolder(folder);
    return true;
}

void StandaloneVideoCopies::adopt(const std::shared_ptr<PlaylistHighlight>& item, const Moves& moved,
    PlaylistDocument& document, const std::shared_ptr<Playlist>& playlist)
{
    if (!item)
        return;
    ItemList within;
    flattenPlaylistItems({ item }, false, within);
    for (const auto& each : within) {
        each->setPlaylistDocument(&document);
        each->setPlaylist(playlist);
        if (each->type == PlaylistHighlightItemType::Image)
            each->copyImagesFolder(document.fileUrl());
        if (!each->standaloneAngles)
            continue;
        for (const auto& video : each->standaloneAngles->allVideos()) {
            // Matches on the exact path string, and the first pair for a path wins. A video
            // without a pair keeps its path and asset.
            const auto found = std::find_if(
                moved.begin(), moved.end(), [&](const auto& pair) { return pair.first == video->url; });
            if (found == moved.end())
                continue;
            // The copy is the same bytes: what the probe of the source found holds for it.
            video->url = found->second;
            if (video->asset)
                video->asset = video->asset->relocated(found->second);
        }
        each->standaloneAngles->delegate = document.anglesDelegate();
        // Comes after the paths and assets have changed, so that no composition made with the old
        // ones is kept.
        each->standaloneAngles->dropCompositions();
    }
}
