#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"
#include "platform/NotificationCenter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PackageLock;
class QTimer;
class UndoManager;

// Base of the application's documents: the file it stands for, its undo manager and its
// edited state. The edited state follows a change count: a change done (including every new
// step on the undo manager) counts up, an undo counts down, a redo up again, and a save
// (changeCleared) makes the current count the saved one. The document is edited whenever the
// count differs from the saved one, or when the saved state can no longer be reached by undo
// and redo (it was undone and then replaced by a new change).
//
// Reading, writing, autosaving and closing are hooks for subclasses; the base shows nothing to the
// user but a failed autosave (once), and hands every error to its caller. Main thread only.
class Document : public QObject {
    Q_OBJECT
public:
    enum class ChangeType { changeDone, changeUndone, changeRedone, changeCleared };
    // save and saveAs make the written file the document's own and clear the edited state; saveTo
    // writes a copy and changes nothing; autosaveInPlace writes the own file and clears only
    // hasUnautosavedChanges.
    enum class SaveOperation { save, saveAs, saveTo, autosaveInPlace };
    using SaveCompletion = std::function<void(const std::optional<Error>& error)>;

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // Owned by the document; lives as long as it does.
    UndoManager* undoManager() const { return m_undoManager.get(); }

    virtual void updateChangeCount(ChangeType change);
    bool isDocumentEdited() const;
    // The state the document is in now, for a write that runs later: once it is on disk,
    // updateChangeCountWithToken marks that state saved. Changes made meanwhile keep the document
    // edited, and undoing them comes back to the saved state.
    quint64 changeCountToken() const;
    void updateChangeCountWithToken(quint64 token);

    // Absolute path of the document's file, empty while it has none.
    QString fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QString& path);
    // The form `setFileUrl` gives `path`, for a worker that reads a document's files before it exists.
    static QString fileUrlFor(const QString& path);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }

    // The name set with setDisplayName, else the file's base name, or "Untitled" while there is no file.
    virtual QString displayName() const;
    // An empty name goes back to the one made from the file.
    virtual void setDisplayName(const QString& name) { m_displayName = name; }

    // Loads the contents at `path` (a file, or the folder of a package type). The controller calls it
    // on a new document with undo registration off and marks the document unedited afterwards.
    virtual std::optional<Error> readFromUrl(const QString& path, const QString& typeName);
    // The same for a reader that may end later (opening from the controller): `completion` runs exactly once on the
    // main thread, before this returns or in a later turn, with the reading's error or nothing. A document still
    // reading may already be shown and may be closed meanwhile. The base calls readFromUrl.
    using ReadCompletion = std::function<void(const std::optional<Error>& error)>;
    virtual void readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion);

    // Writing contract. A file type gives its contents: saveTo writes them into a new temporary beside the
    // destination, through the descriptor it was made with, and renames it over the destination only when all went
    // well and the name still holds that file, so a failed or defeated write leaves the old file as it was.
    virtual Expected<QByteArray> dataOfType(const QString& typeName);
    // A package type (a folder) writes the package at `path` itself, created empty when new: the subclass updates it
    // in place and writes each file atomically (AtomicFile), because packages hold videos far too large to copy on
    // every save.
    virtual std::optional<Error> writeToUrl(const QString& path, const QString& typeName);

    // The one entry of every write. The base writes through dataOfType or writeToUrl and calls `completion` before
    // it returns; a failure changes nothing of the document (it stays edited) and is passed on.
    virtual void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion);
    // Writes the document's own file; an error while it has none (the caller asks for a place, then
    // calls saveAs).
    void save(SaveCompletion completion = {});
    void saveAs(const QString& path, SaveCompletion completion = {});

    // Autosave: changes since the last write set hasUnautosavedChanges and call scheduleAutosaving;
    // the base then autosaves in place after autosaveDelayMs when autosavesInPlace is true and the
    // document has a file. Subclasses override scheduleAutosaving to stop it (while closing).
    virtual bool autosavesInPlace() const { return false; }
    bool hasUnautosavedChanges() const { return m_hasUnautosavedChanges; }
    virtual void scheduleAutosaving();
    bool isAutosaveScheduled() const;
    int autosaveDelayMs() const { return m_autosaveDelayMs; }
    void setAutosaveDelayMs(int delayMs) { m_autosaveDelayMs = delayMs; }
    // Writes in place when there are unautosaved changes and a file; otherwise completes at once.
    void autosave(SaveCompletion completion = {});
    // The end of a save nobody asked for (the autosave, a save a change makes itself): a failure not told since
    // the last such save that succeeded is told, so that the analyst hears of a full disk once, not at every change.
    void tellUnaskedSaveResult(const std::optional<Error>& error);
    // The session ends (a logout, a shutdown, SIGTERM): changes not on disk yet are written in place now, as the
    // autosave writes them, where the document may write (not read-only, with a place). Completes at once when
    // there is nothing to write; the error is passed on, never shown.
    virtual void saveForSessionEnd(SaveCompletion completion);
    // Whether saveForSessionEnd has something to write.
    virtual bool hasChangesForSessionEnd() const;

    // Windows are the subclasses': the controller calls these when it opens a document to display it.
    virtual void makeWindowControllers() { }
    virtual void showWindows() { }
    // The document's window controllers, in the order added; the document deletes them (later) when it
    // closes. A controller deleted earlier drops out of the list.
    void addWindowController(QObject* controller);
    void removeWindowController(QObject* controller);
    std::vector<QObject*> windowControllers() const;

    // Asked before the document is closed by the controller (quit, close all). The base agrees at once;
    // a subclass with unsaved changes asks the user and answers later.
    virtual void canClose(std::function<void(bool shouldClose)> completion);
    // Ends the document for good: stops autosaving and emits closed(), on which its controller drops
    // it. Subclasses tear their own parts down first, then call this. A second call does nothing.
    virtual void close();
    bool isClosed() const { return m_closed; }

    // One writer per package. A document that locks its package (its controller gives it the lock, or makes it
    // read-only when another process holds it or no lock can be written there) writes into it only while it holds
    // the lock. Read-only, it autosaves nothing and refuses a save in place, while a save as writes elsewhere and
    // makes that place its own, locked in turn. Closing releases the lock, and nothing more is written into the
    // package (PackageWrites).
    void setPackageLock(std::unique_ptr<PackageLock> lock);
    // A package this document made (its first save, a new playlist's folder) is locked as an opened one is, so that
    // a second Quorlane opening it meanwhile finds it held. Nothing happens once the document locks a package.
    void lockNewPackage();
    // The process ends without closing its documents (a signal, once they are saved): the lock goes as a close
    // releases it, and nothing more is written into the package.
    void releasePackageLock();
    // `reason` says why, for the analyst ("anna on studio-2 has it open").
    void setReadOnly(const QString& package, const QString& reason);
    bool isReadOnly() const { return !m_readOnlyReason.isEmpty(); }
    const QString& readOnlyReason() const { return m_readOnlyReason; }
    // A window's title for the document: `title` as it is, or marked read-only ("Match — Read-Only").
    QString windowTitle(const QString& title) const;
    // The error of a save or save as onto the document's own file while it is read-only, else nothing. After the
    // first, the errors come marked shown: the analyst hears it once, not at every change.
    std::optional<Error> readOnlyRefusal(const QString& destination, SaveOperation operation) const;
    // The next refusal comes unmarked: a save the analyst asks for is answered.
    void tellReadOnlyRefusalAgain() { m_readOnlyRefusalShown = false; }

