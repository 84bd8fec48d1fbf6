/*
 * Runs whole exports of short ffmpeg-made clips through VideoExporter and checks what comes out:
 * the progress and errors reported, the alerts raised, and the written file as ffprobe and ffmpeg
 * read it. A test places a source clip in a composition, hands that to an exporter and spins the
 * event loop until a progress handler has counted an end. The exports share process-wide state:
 * the standard preferences, the installed alerts, the writer's failure switch and the serial
 * export group. The fixture therefore sets up its own before a test and puts things back once the
 * group has run empty.
 */
#include "export/ExportSerialGroups.h"
#include "export/VideoExporter.h"
#include "export/VideoExporterError.h"
#include "media/AssetWriter.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "platform/Alerts.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "widgets/SkinnedAlerts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <mutex>

namespace {

using V = PreferenceIdentifier::Export::Video;
using A = PreferenceIdentifier::Export::Audio;

// Answers every question with the button it was told, and keeps the texts.
class PipelineAnsweringAlerts : public Alerts {
public:
    // Read at the moment an alert is raised, so a test must set it before it starts the export
    // that asks.
    int answer = ModalResponse::firstButton;
    // Grows over the whole test and is not cleared between exports; a test with several exports
    // has to count from what is already there.
    std::vector<QString> messages;

    int runModalAlert(const QString& message, const QStringList&, AlertStyle, std::optional<int>) override
    {
        messages.push_back(message);
        return answer;
    }
    // The completion runs before this call returns, so the exporter goes on without a user or a
    // further turn of the event loop.
    void showMessage(const QString& message, AlertStyle, QWidget*, std::function<void()> completion) override
    {
        messages.push_back(message);
        if (completion)
            completion();
    }
    void showAlertWithButtons(const QString& message, const QStringList&, AlertStyle, QWidget*,
        std::function<void(int)> completion) override
    {
        messages.push_back(message);
        if (completion)
            completion(answer);
    }
    // Answers as if the user had cancelled, whatever `answer` says, and keeps no text. The
    // completion is called unchecked, so it must not be empty.
    void askTextOkCancel(const QString&, const QString&, bool, QWidget*,
        std::function<void(std::optional<QString>)> completion) override
    {
        completion(std::nullopt);
    }
    void askTextAndColor(const QString&, const QString&, const QColor&, QWidget*,
        std::function<void(std::optional<QString>, std::optional<QColor>)> completion) override
    {
        completion(std::nullopt, std::nullopt);
    }
};

// What one exporter told its progress handler, in order. An end is a call with an error or with a
// progress of exactly 1, so a job that ends properly leaves `ends` at 1; 2 means it reported its
// end twice.
struct PipelineReports {
    std::vector<std::pair<VideoExporter::ErrorPointer, float>> calls;
    int ends = 0;
};

// Gives the code only if the error is a CodedError of this very code type. No error at all and an
// error of another type both give nullopt, so comparing the result with an expected code fails in
// either case.
template <typename Code> std::optional<Code> pipelineCodeOf(const VideoExporter::ErrorPointer& error)
{
    if (const auto* coded = dynamic_cast<const CodedError<Code>*>(error.get()))
        return coded->code();
    return std::nullopt;
}

// Returns standard output only. A program that cannot start or runs past the time limit gives an
// empty array, and the exit code is not looked at, so callers notice a failed run by the missing
// output.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(scaledMs(60000)))
        return {};
    return process.readAllStandardOutput();
}

// `pts` counts ticks of the stream's time base, not seconds; it means something only together with
// the time base read from the same file.
struct ProbedFrame {
    qint64 pts;
    bool key;
};

