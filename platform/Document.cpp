/*
 * Tracks a document's changes, saves it and keeps its package locked. Undo notifications move a
 * change count, whose comparison with the saved count tells whether the document is edited, and
 * schedule an autosave. Requested saves, autosaves and session-end saves all pass through saveTo,
 * which writes a file or a package and then updates the state that fits the operation. A changed
 * location moves the package lock, and a package that cannot be locked makes the document
 * read-only. Closing stops the autosave timer, lets the window controllers go and gives up the
 * lock.
 */
#include "platform/Document.h"

#include "platform/Alerts.h"
#include "platform/ApplicationTermination.h"
#include "platform/AtomicFile.h"
#include "platform/CanonicalPath.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/PackageLock.h"
#include "platform/PackageWrites.h"
#include "platform/SiblingTemporary.h"
#include "platform/TemporaryHooks.h"
#include "platform/TerminationCleanup.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <variant>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Document::Document(QObject* parent)
    : QObject(parent)
    , m_undoManager(std::make_unique<UndoManager>())
{
    // The observers capture `this`, so what addObserver returns is kept for the destructor to
    // remove. They are registered for this document's own undo manager.
    auto& center = NotificationCenter::defaultCenter();
    const auto delivery = NotificationCenter::Delivery::PostingThread;
    const UndoManager* manager = m_undoManager.get();
    m_observers.push_back(center.addObserver(UndoManager::didBeginChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeDone); }));
    m_observers.push_back(center.addObserver(UndoManager::didUndoChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeUndone); }));
    m_observers.push_back(center.addObserver(UndoManager::didRedoChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeRedone); }));
    m_observers.push_back(center.addObserver(
        UndoManager::checkpointNotification, manager, delivery, [this](const Notification&) { undoGroupGrew(); }));
}

void Document::undoGroupGrew()
{
    // An edit joining a step that was already open when the document was saved: the step now
    // holds unsaved work, and undoing it no longer leads back to the saved state.
    if (m_undoManager->isUndoing() || m_undoManager->isRedoing() || m_undoManager->groupingLevel() == 0
        || isDocumentEdited())
        return;
    m_savedChangeCount.reset();
    // The count does not move here, so the state gets a new id instead: a token taken before the
    // edit must no longer match it.
    stateIdAt(m_changeCount) = ++m_lastStateId;
    m_hasUnautosavedChanges = true;
    scheduleAutosaving();
    emit documentEditedChanged(true);
}

// m_stateIds holds one id per change count, beginning at m_firstStateCount, and grows at either
// end until it covers `count`. With ids for counts 0 and 1, asking for -2 adds two at the front,
// m_firstStateCount becomes -2 and the result is at index 0. Ids come from a rising counter, so a
// replaced state's id is not given out again.
quint64& Document::stateIdAt(long long count)
{
    while (count < m_firstStateCount) {
        m_stateIds.push_front(++m_lastStateId);
        --m_firstStateCount;
    }
    while (count >= m_firstStateCount + static_cast<long long>(m_stateIds.size()))
        m_stateIds.push_back(++m_lastStateId);
    return m_stateIds[static_cast<std::size_t>(count - m_firstStateCount)];
}

// The token names a state rather than a count, so two different histories that reach the same
// count can be told apart. The cast is needed because asking may create the id for the current
// count.
quint64 Document::changeCountToken() const
{
    return const_cast<Document*>(this)->stateIdAt(m_changeCount);
}

