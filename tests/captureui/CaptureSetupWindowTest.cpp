#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionNetworkView.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/DocumentController.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

bool tileIsLive(CaptureDeviceSelectionMainViewController* setup)
{
    auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
    return tile && !tile->isShowingWarning() && tile->videoPreviewView
        && !tile->videoPreviewView->views().front()->currentImage().isNull();
}

// The camera at `url` added by the add menu's form, once the outline lists it.
std::shared_ptr<NetworkCameraConnection> addedThroughTheForm(
    CaptureDeviceSelectionWindowController& controller, const QString& url, const QString& name)
{
    controller.addIPCameraNamed(url, name);
    std::shared_ptr<NetworkCameraConnection> camera;
    waitUntil([&] {
        for (const auto& row : controller.menuViewController()->network()) {
            auto found = std::dynamic_pointer_cast<NetworkCameraConnection>(row->cameraConnection);
            if (found && found->url == url)
                camera = found;
        }
        return bool(camera);
    }, 60000);
    return camera;
}

} // namespace

// The road of a new user: "Capture" on the start window, the stand-in camera in the outline with its form and
// live tile, a 1080p output, a new preset holding the camera. With QUORLANE_SCREENSHOT_DIR set (under a display)
// the window is also photographed.
TEST(CaptureSetupWindow, fromTheStartWindowToAPresetWithTheCamera)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    Preferences::registerDefaults();
    auto database = std::make_shared<CoreDataController>(home.path(), 50);
    CoreDataController::setShared(database);
    const auto camera = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Stand-in camera"), QStringLiteral("testsrc2=size=1280x720:rate=30"), 1280, 720, 30);
    CaptureDeviceDiscovery::setProvider([camera](CaptureMediaType type) {
        return type == CaptureMediaType::video ? std::vector<CaptureDeviceDescription> { camera }
                                               : std::vector<CaptureDeviceDescription> {};
    });
    endSharedDocumentController();
    auto documents = std::make_unique<QorlDocumentController>();
    ASSERT_EQ(QorlDocumentController::shared(), documents.get());
    CaptureDeviceSelectionWindowController::install();
    auto splash = std::make_unique<SplashWindowController>();
    splash->showWindow();

    splash->contentViewController()->newCaptureButton()->click();
    auto* controller = dynamic_cast<CaptureDeviceSelectionWindowController*>(CaptureDeviceSelectionWindow::windowController());
    ASSERT_TRUE(controller);
    EXPECT_TRUE(documents->captureSetupIsOpen());
    EXPECT_TRUE(waitUntil([&] { return !splash->window()->isVisible() && controller->window()->isVisible(); }));
    // A second call brings the same window forward.
    documents->startNewCapturingProject();
    EXPECT_EQ(CaptureDeviceSelectionWindow::windowController(), controller);

    auto* outline = controller->menuViewController();
    auto* setup = controller->mainViewController();
    ASSERT_TRUE(outline && setup);
    ASSERT_EQ(outline->hardware().size(), 1u);
    // The first camera is chosen when the window opens: its form and its live tile.
    ASSERT_TRUE(waitUntil([&] { return setup->mainTabView->currentIndex() == CaptureDeviceSelectionMainViewController::sourceTab; }));
    EXPECT_EQ(setup->hardwareView->name->text(), QStringLiteral("Stand-in camera"));
    EXPECT_TRUE(waitUntil([&] { return tileIsLive(setup); }));

    const int hd1080 = setup->outputFormat->findText(QStringLiteral("HD 1080 - 1920x1080"));
    ASSERT_GE(hd1080, 0);
    setup->outputFormat->setCurrentIndex(hd1080);
    emit setup->outputFormat->activated(hd1080);
    const auto source = outline->hardware().front()->cameraConnection;
    EXPECT_EQ(source->selectedOutputFormat()->name, QStringLiteral("HD 1080"));

    // The outline's add menu holds the window's add commands.
    ASSERT_TRUE(outline->addButton->isEnabled());
    ASSERT_EQ(outline->addMenu(), controller->addMenu());
    ASSERT_EQ(controller->addMenu()->actions(),
        (QList<QAction*> { controller->addNetworkCameraItem(), controller->addPresetItem() }));
    EXPECT_EQ(controller->addPresetItem()->text(), QStringLiteral("Add preset…"));
    controller->addPresetNamed(QStringLiteral("Match"));
    ASSERT_TRUE(outline->currentPreset && !outline->currentPreset->record.isDefault);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::presetTab);
    outline->selectItem(source->uniqueID);
    ASSERT_FALSE(setup->addToPreset->isHidden());
    setup->addToPresetClicked(1);
    ASSERT_EQ(outline->currentPreset->cameraConnections.size(), 1u);
    EXPECT_EQ(outline->currentPreset->cameraConnections.front()->uniqueID, source->uniqueID);
    EXPECT_EQ(setup->addToPreset->text(), QStringLiteral("Remove from preset"));
    EXPECT_TRUE(waitUntil([&] { return tileIsLive(setup); }));

    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        spinEventLoop(500);
        QDir().mkpath(folder);
        EXPECT_TRUE(controller->window()->grab().save(QDir(folder).filePath(QStringLiteral("capture-setup-window.png"))));
    }

    controller->window()->close();
    EXPECT_EQ(CaptureDeviceSelectionWindow::windowController(), nullptr);
    EXPECT_FALSE(documents->captureSetupIsOpen());
    EXPECT_TRUE(waitUntil([&] { return splash->window()->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CaptureDeviceSelectionWindow::setFactory({});
    CaptureDeviceDiscovery::setProvider({});
    splash.reset();
    documents.reset();
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}

// "Add network camera" reads the address behind a progress sheet, keeps the camera in the default preset and
// selects its row; retried once its stream serves again, the tile is live. With QUORLANE_SCREENSHOT_DIR set (under
// a display) the window is photographed with the network form and its tile.
TEST(CaptureSetupWindow, aNetworkCameraAddedFromTheAddMenuIsSelectedAndPreviewed)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome home;
    ASSERT_TRUE(home.home.isValid());
    {
        StreamServer server(StreamServer::Transport::srt, StreamServer::Stream {});
        CaptureDeviceSelectionWindowController controller;
        controller.showWindow();
        auto* outline = controller.menuViewController();
        auto* setup = controller.mainViewController();
        ASSERT_TRUE(outline && setup);
        ASSERT_TRUE(waitUntil([&] { return controller.window()->isVisible() && outline->defaultPreset; }));

        // The server listens before the address is added: the one probe the one-client server serves reads it.
        ASSERT_TRUE(server.isListening());
        controller.addIPCameraNamed(server.url(), QStringLiteral("Roof"));
        ASSERT_TRUE(waitUntil(
            [&] { return !outline->network().empty() || !SkinnedAlert::attachedSheet(controller.window()); }));
        ASSERT_FALSE(outline->network().empty());
        const auto camera = std::dynamic_pointer_cast<NetworkCameraConnection>(outline->network().front()->cameraConnection);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->name, QStringLiteral("Roof"));
        ASSERT_EQ(camera->videoStreams.size(), 1u);
        ASSERT_TRUE(waitUntil([&] { return outline->selectedItem() == camera->uniqueID; }));
        EXPECT_EQ(setup->networkView->name->text(), QStringLiteral("Roof"));
        EXPECT_EQ(setup->networkView->videoFormat->itemText(0), QStringLiteral("320x240 H264"));
        const auto stored = CapturePresetSources::all();
        const auto holds = std::any_of(stored.begin(), stored.end(), [&](const auto& preset) {
            return preset->record.isDefault
                && std::any_of(preset->cameraConnections.begin(), preset->cameraConnections.end(),
                    [&](const auto& connection) { return connection->uniqueID == camera->uniqueID; });
        });
        EXPECT_TRUE(holds);

        // The server served the probe and ended with it: the tile's connection finds no camera and says so (a camera
        // started again while that connection still calls would take it as its one caller). Started again, a retry
        // brings the pictures.
        ASSERT_TRUE(waitUntil([&] {
            auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
            return tile && tile->isShowingWarning();
        }));
        server.stop();
        server.start();
        ASSERT_TRUE(server.isListening());
        setup->networkView->retry->click();
        ASSERT_TRUE(waitUntil([&] {
            auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
            return tileIsLive(setup) || (tile && tile->isShowingWarning());
        }));
        ASSERT_TRUE(tileIsLive(setup)) << setup->outputError->text().toStdString();

        const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            spinEventLoop(1000);
            QDir().mkpath(folder);
            EXPECT_TRUE(controller.window()->grab().save(QDir(folder).filePath(QStringLiteral("capture-setup-network-camera.png"))));
        }
        setup->releasePreviews(true);
        controller.window()->hide();
    }
}

