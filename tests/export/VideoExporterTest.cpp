/*
 * Runs real export jobs on small generated clips and judges them from two sides: what the job told
 * its progress handler, and what ffprobe and the frame grabber find in the written file. A test
 * builds a composition, hands it to an exporter, installs a recording handler and starts the job,
 * then spins the event loop until an end was reported. The clips carry a readable index in their
 * frames, so order, loss and repetition show up as plain lists of numbers. Jobs share process-wide
 * state, namely the two serial groups, the dock badge, the preferences and the stuck-check
 * scheduler, so the fixture sets the replaceable parts up per test and waits for the groups to
 * empty before it takes them down.
 */
#include "export/VideoExporter.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/DockProgress.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoExporterError.h"
#include "media/Composition.h"
#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/DocumentError.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "services/SystemInformation.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "subvideo/SubVideoHighlight.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>
#include <vector>

namespace {

// What a job told its handler, in order.
struct Reports {
    // Error and progress as the handler got them. A null error with a value below 1 is a running
    // report, a null error with 1.0 is success, and a set error is an end whatever the progress
    // says.
    std::vector<std::pair<VideoExporter::ErrorPointer, float>> calls;
    // Looks at the last call alone. The comparison with 1.0f is exact on purpose: success is
    // reported as exactly 1.0, so 0.999 still counts as running.
    bool ended() const { return !calls.empty() && (calls.back().first || calls.back().second == 1.0f); }
    // Needs at least one call, as back() on an empty vector is undefined; wait for ended() or
    // check calls first. While the job runs this is simply the null error of the latest progress
    // report.
    const VideoExporter::ErrorPointer& error() const { return calls.back().first; }
};

// Call it before the job is started, or early reports are lost. It replaces the handler that was
// set before. The lambda shares ownership of the record, so a report that comes after the test
// dropped its own pointer still has somewhere to go.
std::shared_ptr<Reports> watch(VideoExporter& exporter)
{
    auto reports = std::make_shared<Reports>();
    exporter.progressHandler = [reports](const VideoExporter::ErrorPointer& error, float progress) {
        reports->calls.emplace_back(error, progress);
    };
    return reports;
}

// Gives the code if the error is a CodedError of exactly this code type. A null error and an error
// of another domain both give nullopt, which equals no code, so a comparison with an expected code
// fails in both cases instead of crashing.
template <typename Code> std::optional<Code> codeOf(const VideoExporter::ErrorPointer& error)
{
    if (const auto* coded = dynamic_cast<const CodedError<Code>*>(error.get()))
        return coded->code();
    return std::nullopt;
}

// ffprobe's view of a file: container tags and streams.
QJsonObject probe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), { "-v", "error", "-show_format", "-show_streams", "-of", "json", path });
    // Also false when ffprobe could not be started. The caller then gets an empty object, in which
    // streamsOf finds no streams and the tag lookups give empty strings, so the test fails on its
    // own checks.
    if (!process.waitForFinished(scaledMs(30000)))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Keeps the order of the streams in the file. A probe that failed has no "streams" key, which
// reads as an empty array and gives an empty result.
std::vector<QJsonObject> streamsOf(const QJsonObject& probed, const QString& type)
{
    std::vector<QJsonObject> streams;
    for (const auto& value : probed.value(QStringLiteral("streams")).toArray())
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == type)
            streams.push_back(value.toObject());
    return streams;
}

// The index every decoded frame of the file carries, in order.
std::vector<int> frameIndices(const QString& path)
{
    // Stays empty when the file can't be opened, so a comparison with the expected indices reports
    // the failure.
    std::vector<int> indices;
    auto grabber = FrameGrabber::open(path);
    if (!grabber)
        return indices;
    auto frame = (*grabber)->frameAt(MediaTime::zero());
    MediaTime last = MediaTime::invalid();
    // Two ways to end: no frame at all, or a frame with the time of the one before, which means
    // the grabber no longer moves forward. Without the second test a grabber that keeps giving its
    // last frame would loop forever.
    while (frame && frame->time != last) {
        indices.push_back(MediaFixtures::frameIndex(frame->image));
        last = frame->time;
        frame = (*grabber)->nextFrame();
    }
    return indices;
}

