/*
 * Checks that a resource is found by name and type in the "resources" folder, that a registered
 * folder takes precedence over it, and that a name containing a path finds nothing.
 */
#include "services/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BundleResources, FoundBesideTheExecutableAndNeverOutsideTheFolder)
{
    for (const char* name : { "black", "test" }) {
        const auto path = Bundle::pathForResource(QString::fromLatin1(name), QStringLiteral("mov"));
        ASSERT_TRUE(path) << name;
        EXPECT_TRUE(QFile::exists(*path));
        EXPECT_TRUE(path->endsWith(QStringLiteral("/resources/%1.mov").arg(QString::fromLatin1(name))));
    }
    EXPECT_TRUE(Bundle::pathForResource(QStringLiteral("silent"), QStringLiteral("mp3")));
    EXPECT_TRUE(Bundle::pathForResource(QStringLiteral("emptyMOV"), QStringLiteral("png")));
    EXPECT_FALSE(Bundle::pathForResource(QStringLiteral("missing"), QStringLiteral("mov")));
    // This path would lead to the same file that was found above, so it is refused for the folder
    // parts in the name, not because the file is missing.
    EXPECT_FALSE(Bundle::pathForResource(QStringLiteral("../resources/black"), QStringLiteral("mov")));

    // A registered folder is asked first.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile own(QDir(folder.path()).filePath(QStringLiteral("black.mov")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // An empty file will do, as the lookup does not read what it finds.
    own.close();
    Bundle::registerResourceFolder(folder.path());
    EXPECT_EQ(Bundle::pathForResource(QStringLiteral("black"), QStringLiteral("mov")), QFileInfo(own).absoluteFilePath());
    // An empty path undoes the registration. Later lookups would otherwise still ask a folder that
    // is deleted when this test ends.
    Bundle::registerResourceFolder({});
    EXPECT_NE(Bundle::pathForResource(QStringLiteral("black"), QStringLiteral("mov")), QFileInfo(own).absoluteFilePath());
}

} // namespace
