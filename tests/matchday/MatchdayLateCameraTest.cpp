// A camera plugged in after kick-off: two clock cameras of one protocol in a capture preset, one of them pulled
// before the recording starts and plugged back 8 s into it. Its file lies where its first picture belongs on the
// recording's clock, in step with the camera that was there from the start and with the clock the tags are set by,
// from its first picture to the stop and in the reopened project. A third camera pulled before the recording and
// never plugged back records nothing, and the stop names it.

#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureHandOver.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "platform/Error.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace matchday;

// Named: the match-day files share unity batches, where anonymous namespaces meet.
namespace latecamera {

constexpr int rate = 30;
constexpr double picture = 1.0 / rate;
// The cameras draw their clock in 1/300 s: each draws its pictures at moments of its own, up to a picture apart.
constexpr int ticks = 300;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One angle's file as the project places it: the median distance from a picture's project time to the moment its
// camera drew it (its clock), how many of its pictures lie where their stream's count puts them (within a picture of
// the median of project time less count: the clock a busy machine's sender draws now and then late, never the
// count), of how many, and where the file starts on the time line.
struct Placed {
    double offset = 0;
    std::size_t pictures = 0;
    std::size_t within = 0;
    double start = 0;
};

Placed placed(const AngleVideo& video)
{
    const auto stream = recordingprobe::stream(recordingprobe::probe(video.url), QStringLiteral("video"));
    std::vector<double> offsets;
    std::vector<double> counted;
    std::int64_t lastCount = -1;
    for (const Picture& shown : pictures(video.url, stream.value("width").toInt(), stream.value("height").toInt())) {
        // A picture held (to the stop) keeps its first place.
        if (shown.count == lastCount)
            continue;
        lastCount = shown.count;
        const double projectTime = video.start - video.trimStart + shown.time;
        offsets.push_back(projectTime - double(shown.number) / ticks);
        counted.push_back(projectTime - double(shown.count) / rate);
    }
    Placed found;
    found.start = video.start;
    found.pictures = offsets.size();
    if (offsets.empty())
        return found;
    found.offset = median(offsets);
    const double place = median(counted);
    found.within = std::size_t(std::count_if(
        counted.begin(), counted.end(), [&](double each) { return std::abs(each - place) <= picture * 1.01; }));
    return found;
}

// Both angles of the project, the late one against the one there from the start and both against the clock
// (`clockOffset`: the project's time less the camera clock's, as the recording clock read).
void expectInStep(const ProjectDocument& project, double clockOffset, const char* when)
{
    SCOPED_TRACE(when);
    const auto& angles = project.projectAngles().angles()->items;
    ASSERT_GE(angles.size(), 2u);
    ASSERT_EQ(angles[0]->videos().size(), 1u);
    ASSERT_EQ(angles[1]->videos().size(), 1u);
    const Placed onTime = placed(*angles[0]->videos().front());
    const Placed late = placed(*angles[1]->videos().front());
    SCOPED_TRACE("on time " + std::to_string(onTime.offset) + " s, late " + std::to_string(late.offset)
        + " s (its file at " + std::to_string(late.start) + " s), the clock " + std::to_string(clockOffset) + " s");
    ASSERT_GT(onTime.pictures, std::size_t(10 * rate));
    ASSERT_GT(late.pictures, std::size_t(3 * rate));
    EXPECT_EQ(onTime.within, onTime.pictures);
    EXPECT_EQ(late.within, late.pictures) << "the late camera's pictures off their stream's times";
    // Plugged back 8 s in, it began to send at its next reconnection.
    EXPECT_GT(late.start, onTime.start + 7);
    EXPECT_NEAR(late.offset, onTime.offset, picture * 1.01)
        << "the late camera lies " << late.offset - onTime.offset << " s off the other angle (its file at "
        << late.start << " s)";
    // A picture is on the time line where the clock read as it arrived: its way here later than the clock read
    // as it was drawn, the same for both cameras.
    for (const Placed* angle : { &onTime, &late }) {
        EXPECT_GT(angle->offset - clockOffset, -picture) << "ahead of the clock";
        EXPECT_LT(angle->offset - clockOffset, 2.0) << "behind the clock";
    }
}

// What a recording with a late camera told: the clock's offset to the cameras' clock at its best, and the
// messages shown.
struct Recorded {
    double clockOffset = 0;
    bool recorded = false;
};

// Records the project's cameras with the second one (`late`) pulled before the start and plugged back 8 s in,
// up to 6 s after its recording began; the clock read throughout.
Recorded recordWithALateCamera(ProjectDocument& project, StreamServer& late, double epoch, bool throughTheWindow)
{
    Recorded result;
    late.unplug();
    // Its engine has seen it go, and the pictures it still had are in, by the start.
    const auto engine = project.recordingSession().engines().at(1);
    if (!waitUntil([&] { return !engine->videoDevice()->isConnected.load(); }, 60000)) {
        ADD_FAILURE() << "the pulled camera was not seen to go";
        return result;
    }
    spinEventLoop(1000);
    MainVideo& clock = *project.mainVideo();
    std::vector<double> clockOffsets;
    // The clock the tags are set by never goes back, also once the late camera records.
    double lastReading = 0;
    double largestStepBack = 0;
    const auto waitReading = [&](const std::function<bool()>& done, int timeoutMs) {
        return waitUntil(
            [&] {
                if (clock.recording()) {
                    const double reading = clock.currentTime();
                    largestStepBack = std::max(largestStepBack, lastReading - reading);
                    lastReading = reading;
                    clockOffsets.push_back(reading - (double(QDateTime::currentMSecsSinceEpoch()) / 1000 - epoch));
                }
                return done();
            },
            timeoutMs);
    };
    throughTheWindow ? clock.togglePlayPause() : clock.startRecording();
    if (!waitUntil([&] { return clock.recording(); }, 60000)) {
        ADD_FAILURE() << "the recording did not start";
        return result;
    }
    QElapsedTimer since;
    since.start();
    waitReading([&] { return since.elapsed() >= 8000; }, 60000);
    late.start();
    const auto& angles = project.projectAngles().angles()->items;
    if (!waitReading([&] { return angles[1]->videos().size() == 1; }, 60000)) {
        ADD_FAILURE() << "the late camera's recording did not start";
        return result;
    }
    const qint64 back = since.elapsed();
    waitReading([&] { return since.elapsed() >= back + 6000; }, 60000);
    throughTheWindow ? clock.togglePlayPause() : clock.stopRecording();
    if (!waitUntil([&] { return !clock.recording(); }, 60000) || !waitUntil([&] {
            return angles[0]->videos().size() == 1;
        }, 60000)) {
        ADD_FAILURE() << "the recording did not stop";
        return result;
    }
    EXPECT_LT(largestStepBack, 0.05) << "the recording clock went back";
    // The clock as it read at its best: its readings lag its ticks by a tenth of a second at most.
    if (clockOffsets.empty())
        return result;
    result.clockOffset = *std::max_element(clockOffsets.begin(), clockOffsets.end());
    result.recorded = true;
    return result;
}

// Saves the project, closes it and opens it again through `documents`: the project as reopened.
std::shared_ptr<Document> reopened(ProjectDocument& project, QorlDocumentController& documents)
{
    const QString package = project.fileUrl();
    bool saved = false;
    project.saveDocument([&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        saved = true;
    });
    if (!waitUntil([&] { return saved; }, 60000))
        return nullptr;
    project.close();
    spinEventLoop(100);
    std::shared_ptr<Document> opened;
    documents.openDocument(package, true, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        opened = document;
    });
    waitUntil([&] { return opened != nullptr; }, 60000);
    auto* again = qobject_cast<ProjectDocument*>(opened.get());
    if (!again
        || !waitUntil(
            [&] { return again->projectAngles().angles() && again->projectAngles().angles()->items.size() >= 2; },
            60000))
        return nullptr;
    return opened;
}

} // namespace latecamera

