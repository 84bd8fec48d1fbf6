/*
 * Makes files and folders that only the current user can enter, and manages per-process scratch
 * copies beneath the cache folder. makeScratchFolder puts the process id into the folder's name,
 * and removeUnusedScratchFolders reads it back to tell folders in use from stale ones, so the name
 * format ties the two together. Both go through scratchRoot, which checks the root again at each
 * call.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
    // Climbs to the nearest existing ancestor. With only /a present, /a/b/c leaves missing as
    // /a/b, /a/b/c: prepending puts parents first, the order mkdir needs.
    while (!QFileInfo(existing).exists()) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        // The root is its own parent; without this test the climb would not end.
        if (parent == existing)
            return false;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return false;
    for (const QString& folder : missing) {
        // A failed mkdir is fine when another process made the same folder in between.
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
    // lstat looks at the entry itself, so a link to a folder fails S_ISDIR instead of being
    // followed.
    if (::lstat(QFile::encodeName(root).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::geteuid())
        return {};
    // A root left at 0755 has 055 in these bits and is tightened to 0700.
    if ((status.st_mode & 077) != 0 && ::chmod(QFile::encodeName(root).constData(), 0700) != 0)
        return {};
    return root;
}

// Only asks: unlike scratchRoot it never repairs the mode.
bool PrivateFiles::isOwnFolder(const QString& path)
{
    struct stat status {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The caller owns the descriptor and must close it.
int PrivateFiles::createExclusively(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

QString PrivateFiles::makeScratchFolder(const QString& prefix)
{
    const QString root = scratchRoot();
    if (root.isEmpty())
        return {};
    // mkdtemp: a fresh name, made 0700 by this call or not at all.
    QTemporaryDir folder(
        QDir(root).filePath(prefix + QLatin1Char('-') + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (!folder.isValid())
        return {};
    // Without this the destructor would delete the folder as its path is returned.
    folder.setAutoRemove(false);
    return folder.path();
}

namespace {
// The process that made a scratch folder, from its name; none for a name without one.
std::optional<pid_t> scratchFolderOwner(const QString& name)
{
    // Anchored at the end, so a prefix may hold hyphens and digits: "copy-7-4321-a1B2c3" gives
    // 4321. Nine digits fit a 32-bit pid_t.
    static const QRegularExpression pattern(QStringLiteral("-([0-9]{1,9})-[^-]+$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const long pid = match.captured(1).toLong(&ok);
    // Zero is refused because kill(0, 0) addresses the caller's own process group and would make
    // the folder look used.
    return ok && pid > 0 ? std::optional<pid_t>(pid_t(pid)) : std::nullopt;
}

// Signal 0 delivers nothing; kill only checks that the process exists.
bool isRunning(pid_t pid)
{
    // EPERM: it runs, as another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
} // namespace

void PrivateFiles::removeUnusedScratchFolders()
{
    const QString root = scratchRoot();
    if (root.isEmpty())
        return;
    const QFileInfoList entries
        = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const std::optional<pid_t> owner = scratchFolderOwner(entry.fileName());
        // A reused process id only keeps a stale folder until a later start.
        if (owner && isRunning(*owner))
            continue;
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());
        else if (entry.ownerId() == uint(::geteuid()))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

bool PrivateFiles::makeFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly: a file made meanwhile by someone else is not ours to take over.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, userOnlyFile))
        return true;
    // True when another process won the race, false when nothing could be created.
    return QFileInfo::exists(path);
}