// The video frames of a file as ffprobe reads them, with the stream's time base.
std::vector<ProbedFrame> pipelineVideoFrames(const QString& path, int* timeBase = nullptr)
{
    // Lists packets rather than decoded frames, which is quicker and carries the key flag; each
    // video packet here stands for one frame. If ffprobe prints nothing, the JSON is empty, the
    // result is an empty vector and `timeBase` keeps the value it had.
    const auto probed = QJsonDocument::fromJson(runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts,flags:stream=time_base", "-of",
            "json", path }))
                            .object();
    std::vector<ProbedFrame> frames;
    for (const auto& value : probed.value(QStringLiteral("packets")).toArray()) {
        const auto packet = value.toObject();
        frames.push_back({ packet.value(QStringLiteral("pts")).toInteger(),
            packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')) });
    }
    // Packets come in decoding order, which differs from display order when the encoder reorders
    // frames. Sorted by time, neighbours can be subtracted to get a frame's length.
    std::sort(frames.begin(), frames.end(), [](const ProbedFrame& a, const ProbedFrame& b) { return a.pts < b.pts; });
    const auto streams = probed.value(QStringLiteral("streams")).toArray();
    // ffprobe writes the time base as a fraction: for "1/12800" the part after the slash gives
    // 12800 ticks a second.
    if (timeBase && !streams.isEmpty())
        *timeBase = streams.first().toObject().value(QStringLiteral("time_base")).toString().section('/', 1).toInt();
    return frames;
}


// Decoded stereo frames of the first audio stream.
qint64 pipelineAudioFrames(const QString& path)
{
    // A stereo frame of 16-bit samples takes 2 × 2 = 4 bytes, so one second at 44100 Hz is 176400
    // bytes and counts as 44100. Forcing two channels keeps the divisor right for mono sound too.
    // A file without an audio stream produces no output and counts as 0.
    return runTool(QStringLiteral("ffmpeg"), { "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-" })
               .size()
        / 4;
}

// Makes a test-pattern clip of 320 × 240, with a 440 Hz tone unless `sound` is false. Rate, length
// and silence all go into the file name, so different clips never share one: 25, 1 and false give
// "pipeline-25fps-1s-silent.mp4".
QString pipelineSource(int rate, double seconds, bool sound = true)
{
    QStringList arguments { "-f", "lavfi", "-i", QStringLiteral("testsrc=s=320x240:r=%1:d=%2").arg(rate).arg(seconds) };
    // The second input has to stand before every output option, as ffmpeg applies options to the
    // next file named; that is why the video codec is added only afterwards.
    if (sound)
        arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)
                  << "-c:a" << "aac";
    arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    if (sound)
        arguments << "-shortest";
    return MediaFixtures::generated(
        QStringLiteral("pipeline-%1fps-%2s%3.mp4").arg(rate).arg(seconds).arg(sound ? "" : "-silent"), arguments);
}

// Puts the whole file at the start of a new composition and, on request, empty time after it: a 1
// s clip with a tail of 6 gives 7 s of which only the first holds pictures.
std::shared_ptr<Composition> pipelineComposition(const QString& path, double emptyTail = 0)
{
    auto asset = MediaAsset::load(path);
    EXPECT_TRUE(bool(asset)) << path.toStdString();
    auto composition = std::make_shared<Composition>();
    // The checks here are EXPECT, since gtest's ASSERT cannot be used in a function that returns a
    // value. A file that does not load thus marks the test as failed and still yields an empty
    // composition instead of dereferencing a missing asset.
    if (!asset)
        return composition;
    EXPECT_FALSE(composition->insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, MediaTime::zero()));
    // The tail starts at the composition's present duration, so it must be added after the clip.
    if (emptyTail > 0) {
        EXPECT_FALSE(composition->insertEmptyTimeRange(
            TimeRange(composition->duration(), MediaTime::fromSeconds(emptyTail, 600))));
    }
    return composition;
}

