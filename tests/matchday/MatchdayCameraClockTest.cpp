// A camera of each protocol pulled for 5 s and plugged back while it records: its pictures carry the wall clock,
// so the distance from a picture's time in the file to the moment it shows is the recording's offset to the
// camera's clock, which must not change with the drop-out, whatever the protocol takes to start its stream again.

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "media/AssetWriter.h"
#include "media/NetworkStreamReader.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace matchday;

namespace {

constexpr int rate = 30;
constexpr double picture = 1.0 / rate;
constexpr int dropOuts = 3;

// One camera recorded through its drop-out: the camera, its engine and what is known of it.
struct RecordedCamera {
    const char* protocol;
    StreamServer::Transport transport;
    std::unique_ptr<StreamServer> camera;
    std::shared_ptr<CameraEngine> engine;
    QString file;
    QString failure;
    std::atomic<int> reconnections { 0 };
};

struct Reconnections final : CameraEngineDelegate {
    RecordedCamera* angle = nullptr;
    void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool) override
    {
        if (error == CameraEngineError::connectionReconnectedIP)
            ++angle->reconnections;
    }
};

// One run of the camera in a file, from a start of its count to the next (a camera plugged back counts from 0
// again): `offset` is the median of its pictures' file times less their clock's (file time − the camera's clock),
// the distance every run must keep. `within` counts the pictures that lie where their run puts its count, within a
// picture of the median of file time less count: where their stream's times say. The clock a busy machine's sender
// draws now and then late, never the count. `missing` counts the camera's pictures between the run's first and
// last that are not in the file. A run of a few pictures is a misread (a picture whose blocks did not decode
// whole, a stream's first, half there), left out.
struct CameraRun {
    double offset = 0;
    std::size_t pictures = 0;
    std::size_t within = 0;
    std::int64_t missing = 0;
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<CameraRun> runsOf(const QString& file)
{
    const auto video = recordingprobe::stream(recordingprobe::probe(file), QStringLiteral("video"));
    const auto found = pictures(file, video.value("width").toInt(), video.value("height").toInt());
    std::vector<std::vector<Picture>> split(1);
    for (const Picture& shown : found) {
        // A picture held through the absence keeps its first place.
        if (!split.back().empty() && shown.count == split.back().back().count)
            continue;
        if (!split.back().empty() && shown.count < split.back().back().count)
            split.emplace_back();
        split.back().push_back(shown);
    }
    std::vector<CameraRun> runs;
    for (const auto& run : split) {
        if (run.size() < std::size_t(rate) / 3)
            continue;
        std::vector<double> offsets;
        std::vector<double> placed;
        std::vector<std::int64_t> counts;
        for (const Picture& shown : run) {
            offsets.push_back(shown.time - double(shown.number) / rate);
            placed.push_back(shown.time - double(shown.count) / rate);
            counts.push_back(shown.count);
        }
        CameraRun found;
        found.offset = medianOf(offsets);
        found.pictures = run.size();
        const double place = medianOf(placed);
        found.within = std::size_t(std::count_if(
            placed.begin(), placed.end(), [&](double each) { return std::abs(each - place) <= picture * 1.01; }));
        found.missing = missingNumbers(counts);
        runs.push_back(found);
    }
    return runs;
}

// What a run says, for a failure's message.
std::string described(const std::vector<CameraRun>& runs)
{
    std::string told;
    for (const CameraRun& run : runs)
        told += " [" + std::to_string(run.offset) + " s, " + std::to_string(run.pictures) + " pictures, "
            + std::to_string(run.within) + " within one, " + std::to_string(run.missing) + " missing]";
    return told;
}

// Every picture the camera sent between a run's first and last that is not in the file was counted as dropped
// (by the reader, the lock queue or the recording clock, two in one slot) or as refused by the busy encoder, as the
// analyst is shown and under the names the log gives. Every picture kept lies where its stream's times put it.
void expectEveryPictureKeptOrCounted(const std::vector<CameraRun>& runs, const CameraEngine& engine, const QString& log)
{
    std::int64_t missing = 0;
    for (const CameraRun& run : runs) {
        missing += run.missing;
        EXPECT_EQ(run.within, run.pictures) << "pictures off their stream's times";
    }
    EXPECT_LE(missing, engine.droppedFrames() + engine.refusedPictures())
        << engine.droppedFrames() << " dropped and " << engine.refusedPictures() << " refused, counted by the engine";
    EXPECT_EQ(loggedCount(log, QStringLiteral("Pictures dropped")), engine.droppedFrames());
    EXPECT_EQ(loggedCount(log, QStringLiteral("Pictures refused by the busy encoder")), engine.refusedPictures());
}

// The whole seconds of the file that hold more than one key frame.
std::vector<int> secondsWithTwoKeyFrames(const QString& file)
{
    std::map<int, int> perSecond;
    for (const double time : keyFrameTimes(file))
        ++perSecond[int(std::floor(time + 1e-6))];
    std::vector<int> found;
    for (const auto& [second, keys] : perSecond) {
        if (keys > 1)
            found.push_back(second);
    }
    return found;
}

// The camera's engine, recording into `file` from its first picture on.
std::shared_ptr<CameraEngine> recordingEngine(
    const StreamServer& camera, const QString& name, std::shared_ptr<CameraEngineDelegate> delegate, const QString& file)
{
    auto engine = networkEngine(camera, name, rate, std::move(delegate), false);
    if (engine)
        engine->prepareRecording(file);
    return engine;
}

void stopAndRelease(CameraEngine& engine)
{
    std::atomic<bool> done { false };
    engine.stopRecording([&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60000));
    std::atomic<bool> stopped { false };
    engine.stopSession([&] { stopped = true; });
    waitUntil([&] { return stopped.load(); });
}

void waitFor(const QElapsedTimer& since, qint64 milliseconds)
{
    while (since.elapsed() < milliseconds)
        spinEventLoop(20);
}

} // namespace