// Marks the state that had `token` as the saved one, even if the document has changed since. If
// the token was taken at count 3 and the count is now 5, the saved count becomes 3 and the
// document stays edited until two undos lead back there. A token whose state has been replaced
// matches nothing, which leaves no saved count and the document edited.
void Document::updateChangeCountWithToken(quint64 token)
{
    const bool wasEdited = isDocumentEdited();
    m_savedChangeCount.reset();
    for (std::size_t index = 0; index < m_stateIds.size(); ++index) {
        if (m_stateIds[index] == token) {
            m_savedChangeCount = m_firstStateCount + static_cast<long long>(index);
            break;
        }
    }
    // Changes made after the token was taken still need an autosave, so the flag is cleared only
    // when the current state is the one the token names.
    if (token == stateIdAt(m_changeCount))
        m_hasUnautosavedChanges = false;
    const bool edited = isDocumentEdited();
    if (edited != wasEdited)
        emit documentEditedChanged(edited);
}

// Work that outlives the document then finds its package refused, also when close was never
// called.
Document::~Document()
{
    if (!m_lockedPackage.isEmpty())
        PackageWrites::refuse(m_lockedPackage);
    for (const auto& observer : m_observers)
        NotificationCenter::defaultCenter().removeObserver(observer);
}

void Document::updateChangeCount(ChangeType change)
{
    const bool wasEdited = isDocumentEdited();
    switch (change) {
    case ChangeType::changeDone:
        // Undo and redo count themselves; model code that reports its change from inside them
        // would otherwise count the same change twice.
        if (m_undoManager->isUndoing() || m_undoManager->isRedoing())
            return;
        // A new change below the saved point replaces the undone steps that led to it.
        if (m_savedChangeCount && m_changeCount < *m_savedChangeCount)
            m_savedChangeCount.reset();
        // With the saved count at 5 and two steps undone, a new change moves the count from 3 to
        // 4. Had the saved count stayed at 5, one more change would make the document look saved.
        ++m_changeCount;
        // The new state replaces every state that redo could have reached from here.
        stateIdAt(m_changeCount - 1);
        // The call above makes sure the previous count has an id, so this only cuts. With ids for
        // counts 0 to 5 and a step from 3 to 4, four ids remain (0 to 3) and the new one lands at
        // index 4.
        m_stateIds.resize(static_cast<std::size_t>(m_changeCount - m_firstStateCount));
        m_stateIds.push_back(++m_lastStateId);
        break;
    // The count may go below zero: after a save resets it to 0, an undo gives -1 and the document
    // is edited, and the redo brings it back to 0 and unedited.
    case ChangeType::changeUndone:
        --m_changeCount;
        break;
    case ChangeType::changeRedone:
        ++m_changeCount;
        break;
    // Makes the current state the saved one and restarts the numbering. The single id is new, so
    // tokens handed out earlier match nothing from here on.
    case ChangeType::changeCleared:
        m_changeCount = 0;
        m_savedChangeCount = 0;
        m_stateIds.assign(1, ++m_lastStateId);
        m_firstStateCount = 0;
        break;
    }
    const bool edited = isDocumentEdited();
    if (change == ChangeType::changeCleared) {
        m_hasUnautosavedChanges = false;
    } else {
        // Set even when an undo returns to the saved state, because an autosave in between may
        // have put the later state on disk.
        m_hasUnautosavedChanges = true;
        scheduleAutosaving();
    }
    if (edited != wasEdited)
        emit documentEditedChanged(edited);
}

// Without a saved count no undo leads back to the saved state, so the document counts as edited.
// An autosave leaves the saved count alone, so a document can be edited with nothing left to
// autosave.
bool Document::isDocumentEdited() const
{
    return !m_savedChangeCount || m_changeCount != *m_savedChangeCount;
}

