#include "platform/TemporaryRegister.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// Each temporary adds two lines: past this the register is written again with what it still holds.
constexpr qint64 compactionBytes = 64 * 1024;
// A register grown beyond this by a fault is read no further than it.
constexpr std::int64_t maximumBytes = 4 * 1024 * 1024;
// What is kept when it is written again: the newest entries, in at most half the size that has it written again (so
// that it is not at every change), none older than this. A leftover dropped stays where it is, as anything else never
// recorded does.
constexpr qint64 keptBytes = compactionBytes / 2;
constexpr std::int64_t keptSeconds = 90 * 24 * 60 * 60;

QString registerFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    const QString folder = QDir(data).filePath(QStringLiteral("com.Quorlane/Temporaries"));
    return PrivateFiles::makeFolder(folder) && PrivateFiles::isOwnFolder(folder) ? folder : QString();
}

// The register's lock, held for one reading or change, so that processes and threads take turns; the register
// itself may then be replaced whole.
class RegisterLock {
public:
    explicit RegisterLock(int operation)
        : m_folder(registerFolder())
    {
        if (m_folder.isEmpty())
            return;
        m_descriptor = ::open(QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("lock"))).constData(),
            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        int locked = -1;
        while (m_descriptor >= 0 && (locked = ::flock(m_descriptor, operation)) != 0 && errno == EINTR) { }
        if (m_descriptor >= 0 && locked != 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~RegisterLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    RegisterLock(const RegisterLock&) = delete;
    RegisterLock& operator=(const RegisterLock&) = delete;

    bool held() const { return m_descriptor >= 0; }
    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }

private:
    QString m_folder;
    int m_descriptor = -1;
};

// "+ <device> <inode> <f|d> <birth ns|-> <pid> <made> <host> <path>", host and path percent-encoded.
QByteArray lineOf(const TemporaryRegister::Entry& entry)
{
    const auto& identity = entry.identity;
    return "+ " + QByteArray::number(qulonglong(identity.device)) + ' ' + QByteArray::number(qulonglong(identity.inode))
        + (identity.folder ? " d " : " f ")
        + (identity.bornNanoseconds ? QByteArray::number(qlonglong(*identity.bornNanoseconds)) : QByteArray("-"))
        + ' ' + QByteArray::number(qlonglong(entry.pid)) + ' ' + QByteArray::number(qlonglong(entry.madeSeconds))
        + ' ' + entry.host.toUtf8().toPercentEncoding() + ' ' + QFile::encodeName(entry.path).toPercentEncoding()
        + '\n';
}

// Lines that do not read whole (a write cut short by a full disk) are passed over.
TemporaryRegister::Entries parse(const QByteArray& bytes)
{
    TemporaryRegister::Entries entries;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArrayList fields = line.split(' ');
        bool ok[4] = { false, false, false, false };
        if (fields.size() == 3 && fields[0] == "-") {
            const auto key = std::make_pair(
                std::uint64_t(fields[1].toULongLong(&ok[0])), std::uint64_t(fields[2].toULongLong(&ok[1])));
            if (ok[0] && ok[1])
                entries.erase(key);
            continue;
        }
        if (fields.size() != 9 || fields[0] != "+" || (fields[3] != "f" && fields[3] != "d"))
            continue;
        TemporaryRegister::Entry entry;
        entry.identity.device = fields[1].toULongLong(&ok[0]);
        entry.identity.inode = fields[2].toULongLong(&ok[1]);
        entry.identity.folder = fields[3] == "d";
        if (fields[4] != "-") {
            bool bornOk = false;
            entry.identity.bornNanoseconds = fields[4].toLongLong(&bornOk);
            if (!bornOk)
                continue;
        }
        entry.pid = fields[5].toLongLong(&ok[2]);
        entry.madeSeconds = fields[6].toLongLong(&ok[3]);
        entry.host = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[7]));
        entry.path = QFile::decodeName(QByteArray::fromPercentEncoding(fields[8]));
        if (std::all_of(std::begin(ok), std::end(ok), [](bool each) { return each; }) && !entry.path.isEmpty())
            entries.insert_or_assign(std::make_pair(entry.identity.device, entry.identity.inode), std::move(entry));
    }
    return entries;
}

