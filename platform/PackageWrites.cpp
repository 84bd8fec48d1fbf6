/*
 * Keeps a process-wide set of packages that may not be written, which mayWrite() checks paths
 * against. Paths are made canonical before they are stored or compared, and one mutex guards the
 * set.
 */
#include "platform/PackageWrites.h"

#include "platform/CanonicalPath.h"

#include <QMutex>
#include <QSet>

namespace {

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& refused()
{
    static QSet<QString> packages;
    return packages;
}

} // namespace

void PackageWrites::refuse(const QString& package)
{
    if (package.isEmpty())
        return;
    const QString path = canonicalPath(package);
    QMutexLocker locker(&lock());
    refused().insert(path);
}

void PackageWrites::allow(const QString& package)
{
    const QString path = canonicalPath(package);
    QMutexLocker locker(&lock());
    // The set does not count: one allow() undoes any number of refuse() calls.
    refused().remove(path);
}

bool PackageWrites::mayWrite(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QString resolved = canonicalPath(path);
    QMutexLocker locker(&lock());
    // The added slash keeps neighbours apart: refusing "/a/Game" covers "/a/Game/x" but not
    // "/a/Game 2/x".
    for (const QString& package : refused())
        if (resolved == package || resolved.startsWith(package + QLatin1Char('/')))
            return false;
    return true;
}