// The result is a plain absolute path with "." and ".." tidied away as text. An empty path stays
// empty, which stands for a document without a location.
QString Document::fileUrlFor(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void Document::setFileUrl(const QString& path)
{
    const QString absolute = fileUrlFor(path);
    if (absolute == m_fileUrl)
        return;
    m_fileUrl = absolute;
    // Locking comes before the signal, so that its receivers already see whether the document is
    // read-only at the new place.
    lockMovedPackage();
    emit fileUrlChanged(m_fileUrl);
}

// Takes ownership of the lock and drops the one held before. A null lock leaves the document
// writable with no locked package.
void Document::setPackageLock(std::unique_ptr<PackageLock> lock)
{
    const bool wasReadOnly = isReadOnly();
    m_packageLock = std::move(lock);
    m_readOnlyReason.clear();
    m_lockedPackage = m_packageLock ? canonicalPath(m_packageLock->package()) : QString();
    if (!m_lockedPackage.isEmpty())
        PackageWrites::allow(m_lockedPackage);
    if (wasReadOnly)
        emit readOnlyChanged(false);
}

void Document::setReadOnly(const QString& package, const QString& reason)
{
    const bool wasReadOnly = isReadOnly();
    m_packageLock.reset();
    m_lockedPackage = canonicalPath(package);
    // An empty reason is stored as "-", since setPackageLock clears this text when the document
    // becomes writable and an empty one would look the same.
    m_readOnlyReason = reason.isEmpty() ? QStringLiteral("-") : reason;
    PackageWrites::refuse(m_lockedPackage);
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    if (!wasReadOnly)
        emit readOnlyChanged(true);
}

QString Document::windowTitle(const QString& title) const
{
    if (!isReadOnly())
        return title;
    return localized("%@ — Read-Only", "window title of a document opened read-only", title);
}

// A save as made another package the document's own: it is locked there, and the old one is left to its holder.
void Document::lockMovedPackage()
{
    // A document that has had no locked package yet is left alone here; lockNewPackage serves that
    // case.
    if (m_lockedPackage.isEmpty() || m_fileUrl.isEmpty() || canonicalPath(m_fileUrl) == m_lockedPackage)
        return;
    // The old package is refused first, because lockPackage overwrites m_lockedPackage with the
    // new one.
    PackageWrites::refuse(m_lockedPackage);
    lockPackage();
}

void Document::lockNewPackage()
{
    if (m_lockedPackage.isEmpty() && !m_fileUrl.isEmpty())
        lockPackage();
}

// Tries to lock the package at m_fileUrl. Both a lock held elsewhere and a failure to lock end in
// read-only, with the holder's description or the failure's reason kept for the message in
// readOnlyRefusal. `if constexpr` is needed because each branch uses members that the other
// outcome types lack.
void Document::lockPackage()
{
    std::visit(
        [this](auto&& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, std::unique_ptr<PackageLock>>)
                setPackageLock(std::move(outcome));
            else if constexpr (std::is_same_v<Outcome, PackageLock::Holder>)
                setReadOnly(m_fileUrl, outcome.description());
            else
                setReadOnly(m_fileUrl, outcome.reason);
        },
        PackageLock::acquire(m_fileUrl));
}

// Returns nothing when the save may go ahead. Only writing over the read-only package itself is
// refused: a save as to another place passes, and so does a saveTo copy.
std::optional<Error> Document::readOnlyRefusal(const QString& destination, SaveOperation operation) const
{
    if (!isReadOnly() || operation == SaveOperation::saveTo || canonicalPath(destination) != m_lockedPackage)
        return std::nullopt;
    Error refusal(localized("“%@” is open read-only, so it was not saved: %@. Choose Save As… (Duplicate in a "
                            "playlist's window) to keep your changes in another place.",
        "error when saving a document opened read-only", displayName(), m_readOnlyReason));
    // The exchange lets the first requested save go out unmarked and marks the later refusals as
    // already shown. An autosave is ruled out before the exchange, so it does not use up that
    // first showing.
    if (operation != SaveOperation::autosaveInPlace && std::exchange(m_readOnlyRefusalShown, true))
        refusal.markShown();
    return refusal;
}

QString Document::displayName() const
{
    if (!m_displayName.isEmpty())
        return m_displayName;
    if (m_fileUrl.isEmpty())
        return localized("Untitled", "Name of a document that has not been saved yet");
    // Only the last suffix is cut off: "Match.v2.ext" is shown as "Match.v2".
    return QFileInfo(m_fileUrl).completeBaseName();
}

