#include "platform/PrivateFiles.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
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
    const QString running = QDir(root).filePath(QStringLiteral("upload-%1-abc123").arg(other.processId()));
    ASSERT_TRUE(QDir().mkpath(running));
    touch(running + "/export.mp4");

    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    const QString stale = QDir(root).filePath(QStringLiteral("duplicate-%1-def456").arg(ended.processId()));
    ASSERT_TRUE(QDir().mkpath(stale));
    const QString unnamed = QDir(root).filePath(QStringLiteral("duplicate-Xy12Zq"));
    ASSERT_TRUE(QDir().mkpath(unnamed));
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath("precious.txt"));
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
    QDir(own).removeRecursively();
}
