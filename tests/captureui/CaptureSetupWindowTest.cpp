#include "app/QorlDocumentController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SkinnedAlert.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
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
#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

bool tileIsLive(CaptureDeviceSelectionMainViewController* setup)
{
    auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
    return tile && !tile->isShowingWarning() && tile->videoPreviewView
        && !tile->videoPreviewView->views().front()->currentImage().isNull();
}

// A home of the setup window's own: its defaults, its database, and no attached devices, until it goes.
struct NetworkCameraHome {
    NetworkCameraHome()
    {
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
        Preferences::registerDefaults();
        CoreDataController::setShared(std::make_shared<CoreDataController>(home.path(), 50));
        CaptureDeviceDiscovery::setProvider([](CaptureMediaType) { return std::vector<CaptureDeviceDescription> {}; });
    }
    ~NetworkCameraHome()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CaptureDeviceDiscovery::setProvider({});
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }
    QTemporaryDir home;
};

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

        // The server served the probe; started again, a retry brings the pictures.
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
        controller.addIPCameraNamed(server.url(), QStringLiteral("Roof"));
        // The camera of the round before is still listed.
        std::shared_ptr<NetworkCameraConnection> camera;
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& row : outline->network()) {
                auto found = std::dynamic_pointer_cast<NetworkCameraConnection>(row->cameraConnection);
                if (found && found->url == server.url())
                    camera = found;
            }
            return bool(camera);
        }, 60000));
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
