// Saving of the project document: the save action, the one write entry and the hand-over to the package writer.
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/ApplicationTermination.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "playlist/PlaylistPictureWrites.h"
#include "project/ProjectPackageWriter.h"
#include "project/TimelineFiles.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineRunTexts.h"
#include "timeline/TimelineSnapshotCache.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace {

QString cleanAbsolute(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool samePath(const QString& first, const QString& second)
{
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? cleanAbsolute(path) : resolved;
    };
    return canonical(first) == canonical(second);
}

void tellUnlessShown(const Error& error)
{
    if (!error.wasShown())
        Functions::runModalAlert(
            error.localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::critical);
}

} // namespace

void ProjectDocument::saveDocument()
{
    saveDocument({});
}

void ProjectDocument::saveDocument(SaveCompletion completion)
{
    const auto finish = [&](const std::optional<Error>& error) {
        if (completion)
            completion(error);
    };
    if (!shouldSave()) {
        finish(std::nullopt);
        return;
    }
    if (fileUrl().isEmpty()) {
        // The caller asks for a place and saves there with saveAs.
        finish(Error(localized("The project “%@” could not be saved because it has no location yet.",
            "error when saving a project that was never given a place", displayName())));
        return;
    }
    saveTo(fileUrl(), fileType(), SaveOperation::save,
        [document = QPointer<ProjectDocument>(this), completion = std::move(completion)](
            const std::optional<Error>& error) {
            if (error) {
                // The writer has told the analyst already; anything else failing says so here, once.
                tellUnlessShown(*error);
            } else {
                // The file rides along: observers compare it without reaching into the sender.
                NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::documentDidSave),
                    document.data(),
                    { { QString::fromLatin1(ProjectDocument::didSaveFileKey),
                        document ? document->fileUrl() : QString() } });
            }
            if (completion)
                completion(error);
        });
}

void ProjectDocument::saveDocumentAsked(SaveCompletion completion)
{
    m_toldWriteFailure.clear();
    // A read-only project says so at every save asked for, also while its timeline is still read, when a save has
    // nothing to write.
    tellReadOnlyRefusalAgain();
    if (std::optional<Error> refusal = readOnlyRefusal(cleanAbsolute(fileUrl()), SaveOperation::save)) {
        tellUnlessShown(*refusal);
        if (completion)
            completion(refusal);
        return;
    }
    saveDocument(std::move(completion));
}

