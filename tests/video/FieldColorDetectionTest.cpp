/*
 * Runs the field colour detection on generated one-colour clips, first directly on an asset and
 * then through a restored angle in a package. There the restored video gets its record in the
 * background, the record is stored beside the package's videos, and the angle builds its colour
 * cube from it. The later tests check when that path must hold back: for a record already
 * detected, for colours marked as custom and for files that cannot be read. Since detection runs
 * on its own queue, the tests wait for a result, or drain the queue before they claim that nothing
 * happened.
 */
#include "media/MediaAsset.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "services/ColorExtensions.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/AssetImages.h"
#include "video/FieldColorDetection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// A green with a hue of about 0.367, far from the black and white that yield no record. Encoding
// to YUV shifts it slightly, hence the tolerances wherever it is compared.
const QColor pitch(48, 128, 64);

// A plain picture of `color` for `seconds`; small and at a low rate, so that even ten minutes are made quickly.
QString plainClip(const QString& name, const QColor& color, double seconds)
{
    // Five frames a second keep even the 601 s clip at 3005 frames, with a key frame every 10 s.
    return MediaFixtures::generated(name,
        { "-f", "lavfi", "-i", QStringLiteral("color=c=0x%1:s=160x90:r=5:d=%2").arg(hexString(color)).arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "50" });
}

std::vector<double> keys(const AngleVideoFieldColor& record)
{
    // Callers compare the keys by position with ascending lists of times.
    std::vector<double> found;
    for (const auto& [key, colors] : record.items)
        found.push_back(key);
    return found;
}

