#pragma once

#include <QString>

// Symbolic links and "..": two paths of one file compare equal. A path that does not exist keeps its
// cleaned absolute form; an empty path stays empty.
QString canonicalPath(const QString& path);
