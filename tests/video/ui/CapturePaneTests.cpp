/*
 * Runs a real video pane through live capture, with generated test patterns for cameras, and
 * checks what becomes of the pane, the project's angles and the recorded files. A test hands
 * running engines to the document's recording session through capture(), then acts on the pane or
 * the session as a user would. Effects that arrive later on the main loop are polled with
 * waitUntil, while a plain check right after a call demands that the effect is already there. The
 * fixture keeps its own reference to the engines, so a test can still look at one after the
 * session has let it go.
 */
#include "webserver/RemoteServer.h"
#include "webserver/WebServer.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/CaptureHandOver.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "remote/RemoteDispatch.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AnglesPreview.h"
#include "video/MainVideo.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A one-angle project with a file, its pane in a window, and test patterns as cameras.
struct CapturePane : PackageFixture {
    // The pane is built on a raw pointer to this document, so the document has to outlive the
    // window that holds the pane.
    std::unique_ptr<ProjectDocument> document;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout, never deleted by hand. It stays null when SetUp
    // skips, and TearDown runs even then.
    VideoViewController* pane = nullptr;
    // In the order they were made, across hand-overs: after one camera and then three more, index
    // 0 is still the first one.
    std::vector<std::shared_ptr<CameraEngine>> engines;

    void SetUp() override
    {
        PackageFixture::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        // These settings outlive a test. The meter test leaves its meters switched off, for
        // example, so the keys are cleared here to start from the defaults.
        for (const char* key : { PreferenceIdentifier::Capture::showCameraInformation,
                 PreferenceIdentifier::Capture::showCaptureAudioLevelMeters,
                 PreferenceIdentifier::Capture::showCaptureTimer })
            Preferences::remove(QString::fromLatin1(key));
        addVideoFile(MediaFixtures::mp4WithAudio(), QStringLiteral("match.mp4"));
        document = std::make_unique<ProjectDocument>();
        document->setFileUrl(package);
        auto angle = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid());
        ASSERT_TRUE(angle->appendVideoFile(QStringLiteral("match.mp4")));
        document->projectAngles().angles()->append(angle);
        document->setCurrentAngleLayout(document->projectAngles().angles()->layouts()->items.front());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        pane = new VideoViewController(document.get());
        layout->addWidget(pane);
        window->resize(640, 400);
        // isVisible() is true only when the parents are shown as well, so without this no wait in
        // capture() could succeed.
        window->show();
    }

    void TearDown() override
    {
        // The order matters: the pane lets go first, then the engines stop, then the window
        // deletes the pane, and the document it points to goes last.
        if (pane)
            pane->tearDown();
        // Some of these engines were already stopped by the session, so stopSession() has to bear
        // a second call.
        for (const auto& engine : engines)
            engine->stopSession();
        window.reset();
        document.reset();
        PackageFixture::TearDown();
    }

    // Returns an engine that is already running and is also kept in the list for TearDown. Size
    // and rate are given twice, inside the graph and to the device description, so a caller with
    // another graph must keep it at 320x240 and pass the matching rate.
    std::shared_ptr<CameraEngine> camera(
        const QString& name, const QString& graph = QStringLiteral("testsrc2=size=320x240:rate=30"), double rate = 30)
    {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(name, graph, 320, 240, rate);
        const auto device
            = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
        const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
        auto engine = CameraEngine::create(name, device, nullptr, settings, std::nullopt, nullptr, nullptr, true);
        engine->startSession();
        engines.push_back(engine);
        return engine;
    }

    RecordingSession& session() { return document->recordingSession(); }

    // Hands the engines to the session and returns true once the pane shows them. A refused
    // hand-over ends the first wait at once and gives false; a view that does not appear in time
    // gives false too.
    bool capture(std::vector<std::shared_ptr<CameraEngine>> list, bool startRemoteServer = false)
    {
        CaptureHandOver handOver;
        handOver.startRemoteServer = startRemoteServer;
        // Read before the list is moved away below; afterwards its size says nothing.
        const bool several = list.size() > 1;
        handOver.engines = std::move(list);
        // Empty means no answer yet, which keeps it apart from an answer of false.
        std::optional<bool> done;
        session().takeOver(handOver, [&](bool success) { done = success; });
        // The view is set up on the main loop after the hand-over's answer; a view still shown from an earlier
        // hand-over is not yet this one's.
        return waitUntil([&] { return done.has_value(); }) && *done && waitUntil([&] {
            // The selector belongs to captures with more than one camera. When three cameras
            // follow a single one, the capture view is visible all along, and only the selector's
            // appearance tells that the new set has arrived.
            return pane->captureView()->isVisible() && pane->angleSelectorPreview()->isVisible() == several;
        });
    }
};

} // namespace