// Half open: range(24, 48) holds the 24 values 24 to 47. It is empty when from is not below to.
std::vector<int> range(int from, int to)
{
    std::vector<int> values;
    for (int i = from; i < to; ++i)
        values.push_back(i);
    return values;
}

// Puts the whole asset into a new composition, repeats times end to end. The insertion point is
// the composition's duration, read afresh on each pass, so a 2 s clip lands at 0 s, 2 s, 4 s and
// so on; ten repeats make a 20 s job that runs long enough to be observed. If the asset can't be
// loaded, the test is marked as failed and the composition comes back empty.
std::shared_ptr<Composition> exportedCompositionOf(const QString& path, int repeats = 1)
{
    auto asset = MediaAsset::load(path);
    EXPECT_TRUE(bool(asset)) << path.toStdString();
    auto composition = std::make_shared<Composition>();
    for (int i = 0; asset && i < repeats; ++i)
        EXPECT_FALSE(composition->insertTimeRange(
            TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, composition->duration()));
    return composition;
}

// Two seconds of one flat colour, 320 x 240 at 24 frames a second, with a 440 Hz tone. The colour
// tells which angle a pixel came from, and it is part of the file name so that red and blue don't
// share one file. The sound is there so that leaving it out of an export can be seen.
QString colouredVideo(const QString& colour)
{
    return MediaFixtures::generated(QStringLiteral("angle-%1.mp4").arg(colour),
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=24:d=2").arg(colour), "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest" });
}

struct VideoExporterTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;
    // The callbacks handed to the replaced scheduler. No timer runs them; a test calls them by
    // hand, so it decides when the stuck check looks at a job.
    std::vector<std::function<void()>> stuckTicks;

    // The base class goes first because target() builds on its directory. The scheduler is
    // replaced before any exporter exists, so no check of these jobs is left to run by the clock.
    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
        VideoExporter::setStuckCheckSchedulerForTesting(
            [this](std::function<void()> tick) { stuckTicks.push_back(std::move(tick)); });
    }
    // The wait comes before anything is taken away: a job that still runs may need the defaults,
    // the scheduler or the directory that the following steps remove.
    void TearDown() override
    {
        // Nothing of one test may still run in the next.
        waitUntil([] { return exportSerialGroup().count() == 0 && standaloneExportSerialGroup().count() == 0; });
        VideoExporter::setStuckCheckSchedulerForTesting({});
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }

    QString target(const QString& name) const { return root.filePath(name); }

    // Starts one job and spins the event loop until it has ended, with success or with an error;
    // which of the two is left to the caller. It installs its own handler, so one set earlier is
    // lost. The 60 s limit leaves room for a real encode.
    std::shared_ptr<Reports> exportAndWait(const std::shared_ptr<VideoExporter>& exporter, const QString& path,
        const std::optional<QString>& preset, bool overwrite = false)
    {
        auto reports = watch(*exporter);
        exporter->exportTo(path, overwrite, preset);
        EXPECT_TRUE(waitUntil([&] { return reports->ended(); }, 60000)) << path.toStdString();
        return reports;
    }
};

