#pragma once

#include "platform/AlertStyle.h"
#include "platform/MainThreadTimer.h"
#include "platform/SerialQueue.h"
#include "services/DatabaseCheckpointer.h"
#include "services/DatabaseError.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

// The local database of the installation: one SQLite store, "Quorlane.sqlite" in the folder
// "Quorlane Data" of the user's Documents folder, one table per record type.
//
// Changes are written at once into an open transaction, and `save()` commits that transaction
// 2 s after the last request, so a burst of changes costs one write, a crash loses at most the
// last changes before their save, and the file is never half-written. Nobody commits directly.
// The commit runs on the store's own thread, never on the main thread. The store keeps a
// write-ahead log: a commit appends to it (syncing only when the log starts over), and once the
// log has grown a checkpoint on another thread copies it into the file and syncs, so the lock
// is held briefly. A system crash may lose the saves since the last checkpoint, never the file;
// closing copies and syncs everything.
//
// When the store cannot be opened (no Documents folder, folder not creatable, a file that is not
// a usable database, a store another process keeps locked past a bounded wait) the file is left as
// it is, the failure is logged and alerted, and the database runs in memory for the rest of the
// run: records work, saves are dropped.
//
// Records are fetched, inserted, updated and removed from any thread; every call is one
// all-or-nothing step. A record's `id` is its row; insert assigns it. A change that finds the
// write lock held by another process (another Quorlane, maybe one stopped in the middle of a
// write) waits a bounded time, then fails to its caller; after such a failure the next changes
// fail at once until one gets the lock again.
class CoreDataController {
public:
    static constexpr int defaultSaveDelayMs = 2000;
    static constexpr int schemaVersion = 2;

    // Shows a message to the user; installed by the application shell. Called on the main thread.
    using AlertPresenter = std::function<void(const QString& message, AlertStyle style)>;

    // Opens (or creates) the store below `documentsFolder`. An empty folder means there is none.
    // `completion` runs once the store has been opened successfully.
    explicit CoreDataController(const QString& documentsFolder, int saveDelayMs = defaultSaveDelayMs,
        const std::function<void()>& completion = {});
    // Commits what is pending: an orderly close loses nothing.
    ~CoreDataController();
    CoreDataController(const CoreDataController&) = delete;
    CoreDataController& operator=(const CoreDataController&) = delete;

    // The process's database, created on first use in the user's Documents folder.
    static std::shared_ptr<CoreDataController> shared();
    // Replaces the process's database (start-up configuration, tests with a temporary folder).
    static void setShared(std::shared_ptr<CoreDataController> controller);
    static void setAlertPresenter(AlertPresenter presenter);
    // Until the shared database is made, `performInBackgroundOnShared` keeps its work instead of making it: the
    // application opens the store itself once its first window shows. Anyone asking for `shared()` still gets it
    // open at once, and the kept work then runs, in order, before anything handed on later.
    static void deferSharedOpening();
    // `performInBackground` on the shared database. Any thread.
    static void performInBackgroundOnShared(std::function<void(CoreDataController& store)> work);
    // `work` on the shared database, at once on this thread; while its opening is deferred, on the store's thread
    // once it is made, ahead of the background work kept till then. Any thread.
    static void performOnShared(std::function<void(CoreDataController& store)> work);

    static QString storeFolderName() { return QStringLiteral("Quorlane Data"); }
    static QString storeFileName() { return QStringLiteral("Quorlane.sqlite"); }

    // Requests a save, 2 s (the save delay) after the last request. Any thread. A steady stream
    // of requests still saves: no request waits more than twice the delay.
    void save();

    bool isStoreLoaded() const { return m_storeLoaded; }
    QString storePath() const { return m_storePath; }
    // Why the store could not be opened, if it could not.
    std::optional<DatabaseFailure> storeError() const { return m_storeError; }
    // Successful writes to the store so far.
    int saveCount() const;
    // Whether commits go to the write-ahead log (false when the file system cannot keep one: each
    // commit then syncs on the thread that saves).
    bool usesWriteAheadLog() const { return m_checkpointer != nullptr; }
    bool hasChanges() const;
    bool errorShown() const { return m_errorShown; }

    // Every record of a type in store order; nothing when the fetch failed.
    template <typename Record> std::optional<std::vector<Record>> fetch();
    // The records whose `attribute` equals `value` (matched as the attribute's stored form).
    template <typename Record>
    std::optional<std::vector<Record>> fetch(const QString& attribute, const QVariant& value);
    // Inserts the record (and the records it owns) and assigns their ids.
    template <typename Record> bool insert(Record& record);
    // Writes the record's values over its row; owned records are stored anew.
    template <typename Record> bool update(Record& record);
    // Deletes the record with the records it owns. Removing a record that is not stored succeeds.
    template <typename Record> bool remove(const Record& record);

    enum class Comparison { equal, lessThan };
    // Deletes, straight in the store, every record whose `attribute` compares so with `value`,
    // with the records they own.
    template <typename Record> bool batchDelete(const QString& attribute, Comparison comparison, const QVariant& value);

    // Runs `work` with the connection held, for record code that needs several steps at once.
    void perform(const std::function<void()>& work);
    // Runs `work` later on the store's own thread, in the order of the calls: for writes nobody
    // waits for (log lines), so that the caller never waits for the lock. Any thread.
    void performInBackground(std::function<void(CoreDataController& store)> work);
    // Whether the last change met the write lock held by another process past the busy wait: until one gets it
    // again, changes fail at once rather than wait. Any thread.
    bool isLockedElsewhere() const;

private:
    struct Access;
    friend struct Access;

    void openStore(const QString& documentsFolder);
    void openInMemory();
    // `failedCode` is SQLite's code of the step that failed.
    bool migrate(QString& failure, int& failedCode);
    void useWriteAheadLog();
    void failStore(DatabaseError code, const QString& detail, AlertStyle style = AlertStyle::critical);
    void saveIfStoreLoaded();
    void saveNow();
    void commitPending();
    void showAlert(const QString& message, AlertStyle style);
    // After a change, whether it got the write lock or met it held past the busy wait. With the connection held.
    void noteWriteLock(bool taken);

    sqlite3* m_db = nullptr;
    mutable std::recursive_mutex m_mutex;
    QString m_storePath;
    bool m_storeLoaded = false;
    std::optional<DatabaseFailure> m_storeError;
    bool m_errorShown = false;
    bool m_lockedElsewhere = false;
    int m_saveDelayMs;
    int m_saveCount = 0;
    MainThreadTimer m_saveWorkItem;
    std::chrono::steady_clock::time_point m_firstUnsavedRequest;
    std::unique_ptr<DatabaseCheckpointer> m_checkpointer;
    // Saves and background writes. Its jobs hold no reference to the controller, whose
    // destructor therefore never runs on it and finishes them before closing.
    std::unique_ptr<SerialQueue> m_queue = std::make_unique<SerialQueue>("database");
};