struct ExportPipelineTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;
    // Not owned: Alerts holds the object from SetUp until TearDown installs another, and the
    // pointer must not be used after that.
    PipelineAnsweringAlerts* alerts = nullptr;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
        auto answering = std::make_unique<PipelineAnsweringAlerts>();
        // The pointer is taken before the move, which leaves `answering` empty.
        alerts = answering.get();
        Alerts::install(std::move(answering));
        // This scheduler drops the function it is given, so a stuck check never runs, however slow
        // the machine is.
        VideoExporter::setStuckCheckSchedulerForTesting([](std::function<void()>) {});
    }
    void TearDown() override
    {
        // The wait comes first: a job still in the group could otherwise meet the alerts and
        // preferences being exchanged under it.
        waitUntil([] { return exportSerialGroup().count() == 0; }, 60000);
        AssetWriter::setVideoFailureAfterForTesting(-1);
        Alerts::install(std::make_unique<SkinnedAlerts>());
        VideoExporter::setStuckCheckSchedulerForTesting({});
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }

    QString target(const QString& name) const { return root.filePath(name); }

    // The handler is attached before the export starts, so that no early report is missed. After
    // the end the event loop spins a little longer, which gives a wrong second end the chance to
    // arrive and show in `ends`.
    std::shared_ptr<PipelineReports> exportAndWait(const std::shared_ptr<VideoExporter>& exporter, const QString& path,
        const std::optional<QString>& preset, const std::optional<QString>& basedOn = std::nullopt,
        std::optional<bool> audio = std::nullopt)
    {
        auto reports = watch(*exporter);
        exporter->exportTo(path, false, preset, basedOn, audio);
        EXPECT_TRUE(waitUntil([&] { return reports->ends > 0; }, 120000)) << path.toStdString();
        spinEventLoop(20);
        return reports;
    }

    static std::shared_ptr<PipelineReports> watch(VideoExporter& exporter)
    {
        // The handler holds the reports by shared pointer, so a call that comes after the test has
        // let go of them still writes to live memory.
        auto reports = std::make_shared<PipelineReports>();
        exporter.progressHandler = [reports](const VideoExporter::ErrorPointer& error, float progress) {
            reports->calls.emplace_back(error, progress);
            if (error || progress == 1.0f)
                ++reports->ends;
        };
        return reports;
    }

    // The preset is chosen by its localized title, so the tests ask for the same translation
    // rather than spell the word out.
    static QString custom() { return localized("Custom", "custom video preset item"); }
};

// The 60 pictures of a 2 s source at 30 fps have to become 50 at 25 fps. For the sound 1.9 s ×
// 44100 = 83790 frames are expected; the tolerance of 1500 is about 34 ms, well below the 0.1 s
// that is cut.
TEST_F(ExportPipelineTest, CustomFrameRateWritesAGridWithAKeyFrameEachSecondAndTrimsTheSound)
{
    Preferences::set(V::videoExportFrameRate, true);
    Preferences::set(V::videoExportFrameRateFps, qlonglong(25));
    const QString path = target(QStringLiteral("custom.mov"));
    auto reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 2))), path, custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_GT(reports->calls.size(), 20u); // progress of each frame
    int timeBase = 0;
    const auto frames = pipelineVideoFrames(path, &timeBase);
    ASSERT_EQ(frames.size(), 50u);
    ASSERT_GT(timeBase, 0);
    // Without a whole number of ticks per frame, the division below would round and the grid could
    // not be compared exactly.
    ASSERT_EQ(timeBase % 25, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Times are taken relative to the first frame, so an offset at the start of the stream
        // does not matter.
        EXPECT_EQ(frames[i].pts - frames[0].pts, qint64(i) * (timeBase / 25)) << i;
        if (i % 25 == 0) {
            EXPECT_TRUE(frames[i].key) << i;
        }
    }
    // The first buffer loses 0.1 s of its 2 s.
    EXPECT_NEAR(pipelineAudioFrames(path), 1.9 * 44100, 1500);
}

// The same preset is run on a 12.5 fps source, whose frames must come out 1/25 s apart, and on a
// 30 fps source, which must keep its 60 frames and their spacing.
TEST_F(ExportPipelineTest, RepairsRetimeOnlySlowSources)
{
    const QString slow = target(QStringLiteral("slow.mov"));
    // testsrc takes whole rates; 12.5 fps comes from a 25 fps source slowed to half.
    const QString source = MediaFixtures::generated(QStringLiteral("pipeline-12.5fps.mp4"),
        { "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-vf", "setpts=2*PTS", "-r", "12.5", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    auto reports = exportAndWait(
        VideoExporter::initWithComposition(pipelineComposition(source)), slow, QStringLiteral("FixAngleVideo"));
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    int timeBase = 0;
    auto frames = pipelineVideoFrames(slow, &timeBase);
    ASSERT_GE(frames.size(), 2u);
    ASSERT_EQ(timeBase % 25, 0);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].pts - frames[i - 1].pts, timeBase / 25) << i;

    const QString fast = target(QStringLiteral("fast.mov"));
    reports = exportAndWait(
        VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 2))), fast, QStringLiteral("FixAngleVideo"));
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    frames = pipelineVideoFrames(fast, &timeBase);
    ASSERT_EQ(frames.size(), 60u);
    // Multiplied out instead of dividing the time base by 30, so a base that 30 does not divide
    // fails rather than rounds.
    EXPECT_EQ((frames[1].pts - frames[0].pts) * 30, timeBase);
}