// The project starts with the angle "Main" alone. The first camera takes that angle, and the
// second gets a new one, named after the camera and still without videos.
TEST_F(CapturePane, twoCamerasOnAOneAngleProjectAddTheSecondAngleAndPreviewSideBySide)
{
    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")), camera(QStringLiteral("Goal")) }));
    EXPECT_TRUE(pane->captureMode());
    EXPECT_TRUE(document->captureMode());
    const auto& angles = document->projectAngles().angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[1]->title, QStringLiteral("Goal"));
    EXPECT_TRUE(angles[1]->videos().empty());
    EXPECT_FALSE(pane->mainVideoPlayer()->isVisible());
    EXPECT_TRUE(pane->angleSelectorPreview()->isVisible());
    ASSERT_TRUE(pane->selectedAnglePreviewLayout());
    // With two cameras the preview opens on the layout that shows both, not on a single angle.
    EXPECT_EQ(pane->selectedAnglePreviewLayout()->title, QStringLiteral("2 angles horizontal"));
    ASSERT_TRUE(pane->previewView());
    ASSERT_EQ(pane->previewView()->views().size(), 2u);
    // Both cameras' pictures reach their places.
    EXPECT_TRUE(waitUntil([&] {
        return pane->previewView()->views()[0]->framesShown() > 0 && pane->previewView()->views()[1]->framesShown() > 0;
    }));
    // Both engines report to one shared delegate. Two null delegates would be equal as well, so
    // the next check is needed too.
    EXPECT_EQ(engines[0]->delegate(), engines[1]->delegate());
    EXPECT_TRUE(engines[0]->delegate());
}

// A single camera leaves nothing to choose, so the selector stays hidden and the layout carries
// the camera's own name.
TEST_F(CapturePane, theSelectorAndFirstLayoutFollowTheNumberOfCameras)
{
    ASSERT_TRUE(capture({ camera(QStringLiteral("Only")) }));
    EXPECT_FALSE(pane->angleSelectorPreview()->isVisible());
    ASSERT_TRUE(pane->selectedAnglePreviewLayout());
    EXPECT_EQ(pane->selectedAnglePreviewLayout()->title, QStringLiteral("Only"));

    // There is no stopCapture in between: a hand-over during a capture has to replace the running
    // engines by itself. The fixture's list now holds four engines, with "Only" at index 0.
    ASSERT_TRUE(capture({ camera(QStringLiteral("A")), camera(QStringLiteral("B")), camera(QStringLiteral("C")) }));
    EXPECT_TRUE(pane->angleSelectorPreview()->isVisible());
    ASSERT_TRUE(pane->selectedAnglePreviewLayout());
    EXPECT_EQ(pane->selectedAnglePreviewLayout()->title, QStringLiteral("3 angles horizontal"));
    EXPECT_EQ(pane->angleSelectorPreview()->currentText(), QStringLiteral("3 angles horizontal"));
    // The first engine handed over earlier was stopped by the second hand-over.
    EXPECT_TRUE(engines[0]->isSessionStopped());
    // The replaced engine is cut off from its delegate as well as stopped.
    EXPECT_FALSE(engines[0]->delegate());
}

