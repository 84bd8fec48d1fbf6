#include "platform/AtomicFile.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Only this host's temporaries whose writer is gone, and host-less ones a day old, are taken away.
TEST(AtomicFile, StaleTemporariesOfTheOwnPatternsOnly)
{
    QTemporaryDir folder;
    const QString host = ownHost();
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 3 * 24 * 3600;
    Zombie zombie;
    const pid_t ended = endedProcess();
    struct Case {
        QString name;
        bool removed;
        bool old = false;
    };
    const std::vector<Case> cases {
        { QStringLiteral(".E1.mov.%1-%2-1.quorlane-export").arg(host).arg(ended), true },
        { QStringLiteral(".E2.mov.%1-%2-1.quorlane-export").arg(host).arg(zombie.pid), true },
        { QStringLiteral(".E3.mov.%1-%2-1.quorlane-export").arg(host).arg(self), false },
        // The pid is ours now, but the file is older than this process.
        { QStringLiteral(".E4.mov.%1-%2-1.quorlane-export").arg(host).arg(self), true, true },
        { QStringLiteral(".E5.mov.otherhost-%1-1.quorlane-export").arg(ended), false, true },
        { QStringLiteral(".E6.mov.%1-1.quorlane-export").arg(ended), false },
        { QStringLiteral(".E7.mov.%1-1.quorlane-export").arg(self), true, true },
        { QStringLiteral(".E8.mov.%1-%2-1.quorlane-save").arg(host).arg(ended), false },
        { QStringLiteral("E9.mov.%1-%2-1.quorlane-export").arg(host).arg(ended), false, true },
        { QStringLiteral(".notes.txt"), false, true },
    };
    for (const Case& each : cases) {
        ASSERT_TRUE(writeTestFile(folder.filePath(each.name), "partial"));
        if (each.old)
            setModified(folder.filePath(each.name), longAgo);
    }
    // A link of the pattern is no temporary of ours, whatever it names.
    const QString linkName = QStringLiteral(".L.mov.%1-%2-1.quorlane-export").arg(host).arg(ended);
    ASSERT_TRUE(QFile::link(folder.filePath(".notes.txt"), folder.filePath(linkName)));

    EXPECT_EQ(AtomicFile::removeStale(folder.path(), AtomicFile::Purpose::exportFile), 4);
    for (const Case& each : cases)
        EXPECT_EQ(QFileInfo::exists(folder.filePath(each.name)), !each.removed) << each.name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(linkName)).isSymLink());

    // Saves: their own pattern, and the host-less ".<name>.XXXXXX" of the file saved, once a day old.
    const QString deadSave = QStringLiteral(".doc.txt.%1-%2-3.quorlane-save").arg(host).arg(ended);
    ASSERT_TRUE(writeTestFile(folder.filePath(deadSave), "partial"));
    for (const char* name : { ".doc.txt.Ab12Cd", ".doc.txt.Zz99Yy", ".other.txt.Ab12Cd" })
        ASSERT_TRUE(writeTestFile(folder.filePath(name), "partial"));
    setModified(folder.filePath(".doc.txt.Ab12Cd"), longAgo);
    setModified(folder.filePath(".other.txt.Ab12Cd"), longAgo);
    EXPECT_EQ(AtomicFile::write(folder.filePath("doc.txt"), "saved"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(deadSave)));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(".doc.txt.Ab12Cd")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(".doc.txt.Zz99Yy")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(".other.txt.Ab12Cd")));
    // The export left a save's temporary; the save takes those of every name in its folder.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(cases[7].name)));
}