std::optional<Error> Document::readFromUrl(const QString& path, const QString&)
{
    return Error(localized("The document “%@” could not be opened because this kind of document cannot be read.",
        "Error when a document type has no reader", QFileInfo(path).fileName()));
}

// Reads on the calling thread and calls `completion` before returning, so a caller must have its
// own state ready before the call.
void Document::readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion)
{
    const std::optional<Error> error = readFromUrl(path, typeName);
    if (completion)
        completion(error);
}

Expected<QByteArray> Document::dataOfType(const QString&)
{
    return Error(localized("The document “%@” could not be saved because this kind of document cannot be written.",
        "Error when a document type has no writer", displayName()));
}

std::optional<Error> Document::writeToUrl(const QString&, const QString&)
{
    return Error(localized("The document “%@” could not be saved because this kind of document cannot be written.",
        "Error when a document type has no writer", displayName()));
}

// Runs from start to end in the caller's turn, with `completion`, if given, called last. Packages
// are written through writeToUrl and plain files from the bytes of dataOfType. On an error the
// location, type and change state stay as they were.
void Document::saveTo(const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion)
{
    if (std::optional<Error> refusal = readOnlyRefusal(path, operation)) {
        // A refused autosave reports no error, since nobody asked for it; a requested save gets
        // the refusal.
        if (completion)
            completion(operation == SaveOperation::autosaveInPlace ? std::nullopt : refusal);
        return;
    }
    std::optional<Error> error;
    const QString destination = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (destination.isEmpty())
        error = Error(localized("The document “%@” could not be saved because it has no location yet.",
            "Error when saving a document that was never given a file", displayName()));
    else if (isPackageType(typeName))
        error = writePackage(destination, typeName);
    else
        error = writeFile(destination, typeName);

    // A saveTo only leaves a copy elsewhere, so the document keeps its location, type and edited
    // state.
    if (!error && operation != SaveOperation::saveTo) {
        if (operation == SaveOperation::autosaveInPlace) {
            // The saved count is not touched, so the document still shows as edited until a
            // requested save.
            m_hasUnautosavedChanges = false;
        } else {
            // Location and type are set before the count is cleared, so that receivers of
            // documentEditedChanged and didSave find the new values.
            setFileUrl(destination);
            setFileType(typeName);
            updateChangeCount(ChangeType::changeCleared);
            emit didSave(destination);
        }
    }
    if (completion)
        completion(error);
}

void Document::save(SaveCompletion completion)
{
    saveTo(m_fileUrl, m_fileType, SaveOperation::save, std::move(completion));
}

void Document::saveAs(const QString& path, SaveCompletion completion)
{
    saveTo(path, m_fileType, SaveOperation::saveAs, std::move(completion));
}

bool Document::isPackageType(const QString& typeName) const
{
    return DocumentController::storageOfType(typeName) == DocumentController::Storage::package;
}

