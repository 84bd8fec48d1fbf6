#include "platform/AtomicFile.h"

#include "platform/CanonicalPath.h"
#include "platform/TemporaryHooks.h"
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
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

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

// Names of earlier versions: ".<name>.<pid>-<n>.quorlane-export" of exports, ".<name>.XXXXXX" of saves and
// ".<name>.saving-XXXXXXXX" of a project saved as a copy (a folder).
QRegularExpression earlierPattern(AtomicFile::Purpose purpose, const QString& targetName)
{
    if (purpose == AtomicFile::Purpose::exportFile)
        return QRegularExpression(QStringLiteral("^\\..+\\.\\d+-\\d+\\.quorlane-export$"));
    if (targetName.isEmpty())
        return {};
    return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(targetName)
        + QStringLiteral("\\.([A-Za-z0-9]{6}|(saving-[0-9a-f]{8}))$"));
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

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += done;
    }
    return true;
}

// When the file was made: its birth where the file system records one, else its last change.
std::optional<double> madeAt(const QString& path)
{
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &status)
        != 0)
        return std::nullopt;
    const auto seconds = [](const statx_timestamp& time) { return double(time.tv_sec) + time.tv_nsec / 1e9; };
    const double modified = seconds(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME)
        return std::min(modified, seconds(status.stx_btime));
    return modified;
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
    return currentPattern(purpose).match(fileName).hasMatch()
        || (purpose == Purpose::exportFile && earlierPattern(purpose, {}).match(fileName).hasMatch());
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

// Removes `name` in `folder` when it is a leftover: a temporary of the current names that this host's process
// made and that process is gone, or an earlier version's a day old; the user's own regular file, or a folder (a
// package built under the name, a project saved as a copy), never a link.
bool removeIfStale(const QString& folder, const QString& name, const QRegularExpressionMatch& current,
    const QRegularExpressionMatch& earlier, qint64 now)
{
    const QString path = QDir(folder).filePath(name);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    const bool isFolder
        = S_ISDIR(status.st_mode) && (current.hasMatch() || (earlier.hasMatch() && earlier.hasCaptured(2)));
    if (!S_ISREG(status.st_mode) && !isFolder)
        return false;
    const auto made = madeAt(path);
    if (!made)
        return false;
    bool stale = false;
    if (current.hasMatch())
        stale = current.captured(3) == hostPart()
            && !AtomicFile::writerStillRuns(current.captured(4).toLongLong(), qint64(*made));
    else
        stale = now - qint64(*made) > secondsPerDay; // a writer that named no host may be another machine's
    return stale && (isFolder ? QDir(path).removeRecursively() : QFile::remove(path));
}

} // namespace

int AtomicFile::removeStale(const QString& folder, Purpose purpose, const QString& targetName)
{
    const QRegularExpression current = currentPattern(purpose);
    const QRegularExpression earlier = earlierPattern(purpose, targetName);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    const QStringList names = QDir(folder).entryList(
        { QStringLiteral(".*") }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto currentMatch = current.match(name);
        const auto earlierMatch = !currentMatch.hasMatch() && earlier.isValid() && !earlier.pattern().isEmpty()
            ? earlier.match(name)
            : QRegularExpressionMatch();
        if ((currentMatch.hasMatch() || earlierMatch.hasMatch())
            && removeIfStale(folder, name, currentMatch, earlierMatch, now))
            ++removed;
    }
    return removed;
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
    const QRegularExpression earlier = earlierPattern(Purpose::save, documentName);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    // Beside it: only what was made for this very name.
    const QStringList besides = QDir(folder).entryList(
        { QStringLiteral(".*") }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : besides) {
        auto currentMatch = current.match(name);
        if (currentMatch.hasMatch() && namePart(documentName, currentMatch.captured(2)) != currentMatch.captured(1))
            currentMatch = QRegularExpressionMatch();
        const auto earlierMatch = currentMatch.hasMatch() ? QRegularExpressionMatch() : earlier.match(name);
        if ((currentMatch.hasMatch() || earlierMatch.hasMatch())
            && removeIfStale(folder, name, currentMatch, earlierMatch, now))
            ++removed;
    }
    if (!S_ISDIR(status.st_mode))
        return removed;
    // Inside a package, in its folders too: the iterator never enters a link, so nothing outside is reached.
    std::vector<std::pair<QString, QRegularExpressionMatch>> inside;
    QDirIterator entries(info.absoluteFilePath(),
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (auto match = current.match(entry.fileName()); match.hasMatch())
            inside.emplace_back(entry.absoluteFilePath(), std::move(match));
    }
    for (const auto& [path, match] : inside) {
        const QFileInfo entry(path);
        if (removeIfStale(entry.absolutePath(), entry.fileName(), match, QRegularExpressionMatch(), now))
            ++removed;
    }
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
        removeStale(folderPath, Purpose::save, name);
    const QString temporaryPath = temporaryPathFor(path, Purpose::save);
    const QByteArray temporary = QFile::encodeName(QFileInfo(temporaryPath).fileName());
    // A process ended by a signal meanwhile leaves no part of a file behind.
    const TerminationCleanup::Registration registered(QDir(folderPath).filePath(QFileInfo(temporaryPath).fileName()));
    Descriptor file { ::openat(
        folder.value, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666) };
    if (file.value < 0)
        return systemReason();
    const auto fail = [&] {
        const QString reason = systemReason();
        ::unlinkat(folder.value, temporary.constData(), 0);
        return reason;
    };
    // A replaced file keeps its permissions; a new one gets the user's default.
    if (exists && S_ISREG(existing.st_mode))
        (void)::fchmod(file.value, existing.st_mode & 07777);
    if (!writeAll(file.value, bytes) || ::fsync(file.value) != 0)
        return fail();
    // Only the file written takes the target's name, never what another put in its temporary's place.
    struct stat written {};
    if (::fstat(file.value, &written) != 0)
        return fail();
    if (auto failed
        = renameOwn(folder.value, temporary, folder.value, encodedName, written.st_dev, written.st_ino, true)) {
        if (nameHolds(folder.value, temporary, written.st_dev, written.st_ino))
            ::unlinkat(folder.value, temporary.constData(), 0);
        return failed;
    }
    (void)::fsync(folder.value);
    return std::nullopt;
}
