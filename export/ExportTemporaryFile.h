#pragma once

#include <QString>

#include <optional>

// Where an export writes before its file is complete: a hidden name beside the target, in the same folder (so the
// last step is a rename on one file system), carrying the writer's process ID so that what a killed process left
// behind can be told from what a running one is still writing.
class ExportTemporaryFile {
public:
    // ".<target name>.<pid>-<n>.quorlane-export" in the target's folder; a new name on each call.
    static QString pathFor(const QString& target);
    // Moves a complete file onto the target, replacing what was there in one step; the error text otherwise.
    static std::optional<QString> commit(const QString& temporary, const QString& target);
    // Removes, in `folder`, the temporary files of processes that no longer run; how many went.
    static int removeStale(const QString& folder);
    // True for a name `pathFor` makes.
    static bool isTemporaryName(const QString& fileName);
};
