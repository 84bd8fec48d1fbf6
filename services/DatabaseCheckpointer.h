#pragma once

#include "platform/SerialQueue.h"

#include <QString>

#include <memory>

// Copies what the store's commits wrote into its write-ahead log back into the database file, on a thread and a
// connection of its own. That copy is where the disk is synced: a commit only appends to the log (it syncs when it
// starts the log over), so the store's lock is held briefly, and the log's order keeps the file whole through a
// crash.
class DatabaseCheckpointer {
public:
    explicit DatabaseCheckpointer(QString storePath);
    // Finishes a copy under way and closes the connection: the store's own close, after it, copies the rest.
    ~DatabaseCheckpointer();
    DatabaseCheckpointer(const DatabaseCheckpointer&) = delete;
    DatabaseCheckpointer& operator=(const DatabaseCheckpointer&) = delete;

    // A copy soon; any thread. Requests made while one waits are served by it.
    void request();
    // Copies that ended without an error so far.
    int checkpointCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    // Last: destroyed first, it finishes its jobs while the state is still there.
    SerialQueue m_queue;
};