signals:
    void documentEditedChanged(bool edited);
    void fileUrlChanged(const QString& path);
    // The document became read-only, or writable again (a save as to a package of its own).
    void readOnlyChanged(bool readOnly);
    // After a save or save-as has written the document's own file.
    void didSave(const QString& path);
    void closed();

private:
    void tellAutosaveFailure(const Error& error);
    bool isPackageType(const QString& typeName) const;
    std::optional<Error> writeFile(const QString& path, const QString& typeName);
    std::optional<Error> writePackage(const QString& path, const QString& typeName);

    std::unique_ptr<UndoManager> m_undoManager;
    std::vector<QPointer<QObject>> m_windowControllers;
    std::vector<ObserverToken> m_observers;
    void undoGroupGrew();

    quint64& stateIdAt(long long count);

    long long m_changeCount = 0;
    std::optional<long long> m_savedChangeCount = 0; // none: the saved state is out of reach
    // The identity of the state at each change count that undo and redo can still reach, from
    // m_firstStateCount on; a new change drops the states above it.
    std::deque<quint64> m_stateIds { 1 };
    long long m_firstStateCount = 0;
    quint64 m_lastStateId = 1;
    QString m_fileUrl;
    QString m_fileType;
    QString m_displayName;
    bool m_hasUnautosavedChanges = false;
    bool m_closed = false;
    void lockMovedPackage();
    void lockPackage();
    std::unique_ptr<PackageLock> m_packageLock;
    QString m_lockedPackage; // the package the lock was taken or refused for; empty while the document locks none
    QString m_readOnlyReason;
    mutable bool m_readOnlyRefusalShown = false;
    QString m_toldAutosaveFailure;
    int m_autosaveDelayMs = 30000;
    QTimer* m_autosaveTimer = nullptr; // made on first use, a child of the document
};
