#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