// SRT, RTMP, RTSP and HTTP cameras, one after the other, each pulled for 5 s after 5 s of recording and plugged
// back, three times: once back, each records another 4 s, and every run after a drop-out keeps the first run's
// offset to within a picture, however often the camera went (a run judged a little too late, each time against
// the run before, would creep away). One at a time: a camera's sender draws the wall clock into its pictures as it
// makes them, and four live senders beside four recorders on two busy cores fall behind their own clocks, which no
// recorder can make up for.
TEST(MatchdayReconnection, everyProtocolsCameraKeepsItsOffsetThroughThreeDropOuts)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const double epoch = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const StreamServer::Stream stream = [&] {
        auto made = StreamServer::clockCamera(epoch, rate);
        made.seconds = 600;
        return made;
    }();
    RecordedCamera angles[] = {
        { "SRT", StreamServer::Transport::srt },
        { "RTMP", StreamServer::Transport::rtmp },
        { "RTSP", StreamServer::Transport::rtsp },
        { "HTTP", StreamServer::Transport::http },
    };
    for (RecordedCamera& angle : angles) {
        SCOPED_TRACE(angle.protocol);
        angle.camera = std::make_unique<StreamServer>(angle.transport, stream);
        auto delegate = std::make_shared<Reconnections>();
        delegate->angle = &angle;
        angle.file = folder.filePath(QStringLiteral("videos/%1.mov").arg(QLatin1String(angle.protocol)));
        angle.engine = recordingEngine(*angle.camera, QString::fromLatin1(angle.protocol), delegate, angle.file);
        ASSERT_TRUE(angle.engine);
        QElapsedTimer since;
        since.start();
        waitFor(since, 5000);
        for (int dropOut = 1; dropOut <= dropOuts; ++dropOut) {
            angle.camera->unplug();
            waitFor(since, since.elapsed() + 5000);
            angle.camera->start();
            ASSERT_TRUE(waitUntil([&] { return angle.reconnections.load() >= dropOut; }, 60000));
            waitFor(since, since.elapsed() + 4000);
        }
        stopAndRelease(*angle.engine);
        angle.camera.reset();
    }

    for (RecordedCamera& angle : angles) {
        SCOPED_TRACE(angle.protocol);
        QFile log(RecordingLog::pathFor(angle.file));
        const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        SCOPED_TRACE(logText.toStdString());
        const auto runs = runsOf(angle.file);
        SCOPED_TRACE(described(runs));
        ASSERT_EQ(runs.size(), std::size_t(dropOuts + 1));
        // Each run spans two seconds or more of its four or more, every picture of them kept or counted as lost
        // (below): how many a loaded machine keeps is the reader's to decide.
        for (const CameraRun& run : runs)
            EXPECT_GT(std::int64_t(run.pictures) + run.missing, std::int64_t(2 * rate));
        expectEveryPictureKeptOrCounted(runs, *angle.engine, logText);
        // One key frame a second: the clock's, through the drop-outs too.
        EXPECT_EQ(secondsWithTwoKeyFrames(angle.file), std::vector<int> {});
        for (std::size_t run = 1; run < runs.size(); ++run)
            EXPECT_NEAR(runs[run].offset, runs[0].offset, picture * 1.01)
                << "after drop-out " << run << " the camera's clock moved by " << runs[run].offset - runs[0].offset
                << " s";
    }
}