// Cameras that take one caller at a time and listen again a moment after it left (RTMP and HTTP listeners): added
// through the menu, the form's probe has closed before the tile's connection opens, which is asked again while the
// camera listens again, so the tile shows pictures without a Retry; so it does once the sound is chosen, which opens
// the camera anew.
TEST(CaptureSetupWindow, oneCallerCamerasAddedThroughTheFormShowPicturesWithoutRetry)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome home;
    ASSERT_TRUE(home.home.isValid());
    const auto liveOrWarning = [](CaptureDeviceSelectionMainViewController* setup) {
        auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
        return tileIsLive(setup) || (tile && tile->isShowingWarning());
    };
    for (const auto transport : { StreamServer::Transport::rtmp, StreamServer::Transport::http }) {
        SCOPED_TRACE(transport == StreamServer::Transport::rtmp ? "RTMP" : "HTTP");
        StreamServer::Stream stream;
        stream.audio = QStringLiteral("sine=frequency=440:sample_rate=44100");
        StreamServer server(transport, stream);
        server.listenAgain();
        CaptureDeviceSelectionWindowController controller;
        controller.showWindow();
        auto* outline = controller.menuViewController();
        auto* setup = controller.mainViewController();
        ASSERT_TRUE(outline && setup);
        ASSERT_TRUE(waitUntil([&] { return controller.window()->isVisible() && outline->defaultPreset; }));
        ASSERT_TRUE(server.isListening());
        // The camera of the round before is still listed.
        const auto camera = addedThroughTheForm(controller, server.url(), QStringLiteral("Roof"));
        ASSERT_TRUE(camera);
        ASSERT_TRUE(waitUntil([&] { return outline->selectedItem() == camera->uniqueID; }));
        ASSERT_TRUE(waitUntil([&] { return liveOrWarning(setup); }, 60000));
        ASSERT_TRUE(tileIsLive(setup)) << setup->outputError->text().toStdString();

        QComboBox* sound = setup->networkView->audioFormat;
        ASSERT_GE(sound->count(), 2);
        sound->setCurrentIndex(1);
        emit sound->activated(1);
        ASSERT_TRUE(waitUntil([&] {
            const auto engine = camera->cameraEngine();
            return engine && engine->audioOutputSettings() && liveOrWarning(setup);
        }, 60000));
        EXPECT_EQ(camera->selectedAudio, 1);
        // No failure comes while the camera listens again for the new connection (its retries last 3 s).
        spinEventLoop(4000);
        EXPECT_TRUE(tileIsLive(setup)) << setup->outputError->text().toStdString();
        EXPECT_EQ(camera->error, std::nullopt);
        setup->releasePreviews(true);
        controller.window()->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same cameras, added through the form to a preset, then recorded: "Start capture" hands them from the setup
// window's tiles to capture mode, whose connections open once the tiles' have closed and the cameras listen again;
// the capture window's record button records a few seconds of both and pauses, and each file holds pictures for
// the recorded time.
TEST(CaptureSetupWindow, oneCallerCamerasAddedThroughTheFormRecordThroughTheCaptureWindow)
{
    SKIP_WITHOUT_FFMPEG();
    NetworkCameraHome home;
    ASSERT_TRUE(home.home.isValid());
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        // The wait while an address is read closes itself.
        if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
            return;
        // A full shared disk: these few seconds of two small angles still fit.
        if (!alert.text().startsWith(QStringLiteral("There is only ")))
            ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    // Recorded at their own size, so that the setup check has nothing to ask; a plain pattern, cheap to encode live.
    StreamServer::Stream stream;
    stream.video = QStringLiteral("testsrc=size=640x360:rate=30");
    stream.encoding = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"),
        QStringLiteral("30") };
    stream.seconds = 600;
    StreamServer rtmp(StreamServer::Transport::rtmp, stream);
    StreamServer http(StreamServer::Transport::http, stream);
    rtmp.listenAgain();
    http.listenAgain();
    ASSERT_TRUE(rtmp.isListening() && http.isListening());

    CaptureRoad road;
    auto* controller = road.setupWindow;
    ASSERT_TRUE(controller);
    auto* outline = controller->menuViewController();
    auto* setup = controller->mainViewController();
    ASSERT_TRUE(waitUntil([&] { return controller->window()->isVisible() && outline->defaultPreset; }));
    controller->addPresetNamed(QStringLiteral("Match"));
    const auto preset = outline->currentPreset;
    ASSERT_TRUE(preset && !preset->record.isDefault);
    for (const auto& [server, name] : { std::pair { &rtmp, "Tribune" }, std::pair { &http, "Goal" } }) {
        const auto camera = addedThroughTheForm(*controller, server->url(), QString::fromLatin1(name));
        ASSERT_TRUE(camera) << name;
        camera->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
        outline->selectItem(camera->uniqueID);
        setup->addToPresetClicked(1);
    }
    ASSERT_EQ(preset->cameraConnections.size(), 2u);
    outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    // The previews restart in the background; the cameras, served by this thread, listen again meanwhile.
    ASSERT_TRUE(waitUntil([] { return waitForThreadPool(0); }, 60000));
    const auto tilesSettled = [&] {
        if (setup->previewConnections().size() != 2)
            return false;
        for (int i = 0; i < 2; ++i) {
            auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
            if (!tile || (!tile->isShowingWarning()
                    && (!tile->videoPreviewView || tile->videoPreviewView->views().front()->currentImage().isNull())))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(tilesSettled, 60000));
    for (int i = 0; i < 2; ++i)
        ASSERT_FALSE(setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i)->isShowingWarning())
            << i << ": " << setup->outputError->text().toStdString();

    const QString package = home.home.filePath(QStringLiteral("One caller.Qorlproject"));
    answerSavePanel(package);
    setup->startCaptureButton->click();
    ProjectDocument* project = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            project = road.capturingProject();
            return project && project->projectAngles().angles()->items.size() == 2;
        },
        60000));
    auto* window = SkinnedProjectWindows::mainWindowController(*project);
    ASSERT_TRUE(window);
    auto* pane = qobject_cast<VideoViewController*>(window->contentViewController()->videoPane()->content());
    auto* timeline = qobject_cast<TimelineViewController*>(window->contentViewController()->timelinePane()->content());
    ASSERT_TRUE(pane && timeline && timeline->playButton());
    // Both cameras show pictures in capture mode without a Retry: their connections opened after the tiles' closed.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto* preview = pane->previewView();
            return preview && preview->views().size() == 2 && preview->views()[0]->framesShown() > 0
                && preview->views()[1]->framesShown() > 0;
        },
        60000));

    MainVideo& clock = *project->mainVideo();
    QTest::keyClick(timeline->playButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return clock.recording(); }, 60000));
    EXPECT_EQ(timeline->playButton()->toolTip(), QStringLiteral("Pause recording"));
    ASSERT_TRUE(waitUntil([&] { return clock.currentTime() > 4.0; }, 60000));
    QTest::keyClick(timeline->playButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !clock.recording(); }, 60000));
    const double recorded = clock.currentTime();

    const auto& angles = project->projectAngles().angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 1 && angles[1]->videos().size() == 1; }, 60000));
    // Each file has the camera's pictures from the start to the stop: within a few pictures of the recorded time
    // where the encoder keeps up, and a busy machine may lose up to half a second at either end, never more.
    const double tolerance = 0.5 * testTimeScale();
    for (const auto& angle : angles) {
        const QString file = angle->videos().front()->url;
        SCOPED_TRACE(file.toStdString());
        QJsonObject probed;
        ASSERT_TRUE(waitUntil([&] {
            probed = recordingprobe::probe(file);
            return !probed.isEmpty();
        }, 60000));
        QFile log(RecordingLog::pathFor(file));
        SCOPED_TRACE(log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string());
        const auto pictures = recordingprobe::stream(probed, QStringLiteral("video"));
        ASSERT_FALSE(pictures.isEmpty());
        EXPECT_EQ(pictures.value("width").toInt(), 640);
        EXPECT_EQ(pictures.value("height").toInt(), 360);
        EXPECT_NEAR(pictures.value("duration").toString().toDouble(), recorded, tolerance);
        const auto packets = recordingprobe::packets(file, QStringLiteral("v:0"));
        ASSERT_FALSE(packets.empty());
        EXPECT_TRUE(packets.front().key);
    }

    SkinnedAlert::setTestResponder({});
    road.end();
}
