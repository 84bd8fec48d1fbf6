/*
 * Keeps an item's pictures and still frames as files in the playlist's package, under images,
 * titleSlides and stillFrames. Item images and still frames are named by UUID, title slide
 * pictures by a digest of their content, so an existing digest file needs no rewriting. The write
 * and store methods work on the item's own package, while the copy methods take the package
 * folders as arguments and descend through headers. Pictures go through a shared writer that may
 * still have them queued, so code that reads, moves or tests files has to take pending writes into
 * account.
 */
#include "playlist/PlaylistHighlight.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistPictureWrites.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/TrashFiles.h"
#include "services/VariantExtensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// Writing and looking up files must both use this form, since upper and lower case are different
// names on some file systems.
QString uuidFileText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The folder `name` inside `parent`, made when missing (with the folders above it only when `withParents`).
bool ensureFolder(const QString& parent, const QString& name, bool withParents)
{
    const QString path = QDir(parent).filePath(name);
    if (QFileInfo(path).isDir())
        return true;
    // mkdir makes a single level and fails when `parent` is missing; mkpath makes the whole chain.
    return withParents ? QDir().mkpath(path) : QDir(parent).mkdir(name);
}

// The digest that names a picture of the layout's style, when it is one that may name a file.
std::optional<QString> styleDigest(const std::shared_ptr<PlaylistTitleSlideLayout>& layout, bool logo)
{
    if (!layout)
        return std::nullopt;
    const auto& style = *layout->config();
    auto digest = logo ? PlaylistTitleSlideStyle::logoMD5(style) : PlaylistTitleSlideStyle::backgroundImageMD5(style);
    if (!digest || !isPictureDigest(*digest))
        return std::nullopt;
    return digest;
}

// Copies a digest-named picture; one already in the target stays as it is.
std::optional<QImage> copyDigestPicture(const QString& sourceFolder, const QString& targetFolder, const QString& digest)
{
    // The second argument is the package around the folder: for "A/titleSlides" it is the absolute
    // path of "A".
    const auto read = PackageFiles::readPicture(
        QDir(sourceFolder).filePath(digest + ".png"), QFileInfo(sourceFolder).absolutePath());
    if (!read)
        return std::nullopt;
    const QImage& picture = *read;
    const QString target = QDir(targetFolder).filePath(digest + ".png");
    // The same digest stands for the same content, so there is nothing to replace. The picture is
    // returned either way, for the caller to keep in memory.
    if (!QFileInfo::exists(target))
        PlaylistPictureWrites::shared().writePNG(picture, target, QFileInfo(targetFolder).absolutePath());
    return picture;
}

// A missing file is fine and does nothing. A failed move is only logged, and the file stays where
// it is.
void moveToTrashOrKeep(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    if (!moveToTrash(path))
        logInternal(QStringLiteral("PlaylistHighlight"), QStringLiteral("Could not move to the Trash: ") + path);
}
} // namespace

// A project's package wins over a stand-alone one. The result is empty without a playlist or while
// neither document has a file, and the store methods then do nothing.
QString PlaylistHighlight::packageFolder() const
{
    auto list = playlist();
    if (!list)
        return {};
    if (auto* project = list->document(); project && !project->fileUrl().isEmpty())
        return project->fileUrl();
    if (auto* standalone = list->playlistDocument(); standalone && !standalone->fileUrl().isEmpty())
        return standalone->fileUrl();
    return {};
}

// Brings the file in line with `image`: writes it when there is a picture, moves it to the Trash
// when there is none.
void PlaylistHighlight::writeImageFile() const
{
    if (!imageUUID)
        return;
    QString folder;
    QString package;
    auto list = playlist();
    if (auto* project = list ? list->document() : nullptr; project && !project->fileUrl().isEmpty()) {
        package = project->fileUrl();
        // Several playlists can share a project, so each has its own subfolder: images/<playlist
        // file name>/<UUID>.png. A stand-alone package holds one playlist and uses
        // images/<UUID>.png.
        folder = QDir(package).filePath("images/" + QFileInfo(list->filename).fileName());
    } else if (auto* standalone = playlistDocument(); standalone && !standalone->fileUrl().isEmpty()) {
        package = standalone->fileUrl();
        folder = QDir(package).filePath("images");
    } else {
        return;
    }
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(uuidFileText(*imageUUID) + ".png");
    if (image) {
        PlaylistPictureWrites::shared().writePNG(*image, file, package);
        return;
    }
    // A write still queued for the file would bring it back after the move.
    PlaylistPictureWrites::shared().waitForPending(folder);
    moveToTrashOrKeep(file);
}

// Writes from the picture in memory rather than copying a file, so an item whose image isn't
// loaded is passed over.
void PlaylistHighlight::copyImagesFolder(const QString& package) const
{
    if (type == PlaylistHighlightItemType::Header) {
        for (const auto& child : m_children)
            child->copyImagesFolder(package);
        return;
    }
    if (type != PlaylistHighlightItemType::Image || !imageUUID || !image)
        return;
    // Makes only the images folder itself; the package must already exist.
    if (!ensureFolder(package, "images", false))
        return;
    PlaylistPictureWrites::shared().writePNG(
        *image, QDir(package).filePath("images/" + uuidFileText(*imageUUID) + ".png"), package);
}