TEST_F(VideoExporterTest, ContainerMetadataAudioAndProgressOfOneExport)
{
    // The same export into both containers, told apart by the file extension alone. The space in
    // the names must survive into the title tag.
    for (const QString& name : { QStringLiteral("clip one.mp4"), QStringLiteral("clip two.mov") }) {
        auto exporter = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::mp4WithAudio()));
        // No preset given: the setting's default, "HD 720", is looked up among the formats.
        auto reports = exportAndWait(exporter, target(name), std::nullopt);
        ASSERT_FALSE(reports->calls.empty());
        EXPECT_EQ(reports->error(), nullptr);
        EXPECT_EQ(exporter->preset(), QLatin1String(ExportSession::preset1280x720));
        // Progress below 1 while running, one end of exactly 1.0.
        for (size_t i = 0; i + 1 < reports->calls.size(); ++i) {
            EXPECT_EQ(reports->calls[i].first, nullptr);
            EXPECT_LT(reports->calls[i].second, 1.0f);
        }
        EXPECT_EQ(reports->calls.back().second, 1.0f);
        // A later end report is ignored: the handler is gone and the job stays ended.
        const size_t count = reports->calls.size();
        // Plays a second, contradicting end: a failure at 0.5 after success at 1.0. The event loop
        // is then run for 50 ms, so a report that was queued instead of made directly would arrive
        // before the calls are counted again.
        exporter->finish(nullptr, ExportSession::Status::Failed, 0.5f);
        spinEventLoop(50);
        EXPECT_EQ(reports->calls.size(), count);
        EXPECT_TRUE(exporter->isFinished());

        const QJsonObject probed = probe(target(name));
        const QJsonObject format = probed.value(QStringLiteral("format")).toObject();
        const QJsonObject tags = format.value(QStringLiteral("tags")).toObject();
        // A brand has four characters, so QuickTime's is "qt" padded with two spaces; hence the
        // trimming.
        EXPECT_EQ(tags.value(QStringLiteral("major_brand")).toString().trimmed(),
            name.endsWith(QLatin1String(".mp4")) ? QStringLiteral("isom") : QStringLiteral("qt"));
        // The title is the file name up to its last dot: "clip one.mp4" gives "clip one".
        EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), name.left(name.lastIndexOf(QLatin1Char('.'))));
        // The same software tag as a recording's.
        EXPECT_EQ(tags.value(QStringLiteral("encoder")).toString(), QStringLiteral("Quorlane ") + appVersionString())
            << QJsonDocument(tags).toJson().toStdString();
        EXPECT_EQ(
            tags.value(QStringLiteral("description")).toString(), QStringLiteral("Quorlane ") + appVersionString());
        ASSERT_EQ(streamsOf(probed, QStringLiteral("video")).size(), 1u);
        EXPECT_EQ(streamsOf(probed, QStringLiteral("video")).front().value(QStringLiteral("codec_name")).toString(),
            QStringLiteral("h264"));
        ASSERT_EQ(streamsOf(probed, QStringLiteral("audio")).size(), 1u);
        EXPECT_EQ(streamsOf(probed, QStringLiteral("audio")).front().value(QStringLiteral("channels")).toInt(), 2);
        // ffprobe writes the duration as a string, while channels above is a JSON number, so this
        // one needs the detour through toString(). The tolerance leaves room for audio and video
        // that don't end at the same instant.
        EXPECT_NEAR(format.value(QStringLiteral("duration")).toString().toDouble(), 2.0, 0.1);
    }
}

TEST_F(VideoExporterTest, FramesFollowTheCompositionAndSizesFollowThePreset)
{
    auto asset = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(bool(asset));
    // The second half first: the file shows frames 24-47, then 0-23.
    auto composition = std::make_shared<Composition>();
    // A time range is a start and a length, so this takes the second from 1 s to 2 s and places it
    // at zero. The next line puts the first second behind it, at 1 s. At 24 frames a second each
    // piece holds 24 frames.
    ASSERT_FALSE(composition->insertTimeRange(TimeRange(MediaTime(1, 1), MediaTime(1, 1)), *asset, MediaTime::zero()));
    ASSERT_FALSE(composition->insertTimeRange(TimeRange(MediaTime::zero(), MediaTime(1, 1)), *asset, MediaTime(1, 1)));
    auto exporter = VideoExporter::initWithComposition(composition);
    auto reports = exportAndWait(exporter, target(QStringLiteral("reordered.mov")), QStringLiteral("Highest"));
    ASSERT_EQ(reports->error(), nullptr);
    // 48 indices in all, 24 to 47 and then 0 to 23. The exact comparison catches a lost or doubled
    // frame at the seam as well as a wrong order.
    std::vector<int> expected = range(24, 48);
    const auto firstHalf = range(0, 24);
    expected.insert(expected.end(), firstHalf.begin(), firstHalf.end());
    EXPECT_EQ(frameIndices(target(QStringLiteral("reordered.mov"))), expected);

    // The pass-through copies the packets: the same frames, the same codec, the sound kept.
    auto copied = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::mp4WithAudio()));
    reports
        = exportAndWait(copied, target(QStringLiteral("copied.mp4")), QStringLiteral("No compression (Pass through)"));
    ASSERT_EQ(reports->error(), nullptr);
    EXPECT_EQ(frameIndices(target(QStringLiteral("copied.mp4"))), range(0, 48));
    EXPECT_EQ(streamsOf(probe(target(QStringLiteral("copied.mp4"))), QStringLiteral("audio")).size(), 1u);

    // The 320 x 240 source is never enlarged, and shrinks to fit with even sides.
    struct Case {
        const char* preset;
        int width, height;
        const char* codec;
        const char* tag;
    };
    // For "Low" the height of 128 gives 320 x 128 / 240 = 170.67 for the width, which becomes the
    // even 170. The two HD presets keep 320 x 240. The tag is checked apart from the codec because
    // HEVC in an MP4 can be marked hvc1 or hev1, and ffprobe calls both hevc.
    for (const Case& c : { Case { "HD 720", 320, 240, "h264", "avc1" }, Case { "Low", 170, 128, "h264", "avc1" },
             Case { "HD 1080 (H.265/HEVC)", 320, 240, "hevc", "hvc1" } }) {
        auto sized = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4()));
        // Width and codec make the three names differ: 320-h264, 170-h264 and 320-hevc. They have
        // to, since these jobs run without overwrite and a file that exists would be refused.
        const QString path = target(QStringLiteral("%1-%2.mp4").arg(c.width).arg(QLatin1String(c.codec)));
        reports = exportAndWait(sized, path, QString::fromLatin1(c.preset));
        ASSERT_EQ(reports->error(), nullptr) << c.preset;
        const auto video = streamsOf(probe(path), QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video.front().value(QStringLiteral("width")).toInt(), c.width) << c.preset;
        EXPECT_EQ(video.front().value(QStringLiteral("height")).toInt(), c.height) << c.preset;
        EXPECT_EQ(video.front().value(QStringLiteral("codec_name")).toString(), QLatin1String(c.codec));
        EXPECT_EQ(video.front().value(QStringLiteral("codec_tag_string")).toString(), QLatin1String(c.tag));
    }
}

