/*
 * Checks a still frame's time range: its saved record, its bounds and equality, and the picture
 * that belongs to it. The picture's URL is built from the package path and the UUID, so a record
 * whose UUID cannot be read gives a frame without URL or picture.
 */
#include "services/StillFrameTimeRange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(StillFrameTimeRange, ARecordRoundTripsWithItsFileInThePackage)
{
    const QUuid id = QUuid::createUuid();
    // MediaTime takes a value and a time scale: 25 / 2 is 12.5 seconds, which the record holds as
    // a plain number.
    const StillFrameTimeRange frame(MediaTime(25, 2), MediaTime(3, 1), id, "/p/Match.Qorlproject");
    const QVariantMap record = frame.dictionary();
    EXPECT_EQ(record.value("start").toDouble(), 12.5);
    EXPECT_EQ(record.value("duration").toDouble(), 3.0);
    // The UUID is written in capitals without braces. The file name uses the same text, so its
    // case matters where file names are case-sensitive.
    EXPECT_EQ(record.value("uuid").toString(), id.toString(QUuid::WithoutBraces).toUpper());
    const auto read = StillFrameTimeRange::fromDictionary(record, "/p/Match.Qorlproject");
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == frame);
    // Compared separately, because equality of frames ignores the UUID.
    EXPECT_EQ(read->uuid, id);
    EXPECT_EQ(read->url.toLocalFile(), "/p/Match.Qorlproject/stillFrames/" + id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(StillFrameTimeRange, EndsAreInsideAndEqualityIgnoresTheIdentity)
{
    const StillFrameTimeRange frame(MediaTime(12, 1), MediaTime(3, 1), QUuid::createUuid(), {});
    EXPECT_TRUE(frame.contains(MediaTime(12, 1)));
    // The range runs from 12 to 15 seconds with both ends included: 15000 / 1000 is still inside,
    // one millisecond more is not.
    EXPECT_TRUE(frame.contains(MediaTime(15000, 1000)));
    EXPECT_FALSE(frame.contains(MediaTime(11999, 1000)));
    EXPECT_FALSE(frame.contains(MediaTime(15001, 1000)));
    const StillFrameTimeRange other(MediaTime(24, 2), MediaTime(3000, 1000), QUuid::createUuid(), {});
    EXPECT_TRUE(frame == other) << "equal across time scales";
    EXPECT_FALSE(frame == StillFrameTimeRange(MediaTime(12, 1), MediaTime(4, 1), std::nullopt, {}));
}

TEST(StillFrameTimeRange, BadRecordsAndIdentities)
{
    // An unreadable UUID costs only the identity; a missing duration or a start given as text,
    // below, rejects the whole record.
    const auto abc = StillFrameTimeRange::fromDictionary({ { "start", 1.0 }, { "duration", 2.0 }, { "uuid", "abc" } }, "/p");
    ASSERT_TRUE(abc);
    EXPECT_FALSE(abc->uuid);
    EXPECT_TRUE(abc->url.isEmpty());
    EXPECT_FALSE(abc->image());
    EXPECT_FALSE(StillFrameTimeRange::fromDictionary({ { "start", 1.0 } }, "/p"));
    EXPECT_FALSE(StillFrameTimeRange::fromDictionary({ { "start", "1" }, { "duration", 2.0 } }, "/p"));

    const auto third = StillFrameTimeRange::fromDictionary({ { "start", 1.0 / 3.0 }, { "duration", 1.0 } }, {});
    ASSERT_TRUE(third);
    // Seconds are read at a scale of 600000, where a third of a second is 600000 / 3 = 200000.
    EXPECT_EQ(third->start, MediaTime(200000, 600000));
}

TEST(StillFrameTimeRange, ThePictureIsReadOnceAndKept)
{
    QTemporaryDir package;
    // QImage::save creates no folders, so this one must exist first.
    ASSERT_TRUE(QDir(package.path()).mkpath("stillFrames"));
    const QUuid id = QUuid::createUuid();
    const StillFrameTimeRange frame(MediaTime(1, 1), MediaTime(1, 1), id, package.path());
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(frame.url.toLocalFile(), "PNG"));
    // The first call reads the file and keeps the picture, so it has to come before the file is
    // removed.
    ASSERT_TRUE(frame.image());
    EXPECT_EQ(frame.image()->pixelColor(1, 1), QColor(Qt::red));
    ASSERT_TRUE(QFile::remove(frame.url.toLocalFile()));
    EXPECT_TRUE(frame.image()) << "kept after the file went";

    const StillFrameTimeRange missing(MediaTime(1, 1), MediaTime(1, 1), QUuid::createUuid(), package.path());
    EXPECT_FALSE(missing.image());
}

} // namespace
