#pragma once

#include <QString>

#include <optional>

// Where an export writes before its file is complete: a hidden name beside the target, in the same folder (so the
// last step is a rename on one file system), carrying the writer's host and process ID so that what a killed
// process left behind can be told from what a running one, here or on another machine, is still writing.
class ExportTemporaryFile {
public:
    // ".<target name>.<host>-<pid>-<n>.quorlane-export" in the target's folder; a new name on each call. It is
    // removed if the process is ended by a signal before its commit (TerminationCleanup).
    static QString pathFor(const QString& target);
    // Moves a complete file onto the target, replacing what was there in one step; the error text otherwise.
    static std::optional<QString> commit(const QString& temporary, const QString& target);
    // Removes, in `folder`, the temporary files of this host's processes that no longer run (and those without a
    // host once a day old); how many went.
    static int removeStale(const QString& folder);
    // True for a name `pathFor` makes.
    static bool isTemporaryName(const QString& fileName);
};