TEST_F(ExportPipelineTest, UploadWithoutSoundWritesNoAudioTrack)
{
    const QString path = target(QStringLiteral("upload.mp4"));
    auto reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 1))), path,
        custom(), QStringLiteral("Hestavel"), false);
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    // A file that cannot be read would count 0 as well; the 25 video frames checked next show that
    // it was written.
    EXPECT_EQ(pipelineAudioFrames(path), 0);
    EXPECT_EQ(pipelineVideoFrames(path).size(), 25u);
}

// The sources are silent, so nothing but the 1 s of pictures fills the file, and the composition
// is longer by exactly the tail.
TEST_F(ExportPipelineTest, AnEmptyTailOfMoreThanFiveSecondsAsks)
{
    // 5 s short of the composition passes without a question.
    auto reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 1, false), 5)),
        target(QStringLiteral("five.mov")), custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_TRUE(alerts->messages.empty());

    // 6 s: the user is asked; Cancel ends the job as cancelled, Continue keeps the file.
    alerts->answer = ModalResponse::secondButton;
    reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 1, false), 6)),
        target(QStringLiteral("six.mov")), custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(pipelineCodeOf<DocumentError>(reports->calls.back().first), DocumentError::Cancelled);
    ASSERT_EQ(alerts->messages.size(), 1u);
    EXPECT_TRUE(alerts->messages.front().contains(QStringLiteral("does not have the same duration")));

    alerts->answer = ModalResponse::firstButton;
    reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 1, false), 6)),
        target(QStringLiteral("six-kept.mov")), custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
}

// Ten frames at 25 fps are 0.4 s of the 2 s, a shortfall of 1.6 s. That is under the five seconds
// that raise the duration question, so the first alert is the encoder's. The job itself ends
// without an error.
TEST_F(ExportPipelineTest, AnEncoderFailureMidwayStillFinishesAndChecksTheFile)
{
    AssetWriter::setVideoFailureAfterForTesting(10);
    const QString path = target(QStringLiteral("broken.mov"));
    auto reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 2))), path, custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_EQ(pipelineVideoFrames(path).size(), 10u);
    ASSERT_FALSE(alerts->messages.empty());
    EXPECT_TRUE(alerts->messages.front().startsWith(QStringLiteral("Video export error: ")));
}

TEST_F(ExportPipelineTest, AFailedSessionGoesOnThroughTheWriterAsTheActiveJob)
{
    // Both jobs go into the same serial group; the second shows whether the first keeps its place
    // while it changes from the session to the writer.
    auto failing = VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 2)));
    auto next = VideoExporter::initWithComposition(pipelineComposition(pipelineSource(25, 1)));
    auto reports = watch(*failing);
    auto nextReports = watch(*next);
    bool nextWaited = true;
    // Replaces the handler set by `watch`, as this one must also note whether any report of the
    // second job comes before the first has ended.
    next->progressHandler = [&, nextReports](const VideoExporter::ErrorPointer& error, float progress) {
        if (reports->ends == 0)
            nextWaited = false;
        nextReports->calls.emplace_back(error, progress);
        if (error || progress == 1.0f)
            ++nextReports->ends;
    };
    // Set right before the first export is started, so that the failure falls on `failing` and not
    // on `next`.
    ExportSession::failNextExportForTesting();
    const QString path = target(QStringLiteral("fallback.mov"));
    failing->exportTo(path, false, QStringLiteral("Low"));
    next->exportTo(target(QStringLiteral("after.mov")), false, QStringLiteral("Low"));
    ASSERT_TRUE(waitUntil([&] { return reports->ends > 0 && nextReports->ends > 0; }, 120000));
    spinEventLoop(50);
    EXPECT_EQ(reports->ends, 1);
    EXPECT_TRUE(nextWaited);
    // 0 on the failure, then the writer's progress, then its end.
    ASSERT_GT(reports->calls.size(), 3u);
    EXPECT_EQ(reports->calls.front(), (std::pair<VideoExporter::ErrorPointer, float> { nullptr, 0.0f }));
    EXPECT_GT(reports->calls[reports->calls.size() - 2].second, 0.5f);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_EQ(reports->calls.back().second, 1.0f);
    // The Low row's size in the source's aspect ratio.
    const auto size = runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0", path })
                          .trimmed();
    // The source is 4:3: a height of 128 gives a width of 170.67, written as 170.
    EXPECT_EQ(size, QByteArray("170,128"));
}