// The layout dots lie over the live preview and choose among the preview layouts; back in playback they are the
// project's again, over the player.
TEST_F(CapturePane, theLayoutDotsOverThePreviewChooseThePreviewLayout)
{
    const QString dotsMode = QString::fromLatin1(PreferenceIdentifier::Playback::showMultiAngleDots);
    // SetUp does not clear this key, so the test removes it again at its end.
    Preferences::set(dotsMode, 1);
    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")), camera(QStringLiteral("Goal")) }));
    const auto& layouts = pane->anglesPreview()->layouts->items;
    ASSERT_GE(layouts.size(), 4u);
    // There is one dot for each preview layout, and they may be built a little after the capture
    // view shows, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return pane->angleDots().size() == layouts.size(); }));
    // The dots are one widget that changes its parent: the capture view here, the player after the
    // capture.
    EXPECT_EQ(pane->multiAngleStackView()->parentWidget(), pane->captureView());
    EXPECT_TRUE(pane->multiAngleStackView()->isVisible());
    EXPECT_EQ(pane->angleDots()[1]->popupText, QStringLiteral("Switch to Goal"));

    // The dots follow the order of the layouts, so dot 1 picks layouts[1]. The selector's text has
    // to follow, and the preview goes from two views to one.
    pane->angleDots()[1]->click();
    ASSERT_EQ(pane->selectedAnglePreviewLayout(), layouts[1]);
    EXPECT_EQ(pane->angleSelectorPreview()->currentText(), QStringLiteral("Goal"));
    EXPECT_EQ(pane->previewView()->views().size(), 1u);
    // Choosing a single angle changes what is previewed, not the set of layouts on offer.
    EXPECT_EQ(pane->angleDots().size(), layouts.size());

    session().stopCapture(false);
    ASSERT_TRUE(waitUntil([&] { return session().engines().empty() && pane->mainVideoPlayer()->isVisible(); }));
    // Waited for separately, because the dots may move over to the player later than the player
    // itself appears.
    ASSERT_TRUE(waitUntil([&] { return pane->multiAngleStackView()->parentWidget() == pane->mainVideoPlayer(); }));
    Preferences::remove(dotsMode);
}

TEST_F(CapturePane, stopCaptureOutsideCaptureModeDoesNothingAndInsideGivesThePlayerBack)
{
    // In playback there is nothing to stop, so this call must leave both the mode and the view
    // alone.
    session().stopCapture(false);
    EXPECT_FALSE(pane->captureMode());
    EXPECT_FALSE(pane->captureView()->isVisible());

    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")) }));
    session().stopCapture(false);
    // The mode changes within the call itself. Letting the engines go and showing the player may
    // take further turns of the event loop, so those are waited for.
    EXPECT_FALSE(pane->captureMode());
    ASSERT_TRUE(waitUntil([&] { return session().engines().empty() && pane->mainVideoPlayer()->isVisible(); }));
    EXPECT_FALSE(pane->captureView()->isVisible());
    EXPECT_TRUE(engines[0]->isSessionStopped());
}

// initialX counts from the right edge of the view, and the last meter lies at 20. Going left, the
// gap between cameras is 20, so the second Stereo channel is at 20 + 20 = 40, and the first is 10
// further, at 50.
TEST_F(CapturePane, metersLieAtTheRightEdgeTenApartAndTwentyBetweenCameras)
{
    auto first = camera(QStringLiteral("Stereo"));
    auto second = camera(QStringLiteral("Mono"));
    // Set before the hand-over, as the pane makes one meter for each enabled channel: 2 + 1 = 3.
    first->setEnabledAudioChannels(2);
    second->setEnabledAudioChannels(1);
    ASSERT_TRUE(capture({ first, second }));
    const auto& meters = pane->audioChannelIndicators();
    ASSERT_EQ(meters.size(), 3u);
    EXPECT_EQ(meters[0]->initialX, 50);
    EXPECT_EQ(meters[1]->initialX, 40);
    EXPECT_EQ(meters[2]->initialX, 20);
    // Turns the distance into a real position: 20 to the left of the right edge.
    EXPECT_EQ(meters[2]->x(), pane->captureView()->width() - 20);
    EXPECT_EQ(meters[0]->toolTip(), QStringLiteral("Stereo: Channel 1"));
    EXPECT_EQ(meters[2]->toolTip(), QStringLiteral("Mono: Channel 1"));

    // Changed while the capture runs: the pane has to notice the setting without a new hand-over.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::showCaptureAudioLevelMeters), false);
    EXPECT_TRUE(waitUntil([&] { return meters[0]->isHidden(); }));
}

