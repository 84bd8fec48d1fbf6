// The package of a stand-alone playlist: reading it (off the main thread, then handing the record to the
// playlist's loader) and writing it (on the document's write queue).
#include "project/PlaylistDocument.h"

#include "platform/AtomicFile.h"
#include "platform/Dispatch.h"
#include "platform/FileModes.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/PackageLock.h"
#include "platform/PackageMoveWatcher.h"
#include "platform/PropertyList.h"
#include "platform/SerialQueue.h"
#include "platform/SiblingTemporary.h"
#include "platform/TemporaryHooks.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistPackageSettings.h"
#include "project/PlaylistDocumentState.h"
#include "project/ProjectPackageWriter.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/TrashFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

namespace {

Error packageError(DocumentError code)
{
    return Error(DocumentFailure(code));
}

} // namespace

// Static and without access to the document, so that it can run on a pool thread. The settings are
// read before the record, so when both are damaged the settings file is the one named in the
// error.
Expected<PlaylistDocument::ReadResult> PlaylistDocument::readPackageFiles(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return packageError(DocumentError::FileIsNotADirectory);
    const QDir package(path);
    if (!package.isReadable())
        return packageError(DocumentError::PlaylistFileNotFound);
    // A file that is there but refused (a link out, a folder, a FIFO) says so, naming it; a missing one is the
    // package's own error.
    const auto refusal = [](const PackageFiles::Failure& failure) {
        return failure.kind == PackageFiles::Failure::Kind::missing ? packageError(DocumentError::PlaylistFileNotFound)
                                                                    : Error(failure.message);
    };

    // A damaged file says which playlist, which file and what is wrong with it.
    const auto damaged = [&](const char* file, const QString& reason) {
        return Error(damagedFileFailure(
            DocumentError::PlaylistFileNotFound, QFileInfo(path).fileName(), QString::fromLatin1(file), reason));
    };

    ReadResult result;
    const QString settingsPath = package.filePath(QString::fromLatin1(PlaylistPackageSettings::fileName));
    // A package may lack its settings: the read goes on with an empty map and no stored layouts. A
    // settings file that is there but cannot be read or parsed ends the whole read, where carrying
    // on would let the next save replace it with nearly empty settings.
    if (!PackageFiles::isAbsent(settingsPath)) {
        const auto bytes = PackageFiles::read(settingsPath, path, PlaylistPackageSettings::maximumFileSize);
        if (!bytes)
            return refusal(bytes.error());
        auto settings = PlaylistPackageSettings::fromData(*bytes);
        if (!settings)
            return damaged(PlaylistPackageSettings::fileName, settings.error().reason);
        result.settings = std::move(settings->settings);
        result.storedAngleLayouts = std::move(settings->storedAngleLayouts);
    }

    const QString recordPath = package.filePath(QString::fromLatin1(recordFileName));
    const auto read = PackageFiles::read(recordPath, path, Playlist::maximumFileSize);
    if (!read)
        return refusal(read.error());
    const QByteArray& bytes = *read;
    // Asked before parsing, so that an empty file is reported as empty and not as a JSON error at
    // some byte.
    if (bytes.isEmpty())
        return damaged(recordFileName, localized("it is empty", "why a file of a document is damaged"));
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return damaged(recordFileName, localized("it is not valid JSON: %@ at byte %@", "why a file of a document is damaged",
            parseError.errorString(), QString::number(parseError.offset)));
    // Well-formed JSON can still be no record: a file holding `[]` parses and is refused here.
    if (!parsed.isObject())
        return damaged(recordFileName, localized("it holds no playlist", "why a file of a document is damaged"));
    result.record = parsed.object();
    result.recordFile = { recordPath, bytes };
    return result;
}