TEST_F(VideoExporterTest, StreamingCopiesAtOnceOutsideTheQueuesWithTheTimeCode)
{
    auto composition = exportedCompositionOf(MediaFixtures::mp4WithAudio());
    auto timecode = composition->addTrack(MediaTrack::Kind::Timecode);
    // An empty range is enough to give the time-code track its length. It spans the whole
    // composition, so it must be inserted after the media has fixed the duration.
    ASSERT_FALSE(timecode->insertEmptyTimeRange(TimeRange(MediaTime::zero(), composition->duration())));
    const QString path = target(QStringLiteral("stream.mov"));
    {
        // A file is already in the way. Streaming takes no overwrite flag and is expected to
        // replace it, unlike exportTo, which refuses without the flag.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an earlier part");
    }
    auto exporter = VideoExporter::initWithComposition(composition);
    auto reports = watch(*exporter);
    exporter->exportForStreaming(path);
    ASSERT_TRUE(waitUntil([&] { return reports->ended(); }));
    EXPECT_EQ(reports->error(), nullptr);
    EXPECT_EQ(exporter->preset(), QLatin1String(ExportSession::presetPassthrough));
    EXPECT_EQ(exportSerialGroup().count(), 0u);
    const QJsonObject probed = probe(path);
    EXPECT_EQ(streamsOf(probed, QStringLiteral("video")).size(), 1u);
    EXPECT_EQ(streamsOf(probed, QStringLiteral("audio")).size(), 1u);
    // ffprobe lists a time-code track as a data stream, so it is found by its tmcd tag and not
    // among video or audio.
    const auto data = streamsOf(probed, QStringLiteral("data"));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data.front().value(QStringLiteral("codec_tag_string")).toString(), QStringLiteral("tmcd"));
    EXPECT_EQ(frameIndices(path), range(0, 48));

    // Re-encoded, the time-code track drives the frames and is written too; without one there is none.
    for (const bool withTimecode : { true, false }) {
        auto encoded = exportedCompositionOf(MediaFixtures::indexedMp4());
        if (withTimecode) {
            ASSERT_FALSE(encoded->addTrack(MediaTrack::Kind::Timecode)
                             ->insertEmptyTimeRange(TimeRange(MediaTime::zero(), encoded->duration())));
        }
        const QString file = target(withTimecode ? QStringLiteral("timed.mov") : QStringLiteral("untimed.mov"));
        reports = exportAndWait(VideoExporter::initWithComposition(encoded), file, QStringLiteral("Low"));
        ASSERT_EQ(reports->error(), nullptr);
        EXPECT_EQ(streamsOf(probe(file), QStringLiteral("data")).size(), withTimecode ? 1u : 0u);
    }
}