namespace {

struct DroppedPictures final : CameraEngineDelegate {
    std::atomic<int> told { 0 };
    std::atomic<int> reports { 0 };
    void cameraEngineDroppedFrames(CameraEngine& engine) override
    {
        ++reports;
        told = std::max(told.load(), int(engine.droppedFrames() + engine.refusedPictures()));
    }
};

// An SRT clock camera recorded from its first picture on, as the overload cases make it slow or the camera goes.
class MatchdayOverload : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        auto stream = StreamServer::clockCamera(epoch, rate);
        stream.seconds = 600;
        camera = std::make_unique<StreamServer>(StreamServer::Transport::srt, stream);
        file = folder.filePath(QStringLiteral("videos/Tribune.mov"));
        engine = recordingEngine(*camera, QStringLiteral("Tribune"), delegate, file);
        ASSERT_TRUE(engine);
        since.start();
    }
    void TearDown() override
    {
        AssetWriter::holdVideoEncodingForTesting(false);
        NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds(0));
    }
    // Stops the recording now; the recording log's text.
    QString stop()
    {
        stopAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        stopAndRelease(*engine);
        QFile log(RecordingLog::pathFor(file));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    std::vector<Picture> filePictures() const
    {
        const auto video = recordingprobe::stream(recordingprobe::probe(file), QStringLiteral("video"));
        return pictures(file, video.value("width").toInt(), video.value("height").toInt());
    }
    // The last picture is the one the camera showed at the stop, less its way here (SRT's own 120 ms, the
    // encoders' and decoders' pictures), and the file ends at the stop: where the recording's `offset` to the
    // camera's clock puts the camera's clock at the stop, less that way.
    void expectTheStopsPictureLast(const std::vector<Picture>& found, double offset) const
    {
        ASSERT_FALSE(found.empty());
        const double shownAtStop = stopAt - epoch;
        EXPECT_NEAR(double(found.back().number) / rate, shownAtStop - 0.25, 0.25);
        const double fileEnd
            = recordingprobe::probe(file).value("format").toObject().value("duration").toString().toDouble();
        EXPECT_NEAR(fileEnd, shownAtStop + offset - 0.25, 0.25);
    }

    QTemporaryDir folder;
    const double epoch = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    std::unique_ptr<StreamServer> camera;
    std::shared_ptr<DroppedPictures> delegate = std::make_shared<DroppedPictures>();
    QString file;
    std::shared_ptr<CameraEngine> engine;
    QElapsedTimer since;
    double stopAt = 0;
};

} // namespace

