#pragma once

#include "platform/SiblingTemporary.h"

#include <QString>

#include <memory>
#include <optional>

// Where an export writes before its file is complete: a hidden file beside the target, in the same folder (so the
// last step is a rename on one file system), made by this process alone under a name nobody can guess that carries
// the writer's host and process ID, so that what a killed process left behind can be told from what a running one,
// here or on another machine, is still writing. The movie is written into its open descriptor, never by name.
class ExportTemporaryFile {
public:
    // ".<target name>.<host>-<pid>-<random>.quorlane-export" in the target's folder, created exclusively; the
    // error is a short reason. It is removed if the process is ended by a signal before its commit
    // (TerminationCleanup).
    static std::unique_ptr<SiblingTemporary> create(const QString& target, QString* error = nullptr);
    // Moves a complete file onto the target, replacing what was there in one step, with the permissions of the file
    // it replaces (else 0666 less the umask); the error text otherwise, the temporary then taken away. The folder is
    // flushed unless `flushFolder` is false.
    static std::optional<QString> commit(SiblingTemporary& temporary, const QString& target, bool flushFolder = true);
    // Takes away a temporary that will not be committed (only while it is still this process's own).
    static void discard(SiblingTemporary& temporary);
    // Removes, in `folder`, the temporary files this host's processes made and left when they ended; how many went.
    static int removeStale(const QString& folder);
    // True for a name `create` makes.
    static bool isTemporaryName(const QString& fileName);
};
