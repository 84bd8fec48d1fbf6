#include "services/DatabaseCheckpointer.h"

#include "services/Logging.h"

#include <QFile>

#include <sqlite3.h>

#include <atomic>

struct DatabaseCheckpointer::State {
    QString path;
    sqlite3* db = nullptr; // the queue's thread alone uses it
    std::atomic<bool> requested { false };
    std::atomic<int> done { 0 };

    ~State() { sqlite3_close_v2(db); }

    void checkpoint()
    {
        requested = false;
        if (!db) {
            // No create: the store made the file; a file gone meanwhile is not made anew here.
            // A connection learns that the file keeps a log at its first read: a checkpoint before copies nothing.
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                || sqlite3_busy_timeout(db, 1000) != SQLITE_OK
                || sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
                warn(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
                sqlite3_close_v2(db);
                db = nullptr;
                return;
            }
        }
        // Passive: it copies what no reader still needs and never waits for the store's writer.
        const int result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (result == SQLITE_OK) {
            ++done;
            return;
        }
        // Busy: another process copies; the log keeps everything until the next request.
        if (result != SQLITE_BUSY)
            warn(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    void warn(const QString& failure) const
    {
        // Not into the store: its log lines would ask for the save that asked for this copy. The changes are safe
        // in the log, which the next copy or the close writes back.
        qCWarning(logCategoryInternal, "CoreDataController :: checkpoint failed: %s", qUtf8Printable(failure));
    }
};

DatabaseCheckpointer::DatabaseCheckpointer(QString storePath)
    : m_state(std::make_shared<State>())
    , m_queue("database checkpoint")
{
    m_state->path = std::move(storePath);
}

DatabaseCheckpointer::~DatabaseCheckpointer() = default;

void DatabaseCheckpointer::request()
{
    if (m_state->requested.exchange(true))
        return;
    m_queue.async([state = m_state] { state->checkpoint(); });
}

int DatabaseCheckpointer::checkpointCount() const
{
    return m_state->done;
}
