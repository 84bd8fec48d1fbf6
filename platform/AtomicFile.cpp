#include "platform/AtomicFile.h"

#include "platform/CanonicalPath.h"
#include "platform/SiblingTemporary.h"
#include "platform/TemporaryHooks.h"
#include "platform/TemporaryRegister.h"
#include "platform/TerminationCleanup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString suffix(AtomicFile::Purpose purpose)
{
    return purpose == AtomicFile::Purpose::save ? QStringLiteral("quorlane-save") : QStringLiteral("quorlane-export");
}

// The host name as one name part: no dots or dashes, so that the parts of a temporary's name stay apart.
const QString& hostPart()
{
    static const QString host = [] {
        QString name = QSysInfo::machineHostName();
        for (QChar& character : name)
            if (!(character.isLetterOrNumber() && character.unicode() < 128) && character != QLatin1Char('_'))
                character = QLatin1Char('_');
        return name.isEmpty() ? QStringLiteral("localhost") : name;
    }();
    return host;
}

// ".<name><tail>", the tail ".<host>-<pid>-<random>.<suffix>" (the random part was a counter once): captures the
// name, the tail, the host and the pid.
QRegularExpression currentPattern(AtomicFile::Purpose purpose)
{
    return QRegularExpression(QStringLiteral("^\\.(.+)(\\.([A-Za-z0-9_]+)-(\\d+)-[A-Za-z0-9]+\\.")
        + QRegularExpression::escape(suffix(purpose)) + QStringLiteral(")$"));
}

// The part of a target's name its temporary keeps before `tail`: a name part is at most 255 bytes, so a long target
// name is cut in the temporary's name, never refused for it.
QString namePart(const QString& targetName, const QString& tail)
{
    constexpr qsizetype maximumNameBytes = 255;
    QString name = targetName;
    while (!name.isEmpty() && QFile::encodeName(QLatin1Char('.') + name + tail).size() > maximumNameBytes)
        name.chop(1);
    return name;
}

struct Descriptor {
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Where an open folder really is (links resolved when it was opened), so that a check cannot be outrun by a
// folder swapped for a link after it.
QString openedFolderPath(int descriptor, const QString& fallback)
{
    const QString link = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    const QString target = QFileInfo(link).symLinkTarget();
    return target.isEmpty() ? canonicalPath(fallback) : target;
}

std::optional<qint64> bootTime()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : stat.readAll().split('\n'))
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong();
    return std::nullopt;
}

// A folder written into again and again (pictures, a playlist's saves) is looked through for leftovers once a minute
// at most, not at every write.
bool sweepIsDue(const QString& folder)
{
    static std::mutex lock;
    static QHash<QString, qint64> lastSweeps;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::lock_guard guard(lock);
    auto last = lastSweeps.find(folder);
    if (last != lastSweeps.end() && now - *last < 60)
        return false;
    lastSweeps.insert(folder, now);
    return true;
}

} // namespace

namespace {

std::mutex randomPartLock;
std::function<QString()> randomPartForTesting;

} // namespace

void AtomicFile::setRandomPartForTesting(std::function<QString()> make)
{
    std::lock_guard guard(randomPartLock);
    randomPartForTesting = std::move(make);
}

QString AtomicFile::temporaryPathFor(const QString& target, Purpose purpose)
{
    // The random part keeps the name from being guessed and planted first (as a link) by whoever else may write
    // into the folder; the host and process stay in it for the sweep of a killed process's leftovers.
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random;
    {
        std::lock_guard guard(randomPartLock);
        if (randomPartForTesting)
            random = randomPartForTesting();
    }
    if (random.isEmpty())
        for (int i = 0; i < 16; ++i)
            random += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))]);
    const QFileInfo info(target);
    const QString tail = QStringLiteral(".%1-%2-%3.%4")
                             .arg(hostPart())
                             .arg(QCoreApplication::applicationPid())
                             .arg(random)
                             .arg(suffix(purpose));
    return info.dir().filePath(QLatin1Char('.') + namePart(info.fileName(), tail) + tail);
}

bool AtomicFile::isTemporaryName(const QString& fileName, Purpose purpose)
{
    return currentPattern(purpose).match(fileName).hasMatch();
}

bool AtomicFile::writerStillRuns(qint64 pid, qint64 writtenSecondsSinceEpoch)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; // no /proc: all we can know
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ppid … starttime …": the name may hold spaces and parentheses, so count after the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return true;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.isEmpty() || fields[0] == "Z" || fields[0] == "X")
        return false; // killed; only its parent has not reaped it yet
    constexpr int startTimeField = 19; // field 22 of proc_pid_stat(5), counted from the state
    const auto boot = bootTime();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (fields.size() <= startTimeField || !boot || ticks <= 0)
        return true;
    const qint64 started = *boot + fields[startTimeField].toLongLong() / ticks;
    // Boot time is whole seconds: one second of slack keeps the writer itself from looking newer than its file.
    return started <= writtenSecondsSinceEpoch + 1;
}

