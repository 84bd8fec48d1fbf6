#include "services/CoreDataController.h"

#include "platform/PrivateFiles.h"

#include "platform/Dispatch.h"
#include "services/AngleLayoutPreset.h"
#include "services/AnglePositionPreset.h"
#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "services/CapturePreset.h"
#include "services/CoreDataTables.h"
#include "services/DatabaseJsonColumns.h"
#include "services/Logging.h"
#include "services/PlaylistTitleSlide.h"
#include "services/PlaylistTitleSlideConfiguration.h"
#include "services/QorlLogging.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "services/WebHookWhiteBlackListItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

namespace {

using namespace CoreDataTables;

std::mutex sharedMutex;
// Declared before the controller, so that the store closes before its test folder goes.
std::unique_ptr<QTemporaryDir> testDocumentsFolder;
std::shared_ptr<CoreDataController> sharedController;
// Work for the shared database handed on before it was made, while its opening is deferred.
bool sharedOpeningDeferred = false;
std::vector<std::function<void(CoreDataController& store)>> workBeforeShared;
// How many of them, at its front, go ahead of the background work (performOnShared).
std::size_t workAheadBeforeShared = 0;
// Its own lock: the shared instance alerts while it is being made under `sharedMutex`.
std::mutex alertMutex;
CoreDataController::AlertPresenter alertPresenter;

QString defaultDocumentsFolder()
{
    // Tests of every subsystem log: their store must neither land in the real Documents folder
    // nor be shared by test processes running side by side.
    if (QStandardPaths::isTestModeEnabled()) {
        if (!testDocumentsFolder)
            testDocumentsFolder = std::make_unique<QTemporaryDir>();
        return testDocumentsFolder->isValid() ? testDocumentsFolder->path() : QString();
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// The record operations, with the connection held. Every public operation is one savepoint:
// it changes everything it set out to or nothing.
struct CoreDataController::Access {
    CoreDataController& controller;
    sqlite3* db;
    QString failure;

    explicit Access(CoreDataController& owner)
        : controller(owner)
        , db(owner.m_db)
    {
    }

    bool fail()
    {
        failure = errorText(db);
        return false;
    }

    bool run(Statement& statement)
    {
        if (!statement.isValid())
            return fail();
        const int result = statement.step();
        if (result != SQLITE_DONE && result != SQLITE_ROW)
            return fail();
        return true;
    }

    template <typename Record> bool insertRow(Record& record)
    {
        QStringList columns;
        QStringList placeholders;
        for (const char* attribute : Entity<Record>::attributes) {
            columns.append(quoted(attribute));
            placeholders.append(QStringLiteral("?"));
        }
        Statement statement(db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(
                    quoted(Entity<Record>::name), columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
        if (!statement.bindAll(Entity<Record>::values(record)) || !run(statement))
            return fail();
        record.id = sqlite3_last_insert_rowid(db);
        return true;
    }

    template <typename Record> bool updateRow(const Record& record)
    {
        if (record.id <= 0) {
            failure = QStringLiteral("the record has not been inserted");
            return false;
        }
        QStringList assignments;
        for (const char* attribute : Entity<Record>::attributes)
            assignments.append(quoted(attribute) + QStringLiteral("=?"));
        Statement statement(db,
            QStringLiteral("UPDATE %1 SET %2 WHERE \"id\"=?")
                .arg(quoted(Entity<Record>::name), assignments.join(QLatin1Char(','))));
        const auto values = Entity<Record>::values(record);
        if (!statement.bindAll(values) || !statement.bind(int(values.size()) + 1, record.id) || !run(statement))
            return fail();
        if (sqlite3_changes(db) == 0) {
            failure = QStringLiteral("the record is no longer in the store");
            return false;
        }
        return true;
    }

    template <typename Record> bool deleteRow(qint64 id)
    {
        Statement statement(db, QStringLiteral("DELETE FROM %1 WHERE \"id\"=?").arg(quoted(Entity<Record>::name)));
        return statement.bind(1, id) && run(statement);
    }

    template <typename Record>
    std::optional<std::vector<Record>> selectRows(const char* attribute, const SqlValue* value)
    {
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columnList<Record>(), quoted(Entity<Record>::name));
        if (attribute)
            sql += QStringLiteral(" WHERE %1 IS ?").arg(quoted(attribute));
        sql += QStringLiteral(" ORDER BY \"id\"");
        Statement statement(db, sql);
        if (!statement.isValid() || (value && !statement.bind(1, *value))) {
            fail();
            return std::nullopt;
        }
        std::vector<Record> records;
        for (;;) {
            const int result = statement.step();
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW) {
                fail();
                return std::nullopt;
            }
            records.push_back(Entity<Record>::record(statement.row()));
        }
        return records;
    }

    // Fills in the records a fetched record owns.
    template <typename Record> bool completeRecords(std::vector<Record>& records)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            for (auto& layout : records) {
                const SqlValue id = layout.id;
                auto positions = selectRows<AnglePositionPreset>("layout", &id);
                if (!positions)
                    return false;
                layout.positions = std::move(*positions);
            }
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            for (auto& slide : records) {
                if (!slide.configuration)
                    continue;
                const SqlValue id = slide.configuration->id;
                auto configurations = selectRows<PlaylistTitleSlideConfiguration>("id", &id);
                if (!configurations)
                    return false;
                if (configurations->empty())
                    slide.configuration.reset();
                else
                    slide.configuration = configurations->front();
            }
        }
        return true;
    }

    template <typename Record> std::optional<std::vector<Record>> fetch(const QString* attribute, const QVariant* value)
    {
        const char* column = nullptr;
        if (attribute) {
            column = knownAttribute<Record>(*attribute);
            if (!column) {
                failure = localizedDescription(DatabaseError::unknownAttribute, *attribute);
                return std::nullopt;
            }
        }
        const SqlValue bound = value ? toSql(*value) : SqlValue();
        auto records = selectRows<Record>(column, column ? &bound : nullptr);
        if (!records || !completeRecords(*records))
            return std::nullopt;
        return records;
    }

    qint64 storedConfiguration(qint64 slide)
    {
        Statement statement(db, QStringLiteral("SELECT \"configuration\" FROM \"PlaylistTitleSlide\" WHERE \"id\"=?"));
        if (!statement.bind(1, slide) || statement.step() != SQLITE_ROW)
            return 0;
        return asInteger(statement.row()[0]);
    }

    bool deletePositions(qint64 layout)
    {
        Statement statement(db, QStringLiteral("DELETE FROM \"AnglePositionPreset\" WHERE \"layout\"=?"));
        return statement.bind(1, layout) && run(statement);
    }

    bool insertPositions(AngleLayoutPreset& layout)
    {
        for (auto& position : layout.positions) {
            position.layout = layout.id;
            if (!insertRow(position))
                return false;
        }
        return true;
    }

    template <typename Record> bool insert(Record& record)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return insertRow(record) && insertPositions(record);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            if (record.configuration && !insertRow(*record.configuration))
                return false;
            return insertRow(record);
        } else {
            return insertRow(record);
        }
    }

    template <typename Record> bool update(Record& record)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return updateRow(record) && deletePositions(record.id) && insertPositions(record);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            const qint64 old = storedConfiguration(record.id);
            if (record.configuration) {
                auto& configuration = *record.configuration;
                const bool ok = configuration.id > 0 && configuration.id == old ? updateRow(configuration)
                                                                                : insertRow(configuration);
                if (!ok)
                    return false;
            }
            if (!updateRow(record))
                return false;
            const qint64 current = record.configuration ? record.configuration->id : 0;
            return old <= 0 || old == current || deleteRow<PlaylistTitleSlideConfiguration>(old);
        } else {
            return updateRow(record);
        }
    }

    template <typename Record> bool remove(const Record& record)
    {
        if (record.id <= 0)
            return true;
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return deletePositions(record.id) && deleteRow<Record>(record.id);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            const qint64 configuration = storedConfiguration(record.id);
            return deleteRow<Record>(record.id)
                && (configuration <= 0 || deleteRow<PlaylistTitleSlideConfiguration>(configuration));
        } else {
            return deleteRow<Record>(record.id);
        }
    }

    template <typename Record> bool batchDelete(const QString& attribute, Comparison comparison, const QVariant& value)
    {
        const char* column = knownAttribute<Record>(attribute);
        if (!column) {
            failure = localizedDescription(DatabaseError::unknownAttribute, attribute);
            return false;
        }
        const QString table = quoted(Entity<Record>::name);
        const QString condition = QStringLiteral("%1 %2 ?").arg(
            quoted(column), comparison == Comparison::equal ? QStringLiteral("IS") : QStringLiteral("<"));
        const SqlValue bound = toSql(value);
        if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            // The configurations of the matching slides go with them.
            Statement configurations(db,
                QStringLiteral("DELETE FROM \"PlaylistTitleSlideConfiguration\" WHERE \"id\" IN "
                               "(SELECT \"configuration\" FROM %1 WHERE %2)")
                    .arg(table, condition));
            if (!configurations.bind(1, bound) || !run(configurations))
                return false;
        }
        Statement statement(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition));
        return statement.bind(1, bound) && run(statement);
    }

    // Runs one change inside the pending transaction, all or nothing.
    template <typename Change> bool change(const char* what, Change&& body)
    {
        const bool openedTransaction = sqlite3_get_autocommit(db) != 0;
        if (openedTransaction && !execute(db, "BEGIN", &failure))
            return report(what);
        if (!execute(db, "SAVEPOINT record_change", &failure)) {
            if (openedTransaction)
                execute(db, "ROLLBACK");
            return report(what);
        }
        if (body()) {
            execute(db, "RELEASE record_change");
            controller.noteWriteLock(true);
            return true;
        }
        controller.noteWriteLock((sqlite3_errcode(db) & 0xff) != SQLITE_BUSY);
        // Some failures (a full disk, an I/O error) end the whole transaction on their own.
        if (sqlite3_get_autocommit(db) != 0) {
            failure += QStringLiteral(" (changes not yet saved were lost)");
        } else if (openedTransaction) {
            execute(db, "ROLLBACK");
        } else {
            execute(db, "ROLLBACK TO record_change");
            execute(db, "RELEASE record_change");
        }
        return report(what);
    }

    bool report(const char* what)
    {
        // Straight to the system log: storing the line would need the store that just failed.
        qCWarning(logCategoryInternal, "CoreDataController :: %s failed: %s", what, qUtf8Printable(failure));
        return false;
    }
};

