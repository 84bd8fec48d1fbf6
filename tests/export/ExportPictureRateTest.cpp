// Exports of a recording that refused pictures in one stretch: every output takes the rate it was recorded at, so a
// stretch the recording holds whole keeps every one of its pictures. Each picture of the source carries its number
// as ten black and white bars.

#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int sourceRate = 30;
constexpr int barWidth = 32;
constexpr int bars = 10;

MediaTime atSeconds(double value)
{
    return MediaTime::fromSeconds(value, 600000);
}

// 10 s at 30 fps, 320 × 180, a key frame each second after the first 3 s; in those every third picture was refused,
// the pictures after keep their times.
QString recordingWithRefusedPictures()
{
    return MediaFixtures::generated(QStringLiteral("numbered-30fps-refused.mp4"),
        { "-f", "lavfi", "-i", "color=c=black:s=320x180:r=30:d=10", "-vf",
            QStringLiteral("geq=lum='if(mod(floor(N/pow(2,floor(X/%1))),2),235,16)':cb=128:cr=128,"
                           "select='not(lt(t,3)*eq(mod(n,3),1))'")
                .arg(barWidth),
            "-fps_mode", "passthrough", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "30",
            "-sc_threshold", "0" });
}

QByteArray run(const QStringList& arguments, const QString& program = QStringLiteral("ffmpeg"))
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(scaledMs(60000)))
        return {};
    return process.readAllStandardOutput();
}

// The numbers the pictures of `path` carry, in the order they show.
std::vector<int> pictureNumbers(const QString& path)
{
    const QByteArray raw = run({ "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
        "scale=320:180,format=gray", "-f", "rawvideo", "-" });
    constexpr int size = 320 * 180;
    std::vector<int> numbers;
    for (qsizetype offset = 0; offset + size <= raw.size(); offset += size) {
        int number = 0;
        for (int bit = 0; bit < bars; ++bit) {
            const auto value = static_cast<unsigned char>(raw.at(offset + 90 * 320 + bit * barWidth + barWidth / 2));
            number |= (value > 128 ? 1 : 0) << bit;
        }
        numbers.push_back(number);
    }
    return numbers;
}

QString probed(const QString& path, const char* entry)
{
    return QString::fromUtf8(run({ "-v", "error", "-select_streams", "v:0", "-show_entries",
                                     QStringLiteral("stream=%1").arg(QLatin1String(entry)), "-of", "csv=p=0", path },
                                 QStringLiteral("ffprobe")))
        .trimmed();
}

} // namespace

// The recording is read at the rate it was recorded at, not at its lower average.
TEST(ExportPictureRate, aRecordingWithRefusedPicturesKeepsItsRecordedRate)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = recordingWithRefusedPictures();
    ASSERT_FALSE(source.isEmpty());
    ASSERT_EQ(probed(source, "r_frame_rate"), QStringLiteral("30/1"));
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    ASSERT_TRUE(video);
    EXPECT_NEAR(video->nominalFrameRate, sourceRate, 0.01);
    EXPECT_NEAR(video->nominalFrameDuration.seconds(), 1.0 / sourceRate, 1e-6);
}

// A stretch from 5 s to 8 s, encoded at a quality and copied without encoding, keeps all 90 of its pictures at
// 30 fps.
TEST(ExportPictureRate, aWholeStretchKeepsEveryPictureAtTheRecordedRate)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = recordingWithRefusedPictures();
    ASSERT_FALSE(source.isEmpty());
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    QTemporaryDir folder;
    for (const QString& preset :
        { QStringLiteral("HD 720"), QStringLiteral("Low"), QString::fromLatin1(ExportSession::presetPassthrough) }) {
        SCOPED_TRACE(preset.toStdString());
        auto composition = std::make_shared<Composition>();
        ASSERT_FALSE(
            composition->insertTimeRange(TimeRange::fromStartEnd(atSeconds(5), atSeconds(8)), *asset, atSeconds(0)));
        const QString path = folder.filePath(preset + QStringLiteral(".mov"));
        ASSERT_TRUE(exportAndWait(composition, path, preset));
        const auto numbers = pictureNumbers(path);
        // Pictures 150 to 239; 5 s is a key frame, so the copy starts there too.
        ASSERT_EQ(numbers.size(), 90u);
        for (size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], 150 + int(i)) << "picture " << i;
        EXPECT_EQ(probed(path, "r_frame_rate"), QStringLiteral("30/1"));
    }
}

// A reel of two stretches cut off the key frames, the later one first, encoded at a quality: each picture in its
// place, the second stretch's right after the first's, while the pictures are drawn ahead of the encoder.
TEST(ExportPictureRate, aReelOfStretchesKeepsEachPictureInItsPlace)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = recordingWithRefusedPictures();
    ASSERT_FALSE(source.isEmpty());
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    auto composition = std::make_shared<Composition>();
    ASSERT_FALSE(
        composition->insertTimeRange(TimeRange::fromStartEnd(atSeconds(7.5), atSeconds(8.5)), *asset, atSeconds(0)));
    ASSERT_FALSE(
        composition->insertTimeRange(TimeRange::fromStartEnd(atSeconds(4.2), atSeconds(5.2)), *asset, atSeconds(1)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reel.mov"));
    ASSERT_TRUE(exportAndWait(composition, path, QStringLiteral("HD 720")));
    std::vector<int> expected;
    for (int number = 225; number < 255; ++number)
        expected.push_back(number);
    for (int number = 126; number < 156; ++number)
        expected.push_back(number);
    EXPECT_EQ(pictureNumbers(path), expected);
}

// A copy without encoding of the whole of a recording whose first picture came a frame late keeps every picture,
// the first one included.
TEST(ExportPictureRate, aPassThroughCopyOfTheWholeVideoKeepsItsFirstPicture)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = MediaFixtures::generated(QStringLiteral("numbered-30fps-late-start.mp4"),
        { "-f", "lavfi", "-i", "color=c=black:s=320x180:r=30:d=4", "-vf",
            QStringLiteral("geq=lum='if(mod(floor(N/pow(2,floor(X/%1))),2),235,16)':cb=128:cr=128,select='gte(n,1)'")
                .arg(barWidth),
            "-fps_mode", "passthrough", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    ASSERT_FALSE(source.isEmpty());
    const auto numbers = pictureNumbers(source);
    ASSERT_EQ(numbers.size(), 119u);
    ASSERT_EQ(numbers.front(), 1);
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    auto composition = std::make_shared<Composition>();
    ASSERT_FALSE(
        composition->insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, atSeconds(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("whole.mov"));
    ASSERT_TRUE(exportAndWait(composition, path, QString::fromLatin1(ExportSession::presetPassthrough)));
    EXPECT_EQ(pictureNumbers(path), numbers);
}