std::optional<Error> PlaylistDocument::readFromUrl(const QString& path, const QString& type)
{
    setFileUrl(path);
    // The qualified call takes the location the base class now holds, not this class's override,
    // which answers with the package path being set here.
    setPackagePath(Document::fileUrl());
    // Off before anything can fail: saveTo then ends at once with success and writes nothing, so a
    // half-read document cannot overwrite its package.
    setShouldSave(false);
    if (type != QLatin1String(typeName) || Document::fileUrl().isEmpty()) {
        close();
        return packageError(DocumentError::UnknownFileType);
    }
    // A loader that refuses the record at once ends the read here; items that load later end it unheard.
    std::optional<Error> refused;
    bool ended = false;
    // Refers to two locals of this call, so it must not outlive it; the reset below sees to that
    // when it was not called before installPackage returned.
    m_readCompletion = [&refused, &ended](const std::optional<Error>& error) {
        refused = error;
        ended = true;
    };
    std::optional<Error> error = installPackage(Document::fileUrl(), type, readPackageFiles(Document::fileUrl()));
    if (!ended)
        m_readCompletion = nullptr;
    if (error)
        close();
    // An error from the files or the type comes first; otherwise the loader's own refusal, if it
    // came in time. Nothing returned means that no failure is known yet, since items may still be
    // loading.
    return error ? error : refused;
}

void PlaylistDocument::readFromUrlInBackground(const QString& path, const QString& type, ReadCompletion completion)
{
    setFileUrl(path);
    setPackagePath(Document::fileUrl());
    setShouldSave(false);
    // Stored before the type is checked, because failRead takes it from the member. For a wrong
    // type the completion therefore runs before this method returns.
    m_readCompletion = std::move(completion);
    if (type != QLatin1String(typeName) || Document::fileUrl().isEmpty()) {
        failRead(packageError(DocumentError::UnknownFileType));
        return;
    }
    const QString package = Document::fileUrl();
    QPointer<PlaylistDocument> self(this);
    startOnThreadPool([self, package, type] {
        // Shared, so that the main-thread callback can move the parsed package out: captures held
        // by value are const inside a lambda, but what the pointer refers to is not.
        auto read = std::make_shared<Expected<ReadResult>>(readPackageFiles(package));
        runOnMain([self, package, type, read] {
            // The guarded pointer is looked at only here, on the main thread. A document that
            // closed during the read takes over nothing of the package.
            if (!self || self->isClosing())
                return;
            // No error here does not end the read: the items may still load, and didFinishLoading
            // follows.
            if (auto error = self->installPackage(package, type, std::move(*read)))
                self->failRead(*error);
        });
    });
}

void PlaylistDocument::failRead(const Error& error)
{
    setShouldSave(false);
    // Taken out of the member first, so that it is already empty while close runs, and called
    // last, when the document has closed.
    auto completion = std::exchange(m_readCompletion, nullptr);
    close();
    if (completion)
        completion(error);
}

std::optional<Error> PlaylistDocument::installPackage(
    const QString& path, const QString& type, Expected<ReadResult> read)
{
    Q_UNUSED(type)
    if (!read)
        return read.error();
    {
        // Writes on the queue read and replace the settings under the same lock.
        std::lock_guard lock(m_shared->settingsLock);
        m_shared->settings = std::move(read->settings);
    }
    m_storedAngleLayouts = std::move(read->storedAngleLayouts);

    // Reading builds the starting point: no undo steps, until the items are in.
    UndoManager* undo = undoManager();
    if (undo->isUndoRegistrationEnabled())
        undo->removeAllActions();
    // Not switched on again in this method, so steps taken by a loader that goes on in the
    // background are not recorded either.
    undo->disableUndoRegistration();

    setPlaylist(Playlist::initWithPlaylistDocument(path, QStringLiteral("playlist"), this));
    // Set before restoreReports, which needs both the settings read and a window.
    m_settingsRead = true;
    // A window made while the package was read gets its reports now.
    restoreReports();
    // False for a missing name and for one that is no string, such as `"name": 5`. Set before the
    // load starts, because the loader may report its end before the call below returns.
    m_recordHadName = read->record.value(QLatin1String("name")).isString();
    QPointer<PlaylistDocument> self(this);
    Playlist::loadForPlaylistDocument(
        read->record, m_playlist,
        [self](bool ok) {
            if (self)
                self->didFinishLoading(ok);
        },
        std::move(read->recordFile));
    // Success means the package was taken over and the load was started, not that the items are
    // in.
    return std::nullopt;
}