CoreDataController::CoreDataController(
    const QString& documentsFolder, int saveDelayMs, const std::function<void()>& completion)
    : m_saveDelayMs(saveDelayMs)
{
    openStore(documentsFolder);
    if (m_storeLoaded && completion)
        completion();
}

CoreDataController::~CoreDataController()
{
    {
        std::lock_guard lock(m_mutex);
        m_saveWorkItem.cancel();
    }
    // Saves and writes handed to the queue end first: they take the lock. The saves they ask for are cancelled
    // below; the close commits their changes.
    m_queue.reset();
    std::lock_guard lock(m_mutex);
    m_saveWorkItem.cancel();
    // Its connection goes first: the store's close is then the last, which copies the log into the file and syncs.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset();
    if (m_storeLoaded)
        commitPending();
    sqlite3_close_v2(m_db);
}

std::shared_ptr<CoreDataController> CoreDataController::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedController) {
        sharedController = std::make_shared<CoreDataController>(defaultDocumentsFolder());
        sharedOpeningDeferred = false;
        workAheadBeforeShared = 0;
        // Under the lock, so that nothing handed on from now on runs before it.
        for (auto& work : std::exchange(workBeforeShared, {}))
            sharedController->performInBackground(std::move(work));
    }
    return sharedController;
}

