// Exports of a recording that refused pictures in one stretch: every output takes the rate it was recorded at, so a
// stretch the recording holds whole keeps every one of its pictures. Each picture of the source carries its number
// as ten black and white bars.

#include "capture/VideoWriter.h"
#include "export/AngleLayoutPlayerItem.h"
#include "capture/VideoWriterDelegate.h"
#include "media/AssetWriter.h"
#include "export/VideoCompilation.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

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

namespace {

struct RecordingEvents final : VideoWriterDelegate {
    void writerStarted(const QString&) override { }
    void writerFailed(const QString& error) override { ADD_FAILURE() << error.toStdString(); }
    void frameRateChanged(std::int32_t) override { }
};

// The picture that carries `number` as ten bars, as the generated sources do.
QImage numberedPicture(int number)
{
    QImage picture(320, 180, QImage::Format_ARGB32);
    for (int bit = 0; bit < bars; ++bit) {
        const int luma = (number >> bit) & 1 ? 255 : 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = bit * barWidth; x < (bit + 1) * barWidth; ++x)
                picture.setPixel(x, y, qRgb(luma, luma, luma));
    }
    return picture;
}

// A recording as the capture writes one: `seconds` at 30 fps, numbered pictures, and stereo AAC sound, whose
// encoder puts its priming before the first picture.
QString recordedMatch(const QTemporaryDir& folder, int seconds)
{
    const QString path = folder.filePath(QStringLiteral("capture-1.mov"));
    double now = 100;
    VideoWriter::Options options;
    options.clock = [&now] { return now; };
    options.frameCheckTimer = false;
    VideoWriterSettings video;
    video.width = 320;
    video.height = 180;
    video.codec = QStringLiteral("avc1");
    video.allowFrameReordering = false;
    AudioWriterSettings audio;
    audio.formatID = 0x61616320; // 'aac '
    auto writer = VideoWriter::create(path, sourceRate, video, audio, std::make_shared<RecordingEvents>(), options);
    if (!writer)
        return {};
    constexpr int blockFrames = 1024;
    int blocks = 0;
    for (int frame = 0; frame < seconds * sourceRate; ++frame) {
        const double at = double(frame) / sourceRate;
        now = 100 + at;
        // The file is begun with the first picture.
        if (!waitUntil([&] {
                return writer->isReadyForMoreMediaData(true) || writer->fileWriterStatus() == AssetWriter::Status::Unknown;
            }))
            return {};
        writer->appendVideoSample({ numberedPicture(frame), MediaTime::fromSeconds(50 + at, 90000), MediaTime(1, 30), frame });
        // The sound that arrived by this picture: blocks of silence, each a block after its start.
        for (; (blocks + 1) * double(blockFrames) / 44100 <= at; ++blocks) {
            if (!waitUntil([&] { return writer->isReadyForMoreMediaData(false); }))
                return {};
            CaptureAudioSample block;
            block.time = MediaTime::fromSeconds(50 + blocks * double(blockFrames) / 44100, 44100);
            block.sampleRate = 44100;
            block.channels = 2;
            block.data = QByteArray(blockFrames * 2 * 2, '\0');
            writer->appendAudioSample(block);
        }
    }
    writer->endAt(100 + seconds);
    bool finished = false;
    writer->finish([&finished] { finished = true; });
    if (!waitUntil([&] { return finished; }, 60000) || !writer->didComplete())
        return {};
    return path;
}

} // namespace

// The whole of a recording copied without encoding, as its angle places it: every picture, the first at 0 s, though
// its sound's priming starts before the first picture; the sound starts there too.
TEST(ExportPictureRate, aPassThroughCopyOfAWholeRecordingHoldsEveryPictureFromZero)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString recording = recordedMatch(folder, 3);
    ASSERT_FALSE(recording.isEmpty());
    std::vector<int> every(90);
    std::iota(every.begin(), every.end(), 0);
    ASSERT_EQ(pictureNumbers(recording), every);
    ASSERT_LT(QString::fromUtf8(run({ "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time",
                                      "-of", "csv=p=0", recording },
                                    QStringLiteral("ffprobe")))
                  .toDouble(),
        -0.01)
        << "the priming comes first";

    auto video = AngleVideo::open(recording, 0, 0, 0, true);
    ASSERT_TRUE(video);
    auto compilation = VideoCompilation::create();
    compilation->compileAngle({ video });
    ASSERT_TRUE(compilation->composition);
    const QString path = folder.filePath(QStringLiteral("whole.mov"));
    ASSERT_TRUE(exportAndWait(compilation->composition, path, QString::fromLatin1(ExportSession::presetPassthrough)));
    EXPECT_EQ(pictureNumbers(path), every);
    EXPECT_NEAR(probed(path, "start_time").toDouble(), 0, 1e-3);
    const QString sound = QString::fromUtf8(run({ "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                    "stream=start_time", "-of", "csv=p=0", path },
        QStringLiteral("ffprobe")));
    EXPECT_NEAR(sound.toDouble(), 0, 1e-3);
}