namespace {

std::mutex removalHookLock;
std::function<void(const QString&)> beforeLeftoverRemoval;

void runRemovalHook(const QString& path)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard guard(removalHookLock);
        hook = beforeLeftoverRemoval;
    }
    if (hook)
        hook(path);
}

// What the register holds, read once a sweep and only when a name of the form is there.
class KnownTemporaries {
public:
    const TemporaryRegister::Entry* find(const TemporaryRegister::Identity& identity)
    {
        if (!m_entries)
            m_entries = TemporaryRegister::entries();
        const auto found = m_entries->find({ identity.device, identity.inode });
        return found != m_entries->end() && found->second.identity == identity ? &found->second : nullptr;
    }

private:
    std::optional<TemporaryRegister::Entries> m_entries;
};

// Removes `name` in the folder open as `folder` when it is a leftover: what this application recorded making there
// under that very name (the same device, inode, kind and birth, which no rename or new file can give), on this
// host, by a process that is gone. A folder only where `foldersToo`; never a link, never entering one: a folder is
// emptied through a descriptor checked to be the one recorded.
bool removeIfLeftover(int folder, const QString& folderPath, const QString& name, bool foldersToo,
    KnownTemporaries& known)
{
    const QByteArray encoded = QFile::encodeName(name);
    const auto seen = TemporaryRegister::identify(folder, encoded.constData());
    if (!seen || seen->owner != ::geteuid() || (seen->folder && !foldersToo))
        return false;
    const TemporaryRegister::Entry* made = known.find(*seen);
    if (!made || QFileInfo(made->path).fileName() != name || made->host != TemporaryRegister::host()
        || AtomicFile::writerStillRuns(made->pid, made->madeSeconds))
        return false;
    const TemporaryRegister::Identity identity = made->identity;
    if (seen->folder) {
        const int opened = ::openat(folder, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (opened < 0)
            return false;
        if (TemporaryRegister::identify(opened) != identity) {
            ::close(opened);
            return false;
        }
        runRemovalHook(QDir(folderPath).filePath(name));
        SiblingTemporary::removeContents(opened);
    } else {
        runRemovalHook(QDir(folderPath).filePath(name));
    }
    // The name once more, just before it goes: what another put there meanwhile is not ours.
    if (TemporaryRegister::identify(folder, encoded.constData()) != identity
        || ::unlinkat(folder, encoded.constData(), identity.folder ? AT_REMOVEDIR : 0) != 0)
        return false;
    TemporaryRegister::forget(identity.device, identity.inode);
    return true;
}

QStringList hiddenNames(int folder)
{
    QStringList names;
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] == '.' && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    ::closedir(entries);
    return names;
}

// Removes the leftovers among the names of the folder at `path` that `wanted` takes; how many went. `inside` a
// package, a folder that is a link is not entered.
int removeLeftoversIn(const QString& path, bool foldersToo, bool inside, KnownTemporaries& known,
    const std::function<bool(const QString&)>& wanted)
{
    Descriptor folder { ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (inside ? O_NOFOLLOW : 0)) };
    if (folder.value < 0)
        return 0;
    int removed = 0;
    for (const QString& name : hiddenNames(folder.value))
        if (wanted(name) && removeIfLeftover(folder.value, path, name, foldersToo, known))
            ++removed;
    return removed;
}

} // namespace

void AtomicFile::setBeforeLeftoverRemovalForTesting(std::function<void(const QString&)> hook)
{
    std::lock_guard guard(removalHookLock);
    beforeLeftoverRemoval = std::move(hook);
}

int AtomicFile::removeStale(const QString& folder, Purpose purpose)
{
    const QRegularExpression current = currentPattern(purpose);
    KnownTemporaries known;
    // An export makes files only: a folder of an export's name is no export's.
    return removeLeftoversIn(folder, purpose == Purpose::save, false, known,
        [&](const QString& name) { return current.match(name).hasMatch(); });
}

int AtomicFile::removeStaleOf(const QString& document)
{
    const QFileInfo info(document);
    const QString folder = info.absolutePath();
    const QString documentName = info.fileName();
    struct stat status {};
    if (documentName.isEmpty() || ::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) != 0
        || S_ISLNK(status.st_mode))
        return 0;
    const QRegularExpression current = currentPattern(Purpose::save);
    KnownTemporaries known;
    // Beside it: only what was made for this very name.
    int removed = removeLeftoversIn(folder, true, false, known, [&](const QString& name) {
        const auto match = current.match(name);
        return match.hasMatch() && namePart(documentName, match.captured(2)) == match.captured(1);
    });
    if (!S_ISDIR(status.st_mode))
        return removed;
    // Inside a package, in its folders too: the iterator never enters a link, so nothing outside is reached.
    QStringList folders { info.absoluteFilePath() };
    QDirIterator entries(info.absoluteFilePath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (!entry.isSymLink())
            folders.append(entry.absoluteFilePath());
    }
    for (const QString& inside : folders)
        removed += removeLeftoversIn(
            inside, true, true, known, [&](const QString& name) { return current.match(name).hasMatch(); });
    return removed;
}

int AtomicFile::renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0)
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