void CoreDataController::deferSharedOpening()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedController)
        sharedOpeningDeferred = true;
}

void CoreDataController::performInBackgroundOnShared(std::function<void(CoreDataController& store)> work)
{
    {
        std::lock_guard lock(sharedMutex);
        if (!sharedController && sharedOpeningDeferred) {
            workBeforeShared.push_back(std::move(work));
            return;
        }
    }
    shared()->performInBackground(std::move(work));
}

void CoreDataController::performOnShared(std::function<void(CoreDataController& store)> work)
{
    {
        std::lock_guard lock(sharedMutex);
        if (!sharedController && sharedOpeningDeferred) {
            workBeforeShared.insert(workBeforeShared.begin() + std::ptrdiff_t(workAheadBeforeShared++), std::move(work));
            return;
        }
    }
    work(*shared());
}

void CoreDataController::setShared(std::shared_ptr<CoreDataController> controller)
{
    std::shared_ptr<CoreDataController> previous;
    {
        std::lock_guard lock(sharedMutex);
        previous = std::exchange(sharedController, std::move(controller));
    }
    // `previous` closes here, outside the lock, once no caller holds it any more.
}

void CoreDataController::setAlertPresenter(AlertPresenter presenter)
{
    std::lock_guard lock(alertMutex);
    alertPresenter = std::move(presenter);
}

