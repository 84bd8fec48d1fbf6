#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr QFile::Permissions userOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions userOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

bool PrivateFiles::makeFolder(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo(existing).exists()) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return false;
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder, userOnlyFolder) && !QFileInfo(folder).isDir())
            return false;
    }
    return true;
}

QString PrivateFiles::scratchRoot()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return {};
    const QString root = QDir(cache).filePath(QStringLiteral("Scratch"));
    if (!makeFolder(root))
        return {};
    struct stat status {};
    if (::lstat(QFile::encodeName(root).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::geteuid())
        return {};
    if ((status.st_mode & 077) != 0 && ::chmod(QFile::encodeName(root).constData(), 0700) != 0)
        return {};
    return root;
}

QString PrivateFiles::makeScratchFolder(const QString& prefix)
{
    const QString root = scratchRoot();
    if (root.isEmpty())
        return {};
    // mkdtemp: a fresh name, made 0700 by this call or not at all.
    QTemporaryDir folder(QDir(root).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    return folder.path();
}

bool PrivateFiles::makeFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly: a file made meanwhile by someone else is not ours to take over.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, userOnlyFile))
        return true;
    return QFileInfo::exists(path);
}