// A camera recorded for 4 s, then by an encoder held still (a machine too busy to encode at all) until it refused
// two seconds of pictures, then for 4 s more by the encoder as it is, up to the stop: the pictures it cannot take
// are dropped at once and counted while it lasts, the counts account for every picture the file lacks, every
// picture in the file stays where the camera's clock puts it, and the file ends with the stop's picture.
TEST_F(MatchdayOverload, aBusyEncoderDropsPicturesAndKeepsTheClockToTheStop)
{
    waitFor(since, 4000);
    EXPECT_EQ(delegate->told.load(), 0);
    AssetWriter::holdVideoEncodingForTesting(true);
    // Told while it lasts, not at the end: the busy encoder's queue fills, then every picture is refused.
    const bool toldWhileHeld = waitUntil([&] {
        return AssetWriter::videoEncodingWaitsForTesting() && delegate->told.load() >= 2 * rate;
    });
    const int toldAtRelease = delegate->told.load();
    AssetWriter::holdVideoEncodingForTesting(false);
    EXPECT_TRUE(toldWhileHeld);
    waitFor(since, since.elapsed() + 4000);
    const QString logText = stop();
    SCOPED_TRACE(logText.toStdString());
    EXPECT_GE(loggedCount(logText, QStringLiteral("Pictures refused by the busy encoder")), 1);

    EXPECT_EQ(secondsWithTwoKeyFrames(file), std::vector<int> {});
    const auto runs = runsOf(file);
    SCOPED_TRACE(described(runs));
    ASSERT_EQ(runs.size(), 1u);
    // Pictures are lost, each counted; none is out of place.
    EXPECT_GE(runs[0].missing, toldAtRelease);
    expectEveryPictureKeptOrCounted(runs, *engine, logText);
    expectTheStopsPictureLast(filePictures(), runs[0].offset);
}

namespace {

// The camera's own rate on the rate line: "30.00 fps", or the measured one before it, "15/30.00 fps (...)".
std::optional<int> measuredRate(const CameraEngine& engine)
{
    const auto device = engine.videoDevice();
    const QString line = device ? device->warningText().value_or(QString()) : QString();
    if (line == QStringLiteral("30.00 fps"))
        return rate;
    const auto found = QRegularExpression(QStringLiteral("^(\\d+)/30\\.00 fps")).match(line);
    return found.hasMatch() ? std::optional<int>(found.captured(1).toInt()) : std::nullopt;
}

} // namespace

// A camera recorded for 4 s, then for 12 s on a machine too busy to decode more than 20 of its 30 pictures a
// second (each video packet takes 50 ms more), then at full speed again: rather than fall ever further behind, the
// reader leaves the pictures it is late for undecoded up to the next key frame, so every picture written stays
// where the camera's clock puts it. The dropped count grows while it lasts, the rate line reads the rate measured
// and then the live rate again, and the file ends with the stop's picture.
TEST_F(MatchdayOverload, aMachineTooBusyToDecodeSkipsToKeyFramesAndKeepsTheClock)
{
    waitFor(since, 4000);
    const int toldBefore = delegate->told.load();
    NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds(50));
    waitFor(since, 16000);
    const int toldWhileBusy = delegate->told.load();
    const auto rateWhileBusy = measuredRate(*engine);
    NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds(0));
    // The rate is measured over five seconds at a time.
    EXPECT_TRUE(waitUntil([&] { return measuredRate(*engine) == rate; }, 20000));
    waitFor(since, since.elapsed() + 2000);
    const QString logText = stop();
    SCOPED_TRACE(logText.toStdString());
    EXPECT_TRUE(logText.contains(QStringLiteral("left undecoded up to the next key frame")));
    // Told while it lasts; what the file lacks, the counts account for.
    EXPECT_GT(toldWhileBusy, toldBefore);
    ASSERT_TRUE(rateWhileBusy);
    EXPECT_LE(*rateWhileBusy, 21);

    const auto found = filePictures();
    // One offset to the camera's clock from the first picture to the last: the skips leave gaps, never a step.
    const auto runs = runsOf(file);
    SCOPED_TRACE(described(runs));
    ASSERT_EQ(runs.size(), 1u);
    // Kept and missing together span the camera's count from before the slowdown to past its end.
    EXPECT_GE(std::int64_t(runs[0].pictures) + runs[0].missing, std::int64_t(16 * rate))
        << "one run through the slowdown";
    expectEveryPictureKeptOrCounted(runs, *engine, logText);
    EXPECT_EQ(secondsWithTwoKeyFrames(file), std::vector<int> {});
    expectTheStopsPictureLast(found, runs[0].offset);
}