// A clip whose average rate is below the rate it was recorded at (a copied clip, a recording that refused pictures)
// keeps the recorded rate in the time code of every export of it.
TEST(ExportPictureRate, theTimeCodeCountsAtTheRecordedRate)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = recordingWithRefusedPictures();
    ASSERT_FALSE(source.isEmpty());
    ASSERT_NE(probed(source, "avg_frame_rate"), QStringLiteral("30/1"));
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    QTemporaryDir folder;
    for (const QString& preset : { QString::fromLatin1(ExportSession::presetPassthrough), QStringLiteral("HD 720") }) {
        SCOPED_TRACE(preset.toStdString());
        auto composition = std::make_shared<Composition>();
        ASSERT_FALSE(composition->insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, atSeconds(0)));
        auto timecodeTrack = composition->addTrack(MediaTrack::Kind::Timecode);
        ASSERT_TRUE(timecodeTrack);
        ASSERT_FALSE(timecodeTrack->insertEmptyTimeRange(TimeRange(MediaTime::zero(), composition->duration())));
        const QString path = folder.filePath(preset + QStringLiteral(".mov"));
        ASSERT_TRUE(exportAndWait(composition, path, preset));
        const QStringList timecode = QString::fromUtf8(run({ "-v", "error", "-select_streams", "d:0",
                                                               "-show_entries", "stream=codec_tag_string,avg_frame_rate",
                                                               "-of", "csv=p=0", path },
                                                          QStringLiteral("ffprobe")))
                                         .trimmed()
                                         .split(QRegularExpression(QStringLiteral("[,/]")));
        ASSERT_EQ(timecode.size(), 3) << timecode.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(timecode[0], QStringLiteral("tmcd"));
        EXPECT_NEAR(timecode[1].toDouble() / timecode[2].toDouble(), sourceRate, 1e-6) << timecode.join(QLatin1Char(',')).toStdString();
    }
}

namespace {

// 6 s of numbered pictures at 30 fps in an MPEG-4 file, whose clock counts 15360 ticks a second, a key frame each
// second.
QString numberedClip()
{
    return MediaFixtures::generated(QStringLiteral("numbered-30fps.mp4"),
        { "-f", "lavfi", "-i", "color=c=black:s=320x180:r=30:d=6", "-vf",
            QStringLiteral("geq=lum='if(mod(floor(N/pow(2,floor(X/%1))),2),235,16)':cb=128:cr=128").arg(barWidth),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "30", "-sc_threshold", "0" });
}

} // namespace

// A highlight exported from an angle whose video sits on the time line with a camera's offset (trimmed off its start,
// by less than a picture's length) and whose start falls exactly on a picture: that picture comes first (in a copy,
// the key frame it starts from) and none after the highlight's end, encoded at a quality and copied alike.
TEST(ExportPictureRate, aHighlightStartingOnAPictureHoldsItFirstAndNoneAfterItsEnd)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString recording = recordedMatch(folder, 6);
    ASSERT_FALSE(recording.isEmpty());
    const QString clip = numberedClip();
    ASSERT_FALSE(clip.isEmpty());
    struct Case {
        QString source;
        double origin; // where the file's picture 0 lies on the time line
        double trim;
    };
    for (const Case& placed : { Case { recording, 8.0, 0.01 }, Case { recording, 8.02, 0.05 }, Case { clip, 8.0, 0.02 } }) {
        for (const auto& [first, end] : { std::pair { 60, 120 }, std::pair { 89, 150 } }) {
            for (const QString& preset :
                { QStringLiteral("HD 720"), QString::fromLatin1(ExportSession::presetPassthrough) }) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 s trimmed by %3 s, pictures %4 to %5, %6")
                                 .arg(QFileInfo(placed.source).fileName())
                                 .arg(placed.origin)
                                 .arg(placed.trim)
                                 .arg(first)
                                 .arg(end - 1)
                                 .arg(preset)
                                 .toStdString());
                auto video = AngleVideo::open(placed.source, placed.origin + placed.trim, placed.trim, 0, true);
                ASSERT_TRUE(video);
                auto angles = Angles::create(false);
                auto camera = Angle::create(folder.path(), QStringLiteral("Camera"), QUuid::createUuid(), { video });
                angles->append(camera);
                auto layout = std::make_shared<AngleLayout>(QStringLiteral("Camera"),
                    std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) });
                layout->updateVideoSize();
                auto highlight = std::make_shared<Highlight>(
                    nullptr, placed.origin + first / double(sourceRate), placed.origin + end / double(sourceRate));
                highlight->setPinnedAngleLayout(layout);
                AngleLayoutPlayerItem source({ highlight });
                auto exporter = VideoExporter::initWithPlayerItem(source.makeComposition(false), source);
                const QString path = folder.filePath(QStringLiteral("highlight.mov"));
                QFile::remove(path);
                ASSERT_TRUE(exportAndWait(exporter, path, preset));
                // A copy starts at the key frame at or before the start; a key frame comes each second.
                const bool copied = preset == QLatin1String(ExportSession::presetPassthrough);
                std::vector<int> expected(size_t(end - (copied ? first / sourceRate * sourceRate : first)));
                std::iota(expected.begin(), expected.end(), end - int(expected.size()));
                EXPECT_EQ(pictureNumbers(path), expected);
            }
        }
    }
}
