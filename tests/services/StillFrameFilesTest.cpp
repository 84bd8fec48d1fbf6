/*
 * Checks that removing a highlight's still frames moves their images out of the given folder into
 * the Trash and touches nothing else. The test lists two real images in a table of angles,
 * together with a frame without a URL, one whose file is missing and one whose path leads out of
 * the folder.
 */
#include "services/StillFrameFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString makeFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("png");
    return path;
}

// An empty path leaves the URL empty, as for a still frame that has no image file.
std::shared_ptr<StillFrameTimeRange> stillFrame(const QString& path)
{
    auto frame = std::make_shared<StillFrameTimeRange>();
    if (!path.isEmpty())
        frame->url = QUrl::fromLocalFile(path);
    return frame;
}

// Holds just the table, which is all that removeStillFrameFiles needs of a highlight.
struct HighlightWithStillFrames {
    StillFramesInAngle stillFramesInAngle;
};
} // namespace

TEST(StillFrameFiles, movesEveryStillFrameImageOfTheFolderAway)
{
    QTemporaryDir package;
    ASSERT_TRUE(package.isValid());
    const QString folder = package.filePath("stillFrames");
    QDir().mkpath(folder);
    const QString first = makeFile(folder + "/a.png");
    const QString second = makeFile(folder + "/b.png");
    const QString outside = makeFile(package.filePath("project.plist"));
    // Starts with the folder's path but resolves to the project file beside it, so comparing
    // prefixes alone would let it through.
    const QString sneaky = folder + "/../project.plist";

    HighlightWithStillFrames highlight;
    highlight.stillFramesInAngle[QUuid::createUuid()] = { stillFrame(first), stillFrame({}) };
    // The missing and the outside path come before b.png, which is moved only if the work goes on
    // past them.
    highlight.stillFramesInAngle[QUuid::createUuid()]
        = { stillFrame(folder + "/missing.png"), stillFrame(sneaky), stillFrame(second) };

    removeStillFrameFiles(highlight, folder);

    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    // Moved to the Trash, not deleted.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    EXPECT_TRUE(QDir(trash).entryList(QDir::Files).contains("a.png"));
    // A path that leads out of the still-frame folder is left alone.
    EXPECT_TRUE(QFile::exists(outside));
    // The table is not changed.
    EXPECT_EQ(highlight.stillFramesInAngle.size(), 2u);
    // The random keys leave the order of the two angles open, so their sizes are added: 2 + 3 = 5.
    EXPECT_EQ(highlight.stillFramesInAngle.begin()->second.size()
            + std::next(highlight.stillFramesInAngle.begin())->second.size(),
        5u);
}
