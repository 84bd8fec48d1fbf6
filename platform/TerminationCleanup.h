#pragma once

#include <QString>

// Files that must not outlive a process ended by SIGTERM, SIGINT or SIGHUP (a logout, `kill`): half-written
// exports. The handler removes those registered, then ends the process as the signal would have. A file removed or
// committed otherwise is let go again. Holds the last `capacity` registered; any thread.
namespace TerminationCleanup {

constexpr int capacity = 64;

// Installs the handler once (the application's start).
void install();
void add(const QString& path);
void remove(const QString& path);

} // namespace TerminationCleanup