TEST(FieldColorDetection, SamplesNearBothEndsAndEveryFiveMinutesOfLongVideos)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        const char* name;
        double seconds;
        std::vector<double> times;
    };
    // The 3 s clip is too short for a sample at 5 s and gets one at 0.1 s instead. Both short
    // clips end with a sample 0.1 s before their end. The 601 s clip has the five-minute marks 300
    // and 600, and 596, which is 5 s before its end.
    const std::vector<Case> cases = {
        { "pitch-3s.mp4", 3, { 0.1, 2.9 } },
        { "pitch-8s.mp4", 8, { 5, 7.9 } },
        { "pitch-601s.mp4", 601, { 5, 300, 596, 600 } },
    };
    for (const auto& c : cases) {
        auto asset = MediaAsset::load(plainClip(c.name, pitch, c.seconds));
        ASSERT_TRUE(asset) << c.name;
        auto record = FieldColorDetection::detect(*asset);
        ASSERT_NE(record, nullptr) << c.name;
        const auto found = keys(*record);
        ASSERT_EQ(found.size(), c.times.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], c.times[i], 1e-9) << c.name;
        for (const auto& [key, colors] : record->items) {
            // A one-colour picture gives one colour for each sample; asserted, since front() on an
            // empty list is undefined.
            ASSERT_EQ(colors.size(), 1u);
            EXPECT_NEAR(hsbComponents(colors.front()).hue, hsbComponents(pitch).hue, 0.02) << c.name;
            EXPECT_NEAR(colors.front().green(), pitch.green(), 8) << c.name;
        }
    }
    // Black or white give no colour, so no record.
    for (const QColor& plain : { QColor(Qt::black), QColor(Qt::white) }) {
        auto asset = MediaAsset::load(plainClip(QStringLiteral("plain-%1.mp4").arg(hexString(plain)), plain, 3));
        ASSERT_TRUE(asset);
        EXPECT_EQ(FieldColorDetection::detect(*asset), nullptr);
    }
    // A released asset: nothing, on the queue.
    std::atomic<int> calls { 0 };
    // Starts as true, so that the false expected below can only come from the callback. The
    // callback raises the counter last, so the wait cannot end before the result is stored.
    std::atomic<bool> gotRecord { true };
    FieldColorDetection::detectFieldColors({}, [&](std::shared_ptr<AngleVideoFieldColor> record) {
        gotRecord = record != nullptr;
        ++calls;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(gotRecord);
}

TEST(FieldColorDetection, FramesAndPreviews)
{
    SKIP_WITHOUT_FFMPEG();
    auto asset = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(asset);
    // MediaTime takes a value and a timescale: 10/24 s is the start of frame 10 at 24 fps, and the
    // fixture's pictures carry their index.
    const auto frame = AssetImages::cgImage(**asset, MediaTime(10, 24));
    ASSERT_TRUE(frame);
    EXPECT_EQ(MediaFixtures::frameIndex(*frame), 10);
    EXPECT_EQ(MediaFixtures::frameIndex(AssetImages::previewImage(**asset, MediaTime(11, 24))), 11);
    auto broken = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(broken);
    QTemporaryDir folder;
    const QString copy = folder.filePath("gone.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), copy));
    // Loaded while the copy still exists and removed afterwards, so that loading succeeds and only
    // reading a frame fails. The frame call then returns nothing, while the preview falls back to
    // a placeholder picture.
    auto gone = MediaAsset::load(copy);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(AssetImages::cgImage(**gone, MediaTime(0, 1)));
    const QImage fallback = AssetImages::previewImage(**gone, MediaTime(0, 1));
    EXPECT_FALSE(fallback.isNull());
    EXPECT_EQ(fallback, AssetImages::emptyMOV());
}

// Puts an 8 s clip into a package and restores an angle from it, with no field colour file there
// at first. Tests that need one write it before they call restore().
struct FieldColorsOfAngleVideos : PackageFixture {
    void SetUp() override
    {
        // Has to come first: the package path used below belongs to the base fixture.
        PackageFixture::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        addVideoFile(plainClip("pitch-8s.mp4", pitch, 8), QStringLiteral("camera.mp4"));
        // The record has the video's base name, so camera.mp4 goes with camera.fieldColor.
        colors = package + QStringLiteral("/fieldColors/camera.fieldColor");
    }
    std::shared_ptr<Angle> restore()
    {
        // The start of 100 places the clip on the project axis: a sample at 5 s in the video lies
        // at 105 there.
        const QVariantMap entry { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" }, { "title", "Main" },
            { "videos", QVariantList { QVariantMap { { "filename", "camera.mp4" }, { "start", 100.0 } } } } };
        return Angle::fromDictionary(videos, entry, true);
    }
    QString colors;
};

TEST_F(FieldColorsOfAngleVideos, ARestoredVideoIsDetectedStoredAndKeyedInTheBackground)
{
    auto angle = restore();
    ASSERT_NE(angle, nullptr);
    auto video = angle->videos().front();
    // restore() returns before the detection is done. The file is loaded right after this wait, so
    // the record has to be on disk by the time the video shows it.
    ASSERT_TRUE(waitUntil([&] { return video->fieldColor != nullptr; }));
    EXPECT_EQ(video->fieldColor->colorDetectionVersion, 1);
    EXPECT_FALSE(video->fieldColor->customColors);
    EXPECT_EQ(keys(*video->fieldColor), (std::vector<double> { 5, 7.9 }));
    auto stored = AngleVideoFieldColor::load(colors);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->items, video->fieldColor->items);
    EXPECT_EQ(stored->colorDetectionVersion, 1);

    // The angle's cube covers the samples on the project axis and keys the field of the video's own frames.
    ASSERT_TRUE(waitUntil([&] { return !angle->colorCubes().empty(); }));
    ASSERT_EQ(angle->colorCubes().size(), 1u);
    // The samples at 5 and 7.9 s, moved by the video's start of 100. The time 106 asked for below
    // lies between them and matches second 6 of the video.
    EXPECT_EQ(angle->colorCubes().front()->start, 105);
    EXPECT_NEAR(angle->colorCubes().front()->end, 107.9, 1e-9);
    auto filter = angle->colorCube(106);
    ASSERT_TRUE(filter);
    filter->setInputImage(*AssetImages::cgImage(*video->asset, MediaTime(6, 1)));
    const auto keyed = filter->outputImage();
    ASSERT_TRUE(keyed);
    // The centre of the 160 by 90 picture; less than 13 of 255 is about 5 % opacity.
    EXPECT_LT(qAlpha(keyed->pixel(80, 45)), 13);
    EXPECT_NEAR(angle->averageFieldColor(0)->green(), pitch.green(), 8);

    // Opened again with its detected record: not detected again.
    const QDateTime written = QFileInfo(colors).lastModified();
    auto again = restore();
    // Expected without a wait: a stored record is read during the restore itself.
    ASSERT_NE(again->videos().front()->fieldColor, nullptr);
    // The order matters: the first spin lets work posted to the event loop reach the queue, the
    // sync drains the queue, and the last spin delivers what it sent back.
    spinEventLoop(300);
    FieldColorDetection::fieldColorsQueue().sync([] {});
    spinEventLoop(50);
    EXPECT_EQ(QFileInfo(colors).lastModified(), written);
}

TEST_F(FieldColorsOfAngleVideos, TheAnalystsColoursAreKeptAndTheirVideoIsNotChecked)
{
    // A record of the analyst's, stored by a version that wrote no detection version.
    AngleVideoFieldColor picked;
    // Detection would sample this clip at 5 and 7.9 s, so a key of 2 cannot come from it.
    picked.items[2] = { QColor(200, 0, 0) };
    picked.customColors = true;
    ASSERT_TRUE(QDir().mkpath(package + "/fieldColors"));
    ASSERT_TRUE(picked.save(colors));
    int checks = 0;
    auto& center = NotificationCenter::defaultCenter();
    std::vector<ObserverToken> tokens;
    // Registered before the restore, so that no early notification is missed. Both outcomes are
    // counted, so zero means that no check reported at all.
    for (const char* name : { NotificationName::angleVideoHasFoundIssue, NotificationName::angleVideoFoundNoIssues })
        tokens.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
            NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++checks; }));

    auto angle = restore();
    auto video = angle->videos().front();
    ASSERT_NE(video->fieldColor, nullptr);
    EXPECT_TRUE(video->fieldColor->customColors);
    spinEventLoop(300);
    FieldColorDetection::fieldColorsQueue().sync([] {});
    spinEventLoop(100);
    EXPECT_EQ(video->fieldColor->items.size(), 1u);
    EXPECT_EQ(video->fieldColor->items.begin()->second.front(), QColor(200, 0, 0));
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(video->videoSuccessfullyChecked);

    // Saving marks the record the analyst's and writes it.
    video->fieldColor->items[4] = { QColor(0, 0, 200) };
    // Cleared on purpose: the stored record has to say true again, which shows that saving sets
    // the mark itself.
    video->fieldColor->customColors = false;
    ASSERT_TRUE(video->saveFieldColor());
    auto stored = AngleVideoFieldColor::load(colors);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->customColors);
    EXPECT_EQ(stored->items.size(), 2u);
    // The observers hold a reference to the local counter, so they must be gone before the test
    // returns.
    for (const auto& token : tokens)
        center.removeObserver(token);
}

} // namespace

