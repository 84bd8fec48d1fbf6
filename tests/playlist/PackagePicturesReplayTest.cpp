#include "playlist/PlaylistTitleSlideData.h"
#include "services/PackageFiles.h"
#include "services/StillFrameTimeRange.h"
#include "tests/common/FuzzInputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The package-picture fuzzer's seeds and every input it failed on, read from a package as an image item, a title
// slide's picture and a still frame: the three readers agree.
TEST(PackagePicturesReplay, EveryFuzzedInputIsAPictureOrNone)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("Fuzz.Qorlproject");
    const QUuid identity = QUuid::createUuid();
    const QString digest = "0123456789abcdef0123456789abcdef";
    const QString image = package + "/images/List.Qorlplaylist/picture.png";
    const QString slide = package + "/titleSlides/" + digest + ".png";
    const QString still = StillFrameTimeRange::filePath(package, identity);
    replayFuzzInputs("package-pictures", [&](const QByteArray& bytes) {
        for (const QString& path : { image, slide, still }) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        const bool picture = PackageFiles::readPicture(image, package).has_value();
        EXPECT_EQ(PlaylistTitleSlideData::fromDictionary({ { "image", digest } }, package + "/titleSlides").image.has_value(),
            picture);
        EXPECT_EQ(StillFrameTimeRange(MediaTime(1, 1), MediaTime(1, 1), identity, package).image().has_value(), picture);
        return picture;
    });
}
