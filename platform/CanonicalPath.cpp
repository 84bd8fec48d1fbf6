/*
 * Resolves paths through the file system, falling back to a textual cleanup where that yields
 * nothing.
 */
#include "platform/CanonicalPath.h"

#include <QDir>
#include <QFileInfo>

QString canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool resolvesInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The added slash keeps /a/bc from counting as inside /a/b.
    return canonicalPath(path).startsWith(canonicalPath(folder) + QLatin1Char('/'));
}
