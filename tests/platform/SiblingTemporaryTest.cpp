#include "platform/SiblingTemporary.h"
#include "tests/common/PlantedLinks.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Names nobody can guess, still read by the sweep of a killed process's leftovers; made private and exclusively.
TEST(SiblingTemporary, IsMadeExclusivelyUnderANewNameTheSweepReads)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("clip.mov"));
    std::set<QString> names;
    for (int i = 0; i < 20; ++i) {
        const auto made = SiblingTemporary::create(target, AtomicFile::Purpose::exportFile, SiblingTemporary::Kind::file);
        ASSERT_TRUE(made);
        EXPECT_TRUE(names.insert(QFileInfo(made->path()).fileName()).second);
        EXPECT_TRUE(AtomicFile::isTemporaryName(QFileInfo(made->path()).fileName(), AtomicFile::Purpose::exportFile));
        struct stat status {};
        ASSERT_EQ(::fstat(made->descriptor(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        made->remove();
    }
    const auto package = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder);
    ASSERT_TRUE(package);
    EXPECT_EQ(QFileInfo(package->path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    struct stat opened {};
    ASSERT_EQ(::fstat(package->descriptor(), &opened), 0) << "the folder is held open while it is built";
    EXPECT_TRUE(S_ISDIR(opened.st_mode));
    package->remove();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// What another user may do to a temporary in a folder both can write: put a link in its place, or a link inside the
// folder being built. Nothing is renamed into the document's place but what this process made, and a clean-up takes
// away only that, never through a link.
TEST(SiblingTemporary, NeverCommitsOrRemovesWhatAnotherPutInItsPlace)
{
    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/kept.txt"), "kept"));
    const QString target = root.filePath(QStringLiteral("Match.Qorlproject"));

    const auto file = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::file);
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file->descriptor(), "mine", 4), 4);
    ASSERT_TRUE(QFile::remove(file->path()));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept.txt"), file->path()));
    EXPECT_FALSE(file->isOwn());
    EXPECT_TRUE(file->commit(target).has_value());
    file->remove();
    EXPECT_FALSE(QFileInfo::exists(target) || QFileInfo(target).isSymLink());
    EXPECT_TRUE(QFileInfo(file->path()).isSymLink());
    EXPECT_EQ(plantedLinksFileBytes(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));

    // A folder with a link inside to another folder: removed, the link goes, what it leads to stays.
    const auto folder = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(writeTestFile(folder->path() + QStringLiteral("/videos/a.mov"), "video"));
    ASSERT_TRUE(QFile::link(outside, folder->path() + QStringLiteral("/videos/linked")));
    folder->remove();
    EXPECT_FALSE(QFileInfo::exists(folder->path()));
    EXPECT_EQ(plantedLinksFileBytes(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));

    // A folder swapped for a link to another folder: neither renamed into place nor emptied.
    const auto swapped = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder);
    ASSERT_TRUE(swapped);
    ASSERT_TRUE(QDir(swapped->path()).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, swapped->path()));
    EXPECT_TRUE(swapped->commit(target, false).has_value());
    swapped->remove();
    EXPECT_FALSE(QFileInfo::exists(target) || QFileInfo(target).isSymLink());
    EXPECT_EQ(plantedLinksFileBytes(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));

    // Committed, it is the document, a folder of its own; refused where something stands already unless replacing.
    const auto built = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder);
    ASSERT_TRUE(built);
    ASSERT_TRUE(QFile::link(outside, target));
    EXPECT_TRUE(built->commit(target, false).has_value());
    ASSERT_TRUE(QFile::remove(target));
    EXPECT_FALSE(built->commit(target, false).has_value());
    EXPECT_TRUE(QFileInfo(target).isDir() && !QFileInfo(target).isSymLink());
    built->remove();
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// A file committed over another file replaces it (a link there as a link), the old one gone from beside it; over a
// folder it is refused and the folder stays where it is.
TEST(SiblingTemporary, ReplacesAFileOrALinkButNeverAFolder)
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("report.Qorlreport"));
    const QString other = root.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(writeTestFile(other, "other"));
    for (const bool link : { false, true }) {
        ASSERT_TRUE(link ? QFile::link(other, target) : writeTestFile(target, "old"));
        const auto file = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::file);
        ASSERT_TRUE(file);
        ASSERT_EQ(::write(file->descriptor(), "new", 3), 3);
        EXPECT_FALSE(file->commit(target));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(plantedLinksFileBytes(target), QByteArray("new"));
        EXPECT_EQ(plantedLinksFileBytes(other), QByteArray("other"));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList { "other.txt", "report.Qorlreport" }));
        ASSERT_TRUE(QFile::remove(target));
    }
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    const auto file = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::file);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->commit(target));
    file->remove();
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "other.txt", "report.Qorlreport" }));
}
