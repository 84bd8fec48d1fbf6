#pragma once

#include <QString>

#include <utility>

// Files that must not outlive a process ended by SIGTERM, SIGINT or SIGHUP (a logout, `kill`): half-written
// exports and saves. The handler removes those registered, then ends the process as the signal would have. A file
// removed or committed otherwise is let go again. Holds the last `capacity` registered; any thread.
//
// While the application defers the end (deferEnding), a signal only wakes the main thread through `wakeDescriptor`,
// which saves what it can and then calls endNow; should it not come to that within the deadline, or a second signal
// arrive, the handler ends the process itself, the registered files removed.
namespace TerminationCleanup {

constexpr int capacity = 64;

// Installs the handler once (the application's start).
void install();
void add(const QString& path);
void remove(const QString& path);

// `path` registered for as long as this lives.
class Registration {
public:
    explicit Registration(QString path)
        : m_path(std::move(path))
    {
        add(m_path);
    }
    ~Registration() { remove(m_path); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    QString m_path;
};

// From now on a signal is handed to the main thread, which has `deadlineSeconds` to end the process. The descriptor
// becomes readable once a signal came; -1 when none could be made (the signal then ends the process at once).
int deferEnding(int deadlineSeconds);
// The signal that asked for the end, 0 while none did.
int pendingSignal();
// Removes the registered files and ends the process as the pending signal would have.
[[noreturn]] void endNow();

} // namespace TerminationCleanup