// A camera recorded for 5 s, then pulled and not plugged back before the stop 3.5 s later: its file still ends at
// the stop, the picture from before the absence held to it with a key frame at each second, as an absence in the
// middle of a recording is held.
TEST_F(MatchdayOverload, aCameraAwayAtTheStopHoldsItsLastPictureToTheStop)
{
    waitFor(since, 5000);
    const double pulledAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000 - epoch;
    camera->unplug();
    waitFor(since, 8500);
    const QString logText = stop();
    SCOPED_TRACE(logText.toStdString());
    const auto found = filePictures();
    ASSERT_FALSE(found.empty());
    const auto runs = runsOf(file);
    ASSERT_EQ(runs.size(), 1u);
    // The last picture is the one the camera showed as it went, less its way here.
    EXPECT_NEAR(double(found.back().number) / rate, pulledAt - 0.25, 0.25);
    const double fileEnd
        = recordingprobe::probe(file).value("format").toObject().value("duration").toString().toDouble();
    EXPECT_NEAR(fileEnd, stopAt - epoch + runs[0].offset - 0.25, 0.25);
    EXPECT_NEAR(found.back().time + picture, fileEnd, picture * 1.01);
    const auto keys = keyFrameTimes(file);
    for (int second = 1; second < int(std::floor(fileEnd - picture)); ++second)
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
            [&](double key) { return key >= second - 1e-3 && key < second + picture; }))
            << "no key frame at " << second << " s";
    EXPECT_EQ(secondsWithTwoKeyFrames(file), std::vector<int> {});
}

// A camera recorded for 4 s, then pulled while the machine is too busy to decode more than 20 of its 30 pictures a
// second (each video packet takes 50 ms more) and plugged back 5 s later, the machine still as busy for 6 s after
// its return: the return is judged by pictures the busy reader decodes late. Within 2 s of the machine keeping up
// again, every picture of the return lies within one picture of the first run's offset to the camera's clock, to
// the stop.
TEST_F(MatchdayOverload, aCameraBackWhileTheMachineIsBusyIsOnTheClockOnceItKeepsUp)
{
    auto reconnections = std::make_shared<std::atomic<int>>(0);
    struct Returns final : CameraEngineDelegate {
        std::shared_ptr<std::atomic<int>> count;
        void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool) override
        {
            if (error == CameraEngineError::connectionReconnectedIP)
                ++*count;
        }
    };
    auto returns = std::make_shared<Returns>();
    returns->count = reconnections;
    engine->setDelegate(returns);
    waitFor(since, 4000);
    NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds(50));
    camera->unplug();
    waitFor(since, 9000);
    camera->start();
    ASSERT_TRUE(waitUntil([&] { return reconnections->load() > 0; }, 60000));
    waitFor(since, since.elapsed() + 6000);
    NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds(0));
    const double keptUpAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000 - epoch;
    waitFor(since, since.elapsed() + 6000);
    const QString logText = stop();
    SCOPED_TRACE(logText.toStdString());

    const auto runs = runsOf(file);
    SCOPED_TRACE(described(runs));
    ASSERT_EQ(runs.size(), 2u);
    // The return's pictures the camera drew from 2 s after the machine kept up on, each where the first run's
    // offset puts it. A sender on a busy machine draws its clock late now and then: the count places them.
    std::vector<Picture> judged;
    for (const Picture& shown : filePictures()) {
        if (double(shown.number) / rate >= keptUpAt + 2)
            judged.push_back(shown);
    }
    ASSERT_GT(judged.size(), std::size_t(2 * rate));
    std::vector<double> offsets;
    for (const Picture& shown : judged)
        offsets.push_back(shown.time - double(shown.number) / rate);
    EXPECT_NEAR(medianOf(offsets), runs[0].offset, picture * 1.01)
        << "the return sits " << medianOf(offsets) - runs[0].offset << " s off the first run";
    const double countOffset = [&] {
        std::vector<double> placed;
        for (const Picture& shown : judged)
            placed.push_back(shown.time - double(shown.count) / rate);
        return medianOf(placed);
    }();
    for (const Picture& shown : judged)
        EXPECT_NEAR(shown.time - double(shown.count) / rate, countOffset, picture * 1.01)
            << "picture " << shown.number << " at " << shown.time << " s";
    EXPECT_EQ(secondsWithTwoKeyFrames(file), std::vector<int> {});
}
