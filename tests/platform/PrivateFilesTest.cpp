/*
 * Checks the scratch folders of processes and the exclusive creation of private files. A scratch
 * folder's name holds the pid of its maker, and the clean-up keeps the folder as long as that
 * process runs. The second test covers createExclusively, which gives an open descriptor or a
 * negative number with errno set, and isOwnFolder.
 */
#include "platform/PrivateFiles.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {
// Writes a single byte, so that a size of 1 later shows that the file was not emptied or extended.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}
} // namespace

// The start-up clean-up leaves the scratch folders of running instances alone and removes the rest.
TEST(PrivateFiles, theCleanUpKeepsTheFoldersOfRunningProcesses)
{
    const QString root = PrivateFiles::scratchRoot();
    ASSERT_FALSE(root.isEmpty());
    const QString own = PrivateFiles::makeScratchFolder(QStringLiteral("upload"));
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QStringLiteral("upload-%1-").arg(::getpid())));
    touch(own + "/export.mp4");

    QProcess other;
    other.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(other.waitForStarted());
    // Named by hand after the child's pid, as if that process had made the folder.
    const QString running = QDir(root).filePath(QStringLiteral("upload-%1-abc123").arg(other.processId()));
    ASSERT_TRUE(QDir().mkpath(running));
    touch(running + "/export.mp4");

    QProcess ended;
    ended.start(QStringLiteral("true"));
    // Waiting also reaps the child, so its pid no longer counts as running.
    ASSERT_TRUE(ended.waitForFinished());
    const QString stale = QDir(root).filePath(QStringLiteral("duplicate-%1-def456").arg(ended.processId()));
    ASSERT_TRUE(QDir().mkpath(stale));
    // Without a pid in the name there is no owner that could still be running.
    const QString unnamed = QDir(root).filePath(QStringLiteral("duplicate-Xy12Zq"));
    ASSERT_TRUE(QDir().mkpath(unnamed));
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath("precious.txt"));
    // The link itself must go, while the folder it points to keeps its file.
    const QString planted = QDir(root).filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), planted));

    PrivateFiles::removeUnusedScratchFolders();
    EXPECT_TRUE(QFileInfo::exists(own + "/export.mp4"));
    EXPECT_TRUE(QFileInfo::exists(running + "/export.mp4"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(unnamed));
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("precious.txt")));

    other.kill();
    ASSERT_TRUE(other.waitForFinished());
    PrivateFiles::removeUnusedScratchFolders();
    EXPECT_FALSE(QFileInfo::exists(running));
    // The clean-up spares this folder while the test's own process runs, so it is removed by hand.
    QDir(own).removeRecursively();
}

// A file is made new for the user only; a file, a link or a dangling link at the name refuses it.
TEST(PrivateFiles, aFileIsCreatedExclusivelyAndNeverThroughALink)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("target");
    touch(target);
    const QString fresh = folder.filePath("fresh");
    const int made = PrivateFiles::createExclusively(fresh);
    ASSERT_GE(made, 0);
    ::close(made);
    // Qt reports the current user's rights besides the owner's. With those masked out, a right for
    // the group or for others would still fail the comparison.
    EXPECT_EQ(QFileInfo(fresh).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(target, folder.filePath("link")));
    ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), folder.filePath("dangling")));
    for (const char* name : { "fresh", "link", "dangling" }) {
        EXPECT_LT(PrivateFiles::createExclusively(folder.filePath(name)), 0) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    // Creating through the dangling link would have made its target.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("nowhere")));
    EXPECT_EQ(QFileInfo(target).size(), 1);
    // A folder of ours that others may read, and a link to a folder, are not private folders.
    EXPECT_TRUE(PrivateFiles::isOwnFolder(folder.path()));
    ASSERT_TRUE(QDir().mkdir(folder.filePath("open")));
    QFile::setPermissions(folder.filePath("open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(PrivateFiles::isOwnFolder(folder.filePath("open")));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath("folder link")));
    EXPECT_FALSE(PrivateFiles::isOwnFolder(folder.filePath("folder link")));
}
