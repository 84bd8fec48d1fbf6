/*
 * Checks the naming, sampling times and archive contents of the sample package writer by reading
 * back what it wrote with libzip. readArchive turns a written file into a list of entries, which
 * the tests then compare with the count that write returns. One extracted frame also goes through
 * FrameGrabber, so the picture itself is checked and not just its header. The archives live in a
 * temporary folder that is deleted when its test ends.
 */
#include "detection/SportSamplePackage.h"
#include "media/FrameGrabber.h"
#include "tests/common/SportDetectionFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

struct Entry {
    QString name;
    quint16 method = 0;
    QByteArray data;
};

std::vector<Entry> readArchive(const QString& path)
{
    std::vector<Entry> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // ASSERT_* returns without a value and so cannot be used in a function with a result; the
    // failure is recorded here and the return below ends the read. An unopened archive therefore
    // cannot pass for an empty one.
    EXPECT_NE(archive, nullptr) << "not a ZIP archive: " << path.toStdString();
    if (!archive)
        return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(index), 0, &stat);
        // The buffer gets its full uncompressed size first because zip_fread writes into existing
        // memory. The name is copied into a QString, as stat.name belongs to the archive.
        Entry entry { QString::fromUtf8(stat.name), stat.comp_method, QByteArray(qsizetype(stat.size), '\0') };
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        zip_fread(file, entry.data.data(), stat.size);
        zip_fclose(file);
        entries.push_back(entry);
    }
    zip_close(archive);
    return entries;
}

} // namespace

TEST(SportSamplePackage, namesTheArchiveAfterTheSportAndTheTime)
{
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 59));
    EXPECT_EQ(SportSamplePackage::proposedName("Rugby", time), "Sport Detection Package - Rugby - 2024-03-05 14.07.59");
    // A typed name stays within one file name.
    EXPECT_EQ(SportSamplePackage::proposedName("a/b\\c\n\x01", time), "Sport Detection Package - abc - 2024-03-05 14.07.59");

    const auto times = SportSamplePackage::sampleTimes(100);
    ASSERT_EQ(times.size(), 19u);
    // The times are twentieths of the duration without both ends: 100 s gives 5, 10 and so on up
    // to 95.
    for (int index = 0; index < 19; ++index)
        EXPECT_NEAR(times[index], 5.0 * (index + 1), 1e-9);
}

TEST(SportSamplePackage, holdsNineteenStoredJpeg2000FramesOfEveryVideo360PixelsHigh)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString wide = SportDetectionFixtures::colourVideo("red", 100, "1920x1080");
    const QString audioOnly = MediaFixtures::generated("sine.m4a",
        { "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac" });
    const QString path = folder.filePath("package.zip");

    const Expected<int> written = SportSamplePackage::write({ { wide, 100 }, { audioOnly, 2 } }, path);
    ASSERT_TRUE(written) << written.error().what();
    EXPECT_EQ(*written, 19) << "the file without video adds nothing";
    const std::vector<Entry> entries = readArchive(path);
    ASSERT_EQ(entries.size(), 19u);
    QSet<QString> names;
    for (const Entry& entry : entries) {
        EXPECT_TRUE(QRegularExpression("^[a-zA-Z0-9]{16}\\.jpg$").match(entry.name).hasMatch()) << entry.name.toStdString();
        EXPECT_EQ(entry.method, ZIP_CM_STORE);
        names.insert(entry.name);
    }
    // The set merges equal names, so 19 here means no name was used twice.
    EXPECT_EQ(names.size(), 19);

    // The entry is JPEG 2000 (the JP2 signature box), which FFmpeg decodes at 640 × 360.
    const QByteArray& first = entries.front().data;
    // A four-byte box length comes first, so the comparison starts at offset 4.
    EXPECT_EQ(first.mid(4, 8), QByteArray("jP  \r\n\x87\n"));
    const QString still = folder.filePath("still.jp2");
    QFile file(still);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(first);
    // Closing flushes the data before the grabber opens the same path.
    file.close();
    auto grabber = FrameGrabber::open(still);
    ASSERT_TRUE(grabber) << grabber.error().what();
    const auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(0, 600));
    ASSERT_TRUE(frame) << frame.error().what();
    EXPECT_EQ(frame->image.size(), QSize(640, 360));
    // The centre pixel must be clearly red; the margins leave room for lossy coding.
    EXPECT_GT(qRed(frame->image.pixel(320, 180)), 200);
    EXPECT_LT(qBlue(frame->image.pixel(320, 180)), 60);
}

TEST(SportSamplePackage, withoutVideosTheArchiveIsEmptyAndAnUnwritablePlaceFails)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("empty.zip");
    const Expected<int> written = SportSamplePackage::write({}, path);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, 0);
    EXPECT_TRUE(readArchive(path).empty());

    // The same empty list succeeded above, so the refusal comes from the missing parent folders.
    const Expected<int> refused = SportSamplePackage::write({}, folder.filePath("missing/folder/p.zip"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().localizedDescription(), "Error creating the ZIP file.");
}