TEST_F(VideoExporterTest, TwoAngleLayoutKeepsEveryAngleWithoutSound)
{
    addVideoFile(colouredVideo(QStringLiteral("red")), QStringLiteral("red.mp4"));
    addVideoFile(colouredVideo(QStringLiteral("blue")), QStringLiteral("blue.mp4"));
    auto angles = Angles::create(false);
    auto left = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    ASSERT_TRUE(left->appendVideoFile(QStringLiteral("red.mp4")));
    auto right = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid());
    ASSERT_TRUE(right->appendVideoFile(QStringLiteral("blue.mp4")));
    angles->append(left);
    angles->append(right);
    // The third layout on offer is taken by its position in the list. The size check below guards
    // that choice: two 320 x 240 pictures beside each other give 640 x 240.
    const auto& side = angles->layouts()->items[2];
    ASSERT_EQ(side->renderSize(), QSize(640, 240));

    for (const bool withAudio : { true, false }) {
        auto composition = side->composition();
        ASSERT_NE(composition, nullptr);
        // Both angles have sound, yet the layout's composition carries one audio track. The silent
        // run therefore has something to remove.
        ASSERT_EQ(composition->tracks(MediaTrack::Kind::Audio).size(), 1u);
        auto exporter = VideoExporter::initWithVideoComposition(composition, side->videoComposition(composition));
        // Set after the exporter was created and before the job starts. In the second pass the
        // value is still true while the exporter is built, so the job has to read the setting
        // later than that to come out silent.
        Preferences::set(PreferenceIdentifier::Export::exportWithAudio, withAudio);
        const QString path = target(withAudio ? QStringLiteral("layout.mp4") : QStringLiteral("silent.mp4"));
        auto reports = exportAndWait(exporter, path, QStringLiteral("HD 720"));
        ASSERT_EQ(reports->error(), nullptr);
        if (!withAudio) {
            // Both angles' tracks stay, under their own IDs.
            const auto kept = exporter->composition()->tracks(MediaTrack::Kind::Video);
            ASSERT_EQ(kept.size(), 2u);
            // The IDs are what ties a track to its place in the layout. If dropping the sound gave
            // the video tracks new IDs, the positions would point at tracks that no longer exist.
            EXPECT_EQ(kept[0]->trackID(), side->positions[0].videoTrackID);
            EXPECT_EQ(kept[1]->trackID(), side->positions[1].videoTrackID);
            EXPECT_TRUE(exporter->composition()->tracks(MediaTrack::Kind::Audio).empty());
        }
        const QJsonObject probed = probe(path);
        EXPECT_EQ(streamsOf(probed, QStringLiteral("audio")).size(), withAudio ? 1u : 0u);
        const auto video = streamsOf(probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video.front().value(QStringLiteral("width")).toInt(), 640);
        EXPECT_EQ(video.front().value(QStringLiteral("height")).toInt(), 240);

        auto grabber = FrameGrabber::open(path);
        ASSERT_TRUE(bool(grabber));
        // One second in is the middle of the 2 s clips, well away from both ends.
        auto frame = (*grabber)->frameAt(MediaTime(1, 1));
        ASSERT_TRUE(bool(frame));
        // The centres of the left and right halves of the 640 x 240 picture, as far as possible
        // from the seam at x = 320. The limits of 200 and 60 leave room for the colour shifts of a
        // lossy YUV encode.
        const QColor leftColour = frame->image.pixelColor(160, 120);
        const QColor rightColour = frame->image.pixelColor(480, 120);
        EXPECT_GT(leftColour.red(), 200);
        EXPECT_LT(leftColour.blue(), 60);
        EXPECT_GT(rightColour.blue(), 200);
        EXPECT_LT(rightColour.red(), 60);
    }
}

