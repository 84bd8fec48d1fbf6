#pragma once

#include <QString>

// The user's own files (settings, the local database) and the folders made for them are readable by the
// user only, whatever the umask.
namespace PrivateFiles {
// Creates `path` and its missing parents as 0700; true when the folder exists afterwards.
bool makeFolder(const QString& path);
// Creates an empty `path` as 0600 when it does not exist yet, so that later writers keep those permissions.
bool makeFile(const QString& path);
}