// Through the capture setup and the project window, with RTSP cameras (which take any number of callers), and a
// third camera that never comes back: the stop names it, and it records nothing.
TEST(MatchdayLateCamera, anRtspCameraPluggedInAfterKickOffIsOnTheClockAndOneThatNeverCameIsNamed)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome folder;
    ASSERT_TRUE(folder.home.isValid());
    QStringList told;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
            return;
        told << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const double epoch = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    auto stream = StreamServer::clockCamera(epoch, latecamera::rate, latecamera::ticks);
    stream.seconds = 600;
    std::vector<std::unique_ptr<StreamServer>> cameras;
    QStringList urls;
    for (int index = 0; index < 3; ++index) {
        cameras.push_back(std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream));
        urls << cameras.back()->url();
    }
    {
        CaptureRoad road;
        ProjectDocument* project
            = road.captureNetworkCameras(urls, false, folder.home.filePath(QStringLiteral("Match.Qorlproject")));
        ASSERT_TRUE(project);
        cameras[2]->unplug();
        const latecamera::Recorded recording = latecamera::recordWithALateCamera(*project, *cameras[1], epoch, true);
        ASSERT_TRUE(recording.recorded);
        EXPECT_TRUE(project->projectAngles().angles()->items[2]->videos().empty());
        EXPECT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 30000));
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("\"Camera 3\""))) << told.front().toStdString();
        latecamera::expectInStep(*project, recording.clockOffset, "recorded");

        // Video ▸ Capture mode leaves it; saved and opened again, the files keep their places.
        ASSERT_TRUE(CaptureRoad::leaveCaptureMode(*project));
        auto again = latecamera::reopened(*project, *road.documents);
        ASSERT_TRUE(again);
        latecamera::expectInStep(*qobject_cast<ProjectDocument*>(again.get()), recording.clockOffset, "reopened");
        again.reset();
        road.end();
    }
    SkinnedAlert::setTestResponder({});
}

