#include "project/StandaloneVideoCopies.h"
#include "tests/common/PlantedLinks.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A stand-alone playlist's video copy goes into a folder another user may write into: links planted at the names
// its temporary could once take, and at the video's own name, lead nothing there, and the copy is a file of its own.
TEST(StandaloneVideoCopies, ACopyNeverWritesThroughALinkPlantedBesideIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString source = root.filePath(QStringLiteral("angle.mov"));
    const QByteArray movie(300 * 1024, 'm');
    ASSERT_TRUE(writeTestFile(source, movie));
    const QString victim = root.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeTestFile(victim, "the other user's"));
    const QString folder = root.filePath(QStringLiteral("videos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The link at the video's own name is passed over: the copy takes the next free name.
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(QStringLiteral("angle.mov"))));
    for (const QString& name : { QStringLiteral("angle.mov"), QStringLiteral("angle-1.mov") })
        plantLinksAtCountedTemporaryNames(QDir(folder).filePath(name), AtomicFile::Purpose::exportFile, victim);

    const auto copied = StandaloneVideoCopies::copyFile(source, folder, StandaloneVideoCopies::FolderFlush::now);
    ASSERT_TRUE(copied);
    EXPECT_EQ(QFileInfo(*copied).fileName(), QStringLiteral("angle-1.mov"));
    EXPECT_FALSE(QFileInfo(*copied).isSymLink());
    EXPECT_EQ(plantedLinksFileBytes(*copied), movie);
    EXPECT_EQ(QFileInfo(*copied).permissions(), QFileInfo(source).permissions());
    EXPECT_EQ(plantedLinksFileBytes(victim), QByteArray("the other user's"));
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : left)
        EXPECT_TRUE(name == QStringLiteral("angle-1.mov") || QFileInfo(QDir(folder).filePath(name)).isSymLink())
            << name.toStdString();
}