void ProjectDocument::saveTo(
    const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion)
{
    const auto finish = [&](const std::optional<Error>& error) {
        if (completion)
            completion(error);
    };
    // A copy asked for while the first timeline is still being read is written once it has loaded: the analyst
    // named a place, and nothing written there would look like a save. A damaged timeline closes the project.
    if (m_firstTimelineLoading && (operation == SaveOperation::saveAs || operation == SaveOperation::saveTo)) {
        struct Waiting {
            QMetaObject::Connection loaded, closed;
            SaveCompletion completion;
        };
        auto waiting = std::make_shared<Waiting>();
        waiting->completion = std::move(completion);
        const auto end = [waiting] {
            disconnect(waiting->loaded);
            disconnect(waiting->closed);
            return std::exchange(waiting->completion, nullptr);
        };
        waiting->loaded = connect(this, &ProjectDocument::timelineLoadFinished, this,
            [this, end, path, typeName, operation](bool loaded) {
                SaveCompletion done = end();
                if (loaded)
                    saveTo(path, typeName, operation, std::move(done));
                else if (done)
                    done(Error(localized("The project “%@” could not be saved because its timeline could not be read.",
                        "error when a copy was asked for while a damaged timeline was read", displayName())));
            });
        // Told on the next turn: the close that ends the wait is still under way.
        waiting->closed = connect(this, &Document::closed, this, [this, end] {
            if (SaveCompletion done = end())
                runOnMain([done, error = Error(localized("The project “%@” could not be saved because it was closed "
                                                         "before its timeline was read.",
                                  "error when a copy was asked for while the timeline was read", displayName()))] {
                    done(error);
                });
        });
        return;
    }
    // Saves that must not write report success: nothing is wrong, there is just nothing to write now.
    if (!shouldSave() || typeName != QLatin1String(ProjectDocument::typeName) || m_timeline->isImporting()) {
        finish(std::nullopt);
        return;
    }
    // The analyst is being asked whether to keep the edits: the answer decides, not the timer.
    if (operation == SaveOperation::autosaveInPlace && m_closeQuestionOpen) {
        finish(std::nullopt);
        return;
    }
    const QString destination = cleanAbsolute(path);
    if (std::optional<Error> refusal = readOnlyRefusal(destination, operation)) {
        finish(operation == SaveOperation::autosaveInPlace ? std::nullopt : refusal);
        return;
    }
    if (destination.isEmpty()) {
        finish(Error(localized("The project “%@” could not be saved because it has no location yet.",
            "error when saving a project that was never given a place", displayName())));
        return;
    }
    // Pictures of playlist items still being written belong to this save.
    if (!PlaylistPictureWrites::shared().waitForPending(destination))
        logInternal(
            QStringLiteral("ProjectDocument"), QStringLiteral("Saving while playlist pictures are still written"));
    // The snapshot is taken on the next turn of the main loop, after the change marks that edits made so far have
    // queued: what it holds and the state it marks saved are then the same.
    m_pendingSnapshots.push_back([this, destination, typeName, operation, completion = std::move(completion)] {
        takeSnapshotAndWrite(destination, typeName, operation, completion);
    });
    runOnMain([document = QPointer<ProjectDocument>(this)] {
        if (document)
            document->takePendingSnapshot();
    });
}

void ProjectDocument::takePendingSnapshot()
{
    if (m_pendingSnapshots.empty())
        return;
    auto snapshot = std::move(m_pendingSnapshots.front());
    m_pendingSnapshots.pop_front();
    snapshot();
}