// Writes the new contents to a temporary and puts it in place with commit, so a failure while
// making or writing the data leaves the existing file as it was. A replaced regular file passes on
// its mode without the file type bits: 0100640 gives 0640.
std::optional<Error> Document::writeFile(const QString& path, const QString& typeName)
{
    const QFileInfo target(path);
    const auto failure = [&](const QString& reason) {
        return Error(localized("The document “%@” could not be saved: %@", "Error when writing a document failed",
            target.fileName(), reason));
    };
    // Judged on the name itself: a link there is replaced by the saved file, never written through.
    struct stat existing {};
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &existing) == 0;
    // A file cannot be renamed over a directory, so this is refused before any temporary is made.
    if (exists && S_ISDIR(existing.st_mode))
        return failure(localized("a folder of that name is in the way.", "Reason a document could not be saved"));

    // A unique name beside the destination, so that the final rename stays on one file system. A save killed
    // before its rename left its temporary behind: those of this folder whose process is gone go first.
    AtomicFile::removeStale(target.absolutePath(), AtomicFile::Purpose::save);
    QString reason;
    const auto temporary
        = SiblingTemporary::create(path, AtomicFile::Purpose::save, SiblingTemporary::Kind::file, &reason);
    if (!temporary)
        return failure(reason);
    // A process ended by a signal meanwhile leaves no part of a file behind.
    const TerminationCleanup::Registration registered(temporary->path());
    TemporaryHooks::reach(TemporaryHooks::Point::made, temporary->path());
    // Written, given its permissions and flushed through the descriptor it was made with, never by its name.
    const std::optional<Error> error = [&]() -> std::optional<Error> {
        // An error from dataOfType is returned as it is, while the other failures are wrapped in a
        // message that names the file.
        Expected<QByteArray> data = dataOfType(typeName);
        if (!data)
            return data.error();
        if (!AtomicFile::writeAll(temporary->descriptor(), *data))
            return failure(QString::fromLocal8Bit(std::strerror(errno)));
        // A saved document keeps the permissions of the file it replaces; a new one is readable by all.
        temporary->setPermissions(exists && S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : 0644);
        TemporaryHooks::reach(TemporaryHooks::Point::firstContents, temporary->path());
        if (auto failed = temporary->commit(path))
            return failure(*failed);
        return std::nullopt;
    }();
    // The steps run inside a lambda so that every failure after the temporary was made arrives
    // here and removes it.
    if (error)
        temporary->remove();
    return error;
}

// Unlike writeFile this writes into the destination itself, so a failed write to an existing
// package leaves whatever writeToUrl left there. mkdir makes only the last folder of the path: a
// missing parent is an error.
std::optional<Error> Document::writePackage(const QString& path, const QString& typeName)
{
    const QFileInfo target(path);
    bool created = false;
    if (!target.exists()) {
        if (!QDir().mkdir(path))
            return Error(localized("The document “%@” could not be saved because its folder could not be created.",
                "Error when the folder of a document package could not be made", target.fileName()));
        created = true;
    } else if (!target.isDir()) {
        return Error(localized("The document “%@” could not be saved because a file of that name is in the way.",
            "Error when a plain file stands where a document package goes", target.fileName()));
    }
    std::optional<Error> error = writeToUrl(path, typeName);
    // Only a package this save began is taken away again: it holds nothing but the failed write.
    if (error && created)
        QDir(path).removeRecursively();
    return error;
}

// Starts the single-shot timer unless one is already running. With a delay of 5000 ms, edits at 0
// and 3000 ms share one autosave at 5000 ms, so steady editing cannot put it off for ever.
void Document::scheduleAutosaving()
{
    if (m_closed || isReadOnly() || !autosavesInPlace() || m_fileUrl.isEmpty())
        return;
    if (!m_autosaveTimer) {
        m_autosaveTimer = new QTimer(this);
        m_autosaveTimer->setSingleShot(true);
        connect(m_autosaveTimer, &QTimer::timeout, this, [this] {
            // The QPointer turns null when the document is destroyed, so a completion that
            // outlives it does nothing.
            autosave([self = QPointer<Document>(this)](const std::optional<Error>& error) {
                if (self)
                    self->tellUnaskedSaveResult(error);
            });
        });
    }
    // Changes during the wait join the pending autosave instead of postponing it.
    if (!m_autosaveTimer->isActive())
        m_autosaveTimer->start(m_autosaveDelayMs);
}

bool Document::isAutosaveScheduled() const
{
    return m_autosaveTimer && m_autosaveTimer->isActive();
}