void CoreDataController::openStore(const QString& documentsFolder)
{
    if (documentsFolder.isEmpty()) {
        failStore(DatabaseError::documentsFolderMissing, QString());
        return;
    }
    const QString folder = QDir(documentsFolder).filePath(storeFolderName());
    // Unlike other desktops, a fresh Linux account may have no Documents folder yet: make it too. The store
    // is the user's alone; SQLite gives its journals the database's permissions.
    if (!QFileInfo::exists(folder) && !PrivateFiles::makeFolder(folder)) {
        failStore(
            DatabaseError::storeFolderNotCreated, QStringLiteral("The folder %1 could not be created.").arg(folder));
        return;
    }
    m_storePath = QDir(folder).filePath(storeFileName());
    PrivateFiles::makeFile(m_storePath);
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(
        QFile::encodeName(m_storePath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db = db;
    QString failure;
    int failedCode = result;
    if (result != SQLITE_OK) {
        failure = db ? errorText(db) : QString::fromUtf8(sqlite3_errstr(result));
    } else {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        if (execute(m_db, "PRAGMA foreign_keys = ON", &failure) && migrate(failure, failedCode))
            useWriteAheadLog();
    }
    if (!failure.isEmpty()) {
        // Still locked after the busy wait: another process holds the store, most likely a Quorlane that was stopped
        // or hangs in the middle of a write. Its file is sound; only this run goes without it.
        const bool inUse = (failedCode & 0xff) == SQLITE_BUSY || (failedCode & 0xff) == SQLITE_LOCKED;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        failStore(inUse ? DatabaseError::storeInUse : DatabaseError::storeNotAdded,
            QStringLiteral("%1: %2").arg(m_storePath, failure), inUse ? AlertStyle::warning : AlertStyle::critical);
        return;
    }
    m_storeLoaded = true;
}

bool CoreDataController::migrate(QString& failure, int& failedCode)
{
    int version = -1;
    {
        // Reading the version is also the first read of the file: a damaged one fails here.
        Statement statement(m_db, QStringLiteral("PRAGMA user_version"));
        if (!statement.isValid() || statement.step() != SQLITE_ROW) {
            failure = errorText(m_db);
            failedCode = sqlite3_errcode(m_db);
            return false;
        }
        version = int(asInteger(statement.row()[0]));
    }
    if (version > schemaVersion) {
        // Written by a newer version: its tables hold ours; newer columns are left alone.
        qCWarning(
            logCategoryInternal, "CoreDataController :: store version %d is newer than %d", version, schemaVersion);
        return true;
    }
    if (version == schemaVersion)
        return true;
    if (!execute(m_db, "BEGIN", &failure)) {
        failedCode = sqlite3_errcode(m_db);
        return false;
    }
    bool ok = true;
    if (version < 1)
        ok = execute(m_db, schemaVersion1, &failure);
    if (ok && version < 2)
        ok = execute(m_db, schemaVersion2, &failure);
    // The version is a constant of the code, not a value from outside.
    const QByteArray setVersion = QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(schemaVersion);
    ok = ok && execute(m_db, setVersion.constData(), &failure) && execute(m_db, "COMMIT", &failure);
    if (!ok) {
        failedCode = sqlite3_errcode(m_db);
        execute(m_db, "ROLLBACK");
    }
    return ok;
}

void CoreDataController::useWriteAheadLog()
{
    QString mode;
    {
        Statement statement(m_db, QStringLiteral("PRAGMA journal_mode = WAL"));
        if (statement.isValid() && statement.step() == SQLITE_ROW)
            mode = asText(statement.row()[0]);
    }
    if (mode != QLatin1String("wal")) {
        // A file system without shared memory, or another process holding the file: the rollback journal works,
        // its commits only sync where they run.
        qCWarning(logCategoryInternal, "CoreDataController :: the store keeps no write-ahead log (%s): %s",
            qUtf8Printable(mode), qUtf8Printable(errorText(m_db)));
        return;
    }
    // The log is synced by checkpoints, which run off this connection and its lock. A commit syncs only when it
    // starts the log over, which it does after a checkpoint has copied all of it: so a checkpoint waits until the
    // log has grown, as SQLite's own would, and nearly every commit only appends.
    execute(m_db, "PRAGMA synchronous = NORMAL");
    m_checkpointer = std::make_unique<DatabaseCheckpointer>(m_storePath);
    sqlite3_wal_hook(
        m_db,
        [](void* checkpointer, sqlite3*, const char*, int pages) {
            if (pages >= checkpointPages)
                static_cast<DatabaseCheckpointer*>(checkpointer)->request();
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

bool CoreDataController::isLockedElsewhere() const
{
    std::lock_guard lock(m_mutex);
    return m_lockedElsewhere;
}

void CoreDataController::noteWriteLock(bool taken)
{
    // A process that stopped with the write lock (a hung Quorlane) keeps it for good: once a change has waited the
    // whole busy time in vain, the next ones try once and fail at once, so that the writes queued behind it (the log
    // lines of a start) neither hold the connection for a second each nor starve the main thread of it. The first
    // change that gets the lock again waits as before.
    if (taken == !m_lockedElsewhere)
        return;
    m_lockedElsewhere = !taken;
    sqlite3_busy_timeout(m_db, m_lockedElsewhere ? 0 : busyTimeoutMs);
    if (m_lockedElsewhere)
        qCWarning(logCategoryInternal, "CoreDataController :: another process keeps the store locked: changes fail "
                                       "at once until it lets go");
}

void CoreDataController::openInMemory()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    m_db = db;
    execute(m_db, "PRAGMA foreign_keys = ON");
    execute(m_db, schemaVersion1);
    execute(m_db, schemaVersion2);
}

void CoreDataController::failStore(DatabaseError code, const QString& detail, AlertStyle style)
{
    const QString message = localizedDescription(code, detail);
    m_storeError.emplace(code, message);
    m_storeLoaded = false;
    openInMemory();
    logInternal(QStringLiteral("CoreDataController"), message);
    showAlert(message, style);
}

void CoreDataController::showAlert(const QString& message, AlertStyle style)
{
    AlertPresenter presenter;
    {
        std::lock_guard lock(alertMutex);
        presenter = alertPresenter;
    }
    if (presenter && QCoreApplication::instance())
        runOnMain([presenter, message, style] { presenter(message, style); });
}

void CoreDataController::save()
{
    std::lock_guard lock(m_mutex);
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!m_saveWorkItem.isActive())
        m_firstUnsavedRequest = now;
    // Without a ceiling, requests that keep coming less than the delay apart would never save.
    const auto ceiling = m_firstUnsavedRequest + milliseconds(2 * m_saveDelayMs);
    const auto delay
        = std::clamp(duration_cast<milliseconds>(ceiling - now), milliseconds(0), milliseconds(m_saveDelayMs));
    // The commit may sync the disk: never on the main thread, where the timer fires.
    m_saveWorkItem.start(int(delay.count()), [this] { m_queue->async([this] { saveIfStoreLoaded(); }); });
}

void CoreDataController::saveIfStoreLoaded()
{
    // Without a store the request is dropped; the changes stay pending in memory.
    if (!m_storeLoaded)
        return;
    saveNow();
}

void CoreDataController::saveNow()
{
    std::lock_guard lock(m_mutex);
    if (sqlite3_get_autocommit(m_db) != 0)
        return;
    QString failure;
    if (execute(m_db, "COMMIT", &failure)) {
        ++m_saveCount;
        return;
    }
    // A busy store keeps the transaction for the next request; other failures may have ended it.
    if (sqlite3_get_autocommit(m_db) != 0)
        failure += QStringLiteral(" (changes not yet saved were lost)");
    qCWarning(logCategoryInternal, "CoreDataController :: save failed: %s", qUtf8Printable(failure));
    if (m_errorShown)
        return;
    m_errorShown = true;
    const QString message = localizedDescription(DatabaseError::saveFailed, failure);
    logInternal(QStringLiteral("CoreDataController"), message);
    showAlert(message, AlertStyle::informational);
}

void CoreDataController::commitPending()
{
    if (sqlite3_get_autocommit(m_db) == 0 && execute(m_db, "COMMIT"))
        ++m_saveCount;
}

int CoreDataController::saveCount() const
{
    std::lock_guard lock(m_mutex);
    return m_saveCount;
}

bool CoreDataController::hasChanges() const
{
    std::lock_guard lock(m_mutex);
    return sqlite3_get_autocommit(m_db) == 0;
}

void CoreDataController::perform(const std::function<void()>& work)
{
    std::lock_guard lock(m_mutex);
    work();
}

void CoreDataController::performInBackground(std::function<void(CoreDataController& store)> work)
{
    m_queue->async([this, work = std::move(work)] { work(*this); });
}

template <typename Record> std::optional<std::vector<Record>> CoreDataController::fetch()
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    auto records = access.fetch<Record>(nullptr, nullptr);
    if (!records)
        access.report("fetch");
    return records;
}

template <typename Record>
std::optional<std::vector<Record>> CoreDataController::fetch(const QString& attribute, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    auto records = access.fetch<Record>(&attribute, &value);
    if (!records)
        access.report("fetch");
    return records;
}

template <typename Record> bool CoreDataController::insert(Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    Record copy = record; // ids are assigned only when the whole insert holds
    if (!access.change("insert", [&] { return access.insert(copy); }))
        return false;
    record = std::move(copy);
    return true;
}

template <typename Record> bool CoreDataController::update(Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    Record copy = record;
    if (!access.change("update", [&] { return access.update(copy); }))
        return false;
    record = std::move(copy);
    return true;
}

template <typename Record> bool CoreDataController::remove(const Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    return access.change("remove", [&] { return access.remove(record); });
}

template <typename Record>
bool CoreDataController::batchDelete(const QString& attribute, Comparison comparison, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    return access.change("batch delete", [&] { return access.batchDelete<Record>(attribute, comparison, value); });
}

#define QUORLANE_DATABASE_RECORD(Record)                                                                               \
    template std::optional<std::vector<Record>> CoreDataController::fetch<Record>();                                   \
    template std::optional<std::vector<Record>> CoreDataController::fetch<Record>(const QString&, const QVariant&);    \
    template bool CoreDataController::insert<Record>(Record&);                                                         \
    template bool CoreDataController::update<Record>(Record&);                                                         \
    template bool CoreDataController::remove<Record>(const Record&);                                                   \
    template bool CoreDataController::batchDelete<Record>(const QString&, Comparison, const QVariant&);

QUORLANE_DATABASE_RECORD(QorlLogging)
QUORLANE_DATABASE_RECORD(AngleLayoutPreset)
QUORLANE_DATABASE_RECORD(AnglePositionPreset)
QUORLANE_DATABASE_RECORD(CapturePreset)
QUORLANE_DATABASE_RECORD(CaptureDeviceNames)
QUORLANE_DATABASE_RECORD(CaptureDeviceOffsets)
QUORLANE_DATABASE_RECORD(PlaylistTitleSlide)
QUORLANE_DATABASE_RECORD(PlaylistTitleSlideConfiguration)
QUORLANE_DATABASE_RECORD(RemoteServerWhiteBlackListItem)
QUORLANE_DATABASE_RECORD(WebHookWhiteBlackListItem)

#undef QUORLANE_DATABASE_RECORD
