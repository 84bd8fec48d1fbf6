/*
 * Marks a package as open for writing with a small JSON file inside it. acquire() tries to create
 * the file; if one is there, it reads it, asks isStale(), and either returns the holder or removes
 * the file and tries once more. The PackageLock it returns stands for the file: a timer rewrites
 * the renewal time while the object lives, and the destructor deletes the file. Both first read
 * the file back and compare it with m_holder, since another host may have taken the lock over.
 */
#include "platform/PackageLock.h"

#include "platform/AtomicFile.h"
#include "platform/CanonicalPath.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSysInfo>
#include <QTimeZone>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Bounds what is read from a file that may hold anything. JSON cut off at this length no longer
// parses and so counts as stale.
constexpr qint64 maximumLockFileSize = 4096;

QString lockPath(const QString& package)
{
    return QDir(package).filePath(QString::fromLatin1(PackageLock::fileName));
}

QString thisHost()
{
    const QString host = QSysInfo::machineHostName();
    // The host must not be empty, because isStale() takes a lock without one for unreadable.
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

QString thisUser()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    // May be empty as well; description() then says "someone".
    return qEnvironmentVariable("USER");
}

// Times are written in UTC to whole seconds, as Qt::ISODate leaves out milliseconds.
QByteArray encode(const PackageLock::Holder& holder)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("pid"), holder.pid }, { QStringLiteral("host"), holder.host },
                             { QStringLiteral("user"), holder.user }, { QStringLiteral("path"), holder.path },
                             { QStringLiteral("since"), holder.since.toUTC().toString(Qt::ISODate) },
                             { QStringLiteral("renewed"), holder.renewed.toUTC().toString(Qt::ISODate) } })
        .toJson(QJsonDocument::Compact);
}

// The new lock, written only when no file of that name exists: two processes cannot both create it.
std::optional<QString> create(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The result has three meanings: nullopt for success, an empty string when the file already
    // exists, and otherwise the reason for the failure. acquire() goes on to look at the holder
    // only for the empty string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists() ? QString() : file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before remove(), which resets the file's error.
        const QString reason = file.errorString();
        file.remove();
        return reason;
    }
    return std::nullopt;
}

} // namespace

QString PackageLock::Holder::description() const
{
    const QString when = QLocale().toString(since.toLocalTime(), QLocale::ShortFormat);
    return localized("%1$@ on %2$@ (process %3$@) since %4$@", "who holds a document open",
        user.isEmpty() ? localized("someone", "an unknown user holding a document") : user, host, QString::number(pid),
        when);
}

// Gives nullopt only when the file cannot be opened. Unreadable contents still give a Holder, with
// default fields that isStale() rejects.
std::optional<PackageLock::Holder> PackageLock::read(const QString& package)
{
    QFile file(lockPath(package));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.read(maximumLockFileSize));
}

PackageLock::Holder PackageLock::parse(const QByteArray& text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.left(maximumLockFileSize)).object();
    Holder holder;
    // A missing field or one of the wrong type becomes 0, an empty string or an invalid date.
    holder.pid = object.value(QStringLiteral("pid")).toInteger();
    holder.host = object.value(QStringLiteral("host")).toString();
    holder.user = object.value(QStringLiteral("user")).toString();
    holder.path = object.value(QStringLiteral("path")).toString();
    holder.since = QDateTime::fromString(object.value(QStringLiteral("since")).toString(), Qt::ISODate);
    holder.renewed = QDateTime::fromString(object.value(QStringLiteral("renewed")).toString(), Qt::ISODate);
    return holder;
}

bool PackageLock::isStale(const Holder& holder, const QString& package, const QDateTime& now)
{
    // Unreadable, half written or copied along with its package: nobody holds it here.
    if (holder.pid <= 0 || holder.host.isEmpty() || !holder.since.isValid() || !holder.renewed.isValid())
        return true;
    if (!holder.path.isEmpty() && canonicalPath(holder.path) != canonicalPath(package))
        return true;
    // On the same host the process itself decides and the renewal time is not looked at, so a
    // program that was suspended for an hour keeps its lock.
    if (holder.host == thisHost())
        return !AtomicFile::writerStillRuns(holder.pid, holder.since.toSecsSinceEpoch());
    // With a limit of 300 seconds, a lock renewed at 12:00:00 is still held at 12:05:00 and stale
    // at 12:05:01. A renewal time ahead of `now` gives a negative difference and counts as held.
    return holder.renewed.secsTo(now) > staleAfterSeconds;
}

std::optional<Error> PackageLock::refusalToReplace(const QString& target)
{
    // This only looks: it neither takes the lock nor removes a stale one.
    const std::optional<Holder> holder = read(target);
    if (!holder || isStale(*holder, target, QDateTime::currentDateTimeUtc()))
        return std::nullopt;
    return Error(localized("“%@” was not replaced because it is open in Quorlane: %@. Choose another name, or close it "
                           "there first.",
        "error when a document is saved or made onto a package open elsewhere", QFileInfo(target).fileName(),
        holder->description()));
}

PackageLock::Acquired PackageLock::acquire(const QString& package)
{
    // Whole seconds, as the file keeps them, so that the lock read back is recognised as this one.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
    Holder own { qint64(::getpid()), thisHost(), thisUser(), canonicalPath(package), now, now };
    const QString path = lockPath(package);
    // Two rounds: the second after a stale lock was taken away.
    for (int round = 0; round < 2; ++round) {
        const std::optional<QString> failure = create(path, encode(own));
        if (!failure)
            return std::unique_ptr<PackageLock>(new PackageLock(package, own));
        if (!failure->isEmpty())
            return NotWritable { *failure };
        const std::optional<Holder> holder = read(package);
        if (holder && !isStale(*holder, package, now))
            return *holder;
        // A failed removal matters only if the file is still there. If another process removed it
        // first, or the holder let go after create() failed, the next round can go ahead.
        if (!QFile::remove(path) && QFileInfo::exists(path))
            return NotWritable { localized(
                "the stale lock could not be removed", "reason a document opens read-only") };
    }
    // Both rounds found a file in the way, so whoever is named in it now is reported, without
    // another test for staleness.
    if (std::optional<Holder> holder = read(package))
        return *holder;
    return NotWritable { localized("the lock could not be written", "reason a document opens read-only") };
}

// Writes nothing itself: acquire() has already created the file with this same holder.
PackageLock::PackageLock(QString package, Holder holder)
    : m_package(std::move(package))
    , m_holder(std::move(holder))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(renewIntervalSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &PackageLock::renew);
    m_timer->start();
}

PackageLock::~PackageLock()
{
    const std::optional<Holder> written = read(m_package);
    // `since` is compared too, so a lock with the same pid and host but taken at another time is
    // left in place.
    if (written && written->pid == m_holder.pid && written->host == m_holder.host && written->since == m_holder.since)
        QFile::remove(lockPath(m_package));
}

void PackageLock::renew()
{
    const std::optional<Holder> written = read(m_package);
    // Taken over meanwhile (this process looked gone to another host): it is not ours to renew.
    if (!written || written->pid != m_holder.pid || written->host != m_holder.host)
        return;
    // Only `renewed` moves on. `since` has to stay as first written, because the destructor and
    // the test for a running process rely on it.
    m_holder.renewed = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
    (void)AtomicFile::write(lockPath(m_package), encode(m_holder), m_package);
}