TEST_F(VideoExporterTest, HighlightsOfAPlayerItemExportOverTheirLayout)
{
    addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("indexed.mp4"));
    addVideoFile(colouredVideo(QStringLiteral("blue")), QStringLiteral("blue.mp4"));
    auto angles = Angles::create(false);
    std::vector<std::shared_ptr<Angle>> cameras;
    for (const char* name : { "indexed.mp4", "blue.mp4" }) {
        auto video = AngleVideo::open(QDir(videos).filePath(QString::fromLatin1(name)), 0, 0, 0, true);
        ASSERT_NE(video, nullptr);
        cameras.push_back(Angle::create(videos, QStringLiteral("Angle"), QUuid::createUuid(), { video }));
        angles->append(cameras.back());
    }
    // The first numbers place an angle as a fraction of the layout: 0 puts the indexed clip at the
    // left edge, 0.5 puts the blue one at the middle, so it fills the right half.
    auto layout = std::make_shared<AngleLayout>(QStringLiteral("side by side"),
        std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(cameras[0], 0, 0, false),
            AnglePosition::withNewTrackIDs(cameras[1], 0.5, 0, true) });
    layout->videoSize = QSize(320, 240);
    layout->width = 2;
    layout->height = 1;
    std::vector<std::shared_ptr<HighlightProtocol>> clips;
    // Start and end in seconds of the source. The gap from 1.0 to 1.5 must not appear in the
    // export.
    for (const auto& [start, end] : { std::pair { 0.5, 1.0 }, std::pair { 1.5, 1.75 } }) {
        auto clip = std::make_shared<Highlight>(nullptr, start, end);
        clip->setPinnedAngleLayout(layout);
        clips.push_back(clip);
    }
    AngleLayoutPlayerItem source(clips);
    auto playerItem = source.makeComposition(false);
    ASSERT_NE(playerItem, nullptr);
    ASSERT_NE(playerItem->videoComposition(), nullptr);
    auto exporter = VideoExporter::initWithPlayerItem(playerItem, source);
    EXPECT_TRUE(exporter->hasHighlights());
    EXPECT_EQ(exporter->highlights().size(), 2u);
    EXPECT_EQ(exporter->renderSize(), playerItem->videoComposition()->renderSize);
    const QString path = target(QStringLiteral("highlights.mp4"));
    auto reports = exportAndWait(exporter, path, QStringLiteral("HD 720"));
    ASSERT_EQ(reports->error(), nullptr);

    const auto video = streamsOf(probe(path), QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1u);
    // The expected size is worked out from the render size with the exporter's own rule, so this
    // check proves that the job applies the rule, not which numbers the rule gives.
    const QSize render = playerItem->videoComposition()->renderSize;
    EXPECT_EQ(QSize(video.front().value(QStringLiteral("width")).toInt(),
                  video.front().value(QStringLiteral("height")).toInt()),
        ExportSession::outputSize(QString::fromLatin1(ExportSession::preset1280x720), render));
    // The left angle shows the clips' frames one after the other, the right one stays blue.
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    std::vector<int> shown;
    auto frame = (*grabber)->frameAt(MediaTime::zero());
    MediaTime last = MediaTime::invalid();
    while (frame && frame->time != last) {
        const QImage& picture = frame->image;
        // The index is read from the left half alone, since the blue half would disturb the
        // reading of the whole picture. A negative index means none could be read and is skipped.
        // Repeats in a row count once, so 12, 12, 13 is kept as 12, 13, while a missing or
        // misplaced index still breaks the comparison below.
        const int index = MediaFixtures::frameIndex(picture.copy(0, 0, picture.width() / 2, picture.height()));
        if (index >= 0 && (shown.empty() || shown.back() != index))
            shown.push_back(index);
        // Three quarters across and half way down is the centre of the right angle. It is checked
        // on each frame, so the blue clip must be there across the cut between the two highlights
        // too.
        const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
        EXPECT_GT(right.blue(), 200);
        EXPECT_LT(right.red(), 60);
        last = frame->time;
        frame = (*grabber)->nextFrame();
    }
    // Seconds times 24 frames: 0.5 to 1.0 gives 12 to 23, and 1.5 to 1.75 gives 36 to 41. The ends
    // are exclusive, which makes 12 + 6 = 18 indices.
    std::vector<int> expected = range(12, 24);
    const auto second = range(36, 42);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(shown, expected);
}

