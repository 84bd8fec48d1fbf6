// Duplicating a document: a scheme's untitled copy, or a package copied whole to a place the analyst chooses.

#include "app/QorlDocumentController.h"

#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/PackageLock.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightschemeDocument.h"
#include "services/Logging.h"
#include "services/TrashFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>

namespace {

// Copies a file, or a folder depth first, and stops at the first failure. What was copied up to
// then stays at `target`, so the caller removes it: duplicateDocumentTo does this with
// discardPartial.
bool copyRecursively(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (!info.isDir())
        return QFile::copy(source, target);
    if (!QDir().mkpath(target))
        return false;
    const QDir folder(source);
    // QDir leaves out hidden entries unless asked, and a copy without the dot files would not be
    // the whole package. "." and ".." must stay out, or the recursion would climb into the parent
    // folder.
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are copied as what they point to only inside the package; others are left out.
        if (entry.isSymLink()) {
            // Empty for a link whose target is gone; such a link is skipped and does not fail the
            // copy. The slash in the comparison keeps a sibling from passing as inside: "/a/Game2"
            // starts with "/a/Game" but not with "/a/Game/".
            const QString resolved = entry.canonicalFilePath();
            if (resolved.isEmpty() || !resolved.startsWith(info.canonicalFilePath() + QLatin1Char('/')))
                continue;
        }
        if (!copyRecursively(entry.filePath(), target + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return true;
}

} // namespace

// With /link pointing to /data, "/link/New" becomes "/data/New" even before New exists. The result
// is empty when the folder itself is missing. A dangling link counts as not existing, so it keeps
// its own name here and the check before the Trash step has to look for links too.
QString QorlDocumentController::canonicalTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

Expected<std::shared_ptr<Document>> QorlDocumentController::duplicateDocument(const QString& sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString extension = source.suffix();
    if (extension.compare(QLatin1String(HighlightschemeDocument::fileExtension), Qt::CaseInsensitive) == 0) {
        if (auto refusal = refusalToDisplay(QString::fromLatin1(HighlightschemeDocument::typeName), sourcePath))
            return *refusal;
        // A scheme's copy is untitled until it is saved.
        auto copy = makeDocumentWithContentsOfUrl(sourcePath, QString::fromLatin1(HighlightschemeDocument::typeName));
        if (!copy)
            return copy;
        (*copy)->setFileUrl(QString());
        // The path is cleared before the document joins the controller's list, so the copy is
        // never listed under the source's path.
        addDocument(*copy);
        (*copy)->makeWindowControllers();
        (*copy)->showWindows();
        return copy;
    }
    QFileDialog dialog(
        QApplication::activeWindow(), localized("Choose the location to save the new file.", "document controller"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    dialog.setNameFilter(QStringLiteral("*.") + extension);
    dialog.setDirectory(source.absolutePath());
    // completeBaseName cuts only the last suffix, so "Final.2.ext" is proposed as "Final.2
    // copy.ext".
    dialog.selectFile(source.completeBaseName() + QStringLiteral(" copy.") + extension);
    // A dismissed dialog comes back as the Cancelled error, which lets a caller tell it from a
    // copy that failed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Error(DocumentFailure(DocumentError::Cancelled));
    return duplicateDocumentTo(sourcePath, dialog.selectedFiles().constFirst());
}

// Works in a fixed order: compare the places, ask the package lock, copy to a hidden name, move
// the old target away, rename, then open. A return before the Trash step leaves the target as it
// was.
Expected<std::shared_ptr<Document>> QorlDocumentController::duplicateDocumentTo(
    const QString& sourcePath, const QString& targetPath)
{
    // Both paths are made canonical before they are compared; otherwise a link or a ".." could
    // make the source look like a different place and let it be replaced by its own copy.
    const QString source = QFileInfo(sourcePath).canonicalFilePath();
    const QString target = canonicalTarget(targetPath);
    if (source.isEmpty())
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    if (target.isEmpty())
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    if (target == source)
        return Error(DocumentFailure(DocumentError::UnableToSaveBecauseFileExists));
    // A copy inside the package it copies would never end, and replacing a folder holding the source loses it.
    if (target.startsWith(source + QLatin1Char('/')) || source.startsWith(target + QLatin1Char('/')))
        return Error(DocumentFailure(DocumentError::UnableToSaveBecauseFileExists));
    // Asked before the copy starts, so a refusal leaves no partial copy to clean up.
    if (std::optional<Error> refusal = PackageLock::refusalToReplace(target))
        return *refusal;

    // Copy beside the target first, so that nothing there is touched before the copy is complete.
    const QFileInfo targetInfo(target);
    // The same folder as the target, so the rename below stays on one file system. For "/a/Game
    // copy.ext" the name is "/a/.Game copy.ext-" and a fresh UUID, which keeps it hidden and apart
    // from the leftovers of another run.
    const QString partial = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto discardPartial = [&partial] {
        QFileInfo(partial).isDir() ? void(QDir(partial).removeRecursively()) : void(QFile::remove(partial));
    };
    if (!copyRecursively(source, partial)) {
        discardPartial();
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    }
    // exists() follows links and is false for a dangling one, which would still occupy the name;
    // isSymLink() catches that case.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        if (!moveToTrash(target)) {
            logInternal(QStringLiteral("Could not move ") + target + QStringLiteral(" to the Trash; it stays"),
                QStringLiteral("duplicateDocument(withContentsOf:copying:displayName:)"));
            discardPartial();
            return Error(DocumentFailure(DocumentError::UnableToSaveBecauseFileExists));
        }
    }
    // QDir::rename does not replace an existing file, so the name has to be free by now. The
    // finished copy appears under the target name in one step, never half filled.
    if (!QDir().rename(partial, target)) {
        discardPartial();
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    }

    const QString extension = targetInfo.suffix();
    QString typeName;
    if (extension.compare(QLatin1String(ProjectDocument::packageExtension), Qt::CaseInsensitive) == 0)
        typeName = QString::fromLatin1(ProjectDocument::typeName);
    if (typeName.isEmpty())
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));

    // Read at once: the caller gets the copy's document, not one still reading.
    std::shared_ptr<Document> opened = documentForUrl(target);
    // A document already open for this path is used as it is; only a newly made one is added to
    // the list and noted as recent.
    if (!opened) {
        auto made = makeDocumentWithContentsOfUrl(target, typeName);
        if (!made)
            return made.error();
        opened = *made;
        addDocument(opened);
        noteNewRecentDocumentUrl(opened->fileUrl());
    }
    if (!qobject_cast<ProjectDocument*>(opened.get()))
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    opened->makeWindowControllers();
    opened->showWindows();
    return opened;
}
