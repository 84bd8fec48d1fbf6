// A network camera that goes away while it records, as a cable pulled at the stand: the project window's level
// meters of its sound fall to silence while it is away, as its file's sound does, and the camera that stays keeps its
// meters. Two RTSP cameras with a tone each, recorded from the capture setup.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "project/ProjectDocument.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CaptureCameraAway, theMetersOfACameraThatGoesAwayFallToSilence)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome folder;
    ASSERT_TRUE(folder.home.isValid());
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
            return;
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    StreamServer::Stream tone;
    tone.video = QStringLiteral("testsrc2=size=640x360:rate=25");
    tone.audio = QStringLiteral("sine=frequency=440:sample_rate=48000");
    const auto source = StreamServer::recorded(tone, 30);
    ASSERT_TRUE(source);
    StreamServer::Stream looped = *source;
    looped.seconds = 300;
    std::vector<std::unique_ptr<StreamServer>> cameras;
    for (int index = 0; index < 2; ++index)
        cameras.push_back(std::make_unique<StreamServer>(StreamServer::Transport::rtsp, looped));
    {
        CaptureRoad road;
        ProjectDocument* project = road.captureNetworkCameras(
            { cameras[0]->url(), cameras[1]->url() }, true, folder.home.filePath(QStringLiteral("Match.Qorlproject")));
        ASSERT_TRUE(project);
        auto* window = SkinnedProjectWindows::mainWindowController(*project);
        ASSERT_TRUE(window);
        auto* pane = qobject_cast<VideoViewController*>(window->contentViewController()->videoPane()->content());
        ASSERT_TRUE(pane);
        ASSERT_EQ(pane->cameraEngines().size(), 2u);
        // Two channels each, side by side in the cameras' order; every one hears its tone.
        const auto& meters = pane->audioChannelIndicators();
        ASSERT_EQ(meters.size(), 4u);
        const auto heard = [&](int meter) { return meters[size_t(meter)]->value() > 0.05; };
        ASSERT_TRUE(waitUntil([&] { return heard(0) && heard(1) && heard(2) && heard(3); }, 60000));
        MainVideo& clock = *project->mainVideo();
        clock.togglePlayPause();
        ASSERT_TRUE(waitUntil([&] { return clock.recording(); }, 60000));

        // The first camera goes away: once it is known lost, its meters are silent; the second's still hear.
        const auto device = pane->cameraEngines().front()->videoDevice();
        ASSERT_TRUE(device);
        cameras[0]->stop();
        ASSERT_TRUE(waitUntil([&] { return !device->isConnected.load(); }, 60000));
        spinEventLoop(500);
        EXPECT_LT(meters[0]->value(), 0.01);
        EXPECT_LT(meters[1]->value(), 0.01);
        EXPECT_TRUE(waitUntil([&] { return heard(2) && heard(3); }));

        clock.togglePlayPause();
        EXPECT_TRUE(waitUntil([&] { return !clock.recording(); }, 60000));
        road.end();
    }
    SkinnedAlert::setTestResponder({});
}
