/*
 * Takes, reads and releases the lock file that marks a package as open, and checks how a Document
 * behaves with and without the right to write. The lock is JSON inside the package folder, and
 * acquire answers with the lock itself, with the Holder who has it, or with NotWritable. The
 * PackageLock object owns the file: destroying it deletes the file. The document test adds
 * PackageWrites, which says whether a path in a package may be written.
 */
#include "platform/PackageLock.h"
#include "platform/Document.h"
#include "platform/PackageWrites.h"
#include "tests/common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PackageLockTest : ::testing::Test {
    QTemporaryDir temporary;
    QString package;

    void SetUp() override
    {
        package = QDir(temporary.path()).filePath("Match.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
    }
    QString lockFile() const { return QDir(package).filePath(PackageLock::fileName); }
    // Puts a lock of any origin into the package without going through acquire. With no path
    // given, the lock names this package's own canonical path; another path makes it look like a
    // lock copied along with its folder.
    void writeLock(
        qint64 pid, const QString& host, const QDateTime& since, const QDateTime& renewed, const QString& path = {})
    {
        const QJsonObject object { { "pid", pid }, { "host", host }, { "user", "anna" },
            { "path", path.isEmpty() ? QDir(package).canonicalPath() : path },
            { "since", since.toUTC().toString(Qt::ISODate) }, { "renewed", renewed.toUTC().toString(Qt::ISODate) } };
        ASSERT_TRUE(writeTestFile(lockFile(), QJsonDocument(object).toJson()));
    }
};

// The host name that a lock of this machine bears. Locks written by hand must use the same name,
// with the same fallback, to count as local.
QString here()
{
    return QSysInfo::machineHostName().isEmpty() ? QStringLiteral("localhost") : QSysInfo::machineHostName();
}

} // namespace

TEST_F(PackageLockTest, aFreePackageIsLockedUntilTheLockGoes)
{
    auto acquired = PackageLock::acquire(package);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PackageLock>>(acquired));
    const auto written = PackageLock::read(package);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pid, qint64(::getpid()));
    EXPECT_EQ(written->host, here());
    EXPECT_FALSE(written->user.isEmpty());
    // A second writer, in this process too, is told who holds it.
    auto second = PackageLock::acquire(package);
    ASSERT_TRUE(std::holds_alternative<PackageLock::Holder>(second));
    EXPECT_TRUE(std::get<PackageLock::Holder>(second).description().contains(QString::number(::getpid())));
    std::get<std::unique_ptr<PackageLock>>(acquired).reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile()));
}

// Who holds a lock, and which locks nobody holds any more.
TEST_F(PackageLockTest, liveLocksHoldAndStaleOnesAreTakenOver)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A process of this host that certainly runs and started before the lock: this test's parent.
    const qint64 live = ::getppid();
    // For a lock of this host the process decides: it must run and must not be younger than
    // `since`, so a `since` of 20 years ago frees the parent's pid. For another host the age of
    // `renewed` decides: 60 seconds is held, staleAfterSeconds + 60 is not. A path other than the
    // package's own frees the lock even when its pid is alive.
    struct Case {
        const char* name;
        qint64 pid;
        QString host;
        QDateTime since;
        QDateTime renewed;
        QString path;
        bool held;
    } cases[] = {
        { "a running process of this host", live, here(), now, now, {}, true },
        { "a process of this host that is gone", 0x3ffffff0, here(), now, now, {}, false },
        { "a pid now taken by a newer process", live, here(), now.addYears(-20), now, {}, false },
        { "another host, renewed lately", 4711, "studio-2", now.addSecs(-3600), now.addSecs(-60), {}, true },
        { "another host, no longer renewed", 4711, "studio-2", now.addSecs(-3600),
            now.addSecs(-PackageLock::staleAfterSeconds - 60), {}, false },
        { "copied with its package from elsewhere", live, here(), now, now, "/elsewhere/Match.Qorlproject", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLock(c.pid, c.host, c.since, c.renewed, c.path);
        // Lives to the end of the round, so a lock taken here is released before the next one is
        // written.
        auto acquired = PackageLock::acquire(package);
        if (c.held) {
            ASSERT_TRUE(std::holds_alternative<PackageLock::Holder>(acquired));
            const QString who = std::get<PackageLock::Holder>(acquired).description();
            EXPECT_TRUE(who.contains("anna") && who.contains(c.host) && who.contains(QString::number(c.pid)))
                << who.toStdString();
            EXPECT_EQ(PackageLock::read(package)->pid, c.pid); // left as it was
        } else {
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PackageLock>>(acquired));
            EXPECT_EQ(PackageLock::read(package)->pid, qint64(::getpid()));
        }
    }
    // Not a lock at all (cut short, not JSON): nobody holds it.
    ASSERT_TRUE(writeTestFile(lockFile(), "{\"pid\": 12"));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<PackageLock>>(PackageLock::acquire(package)));
}

TEST_F(PackageLockTest, aPackageThatCannotBeWrittenIsNotLocked)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    ASSERT_EQ(::chmod(QFile::encodeName(package).constData(), 0555), 0);
    // The mode is put back before the result is checked, since a failed ASSERT leaves the test at
    // once.
    auto acquired = PackageLock::acquire(package);
    ::chmod(QFile::encodeName(package).constData(), 0755);
    ASSERT_TRUE(std::holds_alternative<PackageLock::NotWritable>(acquired));
    EXPECT_FALSE(std::get<PackageLock::NotWritable>(acquired).reason.isEmpty());
}

// Read-only, a document writes nothing into its package; a save as elsewhere makes that place its own.
TEST_F(PackageLockTest, aReadOnlyDocumentSavesOnlyElsewhere)
{
    Document document;
    document.setFileUrl(package);
    document.setReadOnly(package, "anna on studio-2 has it open");
    EXPECT_FALSE(PackageWrites::mayWrite(QDir(package).filePath("fieldColors/a.fieldColor")));
    // The first refusal carries the reason given to setReadOnly and is not yet marked as shown, so
    // the user can still be told.
    const auto save = document.readOnlyRefusal(package, Document::SaveOperation::save);
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->localizedDescription().contains("anna on studio-2 has it open"));
    EXPECT_FALSE(save->wasShown());
    // Heard once: later refusals come marked shown.
    EXPECT_TRUE(document.readOnlyRefusal(package, Document::SaveOperation::save)->wasShown());
    EXPECT_FALSE(
        document.readOnlyRefusal(QDir(temporary.path()).filePath("Copy.Qorlproject"), Document::SaveOperation::saveAs));

    const QString copy = QDir(temporary.path()).filePath("Copy.Qorlproject");
    // The folder must exist first, as the lock file is created inside it when the document moves
    // there.
    ASSERT_TRUE(QDir().mkpath(copy));
    document.setFileUrl(copy);
    EXPECT_FALSE(document.isReadOnly());
    EXPECT_EQ(PackageLock::read(copy)->pid, qint64(::getpid()));
    EXPECT_TRUE(PackageWrites::mayWrite(QDir(copy).filePath("fieldColors/a.fieldColor")));
    // Closing gives up the lock and the right to write together, so a later write into the package
    // is refused.
    document.close();
    EXPECT_FALSE(QFileInfo::exists(QDir(copy).filePath(PackageLock::fileName)));
    EXPECT_FALSE(PackageWrites::mayWrite(QDir(copy).filePath("fieldColors/a.fieldColor")));
}