// SRT cameras, each a listener that takes one caller: handed to a project without a window, as the capture setup
// hands them over.
TEST(MatchdayLateCamera, anSrtCameraPluggedInAfterKickOffIsOnTheClock)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome folder;
    ASSERT_TRUE(folder.home.isValid());
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const double epoch = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    auto stream = StreamServer::clockCamera(epoch, latecamera::rate, latecamera::ticks);
    stream.seconds = 600;
    StreamServer tribuneCamera(StreamServer::Transport::srt, stream);
    StreamServer lateCamera(StreamServer::Transport::srt, stream);
    const auto tribune = networkEngine(tribuneCamera, QStringLiteral("Tribune"), latecamera::rate);
    const auto late = networkEngine(lateCamera, QStringLiteral("Late"), latecamera::rate);
    ASSERT_TRUE(tribune && late);
    endSharedDocumentController();
    {
        QorlDocumentController documents;
        const QString package = folder.home.filePath(QStringLiteral("Match.Qorlproject"));
        ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/videos")));
        auto project = std::make_shared<ProjectDocument>();
        project->setFileUrl(package);
        CaptureHandOver handOver;
        handOver.engines = { tribune, late };
        std::optional<bool> began;
        project->beginCapture(handOver, [&](bool success) { began = success; });
        ASSERT_TRUE(waitUntil([&] { return began.has_value(); }, 60000));
        ASSERT_TRUE(*began);
        const latecamera::Recorded recording = latecamera::recordWithALateCamera(*project, lateCamera, epoch, false);
        ASSERT_TRUE(recording.recorded);
        latecamera::expectInStep(*project, recording.clockOffset, "recorded");
        project->recordingSession().stopCapture(false);
        ASSERT_TRUE(waitUntil([&] { return project->recordingSession().engines().empty(); }, 60000));
        auto again = latecamera::reopened(*project, documents);
        ASSERT_TRUE(again);
        latecamera::expectInStep(*qobject_cast<ProjectDocument*>(again.get()), recording.clockOffset, "reopened");
        again->close();
        spinEventLoop(50);
    }
    SkinnedAlert::setTestResponder({});
}
