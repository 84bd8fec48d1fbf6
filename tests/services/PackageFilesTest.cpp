/*
 * Lays out a package next to an outside folder, connects them with symbolic links and adds named
 * pipes, then checks which paths PackageFiles will read, write or create. What counts is where a
 * path ends up once its links are followed: a link that stays inside is read, one that leads out
 * is refused, and the message names the file relative to the package. The write test also looks at
 * the disk afterwards, on both sides of the package border.
 */
#include "services/PackageFiles.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = PackageFiles::Failure::Kind;

// Gives an empty array when the file cannot be opened, so a lost file fails the comparison with
// its expected bytes.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What a package's file may be, and what reading it says, naming it by its place in the package.
TEST(PackageFiles, ReadsOnlyRegularFilesInsideThePackageAndNamesWhatItRefuses)
{
    QTemporaryDir root;
    const QString package = root.filePath("P.Qorlproject");
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(writeTestFile(package + "/playlists/own.json", "own"));
    ASSERT_TRUE(writeTestFile(outside + "/secret.json", "secret"));
    // Opening a pipe for plain reading blocks until a writer comes, so a read that opened first
    // and checked the kind later would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(outside + "/fifo").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(package + "/fifo.json").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside + "/secret.json", package + "/playlists/out.json"));
    ASSERT_TRUE(QFile::link(outside + "/fifo", package + "/playlists/fifo.json"));
    ASSERT_TRUE(QFile::link(outside, package + "/linked"));
    // The relative target is resolved from the link's own folder, so this leads to
    // playlists/own.json.
    ASSERT_TRUE(QFile::link("own.json", package + "/playlists/inside.json"));
    ASSERT_TRUE(QFile::link(outside + "/gone.json", package + "/dangling.json"));
    ASSERT_TRUE(QDir().mkpath(package + "/folder.json"));

    // Place is judged before kind: playlists/fifo.json leads to a pipe outside and is reported as
    // outsidePackage, while the pipe inside the package is notRegular.
    const struct {
        const char* entry;
        std::optional<Kind> refused;
        QString message;
    } cases[] = {
        { "playlists/own.json", std::nullopt, {} },
        { "playlists/inside.json", std::nullopt, {} },
        { "playlists/out.json", Kind::outsidePackage,
            "“playlists/out.json” is a link out of the package and was not read." },
        { "playlists/fifo.json", Kind::outsidePackage,
            "“playlists/fifo.json” is a link out of the package and was not read." },
        { "linked/secret.json", Kind::outsidePackage,
            "“linked/secret.json” is a link out of the package and was not read." },
        { "fifo.json", Kind::notRegular, "“fifo.json” is not a regular file and was not read." },
        { "folder.json", Kind::notRegular, "“folder.json” is not a regular file and was not read." },
        { "dangling.json", Kind::missing, "“dangling.json” does not exist." },
        { "missing.json", Kind::missing, "“missing.json” does not exist." },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.entry);
        const auto read = PackageFiles::read(package + '/' + each.entry, package, 1024);
        ASSERT_EQ(read.hasValue(), !each.refused);
        if (each.refused) {
            EXPECT_EQ(read.error().kind, *each.refused);
            EXPECT_EQ(read.error().message, each.message);
        }
    }
    EXPECT_EQ(*PackageFiles::read(package + "/playlists/inside.json", package, 1024), "own");
    EXPECT_TRUE(PackageFiles::isAbsent(package + "/missing.json"));
    // isAbsent asks about the name itself. A dangling link occupies its name, so it is not absent,
    // although read reports the same path as missing.
    EXPECT_FALSE(PackageFiles::isAbsent(package + "/dangling.json"));
}

TEST(PackageFiles, WritesOnlyInsideThePackageAndNeverMakesAGonePackageAgain)
{
    QTemporaryDir root;
    const QString package = root.filePath("P.Qorlproject");
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(writeTestFile(outside + "/secret.json", "secret"));
    ASSERT_TRUE(QFile::link(outside, package + "/linked"));
    ASSERT_TRUE(QFile::link(outside + "/secret.json", package + "/settings.plist"));

    // A link at the name is replaced; its target keeps its bytes.
    EXPECT_EQ(PackageFiles::write(package + "/settings.plist", package, "new"), std::nullopt);
    EXPECT_FALSE(QFileInfo(package + "/settings.plist").isSymLink());
    EXPECT_EQ(contentsOf(outside + "/secret.json"), "secret");
    // A folder that leads out takes nothing, and says which file was not written.
    const auto refused = PackageFiles::write(package + "/linked/new.json", package, "x");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->localizedDescription().startsWith("The file “linked/new.json” could not be written"));
    // Hidden files are listed too, so a temporary file left behind by the refused write would also
    // show up.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList { "secret.json" });
    EXPECT_FALSE(PackageFiles::makeFolder(package + "/linked", package));

    EXPECT_TRUE(PackageFiles::makeFolder(package + "/playlists", package));
    EXPECT_TRUE(QFileInfo(package + "/playlists").isDir());
    // A package renamed away while a late write comes is not made again around it.
    ASSERT_TRUE(QDir().rename(package, root.filePath("Moved.Qorlproject")));
    EXPECT_FALSE(PackageFiles::makeFolder(package + "/fieldColors", package));
    // Creating missing parents, as QDir::mkpath does, would have brought the old package path back
    // as a nearly empty folder.
    EXPECT_FALSE(QFileInfo::exists(package));
}
