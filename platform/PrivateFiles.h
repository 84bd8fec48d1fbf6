#pragma once

#include <QString>


// The user's own files (settings, the local database) and the folders made for them are readable by the
// user only, whatever the umask.
namespace PrivateFiles {
// Creates `path` and its missing parents as 0700; true when the folder exists afterwards.
bool makeFolder(const QString& path);
// Creates an empty `path` as 0600 when it does not exist yet, so that later writers keep those permissions.
bool makeFile(const QString& path);
// The folder of scratch copies: "Scratch" in the user's cache folder (on disk, since copies of packages can be
// large), 0700 and checked to be the user's own real folder; empty when it cannot be made so.
QString scratchRoot();
// A new folder for one scratch copy under scratchRoot, made 0700 under a name nobody can guess and take first,
// which carries the process id ("<prefix>-<pid>-XXXXXX"); empty when it cannot be made. It stays until removed, or
// until an instance starts after this process has ended.
QString makeScratchFolder(const QString& prefix);
// True when `path` is a real folder (not a link) of this user that nobody else may read or write.
bool isOwnFolder(const QString& path);
// Creates `path` for writing as 0600, only when nothing (not even a link) is there yet, and never through a link;
// the open descriptor, or -1 with errno set.
int createExclusively(const QString& path);
// The start-up clean-up of scratchRoot: removes every folder in it but those of processes still running (another
// instance's uploads and copies are in use). Links and entries of other users are left alone.
void removeUnusedScratchFolders();
}
