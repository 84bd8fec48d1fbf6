/*
 * Brings a video file into a project by moving or copying it, as the user's preference says. The
 * work runs on the thread pool and its outcome returns to the main thread, where an empty optional
 * means success. A move that cannot be done by renaming falls back to the copy, and the copy takes
 * its final name only when complete.
 */
#include "export/VideoFileImport.h"

#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/TrashFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

std::optional<DocumentFailure> copyInto(const QString& source, const QString& destination)
{
    const QString partial = destination + QStringLiteral(".partial");
    // QFile::copy does not overwrite, so a partial file left by an earlier attempt would make this
    // one fail.
    QFile::remove(partial);
    QFile input(source);
    if (!input.copy(partial)) {
        QFile::remove(partial);
        return DocumentFailure(DocumentError::GenericError,
            localized("The video could not be copied into the project: %@", "copy or move video", input.errorString()));
    }
    QFile copied(partial);
    // QFile::rename refuses an existing destination, so a video already there is kept and the
    // partial copy is removed.
    if (!copied.rename(destination)) {
        QFile::remove(partial);
        return DocumentFailure(DocumentError::GenericError,
            localized(
                "The video could not be copied into the project: %@", "copy or move video", copied.errorString()));
    }
    return std::nullopt;
}

std::optional<DocumentFailure> moveInto(const QString& source, const QString& destination)
{
    QFile file(source);
    if (file.rename(destination))
        return std::nullopt;
    // Another file system: copy, then the original goes to the trash, never deleted outright.
    if (auto error = copyInto(source, destination))
        return error;
    // If both paths lead to the same file, trashing the source would take the project's video with
    // it. A failed trashing is only logged, since the copy is already in place.
    if (QFileInfo(source).canonicalFilePath() != QFileInfo(destination).canonicalFilePath()
        && !moveToTrash(source))
        logInternal(QStringLiteral("VideoFileImport"),
            QStringLiteral("The original of a moved video stays in place: ") + source);
    return std::nullopt;
}

} // namespace

bool VideoFileImport::movesIntoProject()
{
    // Moving is the default when nothing is stored; any other stored text means copying.
    return Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo),
               QStringLiteral("Move video to project"))
        == QLatin1String("Move video to project");
}

QString VideoFileImport::progressMessage()
{
    return movesIntoProject()
        ? localized("Moving video file to the project. Please wait...", "waiting for move of file")
        : localized("Copying video file to the project. This may take some time. Please wait...",
              "waiting for copy of file");
}

void VideoFileImport::moveOrCopyVideoIntoProject(
    const QString& source, const QString& destination, std::function<void(std::optional<DocumentFailure>)> completion)
{
    // Read before the work is queued, so a preference changed in the meantime does not affect this
    // file.
    const bool move = movesIntoProject();
    startOnThreadPool([source, destination, move, completion = std::move(completion)] {
        // "<package>/videos/<file>": a videos folder that leads out of the package takes nothing.
        const bool inside
            = resolvesInside(QFileInfo(destination).absolutePath(), PackageFiles::packageOfEntry(destination));
        // The folder is checked before either route touches the disk.
        auto error = std::make_shared<std::optional<DocumentFailure>>(!inside
                ? DocumentFailure(DocumentError::GenericError,
                    localized("The video could not be copied into the project: %@", "copy or move video",
                        localized("its folder is a link out of the package.", "reason a video was not copied")))
                : move ? moveInto(source, destination)
                       : copyInto(source, destination));
        // Without an application object the result is dropped and the completion is not called.
        if (!QCoreApplication::instance())
            return;
        runOnMain([error, completion] {
            if (completion)
                completion(*error);
        });
    });
}