namespace {

bool nameHolds(int folder, const QByteArray& name, dev_t device, ino_t inode)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == device
        && status.st_ino == inode;
}

bool exchangeIsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

} // namespace

std::optional<QString> AtomicFile::renameOwn(
    int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to, dev_t device, ino_t inode, bool replace)
{
    const QString replaced = QStringLiteral("its temporary was replaced by another");
    if (!nameHolds(fromFolder, from, device, inode))
        return replaced;
    if (TemporaryHooks::isSet())
        TemporaryHooks::reach(TemporaryHooks::Point::beforeCommit,
            fromFolder == AT_FDCWD ? QFile::decodeName(from)
                                   : openedFolderPath(fromFolder, {}) + QLatin1Char('/') + QFile::decodeName(from));
    struct stat before {};
    const bool exists = ::fstatat(toFolder, to.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
    if (replace && exists && !S_ISDIR(before.st_mode)) {
        // Exchanged, so that a swap just before leaves the document where it was. A folder there is left to the
        // rename, which refuses it as it always did.
        if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_EXCHANGE) == 0) {
            if (!nameHolds(toFolder, to, device, inode)) {
                (void)::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_EXCHANGE);
                return replaced;
            }
            if (nameHolds(fromFolder, from, before.st_dev, before.st_ino))
                (void)::unlinkat(fromFolder, from.constData(), 0);
            return std::nullopt;
        }
        if (!exchangeIsUnsupported(errno) && errno != ENOENT)
            return systemReason();
    }
    int failure = 0;
    if (replace) {
        failure = ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
    } else if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) != 0) {
        failure = errno;
        if (exchangeIsUnsupported(failure)) {
            struct stat existing {};
            failure = ::fstatat(toFolder, to.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST
                : ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0      ? 0
                                                                                               : errno;
        }
    }
    if (failure != 0)
        return QString::fromLocal8Bit(std::strerror(failure));
    if (!nameHolds(toFolder, to, device, inode)) {
        // What another put there goes back to where it came from; it is never the document.
        (void)::renameat2(toFolder, to.constData(), fromFolder, from.constData(), RENAME_NOREPLACE);
        return replaced;
    }
    return std::nullopt;
}

void AtomicFile::flushFolder(const QString& folder)
{
    Descriptor opened { ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };
    if (opened.value >= 0)
        (void)::fsync(opened.value);
}

std::optional<QString> AtomicFile::write(const QString& path, const QByteArray& bytes, const QString& within)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("no file name");
    const QString folderPath = info.absolutePath();
    Descriptor folder { ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };
    if (folder.value < 0)
        return systemReason();
    if (!within.isEmpty()) {
        const QString opened = openedFolderPath(folder.value, folderPath);
        const QString root = canonicalPath(within);
        if (opened != root && !opened.startsWith(root + QLatin1Char('/')))
            return QStringLiteral("its folder lies outside %1").arg(QFileInfo(within).fileName());
    }
    const QByteArray encodedName = QFile::encodeName(name);
    struct stat existing {};
    const bool exists = ::fstatat(folder.value, encodedName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return QStringLiteral("a folder of that name is in the way");

    if (sweepIsDue(folderPath))
        removeStale(folderPath, Purpose::save);
    const QString temporaryPath = temporaryPathFor(path, Purpose::save);
    const QByteArray temporary = QFile::encodeName(QFileInfo(temporaryPath).fileName());
    // A process ended by a signal meanwhile leaves no part of a file behind.
    const TerminationCleanup::Registration registered(QDir(folderPath).filePath(QFileInfo(temporaryPath).fileName()));
    Descriptor file { ::openat(
        folder.value, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666) };
    if (file.value < 0)
        return systemReason();
    const auto made = TemporaryRegister::record(file.value);
    const auto fail = [&] {
        const QString reason = systemReason();
        if (made)
            TemporaryRegister::forget(made->device, made->inode);
        ::unlinkat(folder.value, temporary.constData(), 0);
        return reason;
    };
    // A replaced file keeps its permissions; a new one gets the user's default.
    if (exists && S_ISREG(existing.st_mode))
        (void)::fchmod(file.value, existing.st_mode & 07777);
    if (!AtomicFile::writeAll(file.value, bytes) || ::fsync(file.value) != 0)
        return fail();
    // Only the file written takes the target's name, never what another put in its temporary's place.
    struct stat written {};
    if (::fstat(file.value, &written) != 0)
        return fail();
    // Once it carries the document's name it is no leftover to clean up.
    if (made)
        TemporaryRegister::forget(made->device, made->inode);
    if (auto failed
        = renameOwn(folder.value, temporary, folder.value, encodedName, written.st_dev, written.st_ino, true)) {
        if (nameHolds(folder.value, temporary, written.st_dev, written.st_ino))
            ::unlinkat(folder.value, temporary.constData(), 0);
        return failed;
    }
    (void)::fsync(folder.value);
    return std::nullopt;
}

bool AtomicFile::writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        if (done == 0) {
            errno = EIO;
            return false;
        }
        written += done;
    }
    return true;
}