TemporaryRegister::Entries readLocked(const RegisterLock& lock)
{
    auto bytes = RegularFile::read(lock.file(QStringLiteral("register")), maximumBytes);
    return bytes ? parse(*bytes) : TemporaryRegister::Entries();
}

// Writes the register again with only what it still holds, the newest first kept.
void compact(const RegisterLock& lock)
{
    const TemporaryRegister::Entries entries = readLocked(lock);
    std::vector<const TemporaryRegister::Entry*> kept;
    const std::int64_t oldest = QDateTime::currentSecsSinceEpoch() - keptSeconds;
    for (const auto& [key, entry] : entries)
        if (entry.madeSeconds >= oldest)
            kept.push_back(&entry);
    std::sort(kept.begin(), kept.end(), [](const auto* a, const auto* b) { return a->madeSeconds > b->madeSeconds; });
    QByteArray bytes;
    for (const auto* entry : kept) {
        const QByteArray line = lineOf(*entry);
        if (bytes.size() + line.size() > keptBytes)
            break;
        bytes += line;
    }
    const QByteArray fresh = QFile::encodeName(lock.file(QStringLiteral("register.new")));
    // Made anew, never opened over what stands at the name (the last compaction's, cut short).
    ::unlink(fresh.constData());
    const int descriptor = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    const bool written = AtomicFile::writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written
        || ::rename(fresh.constData(), QFile::encodeName(lock.file(QStringLiteral("register"))).constData()) != 0)
        ::unlink(fresh.constData());
}

// Adds `line` to the register; flushed to the disk when `durable`.
void append(const QByteArray& line, bool durable)
{
    const RegisterLock lock(LOCK_EX);
    if (!lock.held())
        return;
    const int descriptor = ::open(QFile::encodeName(lock.file(QStringLiteral("register"))).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // The newline first ends a line an earlier write left cut short, so that it cannot run into this one.
    const bool written = AtomicFile::writeAll(descriptor, '\n' + line) && (!durable || ::fdatasync(descriptor) == 0);
    struct stat status {};
    const bool large = ::fstat(descriptor, &status) == 0 && status.st_size > compactionBytes;
    ::close(descriptor);
    if (written && large)
        compact(lock);
}

std::optional<TemporaryRegister::Identity> identityOf(int folder, const char* name, int flags)
{
    struct statx status {};
    if (::statx(folder, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_UID | STATX_BTIME, &status) != 0)
        return std::nullopt;
    const bool isFolder = S_ISDIR(status.stx_mode);
    if (!isFolder && !S_ISREG(status.stx_mode))
        return std::nullopt;
    TemporaryRegister::Identity identity;
    identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.folder = isFolder;
    identity.owner = status.stx_uid;
    if (status.stx_mask & STATX_BTIME)
        identity.bornNanoseconds = std::int64_t(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec;
    return identity;
}

} // namespace

std::optional<TemporaryRegister::Identity> TemporaryRegister::identify(int descriptor)
{
    return identityOf(descriptor, "", AT_EMPTY_PATH);
}

std::optional<TemporaryRegister::Identity> TemporaryRegister::identify(int folder, const char* name)
{
    return identityOf(folder, name, AT_SYMLINK_NOFOLLOW);
}

std::optional<TemporaryRegister::Identity> TemporaryRegister::record(int descriptor)
{
    const auto identity = identify(descriptor);
    if (!identity)
        return std::nullopt;
    Entry entry;
    entry.identity = *identity;
    entry.host = host();
    entry.pid = ::getpid();
    entry.madeSeconds = QDateTime::currentSecsSinceEpoch();
    // Where the descriptor really is, whatever name or link it was made through.
    entry.path = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget();
    if (entry.path.isEmpty())
        return std::nullopt;
    append(lineOf(entry), false);
    return identity;
}

void TemporaryRegister::forget(std::uint64_t device, std::uint64_t inode)
{
    append("- " + QByteArray::number(qulonglong(device)) + ' ' + QByteArray::number(qulonglong(inode)) + '\n', true);
}

TemporaryRegister::Entries TemporaryRegister::entries()
{
    const RegisterLock lock(LOCK_SH);
    return lock.held() ? readLocked(lock) : Entries();
}

QString TemporaryRegister::host()
{
    return QSysInfo::machineHostName();
}