TEST_F(VideoExporterTest, RefusedJobsEndAtOnceWithTheirError)
{
    const QString existing = target(QStringLiteral("existing.mov"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    auto refused = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4()));
    auto reports = exportAndWait(refused, existing, QStringLiteral("Low"));
    // Exactly one call: a refused job reports its error with progress 0 and nothing before it, so
    // a handler never sees it as running.
    ASSERT_EQ(reports->calls.size(), 1u);
    EXPECT_EQ(codeOf<DocumentError>(reports->error()), DocumentError::UnableToSaveBecauseFileExists);
    EXPECT_EQ(reports->calls.back().second, 0.0f);
    // The refusal has to come before the target is touched, so the old bytes are still there.
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    kept.close();

    // With overwrite the old file goes and the export writes a new one.
    auto replacing = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4()));
    reports = exportAndWait(replacing, existing, QStringLiteral("Low"), true);
    EXPECT_EQ(reports->error(), nullptr);
    EXPECT_EQ(streamsOf(probe(existing), QStringLiteral("video")).size(), 1u);

    // Nothing to show: a composition of sound only has no render size.
    auto soundOnly = std::make_shared<Composition>();
    auto asset = MediaAsset::load(MediaFixtures::mp4WithAudio());
    ASSERT_TRUE(bool(asset));
    const MediaTrack* audio = (*asset)->preferredTrack(MediaTrack::Kind::Audio);
    ASSERT_NE(audio, nullptr);
    ASSERT_FALSE(soundOnly->addTrack(MediaTrack::Kind::Audio)
                     ->insertTimeRange(
                         TimeRange(MediaTime::zero(), MediaTime(1, 1)), *asset, audio->trackID, MediaTime::zero()));
    auto invalid = VideoExporter::initWithComposition(soundOnly);
    reports = exportAndWait(invalid, target(QStringLiteral("sound.mov")), QStringLiteral("Low"));
    ASSERT_EQ(reports->calls.size(), 1u);
    EXPECT_EQ(codeOf<DocumentError>(reports->error()), DocumentError::VideoFileNotValid);
    // The job is refused before it leaves anything at the target path, not even an empty file.
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("sound.mov"))));
}

TEST_F(VideoExporterTest, NormalJobsRunInTurnAndAStandaloneJobRunsBesideThem)
{
    // The first and the standalone job get ten repeats so that they are still running while the
    // groups and the badge are looked at. The second can be short, as it has to wait anyway.
    auto first = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4(), 10));
    auto second = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4()));
    auto beside = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4(), 10));
    // Must be set before exportTo, which is where the job joins a group.
    beside->serialGroupType = SerialGroupType::standalone;
    auto firstReports = watch(*first);
    auto secondReports = watch(*second);
    auto besideReports = watch(*beside);
    // When the second job hears first, the first one must have ended.
    bool firstEndedBeforeSecondStarted = true;
    // Replaces the handler that watch() set but fills the same record. The check has to come
    // before the call is stored, as an empty record is what marks the first report.
    second->progressHandler = [&, secondReports](const VideoExporter::ErrorPointer& error, float progress) {
        if (secondReports->calls.empty() && !firstReports->ended())
            firstEndedBeforeSecondStarted = false;
        secondReports->calls.emplace_back(error, progress);
    };
    first->exportTo(target(QStringLiteral("first.mov")), false, QStringLiteral("Highest"));
    second->exportTo(target(QStringLiteral("second.mov")), false, QStringLiteral("Highest"));
    // Both normal jobs are in their group, and the badge counts them, while the first runs (judged before the
    // standalone job is asked for: on a busy machine the first may end before that one starts).
    EXPECT_TRUE(waitUntil(
        [] { return exportSerialGroup().count() == 2 && DockProgress::badgeLabel() == QStringLiteral("+2"); }));
    beside->exportTo(target(QStringLiteral("beside.mov")), false, QStringLiteral("Highest"));
    // Both groups have a running job at once.
    EXPECT_TRUE(waitUntil(
        [] { return exportSerialGroup().activeElement() && standaloneExportSerialGroup().activeElement(); }));
    ASSERT_TRUE(
        waitUntil([&] { return firstReports->ended() && secondReports->ended() && besideReports->ended(); }, 120000));
    EXPECT_TRUE(firstEndedBeforeSecondStarted);
    EXPECT_EQ(firstReports->error(), nullptr);
    EXPECT_EQ(secondReports->error(), nullptr);
    EXPECT_EQ(besideReports->error(), nullptr);
    // The group may let go of its last job a little after that job's end report, so the count is
    // waited for and not read once. The badge is looked at after that, and with no job left there
    // is no label at all, not "+0".
    EXPECT_TRUE(waitUntil([] { return exportSerialGroup().count() == 0; }));
    EXPECT_EQ(DockProgress::badgeLabel(), std::nullopt);
}