void PlaylistDocument::saveTo(
    const QString& path, const QString& type, SaveOperation operation, SaveCompletion completion)
{
    // The early exits of this method call the completion before returning; a queued write calls it
    // later from the main thread. A caller must cope with both orders.
    if (type != QLatin1String(typeName) || !shouldSave()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    if (std::optional<Error> refusal = readOnlyRefusal(path, operation)) {
        // An autosave in place on a read-only package ends without an error, so that it does not
        // report the same refusal over and over; any other operation hands the refusal on. The
        // change count is left alone in both cases.
        if (completion)
            completion(operation == SaveOperation::autosaveInPlace ? std::nullopt : refusal);
        return;
    }
    if (path.isEmpty()) {
        if (completion)
            completion(packageError(DocumentError::CanNotCreateFile));
        return;
    }
    Snapshot snapshot;
    // Made absolute now, so the write does not depend on the working directory when it runs: with
    // "/home" as that directory, "x/../list" becomes "/home/list".
    snapshot.destination = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    snapshot.ownPackage = Document::fileUrl();
    snapshot.operation = operation;
    // The record and the names in use are taken together, on the main thread, so they describe the
    // same items. Without them the write leaves a record already on disk as it is.
    if (m_playlist && !m_playlist->cleanupCalled) {
        snapshot.record = m_playlist->jsonRecord();
        snapshot.usedFileNames = playlistPackageFileNames(m_playlist->highlights());
    }
    snapshot.storedAngleLayouts = m_storedAngleLayouts;
    // Taken with the snapshot, so that the token handed back after the write stands for the state
    // that was written and not for a later one.
    const quint64 token = changeCountToken();

    QPointer<PlaylistDocument> self(this);
    // The lambda owns the shared state and the snapshot, so a queued write can finish after the
    // document is gone. `self` is only passed through here and looked at on the main thread.
    m_writes->async([shared = m_shared, snapshot, token, self, completion = std::move(completion)] {
        // Saving may have been switched off while the write waited.
        std::optional<Error> error;
        // Read once, so the same answer decides both the write and the change count below. A write
        // skipped here still completes without an error.
        const bool written = shared->shouldSave;
        if (written)
            error = writePackage(*shared, snapshot);
        runOnMain([self, snapshot, token, written, error, completion] {
            // A package made by this write is watched from now on.
            if (self)
                self->m_moveWatcher->watch(self->Document::fileUrl());
            // A write that was skipped or failed leaves the document marked as changed. Save To
            // writes a copy, so it touches neither the change count nor the location.
            if (self && written && !error && snapshot.operation != SaveOperation::saveTo) {
                self->updateChangeCountWithToken(token);
                // Only an untitled document or a Save As takes on the new place. The location is
                // set before lockNewPackage, so that the lock is asked for at the new package.
                if (self->Document::fileUrl().isEmpty() || snapshot.operation == SaveOperation::saveAs) {
                    self->setFileUrl(snapshot.destination);
                    self->lockNewPackage();
                    self->setFileType(QString::fromLatin1(typeName));
                }
                // Autosaves stay silent.
                if (snapshot.operation == SaveOperation::save || snapshot.operation == SaveOperation::saveAs)
                    emit self->didSave(snapshot.destination);
            }
            // Runs even when the document is gone.
            if (completion)
                completion(error);
        });
    });
}

// Runs on the write queue and works only from the shared state and the snapshot, never from the
// document itself.
std::optional<Error> PlaylistDocument::writePackage(Shared& shared, const Snapshot& snapshot)
{
    {
        std::lock_guard lock(shared.deletedFilesLock);
        const QSet<QString> used(snapshot.usedFileNames.begin(), snapshot.usedFileNames.end());
        // A file that an item uses again is no longer one the user removed: with "a.mp4" and
        // "b.mp4" confirmed and "b.mp4" in use, only "a.mp4" stays. This happens before the write
        // and holds even if that fails. Without a record no names are known and the list stays
        // whole.
        shared.confirmedDeletedFiles.removeIf([&](const QString& name) { return used.contains(name); });
    }

    const QString& destination = snapshot.destination;
    const QFileInfo target(destination);
    const QString own = QFileInfo(snapshot.ownPackage).canonicalFilePath();
    // `exists` follows links and is false for one whose target is gone, so links are asked for
    // separately. Canonical paths are compared so that a Save As onto the document's own package,
    // also through a link, counts as a save in place.
    const bool replacing = snapshot.operation == SaveOperation::saveAs && (target.exists() || target.isSymLink())
        && target.canonicalFilePath() != own;
    // The slash added to the target's path below keeps neighbours apart: for a package at "/a/b2"
    // a target "/a/b" is no parent, while for one at "/a/b/c" it is, and the save is refused.
    if (replacing) {
        // What lies there is replaced, unless it holds the document's own package.
        if (!own.isEmpty() && own.startsWith(target.canonicalFilePath() + QLatin1Char('/')))
            return packageError(DocumentError::UnableToSaveBecauseFileExists);
        if (std::optional<Error> refusal = PackageLock::refusalToReplace(destination))
            return refusal;
    }
    // Only a Save As to a free or replaced place is built aside. Other operations, and a Save As
    // onto the own package, write into the folder as it stands, which keeps the media in it.
    if (snapshot.operation == SaveOperation::saveAs && (replacing || PackageFiles::isAbsent(destination)))
        return writeNewPackage(shared, snapshot, replacing);
    if (!QFileInfo(destination).exists() && !QDir().mkpath(destination))
        return packageError(DocumentError::CanNotCreateFile);
    // Something that exists but is no folder skipped the creation above and is refused here.
    if (!QFileInfo(destination).isDir())
        return packageError(DocumentError::CanNotCreateFile);
    return writePackageFiles(shared, snapshot, destination, nullptr);
}

std::optional<Error> PlaylistDocument::writeNewPackage(Shared& shared, const Snapshot& snapshot, bool replacing)
{
    const QString& destination = snapshot.destination;
    // Built in a folder of its own beside the target, private while it is built and written through its descriptor,
    // so that a name another user swaps there meanwhile neither receives a byte nor takes the package's place.
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return packageError(DocumentError::CanNotCreateFile);
    AtomicFile::removeStale(QFileInfo(destination).absolutePath(), AtomicFile::Purpose::save);
    QString reason;
    const auto building
        = SiblingTemporary::create(destination, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder, &reason);
    if (!building)
        return Error(localized("The playlist “%@” could not be saved: %@", "error saving a stand-alone playlist",
            QFileInfo(destination).fileName(), reason));
    TemporaryHooks::reach(TemporaryHooks::Point::made, building->path());
    // Given the descriptor path, not the visible one; the files land in this folder whatever its
    // name comes to point to.
    std::optional<Error> error = writePackageFiles(shared, snapshot, building->descriptorPath(), building.get());
    // What stands at the place steps aside under a hidden name, and goes to the Trash once the new package took the
    // place, as a project's Save As does.
    const QString replaced
        = replacing ? AtomicFile::temporaryPathFor(destination, AtomicFile::Purpose::save) : QString();
    if (!error) {
        // Opened up only once the contents are complete, and before the package appears under its
        // final name. With a umask of 022 the folder gets 0755.
        building->setPermissions(0777 & ~FileModes::currentUmask());
        // Each condition of this chain carries out a step, and the next runs only if it went well:
        // the old item steps aside, the new package takes the place, the old item goes to the
        // Trash. If stepping aside fails, nothing has moved.
        if (replacing && AtomicFile::renameWithoutReplacing(destination, replaced) != 0)
            error = packageError(DocumentError::UnableToSaveBecauseFileExists);
        else if (auto failed = building->commit(destination, false)) {
            error = Error(localized("The playlist “%@” could not be saved: %@", "error saving a stand-alone playlist",
                QFileInfo(destination).fileName(), *failed));
            // Puts the earlier item back after a failed commit, without overwriting anything that
            // appeared at the place meanwhile.
            if (replacing)
                AtomicFile::renameWithoutReplacing(replaced, destination);
        } else if (replacing && !moveToTrash(replaced)) {
            // Moved, never emptied by name: another user may have swapped a link in for the hidden name meanwhile.
            logInternal(QStringLiteral("PlaylistDocument"),
                QStringLiteral("The replaced item could not be moved to the Trash; it stays at %1").arg(replaced));
        }
    }
    // Only after a failure: once committed, the built folder is the package itself. An old item
    // that could not go to the Trash is logged and is no error, since the new package is in place.
    if (error)
        building->remove();
    return error;
}

std::optional<Error> PlaylistDocument::writePackageFiles(
    Shared& shared, const Snapshot& snapshot, const QString& folder, const SiblingTemporary* building)
{
    const QDir package(folder);
    QVariantMap settings;
    {
        // Preparing and copying happen under one lock, so no change can fall between them. The
        // prepared settings also go back into the shared state, which then matches what is
        // written.
        std::lock_guard lock(shared.settingsLock);
        shared.settings = PlaylistPackageSettings::forSave(shared.settings, snapshot.storedAngleLayouts);
        settings = shared.settings;
    }
    std::optional<Error> settingsError;
    {
        // The copy from above is what is written, so a change made between the two locks waits for
        // the next save. Readers of the settings wait while the file is being written.
        std::lock_guard lock(shared.settingsLock);
        auto data = PropertyList::toData(settings, PropertyList::Format::Xml);
        settingsError = data ? PackageFiles::write(
                            package.filePath(QString::fromLatin1(PlaylistPackageSettings::fileName)), folder, *data)
                             : std::optional<Error>(data.error());
    }
    if (building)
        TemporaryHooks::reach(TemporaryHooks::Point::firstContents, building->path());

    const QString recordPath = package.filePath(QString::fromLatin1(recordFileName));
    // The flag is asked again here because the playlist may have been torn down after the snapshot
    // was taken, while the write was queued.
    if (!snapshot.record || shared.playlistTornDown) {
        // A torn-down playlist no longer knows its items: the record on disk stays as it is.
        if (PackageFiles::isAbsent(recordPath)) {
            // Reading refuses a package without a record, so a new one gets at least a name. It
            // comes from the destination, not from `folder`, which is a descriptor path during a
            // build: "/a/Cup" gives the name "Cup".
            const QJsonObject placeholder { { QStringLiteral("name"), QFileInfo(snapshot.destination).fileName() } };
            if (auto error
                = PackageFiles::write(recordPath, folder, QJsonDocument(placeholder).toJson(QJsonDocument::Compact)))
                return error;
        }
    } else if (auto error
        = PackageFiles::write(recordPath, folder, QJsonDocument(*snapshot.record).toJson(QJsonDocument::Compact))) {
        // Returning here drops a settings error noted above; the failed record is the one
        // reported.
        return error;
    }

    // Done at each write, so a media folder that went missing is there again after the next save.
    for (const char* name : { videosFolderName, imagesFolderName }) {
        if (!PackageFiles::makeFolder(package.filePath(QString::fromLatin1(name)), folder))
            return packageError(DocumentError::CanNotCreateFile);
    }
    // Reported last: the record and the folders are written even when the settings could not be.
    return settingsError;
}

void PlaylistDocument::waitForWrites()
{
    // The queue runs one task after another, so an empty task that has run means all earlier
    // writes are over. Their completions are posted to the main thread and may still be due when
    // this returns.
    m_writes->sync([] {});
}