// A field-colour file that is there but cannot be read (a link out of the package, damaged) is never replaced by a
// detection, and a folder of field colours that leads out of the package takes nothing.
TEST_F(FieldColorsOfAngleVideos, AFileThatCannotBeReadIsNeverReplacedByADetection)
{
    const auto readAll = [](const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, which differs from both contents compared
        // below.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // A readable record outside the package, with a key of 2 that detection would not choose. Its
    // bytes and the listing of its folder show whether anything was written through a link.
    AngleVideoFieldColor picked;
    picked.items[2] = { QColor(200, 0, 0) };
    ASSERT_TRUE(picked.save(outside + QStringLiteral("/valid.fieldColor")));
    const QByteArray valid = readAll(outside + QStringLiteral("/valid.fieldColor"));
    const QByteArray damage("not an archive");
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        { "a link to a valid file outside",
            [&] {
                ASSERT_TRUE(QDir().mkpath(package + "/fieldColors"));
                ASSERT_TRUE(QFile::link(outside + QStringLiteral("/valid.fieldColor"), colors));
            } },
        { "damaged", [&] { ASSERT_TRUE(writeTestFile(colors, damage)); } },
        { "a folder that is a link out", [&] { ASSERT_TRUE(QFile::link(outside, package + "/fieldColors")); } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Removing a link leaves its target alone and fails on a real folder, which the next line
        // clears. In the other order, a linked folder would be emptied through the link.
        QFile::remove(package + "/fieldColors");
        QDir(package + "/fieldColors").removeRecursively();
        each.make();
        // Taken after the links are made and before the restore: a detection stored through the
        // linked folder would appear here as a new camera.fieldColor.
        const QStringList outsideBefore = QDir(outside).entryList(QDir::Files | QDir::Hidden);
        auto angle = restore();
        ASSERT_NE(angle, nullptr);
        auto video = angle->videos().front();
        // Detected all the same, and used: only the file stays as it was.
        ASSERT_TRUE(waitUntil([&] { return video->fieldColor != nullptr; }));
        FieldColorDetection::fieldColorsQueue().sync([] {});
        spinEventLoop(50);
        EXPECT_EQ(readAll(outside + QStringLiteral("/valid.fieldColor")), valid);
        EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), outsideBefore);
        // Only this case has a file of its own inside the package; for the links, the contents
        // outside were compared above.
        if (QString(each.name) == "damaged") {
            EXPECT_EQ(readAll(colors), damage);
        }
    }
}