// Having nothing to write, no location or a read-only document counts as success, so a completion
// without an error does not prove that a write took place.
void Document::autosave(SaveCompletion completion)
{
    if (!m_hasUnautosavedChanges || m_fileUrl.isEmpty() || isReadOnly()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    saveTo(m_fileUrl, m_fileType, SaveOperation::autosaveInPlace, std::move(completion));
}

// Logs each failure but tells the user about the same message only once in a row; a success resets
// that. Of the results A, A, success, A, the first and the last are told.
void Document::tellUnaskedSaveResult(const std::optional<Error>& error)
{
    if (!error) {
        m_toldAutosaveFailure.clear();
        return;
    }
    qWarning().noquote() << "Autosave of" << m_fileUrl << "failed:" << error->localizedDescription();
    if (!error->wasShown() && error->localizedDescription() != m_toldAutosaveFailure) {
        // Remembered before the alert is run, so that the same failure arriving while it is up is
        // not told again.
        m_toldAutosaveFailure = error->localizedDescription();
        tellAutosaveFailure(*error);
    }
}

void Document::tellAutosaveFailure(const Error& error)
{
    Alerts* alerts = Alerts::shared();
    // During the end of a session an alert would hold up the ending, so the log entry is all that
    // is left of the failure.
    if (!alerts || ApplicationTermination::isSessionEnding())
        return;
    alerts->runModalAlert(
        error.localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::warning, std::nullopt);
}

bool Document::hasChangesForSessionEnd() const
{
    // A document saved only when asked (a board) is not written behind the analyst's back.
    return autosavesInPlace() && m_hasUnautosavedChanges && !m_closed && !m_fileUrl.isEmpty() && !isReadOnly();
}

// Writes like an autosave, so the document stays marked as edited. The conditions are stricter
// than those of autosave: a closed document or one that does not autosave in place is skipped and
// reported without an error.
void Document::saveForSessionEnd(SaveCompletion completion)
{
    if (!hasChangesForSessionEnd()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    saveTo(m_fileUrl, m_fileType, SaveOperation::autosaveInPlace, std::move(completion));
}

// Null and repeated controllers are ignored. The list holds QPointers, so a controller destroyed
// elsewhere turns into a null entry instead of a dangling one.
void Document::addWindowController(QObject* controller)
{
    if (!controller)
        return;
    for (const auto& existing : m_windowControllers)
        if (existing == controller)
            return;
    m_windowControllers.emplace_back(controller);
}

void Document::removeWindowController(QObject* controller)
{
    // Entries whose controller is already gone are swept out along with the one asked for.
    std::erase_if(m_windowControllers,
        [controller](const QPointer<QObject>& existing) { return !existing || existing == controller; });
}

// The plain pointers are valid only for immediate use, since nothing here keeps the controllers
// alive.
std::vector<QObject*> Document::windowControllers() const
{
    std::vector<QObject*> live;
    for (const auto& controller : m_windowControllers)
        if (controller)
            live.push_back(controller.data());
    return live;
}

// Agrees at once, inside the call. Unlike the save completions, this one is called unchecked and
// must not be empty.
void Document::canClose(std::function<void(bool shouldClose)> completion)
{
    completion(true);
}

void Document::close()
{
    if (m_closed)
        return;
    // Set before the rest, so that a change reported during closing cannot start the timer again
    // and a second close returns at once. A pending autosave is dropped, not run.
    m_closed = true;
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    // Deletion waits for the event loop, because close may have been called from a controller's
    // own code.
    for (const auto& controller : m_windowControllers)
        if (controller)
            controller->deleteLater();
    m_windowControllers.clear();
    // Whatever still finishes for this document (a detection, a late write) leaves its package alone.
    releasePackageLock();
    // Emitted last, when the lock has been given up and the controllers are off the list.
    emit closed();
}

// m_lockedPackage keeps its path after the lock is gone, so the destructor can refuse the same
// package again.
void Document::releasePackageLock()
{
    m_packageLock.reset();
    if (!m_lockedPackage.isEmpty())
        PackageWrites::refuse(m_lockedPackage);
}
