#pragma once

#include <QString>

#include <functional>

// Fixed points in the making of a temporary beside a document (a save's file, a package's building folder) where a
// test plays another user who may write into the folder: renames the temporary away and puts a link, a FIFO or a
// folder in its place. Nothing is called outside tests. Any thread; the hook runs on the writing one.
namespace TemporaryHooks {

enum class Point {
    made, // the temporary file or building folder exists
    firstContents, // its first contents are in (a document's bytes, a package's first files or folders)
    beforeCommit, // it is complete, found still to be ours, and about to be renamed to the document's name
};

// `hook` gets the point and the temporary's path; an empty function ends it.
void setForTesting(std::function<void(Point, const QString& temporaryPath)> hook);
void reach(Point point, const QString& temporaryPath);
// Whether a hook is set: a path that costs something to make is made only then.
bool isSet();

} // namespace TemporaryHooks
