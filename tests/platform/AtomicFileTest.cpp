#include "platform/AtomicFile.h"
#include "platform/SiblingTemporary.h"
#include "tests/common/KilledLeftovers.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The host part of the names this process makes: ".<name>.<host>-<pid>-<n>.<suffix>".
QString ownHost()
{
    const QString name
        = QFileInfo(AtomicFile::temporaryPathFor(QStringLiteral("/x/f"), AtomicFile::Purpose::save)).fileName().mid(3);
    return name.left(name.indexOf(QLatin1Char('-')));
}

void setModified(const QString& path, qint64 secondsSinceEpoch)
{
    const struct utimbuf times {
        secondsSinceEpoch, secondsSinceEpoch
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// A process that has ended and that nobody has reaped yet; reaped when the value goes.
struct Zombie {
    pid_t pid = ::fork();
    Zombie()
    {
        if (pid == 0)
            ::_exit(0);
        // Its /proc entry says "Z" once it has exited.
        waitUntil([this] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        });
    }
    ~Zombie() { ::waitpid(pid, nullptr, 0); }
};

pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(AtomicFile, ReplacesTheNameInItsFolderAndNeverWritesThroughALink)
{
    QTemporaryDir root;
    const QString outside = root.filePath("outside.txt");
    ASSERT_TRUE(writeTestFile(outside, "outside"));
    ASSERT_TRUE(QDir(root.path()).mkdir("folder"));
    const QString linked = root.filePath("folder/linked.txt");
    ASSERT_TRUE(QFile::link(outside, linked));

    EXPECT_EQ(AtomicFile::write(linked, "new"), std::nullopt);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(contentsOf(linked), "new");
    EXPECT_EQ(contentsOf(outside), "outside");

    // A replaced file keeps its permissions; a folder in the way stays.
    const QString own = root.filePath("folder/own.txt");
    ASSERT_TRUE(writeTestFile(own, "old"));
    ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(AtomicFile::write(own, "new"), std::nullopt);
    EXPECT_EQ(QFileInfo(own).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(QDir(root.path()).mkpath("folder/in-the-way"));
    EXPECT_NE(AtomicFile::write(root.filePath("folder/in-the-way"), "x"), std::nullopt);

    // A name as long as a file name may be is written all the same (its temporary's name is cut).
    const QString longName = root.filePath("folder/" + QString(250, QLatin1Char('n')) + ".txt");
    EXPECT_EQ(AtomicFile::write(longName, "long"), std::nullopt);
    EXPECT_EQ(contentsOf(longName), "long");
    ASSERT_TRUE(QFile::remove(longName));

    // A folder that leads outside the one given takes nothing; no temporary is left anywhere.
    ASSERT_TRUE(QDir(root.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), root.filePath("folder/sub")));
    EXPECT_NE(AtomicFile::write(root.filePath("folder/sub/file.txt"), "x", root.filePath("folder")), std::nullopt);
    EXPECT_TRUE(QDir(root.filePath("elsewhere")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(
        QDir(root.filePath("folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
        (QStringList { "in-the-way", "linked.txt", "own.txt", "sub" }));
}

TEST(AtomicFile, WriterOfATemporaryIsJudgedByItsStartTime)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_TRUE(AtomicFile::writerStillRuns(self, now));
    // Our pid on a file older than this process: another process had the pid then.
    EXPECT_FALSE(AtomicFile::writerStillRuns(self, now - 10 * 24 * 3600));
    Zombie zombie;
    EXPECT_FALSE(AtomicFile::writerStillRuns(zombie.pid, now));
    EXPECT_FALSE(AtomicFile::writerStillRuns(endedProcess(), now));
    EXPECT_FALSE(AtomicFile::writerStillRuns(0, now));
}

namespace {

// `path` renamed to `name` in its folder; the new path.
QString renamedTo(const QString& path, const QString& name)
{
    const QString moved = QFileInfo(path).dir().filePath(name);
    EXPECT_TRUE(QDir().rename(path, moved)) << path.toStdString() << " → " << name.toStdString();
    return moved;
}

// Every name a leftover of `target` might carry: this host's current forms with a process that has ended, and the
// earlier versions' forms.
QStringList leftoverNamesOf(const QString& target, qint64 endedPid)
{
    const QString name = QFileInfo(target).fileName();
    const QString tail = QStringLiteral("%1-%2-AAAAAAAAAAAAAAAA").arg(ownHost()).arg(endedPid);
    return { QStringLiteral(".%1.%2.quorlane-save").arg(name, tail),
        QStringLiteral(".%1.%2.quorlane-export").arg(name, tail), QStringLiteral(".%1.Ab12Cd").arg(name),
        QStringLiteral(".%1.saving-1a2b3c4d").arg(name),
        QStringLiteral(".%1.%2-1.quorlane-export").arg(name).arg(endedPid) };
}

} // namespace

// The clean-up takes only what this application made and recorded (in a process that has ended since: the register
// outlives it), a file or, for saves, a folder. What anyone else gives a leftover's name stays: the user's files and
// folders, a package the application saved, a file put at a real leftover's very name, a leftover of a running
// process, a folder of an export's name.
TEST(AtomicFile, OnlyWhatTheApplicationMadeAndLeftIsCleanedUp)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).canonicalPath();
    const auto in = [&](const QString& name) { return QDir(folder).filePath(name); };
    const QStringList killed = KilledLeftovers::make({
        { in("clip.mov"), AtomicFile::Purpose::exportFile, false },
        { in("notes.txt"), AtomicFile::Purpose::save, false },
        { in("Final.Qorlproject"), AtomicFile::Purpose::save, true },
        { in("odd.mov"), AtomicFile::Purpose::exportFile, true },
        { in("swapped.txt"), AtomicFile::Purpose::save, false },
        { in("Mine.Qorlproject"), AtomicFile::Purpose::save, true, true },
    });
    ASSERT_EQ(killed.size(), 6);
    const auto running
        = SiblingTemporary::create(in("live.mov"), AtomicFile::Purpose::exportFile, SiblingTemporary::Kind::file);
    ASSERT_TRUE(running);

    // The user's own: a movie, a report and a package this application saved, under every leftover name.
    QStringList users;
    const qint64 twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
    // Even back under the very name it was built under.
    users << renamedTo(in("Mine.Qorlproject"), QFileInfo(killed[5]).fileName());
    for (const QString& original : { QStringLiteral("Match.mov"), QStringLiteral("Report.Qorlreport"),
             QStringLiteral("Other.Qorlproject") }) {
        for (const QString& name : leftoverNamesOf(in(original), endedProcess())) {
            const QString path = in(name);
            const bool isPackage = original.endsWith(".Qorlproject");
            ASSERT_TRUE(writeTestFile(isPackage ? path + "/project.plist" : path, "the user's"));
            if (!name.contains(ownHost()))
                setModified(path, twoDaysAgo);
            users << path;
        }
    }
    // A real leftover renamed away and the user's file put at its name.
    const QString swappedName = QFileInfo(killed[4]).fileName();
    renamedTo(killed[4], ".moved-away");
    ASSERT_TRUE(writeTestFile(in("report.txt"), "the user's report"));
    users << renamedTo(in("report.txt"), swappedName);

    EXPECT_EQ(AtomicFile::removeStale(folder, AtomicFile::Purpose::exportFile), 1);
    EXPECT_FALSE(QFileInfo::exists(killed[0]));
    EXPECT_TRUE(QFileInfo(killed[3]).isDir()) << "an export makes no folder";
    EXPECT_EQ(AtomicFile::removeStale(folder, AtomicFile::Purpose::save), 2);
    EXPECT_FALSE(QFileInfo::exists(killed[1]));
    EXPECT_FALSE(QFileInfo::exists(killed[2]));
    EXPECT_TRUE(running->isOwn());
    for (const QString& path : users)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(contentsOf(in(swappedName)), "the user's report");
    running->remove();
}

// Another user switches a real leftover's name to a link, or to a file of the analyst's, between the check and the
// removal: nothing but the leftover's own contents go, nothing through the link.
TEST(AtomicFile, ALeftoverSwappedJustBeforeItsRemovalTakesNothingElse)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).canonicalPath();
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(writeTestFile(outside + "/kept.txt", "kept"));
    ASSERT_TRUE(writeTestFile(root.filePath("analyst.txt"), "the analyst's"));
    const QStringList killed = KilledLeftovers::make({
        { QDir(folder).filePath("Final.Qorlproject"), AtomicFile::Purpose::save, true },
        { QDir(folder).filePath("notes.txt"), AtomicFile::Purpose::save, false },
    });
    ASSERT_EQ(killed.size(), 2);
    QStringList swapped;
    AtomicFile::setBeforeLeftoverRemovalForTesting([&](const QString& path) {
        swapped << path;
        ASSERT_TRUE(QDir().rename(path, path + ".away"));
        if (QFileInfo(path + ".away").isDir())
            ASSERT_TRUE(QFile::link(outside, path));
        else
            ASSERT_TRUE(QDir().rename(root.filePath("analyst.txt"), path));
    });
    EXPECT_EQ(AtomicFile::removeStale(folder, AtomicFile::Purpose::save), 0);
    AtomicFile::setBeforeLeftoverRemovalForTesting({});
    EXPECT_EQ(swapped.size(), 2);
    EXPECT_TRUE(QFileInfo(killed[0]).isSymLink());
    EXPECT_EQ(contentsOf(outside + "/kept.txt"), "kept");
    EXPECT_EQ(contentsOf(killed[1]), "the analyst's");
}

// Temporaries made and taken away by the thousand keep the register small, and what it recorded before stays known.
TEST(AtomicFile, TheRegisterOfTemporariesStaysSmall)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).canonicalPath();
    const QStringList killed
        = KilledLeftovers::make({ { QDir(folder).filePath("clip.mov"), AtomicFile::Purpose::exportFile, false } });
    ASSERT_EQ(killed.size(), 1);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(AtomicFile::write(QDir(folder).filePath("doc.txt"), QByteArray::number(i)), std::nullopt);
    const QString saved = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/com.Quorlane/Temporaries/register";
    EXPECT_LT(QFileInfo(saved).size(), 96 * 1024);
    EXPECT_EQ(AtomicFile::removeStale(folder, AtomicFile::Purpose::exportFile), 1);
    EXPECT_FALSE(QFileInfo::exists(killed[0]));
}