TEST_F(ExportPipelineTest, CancelStopsTheWriterAndLeavesNoFile)
{
    const QString path = target(QStringLiteral("cancelled.mov"));
    auto exporter = VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 2)));
    auto reports = watch(*exporter);
    exporter->exportTo(path, false, custom());
    // Cancelling waits for a first report, so the job is known to be under way and the cancel does
    // not merely take it out of the queue.
    ASSERT_TRUE(waitUntil([&] { return !reports->calls.empty(); }));
    exporter->cancel();
    ASSERT_TRUE(waitUntil([&] { return reports->ends > 0; }));
    ASSERT_TRUE(waitUntil([&] { return exportSerialGroup().count() == 0; }));
    // Leaves time for a late report or a file written after the cancel to appear before the
    // checks.
    spinEventLoop(200);
    EXPECT_EQ(reports->ends, 1);
    EXPECT_EQ(pipelineCodeOf<DocumentError>(reports->calls.back().first), DocumentError::Cancelled);
    EXPECT_EQ(exporter->assetWriter()->status(), AssetWriter::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportPipelineTest, SettingsThatCannotBeUsedAsTheyStand)
{
    // A frame rate of 0 keeps the composition's own timing.
    Preferences::set(V::videoExportFrameRate, true);
    // The switch stays on with a rate of 0 for the rest of this test, so the later exports keep
    // their own timing too.
    Preferences::set(V::videoExportFrameRateFps, qlonglong(0));
    const QString own = target(QStringLiteral("own-rate.mov"));
    auto reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 1))), own, custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_EQ(pipelineVideoFrames(own).size(), 30u);

    // A huge data rate is capped and still encodes.
    Preferences::set(V::videoExportDataRate, true);
    // About 2.3 × 10^18; multiplied by 1000 to get bits a second, it would no longer fit a signed
    // 64-bit number.
    Preferences::set(V::videoExportDataRateKbps, qlonglong(std::numeric_limits<qint64>::max() / 4));
    reports = exportAndWait(VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 1))),
        target(QStringLiteral("huge-rate.mov")), custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    // Switched off so that the exports below are judged by their own setting alone.
    Preferences::set(V::videoExportDataRate, false);

    // An audio codec title that names no codec writes the first codec's sound.
    Preferences::set(A::audioExportCodec, QStringLiteral("Vorbis"));
    const QString unknownCodec = target(QStringLiteral("no-codec.mov"));
    reports = exportAndWait(
        VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 1))), unknownCodec, custom());
    ASSERT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->calls.back().first, nullptr);
    EXPECT_EQ(runTool(QStringLiteral("ffprobe"),
                  { "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                      unknownCodec })
                  .trimmed(),
        QByteArray("aac"));
    Preferences::set(A::audioExportCodec, QStringLiteral("AAC"));

    // The file taken away while it is written: the check finds no file.
    const QString removed = target(QStringLiteral("removed.mov"));
    auto exporter = VideoExporter::initWithComposition(pipelineComposition(pipelineSource(30, 2)));
    auto removedReports = std::make_shared<PipelineReports>();
    // The file is written under its temporary name until it is complete: that one goes.
    VideoExporter* job = exporter.get();
    // The handler lives inside the exporter, so it captures a plain pointer; a shared one would
    // make the exporter keep itself alive. `calls` is empty only on the first report, so the file
    // is removed once, while the job is still running.
    exporter->progressHandler = [removedReports, job](const VideoExporter::ErrorPointer& error, float progress) {
        if (removedReports->calls.empty())
            QFile::remove(job->temporaryPath());
        removedReports->calls.emplace_back(error, progress);
        if (error || progress == 1.0f)
            ++removedReports->ends;
    };
    exporter->exportTo(removed, false, custom());
    ASSERT_TRUE(waitUntil([&] { return removedReports->ends > 0; }, 60000));
    EXPECT_EQ(pipelineCodeOf<VideoExporterError>(removedReports->calls.back().first), VideoExporterError::FileNotFound);
    EXPECT_FALSE(QFile::exists(removed));
}

} // namespace
