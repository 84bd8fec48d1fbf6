#pragma once

#include <QString>

// Symbolic links and "..": two paths of one file compare equal. A path that does not exist keeps its
// cleaned absolute form; an empty path stays empty.
QString canonicalPath(const QString& path);
// True when `path` resolves (links followed, ".." applied) to an entry below `folder`, itself resolved the same
// way; false for the folder itself and for either path empty.
bool resolvesInside(const QString& path, const QString& folder);