TEST_F(CapturePane, theCameraRowShowsItsStoredOffset)
{
    auto engine = camera(QStringLiteral("Tribune"));
    ASSERT_TRUE(capture({ engine }));
    ASSERT_EQ(pane->cameraInformationLabels().size(), 1u);
    // "(+" opens the offset part of the row, which is left out while the offset is zero.
    EXPECT_FALSE(pane->cameraInformationLabels()[0]->text().contains(QStringLiteral("(+")));

    // The arguments are the offset in seconds and the camera's index. The value is stored under
    // the device's unique ID, and the row's text is renewed before the call returns.
    pane->storeCaptureOffset(0.48, 0);
    EXPECT_DOUBLE_EQ(CaptureDeviceRecords::storedOffset(engine->videoDevice()->uniqueID()), 0.48);
    EXPECT_TRUE(pane->cameraInformationLabels()[0]->text().startsWith(QStringLiteral("Tribune: ")));
    EXPECT_TRUE(pane->cameraInformationLabels()[0]->text().endsWith(QStringLiteral("(+0.48s)")));

    // A Shift-click clears it.
    pane->setOffset(0, true);
    EXPECT_DOUBLE_EQ(session().storedOffset(0), 0);
    EXPECT_FALSE(pane->cameraInformationLabels()[0]->text().contains(QStringLiteral("(+")));
}

// In capture mode the play button's action starts and ends a recording instead of playback.
TEST_F(CapturePane, playRecordsEveryCameraIntoItsAngleAndStopEndsIt)
{
    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")), camera(QStringLiteral("Goal")) }));
    pane->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    EXPECT_TRUE(session().isRecordingClockRunning());
    const auto& angles = document->projectAngles().angles()->items;
    // The first angle already holds match.mp4, so its recording makes two videos. The second angle
    // was created empty by the hand-over, so there it makes one.
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 2 && angles[1]->videos().size() == 1; }, 60000));
    EXPECT_TRUE(QFileInfo(angles[1]->videos()[0]->url).fileName().startsWith(QStringLiteral("capture-")));
    // The clock drives the project time while the cameras record.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > 2.0 + 1.5; }, 60000));

    // By now about 1.5 seconds lie behind the 2 second match.mp4. That is over the one second
    // below which a recording is discarded, so the files must remain.
    pane->togglePlayPause();
    ASSERT_TRUE(
        waitUntil([&] { return !document->mainVideo()->recording() && !session().isRecordingClockRunning(); }, 60000));
    // The recording is the last video in both angles, although its index differs.
    for (const auto& angle : angles)
        EXPECT_TRUE(QFileInfo::exists(angle->videos().back()->url));
}