void PlaylistHighlight::copyTitleSlideImages(const QString& source, const QString& target)
{
    if (type == PlaylistHighlightItemType::Header) {
        for (const auto& child : m_children)
            child->copyTitleSlideImages(source, target);
        return;
    }
    if (type != PlaylistHighlightItemType::TitleSlide)
        return;
    const QString sourceFolder = QDir(source).filePath("titleSlides");
    const QString targetFolder = QDir(target).filePath("titleSlides");
    ensureFolder(target, "titleSlides", false);
    if (!titleSlideLayout || !titleSlideData)
        return;
    // The pictures are read back from disk below, so writes still queued for the source must land
    // first.
    PlaylistPictureWrites::shared().waitForPending(sourceFolder);
    // False stands for the background picture, true for the logo.
    for (const bool logo : { false, true }) {
        if (const auto digest = styleDigest(titleSlideLayout, logo))
            copyDigestPicture(sourceFolder, targetFolder, *digest);
    }
    auto& data = *titleSlideData;
    // A picture held only in memory has no digest yet, and without one there is no file name to
    // look for.
    if (!data.importImageMD5 && data.image)
        data.importImageMD5 = pictureDigest(*data.image);
    if (!data.importImageMD5 || !isPictureDigest(*data.importImageMD5))
        return;
    // The picture read from the source replaces the one in memory; when it can't be read, the one
    // in memory stays.
    if (auto picture = copyDigestPicture(sourceFolder, targetFolder, *data.importImageMD5))
        data.image = std::move(picture);
}

void PlaylistHighlight::storeTitleSlideImage() const
{
    const QString package = packageFolder();
    if (package.isEmpty() || !titleSlideData || !titleSlideData->image)
        return;
    // Naming by content lets slides with the same picture share one file.
    const auto digest = pictureDigest(*titleSlideData->image);
    if (!digest)
        return;
    const QString file = QDir(package).filePath("titleSlides/" + *digest + ".png");
    // A queued write has no file yet, so the existence test alone would queue the same picture
    // again.
    if (QFileInfo::exists(file) || PlaylistPictureWrites::shared().isPending(file))
        return;
    ensureFolder(package, "titleSlides", true);
    PlaylistPictureWrites::shared().writePNG(*titleSlideData->image, file, package);
}

// Stores the style's background and logo, then the slide's own picture. A style picture that has
// no usable digest or can't be obtained is skipped without holding up the others.
void PlaylistHighlight::storeTitleSlideFiles() const
{
    const QString package = packageFolder();
    if (package.isEmpty())
        return;
    if (titleSlideLayout) {
        // The style's pictures lie beside the playlist under the digests its stored form names.
        const auto& style = *titleSlideLayout->config();
        for (const bool logo : { false, true }) {
            const auto digest = styleDigest(titleSlideLayout, logo);
            if (!digest)
                continue;
            const QString file = QDir(package).filePath("titleSlides/" + *digest + ".png");
            if (QFileInfo::exists(file) || PlaylistPictureWrites::shared().isPending(file))
                continue;
            const auto picture = logo ? PlaylistTitleSlideStyle::logoPicture(style)
                                      : PlaylistTitleSlideStyle::backgroundPicture(style);
            if (!picture)
                continue;
            ensureFolder(package, "titleSlides", true);
            PlaylistPictureWrites::shared().writePNG(*picture, file, package);
        }
    }
    storeTitleSlideImage();
}

// Gives this item its own still frame files in the target package, under new UUIDs, and points its
// frames at them.
void PlaylistHighlight::copyStillFrames(const QString& source, const QString& target)
{
    if (type == PlaylistHighlightItemType::Header) {
        for (const auto& child : m_children)
            child->copyStillFrames(source, target);
        return;
    }
    if (m_stillFramesInAngle.empty())
        return;
    const QString sourceFolder = QDir(source).filePath("stillFrames");
    const QString targetFolder = QDir(target).filePath("stillFrames");
    ensureFolder(target, "stillFrames", false);
    // New frame objects: the old ones may still be shared with the item or highlight this one was copied from.
    for (auto& [layout, frames] : m_stillFramesInAngle) {
        for (auto& frame : frames) {
            auto copy = std::make_shared<StillFrameTimeRange>(*frame);
            if (!frame->uuid) {
                // Without a UUID there is no file to copy, so the copy gets no address either.
                copy->uuid.reset();
                copy->url = QUrl();
            } else if (const QString from = QDir(sourceFolder).filePath(uuidFileText(*frame->uuid));
                       QFileInfo::exists(from)) {
                // A new name keeps the copied frame apart from the original, even when source and
                // target are the same package.
                const QUuid fresh = QUuid::createUuid();
                const QString to = QDir(targetFolder).filePath(uuidFileText(fresh));
                if (PackageFiles::copyFile(from, source, to)) {
                    // Set only once the copy has succeeded; after a failure both fields are
                    // cleared, so the frame doesn't name a file that was not written.
                    copy->uuid = fresh;
                    copy->url = QUrl::fromLocalFile(to);
                } else {
                    copy->uuid.reset();
                    copy->url = QUrl();
                }
            }
            // `frame` is a reference into the map, so this swaps the pointer held by this item and
            // leaves the old object untouched for others that share it.
            frame = copy;
        }
    }
}
