#pragma once

#include "app/QorlDocumentController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"
#include "video/Angles.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The road into a capture as a new user takes it: the application's documents, the start window, "Capture" on it
// and the capture setup window it opens (null when none opened).
struct CaptureRoad {
    CaptureRoad()
    {
        endSharedDocumentController();
        documents = std::make_unique<QorlDocumentController>();
        CaptureDeviceSelectionWindowController::install();
        splash = std::make_unique<SplashWindowController>();
        splash->showWindow();
        splash->contentViewController()->newCaptureButton()->click();
        setupWindow
            = dynamic_cast<CaptureDeviceSelectionWindowController*>(CaptureDeviceSelectionWindow::windowController());
    }

    // The project "Start capture" made, once it is in capture mode; null until then.
    ProjectDocument* capturingProject() const
    {
        for (const auto& document : documents->documents())
            if (auto* found = qobject_cast<ProjectDocument*>(document.get()); found && found->captureMode())
                return found;
        return nullptr;
    }

    // The network cameras at `urls` added through the setup window ("Camera 1" and on) into a preset of their own,
    // recorded at "SD 360" with their first sound when `withSound`, and "Start capture" into a new project saved at
    // `package`: the project once it is in capture mode with an angle for each camera; null, with the failure
    // added, otherwise.
    ProjectDocument* captureNetworkCameras(const QStringList& urls, bool withSound, const QString& package)
    {
        const auto failed = [](const char* what) {
            ADD_FAILURE() << what;
            return nullptr;
        };
        if (!setupWindow)
            return failed("no capture setup window");
        auto* outline = setupWindow->menuViewController();
        auto* setup = setupWindow->mainViewController();
        setupWindow->addPresetNamed(QStringLiteral("Match"));
        const auto preset = outline->currentPreset;
        if (!preset)
            return failed("no preset");
        for (int index = 0; index < int(urls.size()); ++index) {
            setupWindow->addIPCameraNamed(urls[index], QStringLiteral("Camera %1").arg(index + 1));
            if (!waitUntil([&] { return int(outline->network().size()) == index + 1; }, 60000))
                return failed("a camera was not added");
        }
        for (const auto& row : outline->network()) {
            if (auto* network = dynamic_cast<NetworkCameraConnection*>(row->cameraConnection.get());
                withSound && network)
                network->selectedAudio = 1;
            row->cameraConnection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
            outline->selectItem(row->cameraConnection->uniqueID);
            setup->addToPresetClicked(1);
        }
        if (preset->cameraConnections.size() != size_t(urls.size()))
            return failed("the preset does not hold every camera");
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
        waitForThreadPool(scaledMs(60000));
        const bool live = waitUntil(
            [&] {
                if (setup->previewConnections().size() != size_t(urls.size()))
                    return false;
                for (int i = 0; i < int(urls.size()); ++i) {
                    auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
                    if (!tile || !tile->videoPreviewView
                        || tile->videoPreviewView->views().front()->currentImage().isNull())
                        return false;
                }
                return true;
            },
            60000);
        if (!live) {
            ADD_FAILURE() << "the preset's tiles show no pictures:\n" << previewStates(*setup).toStdString();
            return nullptr;
        }
        answerSavePanel(package);
        setup->startCaptureButton->click();
        ProjectDocument* project = nullptr;
        if (!waitUntil([&] { return (project = capturingProject()) != nullptr; }, 60000))
            return failed("the project did not enter capture mode");
        if (!waitUntil([&] { return project->projectAngles().angles()->items.size() == size_t(urls.size()); }, 60000))
            return failed("the project has no angle for each camera");
        return project;
    }

    // Each preview of the setup, one a line: its camera, whether it has an engine and a connected device, and the
    // pictures its tile showed; what a test that waited for pictures in vain tells of them.
    static QString previewStates(const CaptureDeviceSelectionMainViewController& setup)
    {
        QStringList lines;
        const auto& connections = setup.previewConnections();
        for (std::size_t index = 0; index < connections.size(); ++index) {
            const auto& connection = *connections[index];
            const auto engine = connection.cameraEngine();
            const auto device = engine ? engine->videoDevice() : nullptr;
            auto* tile = setup.tile(CaptureDeviceSelectionMainViewController::presetSection, int(index));
            const SampleBufferPreviewView* view
                = tile && tile->videoPreviewView && !tile->videoPreviewView->views().empty()
                ? tile->videoPreviewView->views().front()
                : nullptr;
            QString deviceState = QStringLiteral("no device");
            if (device)
                deviceState
                    = device->isConnected.load() ? QStringLiteral("connected") : QStringLiteral("not connected");
            const QString shown
                = view ? QStringLiteral("%1 pictures shown").arg(view->framesShown()) : QStringLiteral("no tile");
            lines << QStringLiteral("%1 (%2): %3, %4, %5")
                         .arg(connection.name, connection.uniqueID,
                             engine ? QStringLiteral("an engine") : QStringLiteral("no engine"), deviceState, shown);
        }
        return lines.isEmpty() ? QStringLiteral("no previews") : lines.join(QLatin1Char('\n'));
    }

    // Video ▸ Capture mode in the project's window, with nothing recording: capture mode ends without a question.
    // False when the project is still in capture mode.
    static bool leaveCaptureMode(ProjectDocument& project)
    {
        MainWindowController* window = SkinnedProjectWindows::mainWindowController(project);
        QAction* captureMode
            = window ? window->mainWindow()->findChild<QAction*>(QStringLiteral("captureMode")) : nullptr;
        if (!captureMode)
            return false;
        captureMode->trigger();
        return waitUntil([&] { return !project.captureMode(); }, 60000);
    }

    // Closes every document and the setup window, then the start window and the documents' controller.
    void end()
    {
        for (const auto& document : documents->documents())
            document->close();
        spinEventLoop(100);
        CaptureDeviceSelectionWindow::close();
        splash.reset();
        documents.reset();
    }

    std::unique_ptr<QorlDocumentController> documents;
    std::unique_ptr<SplashWindowController> splash;
    CaptureDeviceSelectionWindowController* setupWindow = nullptr;
};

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