// Two pictures a second, stopped as soon as the writer has its first picture: under a second is written, so the
// recording is discarded. Once the round has stopped, neither its angle nor the stored project holds it, no append
// still on its way brings it back, and its file is gone.
TEST_F(CapturePane, aRecordingUnderASecondLeavesNoAngleVideo)
{
    auto slow = camera(QStringLiteral("Slow"), QStringLiteral("testsrc2=size=320x240:rate=2"), 2);
    ASSERT_TRUE(capture({ slow }));
    pane->togglePlayPause();
    // The writer is made with the first picture: the file is being written.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording() && slow->videoWriter(); }, 60000));
    // Taken while the recording runs, because the name is needed to look for traces after the
    // stop.
    const auto path = slow->filePath();
    ASSERT_TRUE(path);
    pane->togglePlayPause();
    ASSERT_TRUE(
        waitUntil([&] { return !document->mainVideo()->recording() && !session().isRecordingClockRunning(); }, 60000));
    const auto& angle = document->projectAngles().angles()->items.front();
    const QString name = QFileInfo(*path).fileName();
    // Counts videos of the angle in memory by file name. A count is needed rather than a yes or
    // no, since match.mp4 is in the angle once already and is added again below.
    const auto holds = [&](const QString& fileName) {
        return int(std::count_if(angle->videos().begin(), angle->videos().end(),
            [&](const auto& video) { return QFileInfo(video->url).fileName() == fileName; }));
    };
    // Collects the file names from the document's "angles" setting, a list of angles with a list
    // of videos in each. Memory and setting are checked apart, as a name could linger in just one
    // of them.
    const auto stored = [&] {
        QStringList names;
        for (const auto& entry : document->setting(QStringLiteral("angles")).toList())
            for (const auto& video : entry.toMap().value(QStringLiteral("videos")).toList())
                names.append(video.toMap().value(QStringLiteral("filename")).toString());
        return names;
    };
    EXPECT_EQ(holds(name), 0);
    EXPECT_FALSE(stored().contains(name));
    // An append already on its way lands before a later file's: once that one has joined, none can still come.
    document->projectAngles().appendAngleAsync(QStringLiteral("match.mp4"), std::nullopt, 0, 0);
    // SetUp put match.mp4 in once, so a count of two means that the append made just above has
    // landed.
    ASSERT_TRUE(waitUntil([&] { return holds(QStringLiteral("match.mp4")) == 2; }, 60000));
    EXPECT_EQ(holds(name), 0);
    EXPECT_FALSE(stored().contains(name));
    EXPECT_FALSE(QFileInfo::exists(*path));
}

// A capture without a camera grows its placeholder video in the first angle with the recording clock.
TEST_F(CapturePane, aFakeCaptureGrowsItsFakeAngle)
{
    // This engine does not come from camera(), so it is started and added to the list by hand;
    // otherwise TearDown would not stop it.
    auto fake = CameraEngine::createFake(nullptr, nullptr);
    fake->startSession();
    engines.push_back(fake);
    ASSERT_TRUE(capture({ fake }));
    pane->togglePlayPause();
    const auto& angle = document->projectAngles().angles()->items.front();
    // Index 0 is match.mp4, so the placeholder is the video at index 1.
    ASSERT_TRUE(
        waitUntil([&] { return angle->videos().size() == 2 && angle->videos()[1]->originalDuration > 1; }, 60000));
    // A second, later reading shows that the length keeps growing and was not set just once.
    const double grown = angle->videos()[1]->originalDuration;
    ASSERT_TRUE(waitUntil([&] { return angle->videos()[1]->originalDuration > grown + 0.5; }, 60000));
    pane->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !document->mainVideo()->recording(); }, 60000));
    EXPECT_EQ(document->projectAngles().angles()->items.size(), 1u);
}

TEST_F(CapturePane, thePresetsRemoteServerOptionStartsAndRegistersTheServerAndItsAbsenceStopsIt)
{
    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")) }, true));
    // The test holds its own reference, so the server's status can still be read after the
    // dispatch has dropped it.
    const auto server = std::dynamic_pointer_cast<RemoteServer>(document->remoteDispatch()->remoteServer());
    ASSERT_TRUE(server);
    ASSERT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
    EXPECT_TRUE(server->serviceName().endsWith(QLatin1Char('|') + document->displayName()));
    const auto registered = WebServer::shared().remoteServers()->list();
    // The web server is shared by the whole process, so exactly one entry also means that no other
    // project's server is left in it.
    ASSERT_EQ(registered->size(), 1u);
    EXPECT_EQ(registered->front()->project, document->uuid());

    // The absence of the option is an order to stop, not a wish to leave things as they are. With
    // its only remote server gone, the shared web server stops serving too.
    ASSERT_TRUE(capture({ camera(QStringLiteral("Tribune")) }, false));
    EXPECT_FALSE(document->remoteDispatch()->remoteServer());
    EXPECT_EQ(server->status(), RemoteServerStatus::inactive);
    EXPECT_FALSE(WebServer::shared().isServing());
}
