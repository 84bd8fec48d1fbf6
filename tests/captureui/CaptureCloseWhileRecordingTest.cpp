// Closing the project window, or stopping the capture, while it records stores the recordings as the record button's
// stop does: RTSP network cameras recorded from the capture setup, then the package's project.plist read as it is
// left, without opening it again.

#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "capture/CameraEngine.h"
#include "platform/PropertyList.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "video/MainVideo.h"
#include "widgets/ApplicationShortcuts.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each angle's recording is stored with the length of its finished file, as ffprobe reads its pictures.
void expectEachRecordingStoredWithItsLength(const QString& package, int cameras)
{
    const auto stored = PropertyList::readFile(QDir(package).filePath(QStringLiteral("project.plist")));
    ASSERT_TRUE(stored);
    const QVariantList angles = stored->toMap().value(QStringLiteral("angles")).toList();
    ASSERT_EQ(angles.size(), cameras);
    for (const QVariant& angle : angles) {
        const QVariantList videos = angle.toMap().value(QStringLiteral("videos")).toList();
        ASSERT_EQ(videos.size(), 1);
        const QVariantMap video = videos.front().toMap();
        const QString file
            = QDir(ProjectAngles::videosFolder(package)).filePath(video.value(QStringLiteral("filename")).toString());
        SCOPED_TRACE(file.toStdString());
        const double written = recordingprobe::stream(recordingprobe::probe(file), QStringLiteral("video"))
                                   .value("duration")
                                   .toString()
                                   .toDouble();
        ASSERT_GT(written, 1.0);
        EXPECT_NEAR(video.value(QStringLiteral("duration")).toDouble(), written, 0.2);
    }
}

} // namespace

TEST(CaptureCloseWhileRecording, closingTheWindowStoresEachRecordingsLength)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome folder;
    ASSERT_TRUE(folder.home.isValid());
    QStringList questions;
    SkinnedAlert::setTestResponder([&questions](SkinnedAlert& alert) {
        if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
            return;
        questions << alert.text();
        // "Yes" to the stop; the project saves itself while it records, so no other question is expected.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const auto source = StreamServer::recorded(
        { QStringLiteral("testsrc2=size=640x360:rate=25"), {}, 2, StreamServer::Stream {}.encoding }, 30);
    ASSERT_TRUE(source);
    std::vector<std::unique_ptr<StreamServer>> cameras;
    QStringList urls;
    for (int index = 0; index < 2; ++index) {
        StreamServer::Stream stream = *source;
        stream.seconds = 300;
        cameras.push_back(std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream));
        urls << cameras.back()->url();
    }
    const QString package = folder.home.filePath(QStringLiteral("Match.Qorlproject"));
    {
        ApplicationShortcuts shortcuts;
        CaptureRoad road;
        QPointer<ProjectDocument> project = road.captureNetworkCameras(urls, false, package);
        ASSERT_TRUE(project);
        auto* controller = SkinnedProjectWindows::mainWindowController(*project);
        ASSERT_TRUE(controller);
        MainVideo& clock = *project->mainVideo();
        clock.togglePlayPause();
        ASSERT_TRUE(waitUntil([&] { return clock.recording(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return clock.currentTime() > 2.0; }, 60000));

        QWidget* window = controller->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return project.isNull() || project->isClosed(); }, 60000));
        EXPECT_EQ(questions, QStringList { QStringLiteral("Are you sure you want to stop capturing?") })
            << questions.join(QStringLiteral(" | ")).toStdString();
        road.end();
    }
    cameras.clear();
    SkinnedAlert::setTestResponder({});

    expectEachRecordingStoredWithItsLength(package, 2);
}

// The capture stopped while it records, by the capture toggle ("Yes" to its question) or because the one recording
// camera's device failed (it came back and could not be set up again): the files finish before the project reads
// them again, so the project stays open with its recording, where it had read the unfinished file as one of an
// unreadable format and closed.
TEST(CaptureCloseWhileRecording, stoppingTheCaptureWhileItRecordsKeepsTheProjectAndItsRecording)
{
    SKIP_WITHOUT_FFMPEG();
    const auto source = StreamServer::recorded(
        { QStringLiteral("testsrc2=size=640x360:rate=25"), {}, 2, StreamServer::Stream {}.encoding }, 30);
    ASSERT_TRUE(source);
    for (const bool deviceFails : { false, true }) {
        SCOPED_TRACE(deviceFails ? "the device fails" : "the capture toggle");
        NetworkCameraHome folder;
        ASSERT_TRUE(folder.home.isValid());
        QStringList alerts;
        SkinnedAlert::setTestResponder([&alerts](SkinnedAlert& alert) {
            if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
                return;
            alerts << alert.text();
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        StreamServer::Stream stream = *source;
        stream.seconds = 300;
        StreamServer camera(StreamServer::Transport::rtsp, stream);
        const QString package = folder.home.filePath(QStringLiteral("Match.Qorlproject"));
        {
            CaptureRoad road;
            QPointer<ProjectDocument> project = road.captureNetworkCameras({ camera.url() }, false, package);
            ASSERT_TRUE(project);
            RecordingSession& session = project->recordingSession();
            MainVideo& clock = *project->mainVideo();
            clock.togglePlayPause();
            ASSERT_TRUE(waitUntil([&] { return clock.recording() && clock.currentTime() > 2.0; }, 60000));
            ASSERT_EQ(session.engines().size(), 1u);
            if (deviceFails)
                session.engineDidFail(*session.engines().front(), CameraEngineError::runtimeErrorVideo,
                    QStringLiteral("The device could not be set up again"), true);
            else
                project->toggleCapture();

            ASSERT_TRUE(waitUntil([&] { return project.isNull() || !session.captureMode(); }, 60000));
            spinEventLoop(2000);
            ASSERT_FALSE(project.isNull());
            EXPECT_FALSE(project->isClosed());
            EXPECT_FALSE(clock.recording());
            ASSERT_EQ(alerts.size(), 1) << alerts.join(QStringLiteral(" | ")).toStdString();
            if (deviceFails)
                EXPECT_TRUE(alerts.front().startsWith(QStringLiteral("Error while capturing!"))
                    && alerts.front().contains(QStringLiteral("The device could not be set up again")))
                    << alerts.front().toStdString();
            else
                EXPECT_EQ(alerts.front(), QStringLiteral("Are you sure you want to stop capturing?"));
            road.end();
        }
        SkinnedAlert::setTestResponder({});
        expectEachRecordingStoredWithItsLength(package, 1);
    }
}
