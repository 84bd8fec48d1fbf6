/*
 * Asks for the file names of a recording round while the folder fills up with earlier recordings.
 * The steps build on each other: the files made by one stay for the next, so their order matters.
 */
#include "capture/RecordingFileNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The ASSERT needs a function returning void, and its failure leaves only this helper, not the
// calling test.
void touch(const QDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

} // namespace

// The angles of one round get names of their own, past the ones the folder has, or none at all.
TEST(RecordingFileNamesTest, eachAngleOfARoundGetsAFreeName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir videos(folder.path());
    EXPECT_EQ(names(RecordingFileNames::paths(videos.path(), 2, 1700)),
        QStringList({ "capture-1700.mov", "capture-1700-1.mov" }));
    EXPECT_EQ(RecordingFileNames::paths(videos.path(), 1, 1700).front(), videos.filePath("capture-1700.mov"));

    touch(videos, "capture-1700.mov");
    touch(videos, "capture-1700-1.mov");
    EXPECT_EQ(names(RecordingFileNames::paths(videos.path(), 2, 1700)),
        QStringList({ "capture-1700-2.mov", "capture-1700-3.mov" }));

    // With the plain name and -1 already there, this leaves 99 names taken and only -99 free.
    for (int number = 2; number <= 98; ++number)
        touch(videos, QStringLiteral("capture-1700-%1.mov").arg(number));
    EXPECT_EQ(names(RecordingFileNames::paths(videos.path(), 1, 1700)), QStringList({ "capture-1700-99.mov" }));
    // Two angles with one free name get an empty list, not a list of one.
    EXPECT_TRUE(RecordingFileNames::paths(videos.path(), 2, 1700).isEmpty()) << "no angle starts without a name";
    touch(videos, "capture-1700-99.mov");
    EXPECT_TRUE(RecordingFileNames::paths(videos.path(), 1, 1700).isEmpty()) << "never a random name";

    EXPECT_TRUE(RecordingFileNames::paths(QString(), 1, 1700).isEmpty());
}