void ProjectDocument::takeSnapshotAndWrite(
    const QString& destination, const QString& typeName, SaveOperation operation, const SaveCompletion& completion)
{
    if (!shouldSave() || typeName != QLatin1String(ProjectDocument::typeName) || m_timeline->isImporting()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    const QString source = fileUrl().isEmpty() ? m_readFromUrl : fileUrl();
    const bool inPlace = (operation == SaveOperation::save || operation == SaveOperation::autosaveInPlace)
        && !source.isEmpty() && samePath(destination, source);

    storeSettings();
    // This snapshot holds every settings change made so far.
    m_settingsSaveTimer->stop();
    ProjectPackageWriter::Contents contents;
    contents.settings = settings();
    const QString timelinePath
        = m_currentTimeline ? TimelineFiles::timelineFilePath(destination, *m_currentTimeline) : QString();
    contents.timelineFileName = timelinePath.isEmpty()
        ? QString::fromLatin1(defaultTimelineName) + QString::fromLatin1(timelineExtension)
        : QFileInfo(timelinePath).fileName();
    if (!m_snapshotCache)
        m_snapshotCache = std::make_unique<TimelineSnapshotCache>();
    auto snapshot = std::make_shared<TimelineJsonSnapshot>(m_snapshotCache->take(*m_timeline));
    contents.generation = contents.settings.value(QStringLiteral("fileVersion")).toLongLong();
    snapshot->fileRecord.insert(QStringLiteral("fileVersion"), contents.generation);
    // The playlists changed since the last save go with this one (a copy made elsewhere takes them along, and they
    // stay due for the package itself).
    if (!m_playlistGenerations)
        m_playlistGenerations = std::make_shared<ProjectPlaylistGenerations>();
    contents.playlistGenerations = m_playlistGenerations;
    contents.playlists.assign(m_unsavedPlaylists.begin(), m_unsavedPlaylists.end());
    if (operation != SaveOperation::saveTo)
        m_unsavedPlaylists.clear();
    if (!m_timelineTexts)
        m_timelineTexts = std::make_shared<TimelineRunTexts>();
    contents.encodeTimeline = [snapshot, texts = m_timelineTexts] { return texts->encode(*snapshot); };
    const quint64 token = changeCountToken();

    m_writeQueue->async([document = QPointer<ProjectDocument>(this), contents = std::move(contents), source,
                            destination, inPlace, operation, token, completion] {
        const std::optional<Error> written = inPlace ? ProjectPackageWriter::writeInPlace(destination, contents)
                                                     : ProjectPackageWriter::writeCopy(source, destination, contents);
        runOnMain([document, error = written, source, destination, operation, token, completion]() mutable {
            if (document) {
                if (error) {
                    // One alert per failed save at most: its callers hear that it was told.
                    document->reportFailedWrite(*error);
                    error->markShown();
                } else if (operation != SaveOperation::saveTo) {
                    document->m_toldWriteFailure.clear();
                    if (operation == SaveOperation::saveAs || document->fileUrl().isEmpty()) {
                        document->setFileUrl(destination);
                        document->lockNewPackage();
                        // The videos were carried along: they now play from the new package.
                        if (!source.isEmpty() && !samePath(source, destination))
                            document->angles()->relocateVideos(destination);
                    }
                    document->updateChangeCountWithToken(token);
                    if (operation != SaveOperation::autosaveInPlace)
                        emit document->didSave(destination);
                }
            }
            if (completion)
                completion(error);
        });
    });
}

bool ProjectDocument::hasChangesForSessionEnd() const
{
    return shouldSave() && !m_isClosing && !fileUrl().isEmpty() && !isReadOnly()
        && (isDocumentEdited() || hasUnautosavedChanges() || m_settingsSaveTimer->isActive());
}

void ProjectDocument::saveForSessionEnd(SaveCompletion completion)
{
    if (!hasChangesForSessionEnd()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // Not the autosave: that one waits while the analyst is asked whether to keep the edits.
    saveTo(fileUrl(), fileType(), SaveOperation::save, std::move(completion));
}

void ProjectDocument::reportFailedWrite(const Error& error)
{
    const QString text = error.localizedDescription();
    // Nobody answers an alert while the session ends: the log keeps it.
    if (ApplicationTermination::isSessionEnding()) {
        logInternal(QStringLiteral("ProjectDocument"), QStringLiteral("A save failed as the session ends: ") + text);
        return;
    }
    if (text == m_toldWriteFailure)
        return;
    m_toldWriteFailure = text;
    Functions::runModalAlert(
        error.localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::warning);
}

void ProjectDocument::waitForPendingWrites()
{
    while (!m_pendingSnapshots.empty())
        takePendingSnapshot();
    if (m_writeQueue)
        m_writeQueue->sync([] {});
}

void ProjectDocument::duplicate(DocumentController::DuplicateCompletion completion)
{
    saveDocument();
    if (fileUrl().isEmpty()) {
        completion(Error(DocumentFailure(DocumentError::FileDoesNotExists)));
        return;
    }
    while (!m_pendingSnapshots.empty())
        takePendingSnapshot();
    // The copy is taken from the package once the save above is on disk: after the writes queued so far, waited
    // for off the main thread.
    m_writeQueue->async([path = fileUrl(), name = displayName(), completion = std::move(completion)] {
        runOnMain([path, name, completion] {
            DocumentController::shared().duplicateDocumentInBackground(path, name, completion);
        });
    });
}

Expected<QByteArray, DocumentFailure> ProjectDocument::dataOfType(const QString& typeName) const
{
    if (typeName != QLatin1String(ProjectDocument::typeName))
        return DocumentFailure(DocumentError::CanNotCreateFile);
    return TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*m_timeline, false, false));
}