TEST_F(VideoExporterTest, CancelAndTheStuckCheckStopTheSessionAndStartTheNextJob)
{
    auto cancelled = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4(), 10));
    auto reports = watch(*cancelled);
    cancelled->exportTo(target(QStringLiteral("cancelled.mov")), false, QStringLiteral("Highest"));
    // The first report shows that the job is under way, so the cancel below meets a running
    // session and not one that waits in the queue.
    ASSERT_TRUE(waitUntil([&] { return !reports->calls.empty(); }));
    cancelled->cancel();
    // Told once the session's thread has ended, after the end report: nothing writes into the files any more.
    std::optional<bool> stoppedAfterTheEnd;
    cancelled->whenStopped([&] {
        stoppedAfterTheEnd = reports->ended()
            && cancelled->exportSession()->status() == ExportSession::Status::Cancelled
            && !QFile::exists(cancelled->temporaryPath());
    });
    ASSERT_TRUE(waitUntil([&] { return reports->ended(); }));
    EXPECT_EQ(codeOf<DocumentError>(reports->error()), DocumentError::Cancelled);
    ASSERT_TRUE(waitUntil([&] { return stoppedAfterTheEnd.has_value(); }));
    EXPECT_TRUE(*stoppedAfterTheEnd);
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("cancelled.mov"))));
    // A job that has stopped tells at once, on a later turn of the main loop.
    bool toldAgain = false;
    cancelled->whenStopped([&] { toldAgain = true; });
    EXPECT_FALSE(toldAgain);
    ASSERT_TRUE(waitUntil([&] { return toldAgain; }));

    // A job whose progress stands still between two ticks of the check is stopped, and the next job runs.
    stuckTicks.clear();
    auto stuck = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4(), 10));
    auto next = VideoExporter::initWithComposition(exportedCompositionOf(MediaFixtures::indexedMp4()));
    auto stuckReports = watch(*stuck);
    auto nextReports = watch(*next);
    stuck->exportTo(target(QStringLiteral("stuck.mov")), false, QStringLiteral("Highest"));
    next->exportTo(target(QStringLiteral("next.mov")), false, QStringLiteral("Low"));
    ASSERT_TRUE(waitUntil([&] { return !stuckReports->calls.empty() && !stuckTicks.empty(); }));
    // Two ticks with no progress report between them.
    stuckTicks.front()();
    // One look is not enough to call a job stuck: the first tick has nothing to compare the
    // current progress with that proves a standstill. The second follows without running the event
    // loop in between, finds the same progress and ends the job.
    EXPECT_FALSE(stuckReports->ended());
    stuckTicks.front()();
    ASSERT_TRUE(waitUntil([&] { return stuckReports->ended(); }));
    // The error differs from that of a cancel by the user, although the session below ends in the
    // same Cancelled status. Callers can tell the two apart by the code alone.
    EXPECT_EQ(codeOf<VideoExporterError>(stuckReports->error()), VideoExporterError::ExporterStuck);
    EXPECT_EQ(stuckReports->calls.back().second, 0.0f);
    // The stuck session stops writing instead of running beside the next job.
    EXPECT_TRUE(waitUntil([&] { return stuck->exportSession()->status() == ExportSession::Status::Cancelled; }));
    // The next job can run only if the stuck one has given up its place in the group, so its
    // success shows that the queue moved on.
    ASSERT_TRUE(waitUntil([&] { return nextReports->ended(); }, 60000));
    EXPECT_EQ(nextReports->error(), nullptr);
    // Later ticks of the ended job's check do nothing.
    const size_t count = stuckReports->calls.size();
    stuckTicks.front()();
    spinEventLoop(20);
    EXPECT_EQ(stuckReports->calls.size(), count);
}

} // namespace
